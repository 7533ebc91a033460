#pragma once

#include <QPointer>
#include <QWidget>

class AppCubit;
class QLabel;

// A placeholder for a billing page: the care picture beside "Care at home"
// (white on the main colour) over a sideways-scrolling "tabe?", the same in
// every state of the account holder it follows. No action, no app bar.
class BillingScreen : public QWidget {
    Q_OBJECT
public:
    explicit BillingScreen(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The content, the same for every state.
    void _build();

    QPointer<AppCubit> _account;
    QLabel *_picture;
    QLabel *_title;
    QLabel *_text;
};
