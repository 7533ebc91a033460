#pragma once

#include "shared/components/scroll_column.h"

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QToolButton>

#include <functional>

// Pieces the fax screens draw alike.
namespace FaxParts {

QFont dmSans(int size, int weight = QFont::Normal);
// Plain text in DMSans, wrapped unless elided.
QLabel *label(const QString &text, int size, int weight, const QString &name, QWidget *parent = nullptr);
// One line that ends in an ellipsis when its space is too narrow.
QLabel *elided(const QString &text, int size, int weight, const QString &name, QWidget *parent = nullptr);
// A grey-bordered box titled above its value; both take the box's width.
QWidget *box(const QString &title, QWidget *value, QWidget *parent = nullptr);
// The eye button that opens a document preview.
QToolButton *eyeButton(std::function<void()> onPress, QWidget *parent = nullptr);
// A round add button in the main colour.
QToolButton *addButton(const QString &name, std::function<void()> onPress, QWidget *parent = nullptr);

// Lays the screen out as a details page: the dark bar with the title over a
// scrolling column, which is given back for the screen's content.
ScrollColumn detailsPage(QWidget *screen, const QString &title);

// A frame that runs its action on a left click inside it; its buttons and
// drop-downs keep their own clicks.
class TapFrame : public QFrame {
    Q_OBJECT
public:
    explicit TapFrame(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> _onTap;
};

} // namespace FaxParts
