#include "modules/fax_sms/fax_choice_field.h"

#include <QAbstractItemView>

FaxChoiceField::FaxChoiceField(const QString &label, const Json::Array &items, const std::optional<QString> &selected,
                               ChangeHandler onChosen, int maxWidth, QWidget *parent)
    : LabelledDropdown(label, std::move(onChosen), parent), _maxWidth(maxWidth)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont small = combo()->font();
    small.setPixelSize(10);
    combo()->setFont(small);
    combo()->view()->setFont(small);
    combo()->view()->setTextElideMode(Qt::ElideRight);
    combo()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo()->setMinimumContentsLength(1);
    if (maxWidth > 0)
        setMaximumWidth(maxWidth);
    setItems(items, selected);
}

QSize FaxChoiceField::sizeHint() const
{
    const QSize hint = LabelledDropdown::sizeHint();
    return _maxWidth > 0 ? QSize(_maxWidth, hint.height()) : hint;
}

QSize FaxChoiceField::minimumSizeHint() const
{
    const QSize hint = LabelledDropdown::minimumSizeHint();
    return _maxWidth > 0 ? QSize(std::min(hint.width(), _maxWidth), hint.height()) : hint;
}
