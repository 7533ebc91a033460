#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Gives the error text to show under the field, or nothing when the text is valid.
using FieldValidator = std::function<std::optional<QString>(const QString &text)>;

// A field that a form's check marks in error. Once marked, every change of
// its value checks it again, so the mark goes as soon as the field passes.
class CheckedField {
public:
    // Marked by the last check, with or without a message.
    virtual bool isMarked() const = 0;
    // The input that takes the focus when the form points at the field.
    virtual QWidget *focusTarget() const = 0;

protected:
    ~CheckedField() = default;
};

namespace FormCheck {

inline const QString requiredText = QStringLiteral("Field is required!");

// Refuses an empty value with "Field is required!".
FieldValidator required();

// Scrolls the first marked field shown under the form (top to bottom, then
// in reading order) into view and gives it the focus; false when none is marked.
bool revealFirstMarked(QWidget *form);

} // namespace FormCheck
