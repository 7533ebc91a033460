#pragma once

#include <QMainWindow>

// The application's one top-level window. Once closing is prevented, a
// request to close it only raises closeRequested.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    void setPreventClose(bool prevent) { _preventClose = prevent; }
    bool preventsClose() const { return _preventClose; }

    // Shows the window and gives it the focus.
    void showAndFocus();

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool _preventClose = false;
};
