/*
 * Shows a message as a rounded label that is a child of the window and is deleted by a timer.
 * showToast sets wrapping, margins and font before it calls place(), because place() measures the
 * text with them. From then on the view's event filter calls place() again at each resize of the
 * window.
 */
#include "platform/toast.h"

#include "shared/utilities/app_theme.h"
#include "shared/utilities/readable_text.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

constexpr int bottomGap = 48;
constexpr int sideGap = 24;

// Stays centred above the bottom edge of its window, also while it is resized.
class ToastView : public QLabel {
public:
    ToastView(const QString &text, QColor background, QWidget *window) : QLabel(window), _background(background)
    {
        setTextFormat(Qt::PlainText);
        setText(ReadableText::cut(text));
        window->installEventFilter(this);
    }

    void place()
    {
        const QWidget *window = parentWidget();
        const QMargins margins = contentsMargins();
        const int oneLine = fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() + 1;
        // A short text gets its one-line width, a long one the window's width less both side gaps:
        // at most 352 in a window 400 wide.
        const int width = std::min(oneLine, std::max(0, window->width() - 2 * sideGap));
        // heightForWidth gives the height of the wrapped text at this width; the size hint is the
        // lower limit.
        const int height = std::max(heightForWidth(width), sizeHint().height());
        setGeometry((window->width() - width) / 2, window->height() - bottomGap - height, width, height);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        // The event is passed on, so the window still handles its own resize.
        return QLabel::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before QLabel starts its own, as a widget can have
            // only one active painter at a time.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            // A radius of half the height makes both ends half circles.
            shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            painter.fillPath(shape, _background);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor _background;
};

} // namespace

QWidget *showToast(QWidget *window, const QString &text, const ToastStyle &style)
{
    if (!window)
        return nullptr;
    auto *toast = new ToastView(text, style.background, window);
    toast->setObjectName(QStringLiteral("toast"));
    toast->setWordWrap(true);
    toast->setAlignment(Qt::AlignCenter);
    toast->setContentsMargins(20, 10, 20, 10);
    QFont font = AppTheme::textTheme().bodyMedium.font();
    font.setPixelSize(style.fontSize);
    toast->setFont(font);
    QPalette palette = toast->palette();
    palette.setColor(QPalette::WindowText, style.textColor);
    toast->setPalette(palette);
    // Clicks go through to the content underneath.
    toast->setAttribute(Qt::WA_TransparentForMouseEvents);

    toast->place();
    toast->show();
    toast->raise();
    // With the toast as context the timer does nothing if the window has already deleted it.
    QTimer::singleShot(style.duration, toast, &QObject::deleteLater);
    // The pointer is valid only until the timer or the window deletes the toast.
    return toast;
}
