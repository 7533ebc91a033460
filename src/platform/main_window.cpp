/*
 * Turns a close into the closeRequested signal while closing is prevented, leaving the window open
 * for the receiver to decide; otherwise it closes as usual.
 */
#include "platform/main_window.h"

#include <QCloseEvent>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Orvane"));
    resize(1280, 800);
}

void MainWindow::showAndFocus()
{
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!_preventClose) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    emit closeRequested();
}
