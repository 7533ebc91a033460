#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

struct DefaultButtonOptions {
    QColor borderColor = Qt::transparent; // of the 3-px border
    std::optional<QColor> color;          // fill; none means the main colour
    int fontSize = 20;
    int height = 50;
    bool isUpperCase = true;
    int radius = 30;
    QColor textColor = Qt::white;
    std::optional<int> weight; // the box width; none means the full width available
};

// A filled, rounded button with a one-line label.
class DefaultButton : public QAbstractButton {
    Q_OBJECT
public:
    DefaultButton(const QString &label, const DefaultButtonOptions &options, QWidget *parent = nullptr);

    QColor fillColor() const { return _fill; }
    const DefaultButtonOptions &options() const { return _options; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    DefaultButtonOptions _options;
    QColor _fill;
    bool _hovered = false;
};

// The button that runs the action on a press.
DefaultButton *defaultButton(std::function<void()> action, const QString &label,
                             const DefaultButtonOptions &options = {});
