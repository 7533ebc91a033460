/*
 * Shows snack bars one at a time along the bottom of a host widget. A new bar joins a queue; when
 * none is showing, the first in the queue gets a view, is placed, and has a timer started unless
 * it stays until closed. The timer, the close button and the action button all lead to
 * hideCurrentSnackBar, which removes the view and brings up the next bar. A resize of the host
 * places the current bar again.
 */
#include "platform/snack_bar_host.h"

#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "shared/utilities/app_theme.h"
#include "shared/utilities/readable_text.h"
#include "widgets/formFields/text_custom_field.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace {

// A floating bar's distance from the area's edges, as Material places it.
constexpr QMargins floatingMargins(15, 5, 15, 10);
constexpr int defaultRadius = 4;

// One bar as a row of optional icon, text, optional action and optional close button. It never
// removes itself but calls the close callback, which leaves the queue and the timer to the host.
class SnackBarView : public QWidget {
public:
    SnackBarView(const SnackBar &bar, QWidget *parent, const std::function<void()> &close) : QWidget(parent), _bar(bar)
    {
        setObjectName(QStringLiteral("snackBar"));
        // Leaves the corners outside the rounded shape drawn by paintEvent see-through.
        setAttribute(Qt::WA_TranslucentBackground);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(8);
        if (bar.checkIcon)
            row->addWidget(MaterialIcon::label(MaterialIcon::checkCircle, 20, Qt::white, this));
        // One paragraph, so that the clamp counts every line it shows.
        QString shown = ReadableText::cut(bar.text);
        // Line feeds become spaces and carriage returns vanish, so "a\r\nb" is shown as "a b".
        shown.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        auto *text = new ClampedLabel(shown, ReadableText::maxLines, this);
        text->setObjectName(QStringLiteral("snackBarText"));
        QFont font = AppTheme::textTheme().bodyMedium.font();
        text->setFont(font);
        text->setStyleSheet(QStringLiteral("color: white;"));
        // Beside its icon in either direction, whatever the script of the text.
        alignToLeadingEdge(text);
        // The stretch gives the text the spare width and keeps the buttons at the end of the row.
        row->addWidget(text, 1);
        if (bar.action) {
            auto *button = new QPushButton(bar.action->label, this);
            button->setObjectName(QStringLiteral("snackBarAction"));
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            QFont bold = font;
            bold.setWeight(QFont::DemiBold);
            button->setFont(bold);
            const QColor color = bar.action->color.isValid() ? bar.action->color : QColor(Qt::white);
            // HexArgb writes the alpha as well, so a partly transparent action colour stays that
            // way in the style sheet.
            button->setStyleSheet(
                QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 8px; }")
                    .arg(color.name(QColor::HexArgb)));
            QObject::connect(button, &QPushButton::clicked, this, [button, pressed = bar.action->onPressed, close] {
                // Runs once: the bar is gone before the callback, which may close its screen.
                button->setEnabled(false);
                // A local copy outlives the button and its connection, should the callback destroy
                // the screen while it runs.
                const std::function<void()> run = pressed;
                close();
                if (run)
                    run();
            });
            row->addWidget(button);
        }
        // A bar that stays until closed gets this button even when none was asked for; no timer
        // would ever take it away.
        if (bar.closeIcon || bar.staysUntilClosed()) {
            auto *button = new QToolButton(this);
            button->setObjectName(QStringLiteral("snackBarClose"));
            button->setIcon(MaterialIcon::icon(MaterialIcon::close, 20, Qt::white));
            button->setAutoRaise(true);
            button->setCursor(Qt::PointingHandCursor);
            QObject::connect(button, &QToolButton::clicked, this, close);
            row->addWidget(button);
        }

        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 70));
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A radius of zero or less stands for none given and falls back to defaultRadius.
        const int radius = _bar.cornerRadius > 0 ? _bar.cornerRadius : defaultRadius;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(shape, _bar.background);
    }

private:
    // A copy of its own, because painting reads it long after the bar passed to the constructor is
    // gone.
    SnackBar _bar;
};

} // namespace

SnackBarHost::SnackBarHost(QWidget *host) : Messenger(host), _host(host)
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &SnackBarHost::hideCurrentSnackBar);
    // Resizes of the host arrive through this filter, which keeps the bar at the bottom.
    host->installEventFilter(this);
}

void SnackBarHost::showSnackBar(const SnackBar &bar)
{
    _queue.append(bar);
    if (!_current)
        _showNext();
}

void SnackBarHost::hideCurrentSnackBar()
{
    // A bar closed early still has its timer running. Left alone, it would cut the next bar short,
    // even a sticky one that starts no timer itself.
    _timer.stop();
    if (_current) {
        _current->hide();
        // Deleted later, not here: the call may come from a click on a button inside this view,
        // whose handler is still running.
        _current->deleteLater();
        _current = nullptr;
    }
    _showNext();
}

void SnackBarHost::_showNext()
{
    // With an empty queue nothing is shown, and the next showSnackBar call starts again from here.
    if (_queue.isEmpty() || !_host)
        return;
    const SnackBar bar = _queue.takeFirst();
    _current = new SnackBarView(bar, _host, [this] { hideCurrentSnackBar(); });
    // Shown before it is placed: a hidden bar would lay out its text only later.
    _current->show();
    _place();
    _current->raise();
    if (!bar.staysUntilClosed())
        _timer.start(bar.duration);
}

void SnackBarHost::_place()
{
    if (!_current || !_host)
        return;
    const QRect area = _host->rect().marginsRemoved(floatingMargins);
    // Asked again after the layout has run, as the text clamped at this width may need another
    // height than first reported.
    const auto heightAtWidth = [this, &area] {
        return _current->hasHeightForWidth() ? _current->heightForWidth(area.width()) : _current->sizeHint().height();
    };
    // Laid out once at the width so that its text is clamped to its lines, then sized to that text.
    _current->setGeometry(area.left(), area.bottom() + 1 - heightAtWidth(), area.width(), heightAtWidth());
    if (QLayout *layout = _current->layout())
        layout->activate();
    const int height = heightAtWidth();
    // bottom() is the last row inside the area, hence the + 1. In a host of 400 by 600 the area is
    // 370 wide and its bottom is 589, so a bar 48 high starts at 590 - 48 = 542 and leaves 10 free
    // below it.
    _current->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _host && event->type() == QEvent::Resize)
        _place();
    return Messenger::eventFilter(watched, event);
}
