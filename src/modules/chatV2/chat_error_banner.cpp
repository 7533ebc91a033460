/*
 * Shows an error by animating the widget's maximum height between 0 and the height its text needs.
 * setText compares the new text with _open to tell opening, closing and a mere change of words
 * apart, and _animateTo then runs the one shared animation. The close button changes nothing here,
 * so the owner has to answer closeRequested with an empty setText.
 */
#include "modules/chatV2/chat_error_banner.h"

#include "platform/material_icon.h"
#include "shared/utilities/readable_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

const QColor red = QColor::fromRgba(0xFFF44336);
const QColor darkRed = QColor::fromRgba(0xFFC62828);

} // namespace

ChatErrorBanner::ChatErrorBanner(QWidget *parent) : QWidget(parent), _height(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("errorBanner"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#errorBanner { background: #FFEBEE; border-bottom: 1px solid #FFCDD2; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(MaterialIcon::label(MaterialIcon::errorOutline, 22, red, this));
    _text = new QLabel(this);
    _text->setObjectName(QStringLiteral("errorText"));
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    _text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(darkRed.name()));
    row->addWidget(_text, 1);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("closeError"));
    _close->setAutoRaise(true);
    _close->setCursor(Qt::PointingHandCursor);
    _close->setIcon(MaterialIcon::icon(MaterialIcon::close, 20, darkRed));
    _close->setToolTip(QStringLiteral("Close"));
    connect(_close, &QToolButton::clicked, this, &ChatErrorBanner::closeRequested);
    row->addWidget(_close);

    _height->setDuration(animationMs);
    _height->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_height, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &height) { setMaximumHeight(height.toInt()); });
    // Open, it takes the height its text needs.
    connect(_height, &QVariantAnimation::finished, this, [this] {
        // Stopping an animation does not emit finished, so one that is reversed midway reaches
        // this only at the end of its last run.
        if (_open)
            setMaximumHeight(QWIDGETSIZE_MAX);
        else
            hide();
    });
    setMaximumHeight(0);
    hide();
}

void ChatErrorBanner::setText(const std::optional<QString> &text)
{
    if (text) {
        _text->setText(ReadableText::cut(*text));
        // Already open, so only the words change.
        if (_open)
            return;
        _open = true;
        show();
        // The text wraps, so its height depends on the width, and a banner hidden until now may
        // not have been laid out yet.
        const int width = parentWidget() ? parentWidget()->width() : this->width();
        _animateTo(hasHeightForWidth() ? heightForWidth(width) : sizeHint().height());
        return;
    }
    if (!_open)
        return;
    // The text stays while it closes.
    _open = false;
    _animateTo(0);
}

QString ChatErrorBanner::text() const
{
    return _open ? _text->text() : QString();
}

void ChatErrorBanner::_animateTo(int height)
{
    _height->stop();
    // An open banner has no height limit, so the smaller value is its real height: one 48 high
    // closes from 48, not from QWIDGETSIZE_MAX.
    _height->setStartValue(std::min(maximumHeight(), isVisible() ? this->height() : 0));
    _height->setEndValue(height);
    _height->start();
}
