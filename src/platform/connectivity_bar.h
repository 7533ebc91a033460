#pragma once

#include <QPushButton>
#include <QWidget>

class ProgressCircle;

// The red strip across the top of the first screen while there is no
// connection: an icon, "No internet connection" and a "Retry" button that
// shows a progress circle while a retry runs.
class ConnectivityBar : public QWidget {
    Q_OBJECT
public:
    explicit ConnectivityBar(QWidget *parent = nullptr);

    void setRetrying(bool retrying);
    QPushButton *retryButton() const { return _retry; }
    ProgressCircle *progress() const { return _progress; }

signals:
    void retryPressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *_retry;
    ProgressCircle *_progress;
};
