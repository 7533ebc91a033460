/*
 * Passes its arguments on to the labelled drop-down; the shorter constructor delegates to the
 * longer, so the popup's width is limited in one place.
 */
#include "widgets/address/address_dropdown.h"

#include <QAbstractItemView>

AddressDropdown::AddressDropdown(const QString &label, ChangeHandler onChanged, QWidget *parent)
    : AddressDropdown(label, std::move(onChanged), Options{}, parent)
{
}

AddressDropdown::AddressDropdown(const QString &label, ChangeHandler onChanged, Options options, QWidget *parent)
    : LabelledDropdown(label, std::move(onChanged), std::move(options), parent)
{
    combo()->view()->setMaximumWidth(200);
}
