/*
 * Runs the form that starts a fax conversation. The sender number, recipient kind and recipient
 * number are the state, and _showChoices rebuilds the pickers from them after every change, so
 * code that sets one of the three must call it afterwards. The constructor shows the form with
 * empty lists and starts getOptions, which fills them when the answer arrives. createNewFax
 * validates and hands over to the base class's _send, for which _body turns the state into the
 * request fields.
 */
#include "modules/fax_sms/fax_create_screen.h"

#include "Api/crud_api.h"
#include "core/translations/app_translations.h"
#include "platform/text_editing_controller.h"
#include "shared/components/form_check.h"
#include "shared/components/single_dropdown.h"
#include "shared/network/color_manager.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/text/plain_label.h"

namespace {

QLabel *heading(const QString &text)
{
    auto *label = new PlainLabel(text);
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::mainColorDark.name()));
    return label;
}

// Turns an unset choice into an empty text, so that the request carries a string in every case.
QString textOf(const Json::Value &value)
{
    return value.is_null() ? QString() : QString::fromStdString(Json::mapText(value));
}

} // namespace

// These strings are the drop-down's ids and labels, the keys compared in _showChoices and the
// value sent as "remote_fax_source", so a changed spelling has to be changed in all those places.
const QStringList FaxCreateScreen::recipientKinds = {QStringLiteral("Select Fax To"), QStringLiteral("customers"),
                                                     QStringLiteral("contacts"),      QStringLiteral("vendors"),
                                                     QStringLiteral("leads"),         FaxCreateScreen::manualKind};

FaxCreateScreen::FaxCreateScreen(std::optional<QString> faxNumber, std::optional<QString> recipientKind,
                                 QWidget *parent)
    : FaxFormScreen(AppTranslations::tr(QStringLiteral("Resources.Actions.new_fax")), parent),
      _faxNumberArgument(std::move(faxNumber)), _kindArgument(std::move(recipientKind)),
      _manualNumber(new TextEditingController(QString(), this)), _senderSlot(new QVBoxLayout),
      _recipientSlot(new QVBoxLayout)
{
    setObjectName(QStringLiteral("faxCreateScreen"));
    fields()->addWidget(heading(AppTranslations::tr(QStringLiteral("Models.QuoteTemplate.organization_information"))));
    fields()->addLayout(_senderSlot);
    fields()->addWidget(heading(AppTranslations::tr(QStringLiteral("Models.FaxGroup.contact"))));

    _kindDropdown = new LabelledDropdown(AppTranslations::tr(QStringLiteral("Models.FaxGroup.fax_to")),
                                         [this](const QString &entry) { _chooseKind(entry); });
    _kindDropdown->setObjectName(QStringLiteral("kindDropdown"));
    Json::Array kinds;
    for (const QString &kind : recipientKinds)
        kinds.push_back(Json::Object{{"id", Json::fromQString(kind)}, {"name", Json::fromQString(kind)}});
    _kindDropdown->setItems(kinds, std::nullopt);
    // The validator ignores the text it is given and tests the stored kind, as the prompt entry
    // counts as no choice. The empty string still reports an error, only without words;
    // std::nullopt means valid.
    _kindDropdown->setValidator(
        [this](const QString &) { return _recipientKind ? std::nullopt : std::optional<QString>(QString()); });
    fields()->addWidget(_kindDropdown);

    _manualField = new GeneralField::CustomTextFormField(
        _manualNumber, AppTranslations::tr(QStringLiteral("Models.Customer.phone")),
        [](const QString &text) {
            return text.isEmpty() ? std::optional<QString>(QStringLiteral("This field is required")) : std::nullopt;
        },
        true);
    _manualField->setObjectName(QStringLiteral("manualNumber"));
    fields()->addWidget(_manualField);
    fields()->addLayout(_recipientSlot);

    addAttachmentArea(AppTranslations::tr(QStringLiteral("Models.Leads.files")),
                      AppTranslations::tr(QStringLiteral("Resources.Selects.empty")),
                      AppTranslations::tr(QStringLiteral("Resources.Actions.send_fax")), [this] { createNewFax(); });
    // Both fields made above must exist by now, since this call uses them. It gives the form its
    // pickers before the options have loaded.
    _showChoices();
    getOptions();
}

QCoro::Task<> FaxCreateScreen::getOptions()
{
    // The screen can be closed while the request runs. The guard then ends the coroutine before it
    // touches a member, and the local token lives on in the coroutine's frame.
    const QPointer<FaxCreateScreen> self(this);
    const QString token = _token;
    const Json::Object answer = co_await CrudApi::getFaxOptions(token);
    if (!self)
        co_return;
    _options = FaxOptions::fromAnswer(answer);
    // What the user chose while the options loaded stays; the number belongs
    // to the kind it was passed with.
    if (_kindArgument && !_recipientKind)
        _recipientKind = _kindArgument;
    // Opened with a number and "leads", an untouched form takes over both. If the user has picked
    // "vendors" meanwhile, the kinds differ and the number is dropped, since it is no vendor's.
    if (_faxNumberArgument && _recipientNumber.is_null() && _recipientKind == _kindArgument)
        _recipientNumber = Json::fromQString(*_faxNumberArgument);
    _optionsLoaded = true;
    _showChoices();
}

void FaxCreateScreen::_chooseKind(const QString &entry)
{
    // The old number came from another kind's list. It is cleared before the redraw, because the
    // new picker starts with whatever the member holds.
    _recipientNumber = Json::Value();
    _recipientKind = entry == recipientKinds.first() ? std::nullopt : std::optional<QString>(entry);
    _showChoices();
}

// The pointer to member lets one function serve both the sender and the recipient number. The
// member supplies the initial value and receives the choice; the redraw that follows replaces the
// very picker that reported it.
SingleDropdown *FaxCreateScreen::_picker(const QList<Json::Object> &items, const QString &hint,
                                         Json::Value FaxCreateScreen::*chosen, const QString &name)
{
    // What the dialog gives, nothing when it was closed without a choice, becomes the choice.
    SingleDropdown *picker = buildSingleDropdown(
        this, items, hint,
        [this, chosen](const Json::Value &value) {
            this->*chosen = value;
            _showChoices();
        },
        this->*chosen);
    picker->setObjectName(name);
    return picker;
}

void FaxCreateScreen::_showChoices()
{
    _emptySlot(_senderSlot);
    _senderPicker = _picker(_options.orgPhones, AppTranslations::tr(QStringLiteral("Models.FaxGroup.org_number")),
                            &FaxCreateScreen::_senderNumber, QStringLiteral("senderPicker"));
    _senderSlot->addWidget(_senderPicker);

    _kindDropdown->setValue(_recipientKind);

    struct Picker {
        const char *kind;
        const char *hint;
        const QList<Json::Object> FaxOptions::*numbers;
    };
    // Each row names a list by pointer to member, so the table can be constant while the lookup
    // reads the current _options. A kind needs a row here to get a picker.
    static constexpr Picker pickers[] = {
        {"customers", "Resources.Selects.customer_phone", &FaxOptions::customerPhones},
        {"leads", "Resources.Selects.leads", &FaxOptions::leadPhones},
        {"vendors", "Resources.Selects.vendors", &FaxOptions::vendorPhones},
        {"contacts", "Resources.Selects.contacts", &FaxOptions::contactPhones},
    };
    _emptySlot(_recipientSlot);
    _recipientPicker = nullptr;
    for (const Picker &picker : pickers) {
        // An unset kind compares unequal to every string, so it passes through the loop without a
        // picker, as "MANUAL" does.
        if (_recipientKind != QLatin1String(picker.kind))
            continue;
        _recipientPicker = _picker(_options.*picker.numbers, AppTranslations::tr(QLatin1String(picker.hint)),
                                   &FaxCreateScreen::_recipientNumber, QStringLiteral("recipientPicker"));
        _recipientSlot->addWidget(_recipientPicker);
    }
    // Hiding the field does not clear it: a typed number is back when the user returns to
    // "MANUAL".
    _manualField->setVisible(_recipientKind == manualKind);
}

bool FaxCreateScreen::_validate()
{
    bool valid = _kindDropdown->validate();
    // validate() stands on the left of && so that it runs, and can mark the field, even when the
    // kind has already failed.
    if (_recipientKind == manualKind)
        valid = _manualField->validate() && valid;
    if (!valid)
        FormCheck::revealFirstMarked(this);
    return valid;
}

QCoro::Task<> FaxCreateScreen::createNewFax()
{
    // A second press while the screen is busy is dropped here, before validation, so it does not
    // start another send.
    if (busy())
        co_return;
    if (!_validate()) {
        Messenger::show(nullptr, fillInFieldsBar());
        co_return;
    }
    co_await _send(&CrudApi::newFax);
}

Json::Object FaxCreateScreen::_body(const QString &faxPath) const
{
    // Typed text counts only while the kind is "MANUAL": under another kind
    // the fax goes to the number the picker shows.
    const QString remote = _recipientKind == manualKind ? _manualNumber->text() : textOf(_recipientNumber);
    // With "vendors" and a picked 555 this gives "vendors" as the source and "555" as the remote.
    // Unset values go out as empty strings, not as null.
    return Json::Object{{"local", Json::fromQString(textOf(_senderNumber))},
                        {"remote_fax_source", Json::fromQString(_recipientKind.value_or(QString()))},
                        {"remote", Json::fromQString(remote)},
                        {"fax_path", Json::fromQString(faxPath)}};
}
