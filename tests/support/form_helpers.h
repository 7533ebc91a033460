// Steps of the form tests.
#pragma once

#include "widgets/formFields/labelled_dropdown.h"

#include <QComboBox>
#include <QTest>

// Chooses the item of that id as a user would pick it from the list.
inline void chooseItem(LabelledDropdown *field, const QString &id)
{
    QVERIFY(field);
    QComboBox *combo = field->combo();
    const int index = combo->findData(id);
    QVERIFY2(index >= 0, qPrintable(id));
    emit combo->activated(index);
}
