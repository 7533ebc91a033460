#pragma once

#include <QToolButton>

// The white back arrow of a chat page's own bar: it points to the start side
// and closes the page.
class ChatBackButton : public QToolButton {
    Q_OBJECT
public:
    ChatBackButton(QWidget *page, QWidget *bar);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _drawArrow();
};
