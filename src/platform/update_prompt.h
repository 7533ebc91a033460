#pragma once

#include <QWidget>

// The wrapper that offers a newer version of the application where the
// platform has an update service. Desktop builds have none, so it only
// holds its screen.
class UpdatePrompt : public QWidget {
    Q_OBJECT
public:
    explicit UpdatePrompt(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return _child; }

private:
    QWidget *_child;
};
