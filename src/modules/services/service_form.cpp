/*
 * Builds the fields of a service form and keeps their values ready for validation and sending.
 * Texts live in controllers, while the active mark and the type are members updated by the
 * checkbox and dropdown callbacks; the body is made from these and not from the widgets. The
 * button calls the derived form's save, which can use validation, the body and the saving state in
 * that order.
 */
#include "modules/services/service_form.h"

#include "core/translations/app_translations.h"
#include "modules/services/service_record.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/components/form_page.h"
#include "shared/components/three_dot_wave.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/text/plain_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcServiceForm, "orvane.services.form")

using namespace std::chrono_literals;

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

constexpr int areaLines = 10;

} // namespace

// The list of periods is copied before the empty value goes in front, so the shared list stays as
// it is. Five periods give six items, and each label is looked up under its own value, as in
// "Resources.Selects.monthly".
Json::Array ServiceForm::typeItems()
{
    Json::Array items;
    QStringList values = ServiceRecord::periods();
    values.prepend(QString());
    for (const QString &value : values)
        items.push_back(Json::Object{
            {"id", Json::fromQString(value)},
            {"name", Json::fromQString(AppTranslations::tr(QStringLiteral("Resources.Selects.") + value))}});
    return items;
}

// Accepts "12", "12.", ".5", "-1e3" and " 7 "; refuses an empty text, a lone "." and "1,5". The
// pattern is compiled once and kept.
bool ServiceForm::isAmount(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    return number.match(text).hasMatch();
}

// The controllers are children of the form and are deleted with it. They exist before any field is
// built, since the fields take them as arguments.
ServiceForm::ServiceForm(const QString &title, const Start &start, QWidget *parent)
    : QWidget(parent), _nameController(new TextEditingController(start.name, this)),
      _amountController(new TextEditingController(start.amount, this)),
      _categoryController(new TextEditingController(start.category, this)),
      _descriptionController(new TextEditingController(start.description, this)),
      _invoiceFooterController(new TextEditingController(start.invoiceFooter, this)), _active(start.active),
      _type(start.type)
{
    QVBoxLayout *fields = FormPage::build(this, title);
    QWidget *content = fields->parentWidget();

    auto *activeRow = new QHBoxLayout;
    _activeBox = new QCheckBox(content);
    _activeBox->setObjectName(QStringLiteral("active"));
    _activeBox->setChecked(_active);
    // Connected after the starting value is set, so only later changes come through here.
    connect(_activeBox, &QCheckBox::toggled, this, [this](bool on) { _active = on; });
    activeRow->addWidget(_activeBox);
    auto *activeLabel = new PlainLabel(translated("Models.Service.active"), content);
    activeLabel->setFont(FormPage::dmSans(14));
    activeRow->addWidget(activeLabel);
    activeRow->addStretch(1);
    fields->addLayout(activeRow);

    _nameField = new GeneralField::CustomTextFormField(_nameController, translated("Models.Service.name"),
                                                       GeneralField::markedWhenEmpty(), true, content);
    _nameField->setObjectName(QStringLiteral("name"));
    fields->addWidget(_nameField);

    // A choice removes the mark that an earlier failed validation left on the field.
    _typeField = new LabelledDropdown(translated("Models.Service.type"), [this](const QString &value) {
        _type = value;
        _typeField->setError(std::nullopt);
    });
    _typeField->setObjectName(QStringLiteral("type"));
    _typeField->combo()->setFont(FormPage::dmSans(12));
    _typeField->setItems(typeItems(), _type);
    fields->addWidget(_typeField);

    _amountField = new GeneralField::CustomTextFormField(
        _amountController, translated("Models.Service.amount"),
        [](const QString &text) -> std::optional<QString> {
            // No value means the text passes; an empty string marks the field without a message.
            return isAmount(text) ? std::nullopt : std::optional<QString>(QString());
        },
        true, content);
    _amountField->setObjectName(QStringLiteral("amount"));
    fields->addWidget(_amountField);

    _categoryField = new GeneralField::CustomTextFormField(_categoryController, translated("Models.Service.category"),
                                                           GeneralField::markedWhenEmpty(), true, content);
    _categoryField->setObjectName(QStringLiteral("category"));
    fields->addWidget(_categoryField);

    _descriptionArea = _area(content, _descriptionController, "description");
    fields->addWidget(new CustomContainerBorder(ColorManager::gray, CrossAxisAlignment::stretch,
                                                translated("Models.Service.description"), _descriptionArea));
    _invoiceFooterArea = _area(content, _invoiceFooterController, "invoiceFooter");
    fields->addWidget(new CustomContainerBorder(ColorManager::gray, CrossAxisAlignment::stretch,
                                                translated("Models.Service.invoice_footer_text"), _invoiceFooterArea));

    DefaultButtonOptions look;
    look.isUpperCase = false;
    look.radius = 10;
    // The call is made on the click, when the derived object is complete, so its override runs.
    _saveButton = defaultButton([this] { _save(); }, translated("Resources.Actions.save"), look);
    _saveButton->setObjectName(QStringLiteral("save"));
    fields->addWidget(_saveButton);
    _savingDots = new ThreeDotWave(40, {}, content);
    _savingDots->setObjectName(QStringLiteral("saving"));
    fields->addWidget(_savingDots, 0, Qt::AlignHCenter);
    fields->addStretch(1);
    // Comes last because it touches both the button and the dots, which must exist by now.
    _setSaving(false);
}

// The link runs one way: typing updates the controller, but a later change of the controller does
// not reach the area. The height is ten lines plus the document margin above and below; with a
// line spacing of 18 and a margin of 4 that is 188 pixels.
QPlainTextEdit *ServiceForm::_area(QWidget *parent, TextEditingController *controller, const char *name)
{
    auto *area = new QPlainTextEdit(controller->text(), parent);
    area->setObjectName(QLatin1String(name));
    area->setFont(FormPage::dmSans(14));
    area->setFrameShape(QFrame::NoFrame);
    area->setTabChangesFocus(true);
    const int height = area->fontMetrics().lineSpacing() * areaLines + 2 * int(area->document()->documentMargin());
    area->setFixedHeight(height);
    // Connected after the text is loaded, so the controller keeps its starting text exactly until
    // the first edit. The edit form relies on this to tell an untouched text from a changed one.
    connect(area, &QPlainTextEdit::textChanged, controller,
            [area, controller] { controller->setText(area->toPlainText()); });
    return area;
}

// Each field's check stands to the left of the &&, so it runs even after an earlier one failed.
// With the operands swapped, the first failure would leave the later fields unmarked.
bool ServiceForm::validate()
{
    bool valid = _nameField->validate();
    // The empty choice is a choice.
    _typeField->setError(_type ? std::nullopt : std::optional<QString>(QString()));
    valid = _type.has_value() && valid;
    valid = _amountField->validate() && valid;
    valid = _categoryField->validate() && valid;
    // Done after all the checks, when every failing field already has its mark.
    if (!valid)
        FormCheck::revealFirstMarked(this);
    return valid;
}

// The amount goes out as the text typed, blanks included: " 7 " stays " 7 ". A type never chosen
// and the empty choice both become an empty string here; only validate tells them apart.
Json::Object ServiceForm::body() const
{
    return Json::Object{{"name", Json::fromQString(_nameController->text())},
                        {"active", _active ? 1 : 0},
                        {"description", Json::fromQString(_descriptionController->text())},
                        {"invoice_footer_text", Json::fromQString(_invoiceFooterController->text())},
                        {"type", Json::fromQString(_type.value_or(QString()))},
                        {"category", Json::fromQString(_categoryController->text())},
                        {"amount", Json::fromQString(_amountController->text())}};
}

// The flag and the two widgets change together, so the button is hidden exactly while isSaving is
// true.
void ServiceForm::_setSaving(bool saving)
{
    _isSaving = saving;
    _saveButton->setVisible(!saving);
    _savingDots->setVisible(saving);
}

void ServiceForm::_showFailure(const QString &text)
{
    Messenger::show(nullptr, SnackBar{text, ServiceRecord::red, 4s});
}
