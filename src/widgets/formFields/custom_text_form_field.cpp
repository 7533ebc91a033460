/*
 * Builds four variants of one outlined text field by passing the base class a look and a few fixed
 * arguments. The looks are layered: each of the others starts as a copy of simpleLook and
 * overrides what differs, so a change there reaches all four fields. Editing, checking and
 * painting stay in OutlinedTextField. The last variant also sets formatters, a prefix and keyboard
 * hints, once the base is built.
 */
#include "widgets/formFields/custom_text_form_field.h"

#include "shared/network/color_manager.h"

namespace {

// The borders the three simple fields share.
OutlinedFieldLook simpleLook()
{
    OutlinedFieldLook look;
    look.enabledBorder = ColorManager::primaryBTNColorYellow;
    look.focusedBorder = ColorManager::mainColor;
    look.disabledBorder = ColorManager::primaryBTNColorYellow;
    look.labelColor = ColorManager::mainColor;
    return look;
}

OutlinedFieldLook generalLook()
{
    OutlinedFieldLook look = simpleLook();
    look.labelFamily = QStringLiteral("DMSans");
    look.textFamily = QStringLiteral("DMSans");
    look.disabledTextColor = ColorManager::mainColor;
    return look;
}

OutlinedFieldLook employeeLook()
{
    OutlinedFieldLook look = simpleLook();
    look.textFamily = QStringLiteral("DMSerifDisplay");
    return look;
}

OutlinedFieldLook fullLook(bool textArea)
{
    OutlinedFieldLook look = simpleLook();
    // Thins this copy alone; the colour in ColorManager keeps its alpha.
    look.disabledBorder.setAlphaF(0.5f);
    look.disabledRadius = 8;
    look.errorBorder = QColor::fromRgba(0xFFEF5350); // red 400
    look.labelFamily = QStringLiteral("DMSans");
    look.textFamily = QStringLiteral("DMSans");
    look.disabledTextColor = QColor::fromRgba(0xFF616161); // grey 700
    // The base's paintEvent fills the box of a disabled field if this colour is valid.
    look.disabledFill = QColor::fromRgba(0xFFF5F5F5);      // grey 100
    look.counterColor = QColor::fromRgba(0xFF757575);      // grey 600
    look.errorMaxLines = 3;
    // The sides stay at 16 in both cases, so a text area and a single line start at the same left
    // edge.
    look.padding = textArea ? QMargins(16, 16, 16, 16) : QMargins(16, 12, 16, 12);
    return look;
}

// These hints steer an on-screen keyboard and do not filter what is typed on a physical one;
// limits on the text itself have to come from the formatters or the validator.
Qt::InputMethodHints hintsFor(FullField::Keyboard keyboard)
{
    switch (keyboard) {
    case FullField::Keyboard::number: return Qt::ImhDigitsOnly;
    case FullField::Keyboard::decimal: return Qt::ImhFormattedNumbersOnly;
    case FullField::Keyboard::text: break;
    }
    return Qt::ImhNone;
}

} // namespace

namespace GeneralField {
OutlinedFieldLook look()
{
    return generalLook();
}

FieldValidator markedWhenEmpty()
{
    // Returns a present but empty message, which validate() counts as a failure. Nothing is
    // trimmed, so a single space passes.
    return [](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return QString();
        return std::nullopt;
    };
}

CustomTextFormField::CustomTextFormField(TextEditingController *controller, const QString &label,
                                         FieldValidator validator, bool enabled, QWidget *parent)
    : OutlinedTextField(controller, label, std::move(validator), enabled, generalLook(), false, 1, defaultMaxLength,
                        parent)
{
}
} // namespace GeneralField

namespace EmployeeField {
CustomTextFormField::CustomTextFormField(TextEditingController *controller, const QString &label,
                                         FieldValidator validator, QWidget *parent)
    : OutlinedTextField(controller, label, std::move(validator), true, employeeLook(), false, 1, defaultMaxLength,
                        parent)
{
}
} // namespace EmployeeField

namespace LeadEditField {
CustomTextFormField::CustomTextFormField(TextEditingController *controller, const QString &label,
                                         FieldValidator validator, QWidget *parent)
    : OutlinedTextField(controller, label, std::move(validator), true, simpleLook(), false, 1, defaultMaxLength, parent)
{
}
} // namespace LeadEditField

namespace FullField {
// The " *" is part of the label text and enforces nothing: a required field still needs a
// validator that refuses an empty text. isTextArea picks the padding, the editor kind and the
// least number of lines together.
CustomTextFormField::CustomTextFormField(TextEditingController *controller, bool enabled, const QString &label,
                                         FieldValidator validator, const Options &options, QWidget *parent)
    : OutlinedTextField(controller, options.isRequired ? label + QStringLiteral(" *") : label, std::move(validator),
                        enabled, fullLook(options.isTextArea), options.isTextArea, options.isTextArea ? 5 : 1,
                        defaultMaxLength, parent)
{
    // By now the base constructor has taken over the controller's text, cut to the length limit
    // but not run through a formatter.
    setInputFormatters(options.inputFormatters);
    setPrefixText(options.prefixText);
    setInputMethodHints(hintsFor(options.keyboardType));
}
} // namespace FullField
