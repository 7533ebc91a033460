#pragma once

#include "shared/utilities/json.h"

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// The state or owner drop-down of a conversation, painted rather than built
// of widgets, as a page of rows holds two each: a label over an outlined,
// filled box with the chosen item's name in small type, cut with an ellipsis.
// A press opens the list of {"id", "name"} items; every choice, also of the
// item already shown, is reported. A value no item has shows no choice.
class FaxChoiceField : public QWidget {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(const QString &value)>;

    // maxWidth: the widest it asks to be; 0 for no bound.
    FaxChoiceField(const QString &label, const Json::Array &items, const std::optional<QString> &selected,
                   ChangeHandler onChosen, int maxWidth = 0, QWidget *parent = nullptr);

    QString label() const { return _label; }
    QStringList names() const;
    // The name shown in the box; empty without a choice.
    QString shownText() const;
    // The list of items while it is open.
    QMenu *menu() const { return _menu; }
    // Opens the list under the box; nothing happens without items.
    void openMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int textSize = 10;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Item {
        QString id;
        QString name;
    };

    QRect _box() const;
    void _choose(const QString &id);

    QString _label;
    QList<Item> _items;
    std::optional<QString> _held;
    ChangeHandler _onChosen;
    int _maxWidth;
    QPointer<QMenu> _menu;
};
