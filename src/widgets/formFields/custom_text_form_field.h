#pragma once

#include "widgets/formFields/outlined_text_field.h"

// The four outlined text fields of the forms. Each form uses exactly one of
// them; they differ in their parameters and look, and all keep at most 255 characters.

// The general field of most create and edit forms: "DMSans" label and text;
// disabled, the text turns the main colour and cannot be edited.
namespace GeneralField {
// The look of the general field, for a form's text area beside it.
OutlinedFieldLook look();
// The check of a text that must be given: an empty one is marked, without a message.
FieldValidator markedWhenEmpty();

class CustomTextFormField : public OutlinedTextField {
    Q_OBJECT
public:
    CustomTextFormField(TextEditingController *controller, const QString &label, FieldValidator validator, bool enabled,
                        QWidget *parent = nullptr);
};
} // namespace GeneralField

// The employee form's field: always editable, black "DMSerifDisplay" text.
namespace EmployeeField {
class CustomTextFormField : public OutlinedTextField {
    Q_OBJECT
public:
    CustomTextFormField(TextEditingController *controller, const QString &label, FieldValidator validator,
                        QWidget *parent = nullptr);
};
} // namespace EmployeeField

// The lead edit form's field: always editable, in the application font.
namespace LeadEditField {
class CustomTextFormField : public OutlinedTextField {
    Q_OBJECT
public:
    CustomTextFormField(TextEditingController *controller, const QString &label, FieldValidator validator,
                        QWidget *parent = nullptr);
};
} // namespace LeadEditField

// The full field of the quote service lines: required marker, text area,
// keyboard kind, prefix and input filters; greyed when disabled.
namespace FullField {

enum class Keyboard { text, number, decimal };

struct Options {
    QList<InputFormatter> inputFormatters;
    bool isRequired = false; // the label gets " *"
    bool isTextArea = false; // at least 5 lines, growing with the text
    Keyboard keyboardType = Keyboard::text;
    QString prefixText;
};

class CustomTextFormField : public OutlinedTextField {
    Q_OBJECT
public:
    CustomTextFormField(TextEditingController *controller, bool enabled, const QString &label, FieldValidator validator,
                        const Options &options = {}, QWidget *parent = nullptr);
};

} // namespace FullField
