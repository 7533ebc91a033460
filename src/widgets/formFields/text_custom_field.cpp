#include "widgets/formFields/text_custom_field.h"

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

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent), _full(text)
{
    setAlignment(Qt::AlignCenter);
}

void ElidedLabel::setFullText(const QString &text)
{
    _full = text;
    setText(shownText());
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(_full, Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    setText(shownText());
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
