/*
 * Edits one service line of a quote. Six text controllers hold the line's state: a stored line may
 * fill them at the start, the form fields edit four of them, and a choice in the service list
 * overwrites all six. The service id and name have no text field, so they change only through that
 * list or from outside by the public controllers. The owning form calls validate() and then reads
 * lineBody().
 */
#include "modules/quotes/services_widget.h"

#include "core/translations/app_translations.h"
#include "modules/quotes/quote_parts.h"
#include "platform/material_icon.h"
#include "platform/text_editing_controller.h"
#include "shared/components/form_page.h"
#include "shared/utilities/html_text.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// The widest a service's name is shown in the service list.
constexpr int serviceNameWidth = 200;

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

QString optionId(const Json::Object &option)
{
    return QuoteParts::text(option, "id");
}

} // namespace

ServicesWidget::StoredLine ServicesWidget::StoredLine::of(const Json::Object &entry)
{
    // Fields are read as text, so a quantity stored as the number 3 becomes "3" and a missing one
    // becomes empty.
    StoredLine line;
    line.serviceId = QuoteParts::text(entry, "service_id");
    line.name = QuoteParts::text(entry, "name");
    line.description = _parseHtmlString(QuoteParts::text(entry, "description"));
    line.category = QuoteParts::text(entry, "category");
    line.quantity = QuoteParts::text(entry, "quantity");
    line.amount = QuoteParts::text(entry, "amount");
    // Kept beside the stripped text so that an untouched description can go back with its markup.
    // A value that is no string leaves this unset.
    if (const Json::Value *stored = entry.if_contains("description"); stored && stored->is_string())
        line.storedDescription = Json::toQString(stored->get_string());
    return line;
}

ServicesWidget::ServicesWidget(QString key, Json::Array serviceOptions, std::function<void()> onDelete,
                               std::optional<StoredLine> start, QWidget *parent)
    : QWidget(parent), serviceIdController(new TextEditingController(start ? start->serviceId : QString(), this)),
      nameController(new TextEditingController(start ? start->name : QString(), this)),
      descriptionController(new TextEditingController(start ? start->description : QString(), this)),
      categoryController(new TextEditingController(start ? start->category : QString(), this)),
      qauntityController(new TextEditingController(start ? start->quantity : QString(), this)),
      amountController(new TextEditingController(start ? start->amount : QString(), this)), _key(std::move(key)),
      _serviceOptions(std::move(serviceOptions)), _onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("serviceLine"));
    // A new line has no stored description, and sentDescription() then returns the text as it
    // stands.
    if (start) {
        _storedDescription = start->storedDescription;
        _startDescription = start->description;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(8);

    _serviceField = new LabelledDropdown(translated("Resources.Labels.service"),
                                         [this](const QString &id) { _onServiceSelected(id); });
    _serviceField->setObjectName(QStringLiteral("service"));
    Json::Array items;
    std::optional<QString> shown;
    // Entries that are not objects are left out of the list. If the stored service is not among
    // the options, the list shows no choice, but serviceIdController still holds the stored id and
    // lineBody() sends it.
    for (const Json::Value &option : _serviceOptions) {
        const Json::Object *service = option.if_object();
        if (!service)
            continue;
        const QString id = optionId(*service);
        // With duplicate ids the first match counts, as it does in _onServiceSelected.
        if (start && id == start->serviceId && !shown)
            shown = id;
        // The clipped name is for display only. A choice takes the full name from _serviceOptions,
        // so the shortened text never reaches lineBody().
        items.push_back(Json::Object{{"id", Json::fromQString(id)},
                                     {"name", Json::fromQString(_serviceField->clippedName(
                                                  QuoteParts::text(*service, "name"), serviceNameWidth))}});
    }
    _serviceField->setItems(items, shown);
    column->addWidget(_serviceField);

    FullField::Options area;
    area.isTextArea = true;
    _descriptionField = new FullField::CustomTextFormField(descriptionController, true,
                                                           translated("Models.Quote.description"), {}, area);
    _descriptionField->setObjectName(QStringLiteral("description"));
    column->addWidget(_descriptionField);

    _categoryField =
        new FullField::CustomTextFormField(categoryController, false, translated("Models.Service.category"), {});
    _categoryField->setObjectName(QStringLiteral("category"));
    column->addWidget(_categoryField);

    FullField::Options quantity;
    quantity.isRequired = true;
    quantity.keyboardType = FullField::Keyboard::number;
    // The filter ignores the old text and cleans the new one, so pasted text is covered as well as
    // typed text.
    quantity.inputFormatters = {[](const QString &, const QString &text) { return digitsOnly(text); }};
    _quantityField = new FullField::CustomTextFormField(qauntityController, true, translated("Models.Service.quantity"),
                                                        validateQuantity, quantity);
    _quantityField->setObjectName(QStringLiteral("quantity"));
    column->addWidget(_quantityField);

    FullField::Options amount;
    amount.isRequired = true;
    amount.keyboardType = FullField::Keyboard::decimal;
    amount.prefixText = QStringLiteral("$ ");
    amount.inputFormatters = {[](const QString &, const QString &text) { return amountPart(text); }};
    _amountField = new FullField::CustomTextFormField(amountController, true, translated("Models.Service.amount"),
                                                      validateAmount, amount);
    _amountField->setObjectName(QStringLiteral("amount"));
    column->addWidget(_amountField);

    _deleteButton = FormPage::deleteButton(translated("Resources.Actions.delete"), this);
    _deleteButton->setIcon(MaterialIcon::icon(MaterialIcon::deleteIcon, 20, QuoteParts::errorRed));
    // The click only tells the form; this widget does not remove itself. An empty callback makes
    // the button do nothing.
    connect(_deleteButton, &QPushButton::clicked, this, [this] {
        if (_onDelete)
            _onDelete();
    });
    column->addWidget(_deleteButton, 0, Qt::AlignLeading);
}

QString ServicesWidget::serviceId() const
{
    return serviceIdController->text();
}

QString ServicesWidget::name() const
{
    return nameController->text();
}

QString ServicesWidget::description() const
{
    return descriptionController->text();
}

QString ServicesWidget::category() const
{
    return categoryController->text();
}

QString ServicesWidget::quantity() const
{
    return qauntityController->text();
}

QString ServicesWidget::amount() const
{
    return amountController->text();
}

QString ServicesWidget::sentDescription() const
{
    // Compares texts and keeps no "edited" flag: a line that began as "Paint" and was changed and
    // then changed back still sends its stored form, while "Paint walls" is sent as typed.
    if (_storedDescription && description() == _startDescription)
        return *_storedDescription;
    return description();
}

// All six values are sent as strings, so a quantity of 2 goes out as "2".
Json::Object ServicesWidget::lineBody() const
{
    return Json::Object{
        {"name", Json::fromQString(name())},         {"service_id", Json::fromQString(serviceId())},
        {"category", Json::fromQString(category())}, {"description", Json::fromQString(sentDescription())},
        {"amount", Json::fromQString(amount())},     {"quantity", Json::fromQString(quantity())}};
}

bool ServicesWidget::validate()
{
    // Both checks run before the results are joined. Calling them inside the && would skip the
    // amount when the quantity fails and leave it unmarked.
    const bool quantity = _quantityField->validate();
    const bool amount = _amountField->validate();
    return quantity && amount;
}

// Looks the id up in the full options, not in the clipped list items. An id that matches none
// changes nothing.
void ServicesWidget::_onServiceSelected(const QString &id)
{
    for (const Json::Value &option : _serviceOptions) {
        const Json::Object *service = option.if_object();
        if (!service || optionId(*service) != id)
            continue;
        serviceIdController->setText(id);
        nameController->setText(QuoteParts::text(*service, "name"));
        // A new choice sets the quantity back to 1, even if the user had typed another one.
        qauntityController->setText(QStringLiteral("1"));
        amountController->setText(QuoteParts::text(*service, "amount"));
        categoryController->setText(QuoteParts::text(*service, "category"));
        descriptionController->setText(_parseHtmlString(QuoteParts::text(*service, "description")));
        return;
    }
}

QString ServicesWidget::_parseHtmlString(const QString &html)
{
    // The second pass drops the tags that the first one unescaped.
    return HtmlText::_removeHtmlTags(HtmlText::_removeHtmlTags(html));
}

// An empty QString marks the field as wrong without wording; nullopt means it passed.
std::optional<QString> ServicesWidget::validateQuantity(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool whole = false;
    const qint64 value = text.toLongLong(&whole);
    // The pattern turns away signs and spaces, which toLongLong accepts. The conversion catches
    // what the pattern cannot: a number of 20 digits overflows and fails, "0" fails on its value,
    // and "007" passes as 7.
    if (text.isEmpty() || !digits.match(text).hasMatch() || !whole || value <= 0)
        return QString();
    return std::nullopt;
}

std::optional<QString> ServicesWidget::validateAmount(const QString &text)
{
    static const QRegularExpression money(QStringLiteral("^[0-9]+(\\.[0-9]{1,2})?$"));
    bool number = false;
    const double value = text.toDouble(&number);
    // "0.00" fits the pattern and is stopped here by its value.
    if (text.isEmpty() || !money.match(text).hasMatch() || !number || value <= 0)
        return QString();
    return std::nullopt;
}

QString ServicesWidget::digitsOnly(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        // Compares with '0' to '9' because QChar::isDigit also accepts digits of other scripts,
        // which validateQuantity refuses.
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

// Cuts at the first character that does not fit, where digitsOnly skips it: "1a2" gives "1" here
// and "12" there. "12.345" becomes "12.34".
QString ServicesWidget::amountPart(const QString &text)
{
    // Each part is optional, so half-typed amounts such as "12." or ".5" can stand until
    // validateAmount judges them. Text that starts with a letter gives an empty match.
    static const QRegularExpression leading(QStringLiteral("^[0-9]*\\.?[0-9]{0,2}"));
    return leading.match(text).captured(0);
}
