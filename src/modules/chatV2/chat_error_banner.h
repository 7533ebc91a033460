#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class QVariantAnimation;

// A red banner with an error icon, the error text and a close button. It
// opens and closes over 300 ms; the close button only asks to be closed.
class ChatErrorBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 300;

    explicit ChatErrorBanner(QWidget *parent = nullptr);

    // Opens with the text, or closes when there is none.
    void setText(const std::optional<QString> &text);
    QString text() const;
    // Whether it is open or opening.
    bool isOpen() const { return _open; }
    QToolButton *closeButton() const { return _close; }

signals:
    void closeRequested();

private:
    void _animateTo(int height);

    QLabel *_text;
    QToolButton *_close;
    QVariantAnimation *_height;
    bool _open = false;
};
