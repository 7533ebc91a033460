#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

// Material's alert dialog: a raised card with an optional title, optional
// content and a row of actions at its end. Shown through a navigator's
// dialog route, or laid in a page with centered().
class AlertDialog : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor background; // invalid: the theme's surface colour
        int radius = 28;
        int actionSpacing = 8;
    };

    AlertDialog(QWidget *title, QWidget *content, const QList<QWidget *> &actions, Style style,
                QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Style _style;
};

// A page that shows the widget in its middle, as a dialog sits on a screen.
QWidget *centered(QWidget *dialog, QWidget *parent = nullptr);

class Navigator;

// Opens a dialog on the navigator that a press outside or Escape does not
// close: a spinner beside the text. Its closing is the caller's.
QWidget *openProcessingDialog(Navigator *navigator, const QString &text);
