#pragma once

#include "shared/utilities/json.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class LabelledDropdown;
class OutlinedTextField;
class QPushButton;
class TextEditingController;

// One service line of the quote forms: the catalogue service it bills, its
// description, category, quantity and amount, and the button that asks the
// form to remove it. It holds six texts for its form and sends nothing.
class ServicesWidget : public QWidget {
    Q_OBJECT
public:
    // How an edit line starts: one stored line of the quote.
    struct StoredLine {
        QString serviceId;
        QString name;
        QString description; // without its markup
        QString category;
        QString quantity;
        QString amount;
        // The entry's own "description", markup and all; none when it has no text there.
        std::optional<QString> storedDescription;

        static StoredLine of(const Json::Object &entry);
    };

    // serviceOptions: {"id", "name", "category", "amount", "description"} maps,
    // copied once; start: none for a new line.
    ServicesWidget(QString key, Json::Array serviceOptions, std::function<void()> onDelete,
                   std::optional<StoredLine> start = std::nullopt, QWidget *parent = nullptr);

    const QString &key() const { return _key; }
    const Json::Array &serviceOptions() const { return _serviceOptions; }

    QString serviceId() const;
    QString name() const;
    QString description() const;
    QString category() const;
    QString quantity() const;
    QString amount() const;
    // The description as the form sends it: the stored one, markup and all,
    // while the text is still the one the line started with; else the text.
    QString sentDescription() const;
    // "name", "service_id", "category", "description", "amount", "quantity".
    Json::Object lineBody() const;

    // Runs the quantity and the amount checks and marks what fails; true when both pass.
    bool validate();

    // A choice of the service list: the option's texts replace the line's.
    void _onServiceSelected(const QString &id);

    // The text of the body of the text read as HTML, read as HTML once more.
    static QString _parseHtmlString(const QString &html);
    // Empty error text when the quantity is not a whole number above 0.
    static std::optional<QString> validateQuantity(const QString &text);
    // Empty error text when the amount is not above 0 with at most two decimals.
    static std::optional<QString> validateAmount(const QString &text);
    // The input filters of the quantity (digits only) and of the amount (the
    // longest leading part of digits, one point and two decimals).
    static QString digitsOnly(const QString &text);
    static QString amountPart(const QString &text);

    TextEditingController *const serviceIdController;
    TextEditingController *const nameController;
    TextEditingController *const descriptionController;
    TextEditingController *const categoryController;
    TextEditingController *const qauntityController;
    TextEditingController *const amountController;

    LabelledDropdown *serviceField() const { return _serviceField; }
    OutlinedTextField *descriptionField() const { return _descriptionField; }
    OutlinedTextField *categoryField() const { return _categoryField; }
    OutlinedTextField *quantityField() const { return _quantityField; }
    OutlinedTextField *amountField() const { return _amountField; }
    QPushButton *deleteButton() const { return _deleteButton; }

private:
    const QString _key;
    const Json::Array _serviceOptions;
    const std::function<void()> _onDelete;
    std::optional<QString> _storedDescription;
    QString _startDescription;
    LabelledDropdown *_serviceField;
    OutlinedTextField *_descriptionField;
    OutlinedTextField *_categoryField;
    OutlinedTextField *_quantityField;
    OutlinedTextField *_amountField;
    QPushButton *_deleteButton;
};
