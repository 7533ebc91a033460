/*
 * Labels that keep their full text apart from the text they draw, and a widget that stacks two of
 * them. Each resize cuts the drawn text anew from the full one, so a label that grows wider gets
 * its lost words back.
 */
#include "widgets/formFields/text_custom_field.h"

#include <QStringList>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

QFont dmSans(int size, int weight)
{
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent), _full(text)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setAlignment(Qt::AlignCenter);
}

void ElidedLabel::setFullText(const QString &text)
{
    _full = text;
    setText(shownText());
}

QString ElidedLabel::shownText() const
{
    // Measures the full text and not the drawn one, which may already be cut.
    return fontMetrics().elidedText(_full, Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Zero width lets a layout make the label narrower than its text; the height stays that of
    // QLabel.
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    setText(shownText());
}

ClampedLabel::ClampedLabel(QString text, int maxLines, QWidget *parent)
    : QLabel(parent), _full(std::move(text)), _maxLines(maxLines)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    setToolTip(_full);
    setText(_full);
}

QSize ClampedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ClampedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    setText(_clamped(contentsRect().width()));
}

QString ClampedLabel::_clamped(int width) const
{
    // Without a width there is nothing to wrap to, so the full text stands.
    if (width <= 0)
        return _full;
    QTextLayout layout(_full, font());
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last allowed line takes all the remaining text and cuts it to the width. With a
        // limit of 2, the second line starts where the first broke off and gets an ellipsis only
        // if the rest is too long.
        if (lines.size() == _maxLines - 1) {
            lines.append(fontMetrics().elidedText(_full.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // Drops the space left at the point where the line broke.
        lines.append(_full.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

TextCustomfield::TextCustomfield(const QString &label, const QString &value, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _label = new ElidedLabel(label, this);
    _label->setFont(dmSans(10, QFont::Normal));
    _value = new ElidedLabel(value, this);
    _value->setFont(dmSans(12, QFont::Bold));
    column->addWidget(_label);
    column->addWidget(_value);
}
