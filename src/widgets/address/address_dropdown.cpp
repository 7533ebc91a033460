#include "widgets/address/address_dropdown.h"

#include <QAbstractItemView>

AddressDropdown::AddressDropdown(const QString &label, ChangeHandler onChanged, QWidget *parent)
    : LabelledDropdown(label, std::move(onChanged), parent)
{
    combo()->view()->setMaximumWidth(200);
}
