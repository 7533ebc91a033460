#pragma once

#include "shared/utilities/messenger.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// Floating snack bars at the bottom of one window area, one at a time: a bar
// asked for while another shows waits its turn, and each stays for its duration
// (a sticky bar or one with an action until it is closed or its action used).
// The application's host is the messenger of code without a screen at hand.
class SnackBarHost : public Messenger {
    Q_OBJECT
public:
    // host: the area the bars float over; the host owns this.
    explicit SnackBarHost(QWidget *host);

    void showSnackBar(const SnackBar &bar) override;

    // The bar on screen; null when none shows.
    QWidget *current() const { return _current; }
    int queued() const { return int(_queue.size()); }
    // Takes the bar on screen away now; the next one shows.
    void hideCurrentSnackBar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _showNext();
    void _place();

    QPointer<QWidget> _host;
    QList<SnackBar> _queue;
    QPointer<QWidget> _current;
    QTimer _timer;
};
