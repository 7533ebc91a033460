#pragma once

#include "shared/utilities/json.h"

#include <QLoggingCategory>
#include <QWidget>

#include <optional>

class DefaultButton;
class LabelledDropdown;
class OutlinedTextField;
class QCheckBox;
class QPlainTextEdit;
class TextEditingController;
class ThreeDotWave;

Q_DECLARE_LOGGING_CATEGORY(lcServiceForm)

// The body of the catalogue service create and edit forms: the active box,
// name, type, amount, category, the description and invoice footer areas and
// Save, which gives way to the three dots while the request is queued. Each
// form gives its title, starting values and save.
class ServiceForm : public QWidget {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("Service");

    // What the fields start with.
    struct Start {
        QString name, amount, category, description, invoiceFooter;
        bool active = false;
        std::optional<QString> type;
    };

    // The type choices as {"id", "name"} items, the empty one first; labels translated when called.
    static Json::Array typeItems();
    // A decimal floating-point number with an optional sign and exponent, blanks around it.
    static bool isAmount(const QString &text);

    // Runs every rule and marks what fails; true when all pass.
    bool validate();
    // The request in its key order, "active" as the integer 1 or 0.
    Json::Object body() const;

    bool isSaving() const { return _isSaving; }
    bool active() const { return _active; }
    const std::optional<QString> &chosenType() const { return _type; }

    QCheckBox *activeBox() const { return _activeBox; }
    OutlinedTextField *nameField() const { return _nameField; }
    LabelledDropdown *typeField() const { return _typeField; }
    OutlinedTextField *amountField() const { return _amountField; }
    OutlinedTextField *categoryField() const { return _categoryField; }
    QPlainTextEdit *descriptionArea() const { return _descriptionArea; }
    QPlainTextEdit *invoiceFooterArea() const { return _invoiceFooterArea; }
    DefaultButton *saveButton() const { return _saveButton; }
    ThreeDotWave *savingDots() const { return _savingDots; }

protected:
    ServiceForm(const QString &title, const Start &start, QWidget *parent = nullptr);

    // Save's action.
    virtual void _save() = 0;
    void _setSaving(bool saving);
    // A red bar for 4 s.
    static void _showFailure(const QString &text);

    TextEditingController *const _nameController;
    TextEditingController *const _amountController;
    TextEditingController *const _categoryController;
    TextEditingController *const _descriptionController;
    TextEditingController *const _invoiceFooterController;

private:
    QPlainTextEdit *_area(QWidget *parent, TextEditingController *controller, const char *name);

    bool _active;
    std::optional<QString> _type;
    bool _isSaving = false;
    QCheckBox *_activeBox;
    OutlinedTextField *_nameField;
    LabelledDropdown *_typeField;
    OutlinedTextField *_amountField;
    OutlinedTextField *_categoryField;
    QPlainTextEdit *_descriptionArea;
    QPlainTextEdit *_invoiceFooterArea;
    DefaultButton *_saveButton;
    ThreeDotWave *_savingDots;
};
