/*
 * Holds the entries for one customer service and the widgets that edit them; the create and edit
 * screens build on it. The public members are the state, _redraw() carries the choices and flags
 * to the widgets, and callbacks carry the user's changes back. The list of services comes from the
 * server after the form is built and fills the dropdown when it arrives. A press on the button
 * checks all fields, and only then calls the subclass's _submitValid(), which can take the values
 * from requestFields().
 */
#include "modules/customers/customer_service_form.h"

#include "Api/api_client.h"
#include "core/translations/app_translations.h"
#include "modules/customers/customer_details_views.h"
#include "platform/date_dialogs.h"
#include "platform/material_icon.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/components/form_page.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

// One category for the whole family: the create and edit screens log through it as well.
Q_LOGGING_CATEGORY(lcCustomerService, "orvane.customers.services")

using CustomerDetailsView::text;

namespace {

// A span of 24 hours, not a calendar day: where the clocks change in between, local midnight does
// not land on midnight.
constexpr qint64 dayInSeconds = 86400;
// The earliest start the picker offers; the end picker begins at the chosen start instead.
const QDate firstPickable(2000, 1, 1);
const QDate lastPickable(2101, 1, 1);

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// Anything but a stored string counts as no token and gives an empty text.
QString storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

// A failing check is marked without a message.
FieldValidator marked(std::function<bool(const QString &)> valid)
{
    // No value means passed. An empty QString is still a value, so the field counts as failed
    // although there is nothing to show.
    return [valid = std::move(valid)](const QString &text) -> std::optional<QString> {
        if (valid(text))
            return std::nullopt;
        return QString();
    };
}

// Takes signed base-10 numbers that fit 64 bits: "12" and "-3" pass, while "", "2.5" and longer
// numbers fail.
bool isWholeNumber(const QString &text)
{
    bool whole = false;
    text.toLongLong(&whole);
    return whole;
}

bool isDecimal(const QString &text)
{
    bool decimal = false;
    text.toDouble(&decimal);
    return decimal;
}

// Picked days all carry the same time, so comparing two of them compares the days.
QDateTime atMidnight(QDate day)
{
    return QDateTime(day, QTime(0, 0), Qt::LocalTime);
}

} // namespace

// The id is the position as text, "0" to "4", the form in which repeatCode holds it; "2" is
// weekly. CustomerDetailsScreen::repeatText() reads the same codes, so a change of order has to be
// made there too.
Json::Array CustomerServiceForm::repeatItems()
{
    static const char *const labels[] = {"Resources.Selects.onetime", "Resources.Selects.daily",
                                         "Resources.Selects.weekly", "Resources.Selects.monthly",
                                         "Resources.Selects.yearly"};
    Json::Array items;
    for (int code = 0; code < 5; ++code)
        items.push_back(Json::Object{{"id", Json::fromQString(QString::number(code))},
                                     {"name", Json::fromQString(translated(labels[code]))}});
    return items;
}

// Converted to local time first, so the text names the user's day and not the UTC day.
QString CustomerServiceForm::formatDate(const QDateTime &date)
{
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

// The date texts are made from the members startDate and endDate, since the parameters have been
// moved from by then. Members are initialised in the order of their declaration, so the dates must
// stay declared before the texts.
CustomerServiceForm::CustomerServiceForm(QString customerId, const Differences &differences, QDateTime start,
                                         QDateTime end, QWidget *parent)
    : QWidget(parent), startDate(std::move(start)), endDate(std::move(end)),
      startDateText(new TextEditingController(formatDate(startDate), this)),
      endDateText(new TextEditingController(formatDate(endDate), this)), quantity(new TextEditingController({}, this)),
      amount(new TextEditingController({}, this)), total(new TextEditingController({}, this)),
      tax(new TextEditingController({}, this)), _customerId(std::move(customerId)),
      _clipsServiceNames(differences.clipsServiceNames)
{
    QVBoxLayout *column = FormPage::build(this, differences.title);
    column->setSpacing(0);
    // The scroll area is found by its object name, so the lookup depends on the page builder
    // naming it "form".
    _body = findChild<QScrollArea *>(QStringLiteral("form"));

    LabelledDropdown::Options serviceLook;
    serviceLook.icon = MaterialIcon::pixmap(MaterialIcon::miscellaneousServices, 22, ColorManager::mainColor);
    _serviceField = new LabelledDropdown(
        translated("Models.Service.name"), [this](const QString &id) { _chooseService(id); }, serviceLook);
    _serviceField->setObjectName(QStringLiteral("service"));
    // The only rule for the dropdown is that something has been chosen.
    _serviceField->setValidator(marked([](const QString &id) { return !id.isEmpty(); }));
    column->addWidget(_serviceField);
    column->addSpacing(16);

    _repeatField = new LabelledDropdown(translated("Models.CustomerService.repeat"), [this](const QString &code) {
        // The choice goes into the state first, and _redraw() then shows it, the same path as for
        // a value set in code.
        repeatCode = code;
        _redraw();
    });
    _repeatField->setObjectName(QStringLiteral("repeat"));
    _repeatField->setValidator(marked([](const QString &code) { return !code.isEmpty(); }));
    // Translated once, as the form is made.
    _repeatField->setItems(repeatItems(), repeatCode);
    column->addWidget(_repeatField);
    column->addSpacing(16);

    // The picker's task is dropped by the handler; a QCoro task starts at the call and runs on
    // without being awaited.
    _startField = _dateField(startDateText, "Models.Service.start_date", "startDate", [this] { _selectStartDate(); });
    column->addWidget(_startField);
    column->addSpacing(16);
    _endField = _dateField(endDateText, "Models.Service.end_date", "endDate", [this] { _selectEndDate(); });
    column->addWidget(_endField);
    column->addSpacing(16);

    column->addWidget(_quantityField = _numberField(quantity, translated("Models.Service.quantity"), "quantity", true,
                                                    isWholeNumber));
    column->addSpacing(16);
    column->addWidget(_amountField =
                          _numberField(amount, translated("Models.Service.amount"), "amount", false,
                                       [](const QString &text) { return !text.isEmpty() && isDecimal(text); }));
    column->addSpacing(16);
    column->addWidget(_totalField = _numberField(total, translated("Models.Service.tax"), "total", false, isDecimal));
    column->addSpacing(16);
    column->addWidget(
        _taxField = _numberField(tax, QStringLiteral("%") + translated("Models.Service.tax"), "tax", false, isDecimal));
    column->addSpacing(16);

    _overrideAmountBox =
        _overrideRow(column, "Models.Service.override_amount", "overrideAmount", &CustomerServiceForm::overrideAmount);
    _overrideTaxBox =
        _overrideRow(column, "Models.Service.override_tax", "overrideTax", &CustomerServiceForm::overrideTax);
    if (differences.gapBeforeButton)
        column->addSpacing(16);

    DefaultButtonOptions look;
    look.isUpperCase = false;
    look.radius = 10;
    look.fontSize = 18;
    _submit = defaultButton([this] { _press(); }, differences.buttonLabel, look);
    _submit->setObjectName(QStringLiteral("submit"));
    column->addWidget(_submit);
    column->addStretch();
}

// whole chooses only the keyboard, which does not stop other text from being entered or set. The
// check itself is valid, so the two arguments have to agree.
OutlinedTextField *CustomerServiceForm::_numberField(TextEditingController *text, const QString &label,
                                                     const char *name, bool whole,
                                                     std::function<bool(const QString &)> valid)
{
    FullField::Options options;
    options.keyboardType = whole ? FullField::Keyboard::number : FullField::Keyboard::decimal;
    auto *field = new FullField::CustomTextFormField(text, true, label, marked(std::move(valid)), options);
    field->setObjectName(QLatin1String(name));
    return field;
}

// Builds a field that only the picker changes. The calendar action starts the picker, and
// eventFilter() triggers the same action for a click on the text, so both ways run one handler.
OutlinedTextField *CustomerServiceForm::_dateField(TextEditingController *text, const char *labelKey, const char *name,
                                                   std::function<void()> pick)
{
    auto *field = new OutlinedTextField(text, translated(labelKey), {}, true, GeneralField::look(), false, 1, 0);
    field->setObjectName(QLatin1String(name));
    QLineEdit *line = field->lineEdit();
    // Typing is shut off so that the text and the date behind it change together through the
    // picker.
    line->setReadOnly(true);
    line->setCursor(Qt::PointingHandCursor);
    QAction *calendar = line->addAction(MaterialIcon::icon(MaterialIcon::calendarToday, 22, ColorManager::mainColor),
                                        QLineEdit::LeadingPosition);
    connect(calendar, &QAction::triggered, this, pick);
    // Stored as QObject*, the type eventFilter() asks for; a QVariant holding QAction* under
    // another type might not be read back.
    line->setProperty("pick", QVariant::fromValue<QObject *>(calendar));
    line->installEventFilter(this);
    return field;
}

// flag points to the member that the box controls, so one function serves both rows. The returned
// box is kept for _redraw(), which sets it from the same member.
QCheckBox *CustomerServiceForm::_overrideRow(QVBoxLayout *column, const char *labelKey, const char *name,
                                             bool CustomerServiceForm::*flag)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 4);
    auto *title = new QLabel(translated(labelKey));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(FormPage::dmSans(16, QFont::Bold));
    row->addWidget(title, 1);
    auto *box = new QCheckBox;
    box->setObjectName(QLatin1String(name));
    box->setCursor(Qt::PointingHandCursor);
    // toggled also fires when code changes the box, not only on a click, which is why _redraw()
    // blocks it.
    connect(box, &QCheckBox::toggled, this, [this, flag](bool on) { this->*flag = on; });
    row->addWidget(box);
    column->addLayout(row);
    return box;
}

bool CustomerServiceForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *line = qobject_cast<QLineEdit *>(watched);
        // A watched object that is no line edit, or has no "pick" property, gives null here and
        // its event takes the usual path.
        auto *pick = line ? qobject_cast<QAction *>(line->property("pick").value<QObject *>()) : nullptr;
        if (pick && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            pick->trigger();
            // The release is used up here, so the line edit does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CustomerServiceForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The popup list gets at least 80 % of the window's width, 320 px in a window of 400, and is
    // measured anew when the form is resized.
    _repeatField->combo()->view()->setMinimumWidth(int(window()->width() * 0.8));
}

// Carries the state to the widgets and never the other way. Code that changes selectedServiceId,
// repeatCode or an override flag has to call this for the change to show.
void CustomerServiceForm::_redraw()
{
    _serviceField->setValue(selectedServiceId);
    _repeatField->setValue(repeatCode);
    // While blocked, setChecked() does not send toggled, so the boxes do not write back the flags
    // they are being given.
    const QSignalBlocker amountBlocker(_overrideAmountBox);
    const QSignalBlocker taxBlocker(_overrideTaxBox);
    _overrideAmountBox->setChecked(overrideAmount);
    _overrideTaxBox->setChecked(overrideTax);
}

// Turns the fetched services into dropdown items and keeps the present selection. Where names are
// clipped, they get 60 % of the window's width as it is at this moment, 300 px of 500; width 0
// stands for no clipping.
void CustomerServiceForm::_showServices()
{
    const int width = _clipsServiceNames ? int(window()->width() * 0.6) : 0;
    Json::Array items;
    for (const Json::Value &option : serviceOptions) {
        // get_object() and at("id") throw on anything else, so each option has to be an object
        // with an id, as fetchCustomerService() builds them.
        const Json::Object &service = option.get_object();
        const QString name = text(service, "fullname");
        items.push_back(
            Json::Object{{"id", service.at("id")},
                         {"name", Json::fromQString(width > 0 ? _serviceField->clippedName(name, width) : name)}});
    }
    _serviceField->setItems(items, selectedServiceId);
}

// Takes the price of the chosen service into the amount field, over whatever stood there, and
// clears both override flags. An id that is not in the list leaves the amount as it is.
void CustomerServiceForm::_chooseService(const QString &id)
{
    selectedServiceId = id;
    for (const Json::Value &option : serviceOptions) {
        const Json::Object &service = option.get_object();
        if (text(service, "id") == id) {
            amount->setText(text(service, "amount"));
            break;
        }
    }
    overrideAmount = false;
    overrideTax = false;
    _redraw();
}

// Loads the catalogue whole or not at all: the options are collected in a local array and replace
// serviceOptions only when there was no failure. A failure is logged and leaves the earlier list
// standing.
QCoro::Task<> CustomerServiceForm::fetchCustomerService()
{
    const QPointer<CustomerServiceForm> self(this);
    const QUrl url = ApiClient::endpoint(QStringLiteral("getCustomerService"));
    const HttpHeaders headers{ApiHeaders::authorization(storedToken()), ApiHeaders::acceptJson};
    const ApiResponse response = co_await ApiClient::get(url, headers, ApiClient::noTimeout);
    // The form may have been closed during the wait. Nothing of it is used after the request until
    // this check has passed.
    if (!self)
        co_return;
    QString failure;
    Json::Array options;
    if (!response.answered()) {
        failure = response.error;
    } else if (response.status != 200) {
        failure = QStringLiteral("Failed to load services");
    } else {
        const Json::Parsed answer = Json::parseWithError(response.body);
        // Each step gives null when the one before it failed, so the cases below can tell text
        // that is no JSON from JSON without a "data" object.
        const Json::Object *root = answer.value ? answer.value->if_object() : nullptr;
        const Json::Value *data = root ? root->if_contains("data") : nullptr;
        if (!answer.value) {
            failure = QString::fromStdString(answer.error);
        } else if (!data || !data->is_object()) {
            failure = QStringLiteral("\"data\" is not an object of services");
        } else {
            // The services are keyed by their id: "12": {"fullname": "A", "amount": 30} becomes
            // {"id": "12", "fullname": "A", "amount": 30}.
            for (const auto &entry : data->get_object()) {
                const Json::Object *service = entry.value().if_object();
                if (!service) {
                    failure = QStringLiteral("service %1 is not an object")
                                  .arg(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())));
                    // One bad entry fails the whole answer; the options gathered so far are
                    // dropped with the local array.
                    break;
                }
                const Json::Value *fullname = service->if_contains("fullname");
                const Json::Value *price = service->if_contains("amount");
                // A missing name or amount is stored as null, so every option has the same three
                // keys.
                options.push_back(Json::Object{{"id", Json::Value(entry.key())},
                                               {"fullname", fullname ? *fullname : Json::Value(nullptr)},
                                               {"amount", price ? *price : Json::Value(nullptr)}});
            }
        }
    }
    if (!failure.isEmpty()) {
        qCDebug(lcCustomerService).noquote() << QStringLiteral("Error fetching services: ") + failure;
        co_return;
    }
    serviceOptions = std::move(options);
    _showServices();
}

// Lets the user pick the start day and keeps the end from falling before it. Giving up the dialog
// changes nothing.
QCoro::Task<> CustomerServiceForm::_selectStartDate()
{
    const QPointer<CustomerServiceForm> self(this);
    DateDialogOptions options;
    options.firstDate = firstPickable;
    options.initialDate = startDate.date();
    options.lastDate = lastPickable;
    const std::optional<QDate> picked = co_await showDateDialog(this, options);
    if (!self || !picked)
        co_return;
    const QDateTime start = atMidnight(*picked);
    // The first start may carry a time of day, so picking the same day then still counts as a
    // change and moves it to midnight. A repeated pick ends here.
    if (start == startDate)
        co_return;
    startDate = start;
    startDateText->setText(formatDate(startDate));
    // With an end of 2 May, moving the start to 10 May sets the end to 11 May, while an end on or
    // after the new start is kept.
    if (endDate < startDate) {
        endDate = startDate.addSecs(dayInSeconds);
        endDateText->setText(formatDate(endDate));
    }
}

QCoro::Task<> CustomerServiceForm::_selectEndDate()
{
    const QPointer<CustomerServiceForm> self(this);
    DateDialogOptions options;
    // The picker offers no day before the start, so this side needs no correction after the pick.
    options.firstDate = startDate.date();
    options.initialDate = endDate.date();
    options.lastDate = lastPickable;
    const std::optional<QDate> picked = co_await showDateDialog(this, options);
    if (!self || !picked)
        co_return;
    const QDateTime end = atMidnight(*picked);
    if (end == endDate)
        co_return;
    endDate = end;
    endDateText->setText(formatDate(endDate));
}

// Checks every field and marks each one that fails, then brings the first marked one into view.
bool CustomerServiceForm::validateAll()
{
    bool valid = _serviceField->validate();
    // validate() stands before && on purpose: the other way round, the first failure would skip
    // the remaining checks and leave those fields unmarked.
    valid = _repeatField->validate() && valid;
    for (OutlinedTextField *field : {_quantityField, _amountField, _totalField, _taxField})
        valid = field->validate() && valid;
    if (!valid)
        FormCheck::revealFirstMarked(this);
    return valid;
}

// Collects the form's values as they are sent. Numbers and dates go out as the text in their
// fields, the flags as 1 or 0, and a service not chosen as an empty text, which validateAll() does
// not let through from the button.
Json::Object CustomerServiceForm::requestFields() const
{
    const auto typed = [](const TextEditingController *holder) { return Json::fromQString(holder->text()); };
    return Json::Object{{"customer_id", Json::fromQString(_customerId)},
                        {"override_amount", overrideAmount ? 1 : 0},
                        {"override_tax", overrideTax ? 1 : 0},
                        {"service_id", Json::fromQString(selectedServiceId.value_or(QString()))},
                        {"total", typed(total)},
                        {"amount", typed(amount)},
                        {"start_date", typed(startDateText)},
                        {"end_date", typed(endDateText)},
                        {"tax", typed(tax)},
                        {"quantity", typed(quantity)},
                        {"repeat", Json::fromQString(repeatCode)}};
}

void CustomerServiceForm::_press()
{
    if (validateAll())
        _submitValid();
}
