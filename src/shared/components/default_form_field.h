#pragma once

#include "platform/material_icon.h"
#include "platform/text_editing_controller.h"
#include "shared/components/form_check.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

// The kind of text a field takes, for the input method.
enum class KeyboardType { text, emailAddress, phone, number, name, visiblePassword };

struct DefaultFormFieldOptions {
    bool isPassword = false;
    std::optional<MaterialIcon::Glyph> suffix;
    QColor suffixIconColor = QColor(255, 255, 255, 179);
    std::function<void()> suffixPressed;
    int textFontWeight = 400;
};

// A one-line underlined text field with its label above, bound to its
// controller, that checks its text when validated.
class DefaultFormField : public QWidget, public CheckedField {
    Q_OBJECT
public:
    DefaultFormField(TextEditingController *controller, const QString &label,
                     std::function<void(const QString &)> onSubmitted, KeyboardType keyboardType,
                     FieldValidator validator, const DefaultFormFieldOptions &options, QWidget *parent = nullptr);

    // Runs the validator; shows its error under the field. True when valid.
    bool validate();

    QLineEdit *edit() const { return _edit; }
    QLabel *label() const { return _label; }
    QToolButton *suffixButton() const { return _suffix; }
    QString errorText() const { return _error->isHidden() ? QString() : _error->text(); }
    bool isMarked() const override { return !_error->isHidden(); }
    QWidget *focusTarget() const override { return _edit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _updateLook();
    void _recheck();

    QLineEdit *_edit;
    QLabel *_label;
    QLabel *_error;
    QToolButton *_suffix = nullptr;
    FieldValidator _validator;
};

DefaultFormField *defaultFormField(TextEditingController *controller, const QString &label,
                                   std::function<void(const QString &)> onSubmitted, KeyboardType keyboardType,
                                   FieldValidator validator, const DefaultFormFieldOptions &options = {});
