// Steps of the form tests.
#pragma once

#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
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

// Puts the text in place of the field's text in one edit, as a paste reaches it.
inline void pasteInto(OutlinedTextField *field, const QString &text)
{
    QVERIFY(field);
    if (QLineEdit *line = field->lineEdit()) {
        line->selectAll();
        line->insert(text);
    } else {
        field->textArea()->selectAll();
        field->textArea()->insertPlainText(text);
    }
}
