/*
 * Holds the form behind both creating and editing a quote. QuoteForm builds the widgets and keeps
 * the values in members, and _redraw copies those members into the widgets, so code that changes a
 * member calls it afterwards. The two screens start the look-ups for leads, customers and services
 * as coroutines, which can finish in any order and check that the form still exists. On submit,
 * validateAll marks bad fields, the screen builds a QueueRequest from the members, and _handOff
 * stores it in the queue and closes the page. Saving therefore does not wait for the server.
 */
#include "modules/quotes/quote_form.h"

#include "Api/api_client.h"
#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "modules/employees/employee_form_widgets.h"
#include "modules/quotes/quote_parts.h"
#include "modules/quotes/services_widget.h"
#include "platform/date_dialogs.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/components/form_page.h"
#include "shared/components/three_dot_wave.h"
#include "shared/local/cache_helper.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/text/plain_label.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

const QColor captionGrey = QColor::fromRgba(0xFF757575);

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// A token that is missing or not a string gives an empty string.
QString storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

// The whole number a look-up's answer holds in "data"; none for any other answer.
std::optional<qint64> wholeData(const GetListApi::LookupOutcome &outcome)
{
    // An answer that was not read properly has no usable "data", whatever it contains.
    if (outcome.kind != GetListApi::LookupOutcome::Kind::Read)
        return std::nullopt;
    const Json::Value *data = outcome.answer.if_contains("data");
    if (data && data->is_int64())
        return data->get_int64();
    // An unsigned value is accepted if it also fits the signed type: 42 passes, while
    // 9223372036854775808 is one too large and gives none, because the cast would turn it
    // negative. Text and fractions match neither branch and give none as well.
    if (data && data->is_uint64() && data->get_uint64() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(data->get_uint64());
    return std::nullopt;
}

// Turns every failure into an empty result after logging it, so the callers can simply keep the
// number they already have. The endpoint is taken by value because the coroutine needs it after
// the caller has moved on.
QCoro::Task<std::optional<qint64>> askWholeNumber(QString endpoint, bool sendsContentType)
{
    GetListApi::LookupRequest request;
    request.endpoint = std::move(endpoint);
    request.sendsContentType = sendsContentType;
    // Copied because the request is moved into the look-up, and the log line below still needs the
    // name.
    const QString asked = request.endpoint;
    const GetListApi::LookupOutcome outcome = co_await GetListApi::lookup(std::move(request));
    const std::optional<qint64> number = wholeData(outcome);
    if (!number)
        qCWarning(lcQuotes).noquote() << QStringLiteral("Error fetching %1: %2")
                                             .arg(asked, outcome.error.isEmpty()
                                                             ? QStringLiteral("status %1").arg(outcome.status)
                                                             : outcome.error);
    co_return number;
}

// A catalogue service as the lines offer it.
Json::Object serviceOption(const Json::Object &service)
{
    // A missing key and an explicit null are treated alike, so the lines find these keys present
    // with at least an empty text.
    const auto textOrEmpty = [&service](std::string_view key) -> Json::Value {
        const Json::Value *value = service.if_contains(key);
        return value && !value->is_null() ? *value : Json::Value("");
    };
    // The id is stored as text, while name, category and amount keep the JSON type they came with:
    // an amount of 12.5 stays a number.
    Json::Object option{{"id", Json::fromQString(QuoteParts::text(service, "id"))},
                        {"name", textOrEmpty("name")},
                        {"category", textOrEmpty("category")},
                        {"amount", textOrEmpty("amount")}};
    // Unlike the keys above, the description stays absent when the service has none.
    if (const Json::Value *description = service.if_contains("description"))
        option["description"] = *description;
    return option;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(captionGrey.name()));
    alignToLeadingEdge(label);
    return label;
}

// Dropdowns take an optional value, and an empty id means that nothing is selected.
std::optional<QString> held(const QString &value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

// These strings are values as well as labels: they are sent as "select_leads_or_add" and compared
// literally in _buildDynamicFields and in the create screen. Changing one means changing those
// places and its translation key.
const QStringList &QuoteForm::choices()
{
    static const QStringList all{QStringLiteral("Leads"), QStringLiteral("Customer"), QStringLiteral("New Leads"),
                                 QStringLiteral("Custom")};
    return all;
}

// Each entry is the value that gets sent and also the end of its translation key under
// "Resources.Selects.".
const QStringList &QuoteForm::statuses()
{
    static const QStringList all{QStringLiteral("new"), QStringLiteral("send"), QStringLiteral("accepted"),
                                 QStringLiteral("rejected"), QStringLiteral("closed")};
    return all;
}

// The text controllers belong to the form and not to the fields, so typed text survives when the
// recipient fields are rebuilt for another choice. The constructor leaves the recipient fields
// unbuilt and the visibility unset; the screens call _redraw from their own constructors to finish
// the job.
QuoteForm::QuoteForm(Mode mode, const QString &title, QWidget *parent)
    : QWidget(parent), name(new TextEditingController({}, this)), email(new TextEditingController({}, this)),
      phone(new TextEditingController({}, this)), unit(new TextEditingController({}, this)),
      branch(new TextEditingController({}, this)), department(new TextEditingController({}, this)),
      city(new TextEditingController({}, this)), postal(new TextEditingController({}, this)),
      prov(new TextEditingController({}, this)), _mode(mode)
{
    QVBoxLayout *fields = FormPage::build(this, title);
    fields->setContentsMargins(16, 16, 16, 16);
    // Found by its object name. _redraw uses this pointer on each call, so the scroll area made by
    // FormPage::build has to keep the name "form".
    _form = findChild<QScrollArea *>(QStringLiteral("form"));
    fields->addWidget(_buildStatusAndDate());
    fields->addWidget(FormPage::sectionHeader(translated("Models.Quote.quote_for")));
    fields->addWidget(_buildChoiceBox());
    fields->addWidget(FormPage::sectionHeader(translated("Resources.Labels.services")));

    // The lines have a column of their own, so a new one is added below the others and still above
    // the button.
    auto *lines = new QWidget;
    lines->setObjectName(QStringLiteral("serviceLines"));
    _lineColumn = new QVBoxLayout(lines);
    _lineColumn->setContentsMargins(0, 0, 0, 0);
    _lineColumn->setSpacing(0);
    fields->addWidget(lines);

    auto *adding = new QHBoxLayout;
    _addService = FormPage::addButton(translated("Resources.Actions.add_service"), QStringLiteral("addService"),
                                      [this] { addService(); });
    adding->addWidget(_addService);
    // Shares its place with the add button: _redraw shows the wave while submitting and the button
    // otherwise. The submit button and its progress circle below alternate in the same way.
    _wave = new ThreeDotWave(30, ColorManager::mainColor);
    _wave->setObjectName(QStringLiteral("addingWave"));
    adding->addWidget(_wave);
    adding->addStretch();
    fields->addLayout(adding);

    DefaultButtonOptions look;
    look.isUpperCase = false;
    look.radius = 10;
    look.fontSize = 18;
    const QString submitLabel =
        _mode == Mode::Create ? translated("Resources.Actions.create") : translated("Resources.Actions.save");
    _submit = defaultButton([this] { _pressSubmit(); }, submitLabel, look);
    _submit->setObjectName(QStringLiteral("submit"));
    if (_mode == Mode::Create)
        fields->addWidget(_submit);
    else
        fields->addWidget(_submit, 0, Qt::AlignHCenter);
    _progress = new ProgressCircle(36, 4, ColorManager::mainColor);
    _progress->setObjectName(QStringLiteral("submitting"));
    fields->addWidget(_progress, 0, Qt::AlignHCenter);
    fields->addStretch();

    // Sits next to the scroll area in the page's layout, and _redraw shows one or the other
    // depending on isLoading.
    _loading = new QWidget(this);
    _loading->setObjectName(QStringLiteral("loading"));
    auto *centred = new QVBoxLayout(_loading);
    centred->addWidget(new ProgressCircle(36, 4, ColorManager::mainColor, _loading), 0, Qt::AlignCenter);
    layout()->addWidget(_loading);
}

// The stretches 40, 20 and 40 leave a fifth of the row empty between status and date.
QWidget *QuoteForm::_buildStatusAndDate()
{
    auto *row = new QWidget;
    auto *across = new QHBoxLayout(row);
    across->setContentsMargins(0, 0, 0, 0);

    const QString statusCaption = _mode == Mode::Create ? QStringLiteral("Status") : translated("Models.Quote.state");
    // The callback stores the value without a redraw, since no other widget depends on the status.
    _statusField = new LabelledDropdown(statusCaption, [this](const QString &status) { quoteStatus = status; });
    _statusField->setObjectName(QStringLiteral("status"));
    if (auto *label = _statusField->findChild<QLabel *>(QStringLiteral("label")))
        label->setStyleSheet(QStringLiteral("color: %1;").arg(captionGrey.name()));
    Json::Array items;
    for (const QString &status : statuses())
        items.push_back(Json::Object{
            {"id", Json::fromQString(status)},
            {"name", Json::fromQString(AppTranslations::tr(QStringLiteral("Resources.Selects.") + status))}});
    _statusField->setItems(items, quoteStatus);
    // An empty string still counts as an error, just one without wording; nullopt is what means
    // valid.
    _statusField->setValidator([](const QString &value) -> std::optional<QString> {
        return value.isEmpty() ? std::optional<QString>(QString()) : std::nullopt;
    });
    across->addWidget(_statusField, 40, Qt::AlignTop);
    across->addStretch(20);

    auto *date = new QWidget(row);
    auto *column = new QVBoxLayout(date);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption(translated("Models.Quote.date"), date));
    // The object name "date" is what the style sheet below selects, so the two have to agree. A
    // press starts _selectDate, which continues by itself once a day has been picked.
    auto *box = new PressableFrame(
        QStringLiteral("date"), [this] { _selectDate(); }, date);
    box->setStyleSheet(QStringLiteral("QFrame#date { border: 1.5px solid %1; border-radius: 8px; background: white; }")
                           .arg(ColorManager::primaryBTNColorYellow.name()));
    auto *inside = new QHBoxLayout(box);
    inside->setContentsMargins(12, 10, 12, 10);
    _dateText = new PlainLabel(box);
    _dateText->setObjectName(QStringLiteral("dateText"));
    alignToLeadingEdge(_dateText);
    inside->addWidget(_dateText, 1);
    inside->addWidget(MaterialIcon::label(MaterialIcon::calendarToday, 22, ColorManager::mainColor, box));
    column->addWidget(box);
    _dateField = box;
    across->addWidget(date, 40, Qt::AlignTop);
    return row;
}

// Fills the column with the choice alone. _redraw later adds the fields that belong to the choice
// below it, which is why the column is kept as a member.
QWidget *QuoteForm::_buildChoiceBox()
{
    auto *content = new QWidget;
    _choiceColumn = new QVBoxLayout(content);
    _choiceColumn->setContentsMargins(0, 0, 0, 0);
    _choiceColumn->setSpacing(16);
    _choiceField = new LabelledDropdown(translated("Models.Quote.select_leads_or_add"),
                                        [this](const QString &choice) { _onChoice(choice); });
    _choiceField->setObjectName(QStringLiteral("quoteFor"));
    Json::Array items;
    for (const QString &choice : choices())
        items.push_back(Json::Object{{"id", Json::fromQString(choice)},
                                     {"name", Json::fromQString(AppTranslations::tr(
                                                  QStringLiteral("Resources.Selects.") + toCamelCase(choice)))}});
    _choiceField->setItems(items, quoteFor);
    // An edit may keep a record without a choice, so the rule is set for new quotes only;
    // validateAll makes the same distinction.
    if (_mode == Mode::Create) {
        _choiceField->setValidator([](const QString &value) -> std::optional<QString> {
            return value.isEmpty() ? std::optional<QString>(QStringLiteral("Please select a type")) : std::nullopt;
        });
    }
    _choiceColumn->addWidget(_choiceField);
    return new CustomContainerBorder(ColorManager::primaryBTNColorYellow, CrossAxisAlignment::stretch, std::nullopt,
                                     content);
}

// Makes the translation key from a choice: "New Leads" becomes "newLeads" and "Customer" becomes
// "customer". Empty words, as left by a double space, are skipped, and an empty text stays empty.
QString QuoteForm::toCamelCase(const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '));
    QString camel = words.value(0).toLower();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (!word.isEmpty())
            camel += word.left(1).toUpper() + word.mid(1).toLower();
    }
    return camel;
}

// Pads with zeros to a fixed width, independent of the locale: 7 March 2024 becomes "2024-03-07".
// This is the form in the request body; _redraw writes the same day on screen as 7/3/2024.
QString QuoteForm::formatDate(const QDateTime &date)
{
    const QDate day = date.date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Finds a field among those of the current choice, so the result is null for "Leads" and
// "Customer", which have no typed fields.
OutlinedTextField *QuoteForm::recipientField(const QString &fieldName) const
{
    for (OutlinedTextField *field : _recipientFields) {
        if (field->objectName() == fieldName)
            return field;
    }
    return nullptr;
}

// Each field made here is added to _recipientFields, and through that list validateAll and
// recipientField reach it. The required ones get a validator that marks them when empty.
OutlinedTextField *QuoteForm::_recipientField(TextEditingController *text, const char *labelKey, const char *fieldName,
                                              bool required)
{
    auto *field = new GeneralField::CustomTextFormField(
        text, translated(labelKey), required ? GeneralField::markedWhenEmpty() : FieldValidator(), true);
    field->setObjectName(QLatin1String(fieldName));
    _recipientFields.append(field);
    return field;
}

// Makes the fields for the current choice. The old ones have been deleted by _redraw at this
// point, so the pointers to them are reset first; otherwise validateAll and the fetches would
// reach into destroyed widgets.
QWidget *QuoteForm::_buildDynamicFields()
{
    _leadField = nullptr;
    _customerField = nullptr;
    _recipientFields.clear();
    auto *place = new QWidget;
    place->setObjectName(QStringLiteral("choiceFields"));
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (quoteFor == QLatin1String("Leads")) {
        _leadField = new LabelledDropdown(translated("Resources.Labels.leads"), [this](const QString &id) {
            chosenLeadId = id;
            // Removes the mark that _markLeadList may have left after a submit without a lead.
            _leadField->setError(std::nullopt);
            _redraw();
        });
        _leadField->setObjectName(QStringLiteral("lead"));
        _leadField->combo()->view()->setTextElideMode(_mode == Mode::Create ? Qt::ElideRight : Qt::ElideNone);
        _leadField->setItems(leadOptions, held(chosenLeadId));
        column->addWidget(_leadField);
    } else if (quoteFor == QLatin1String("Customer")) {
        // The edit's request takes "name" from the text field, so choosing a customer has to write
        // the id there. The create screen reads chosenCustomerId directly and needs no such step.
        _customerField = new LabelledDropdown(translated("Resources.Labels.customers"), [this](const QString &id) {
            chosenCustomerId = id;
            if (_mode == Mode::Edit)
                name->setText(id);
            _redraw();
        });
        _customerField->setObjectName(QStringLiteral("customer"));
        _customerField->setItems(customerOptions, held(chosenCustomerId));
        column->addWidget(_customerField);
    } else if (quoteFor == QLatin1String("New Leads") || quoteFor == QLatin1String("Custom")) {
        // Both choices share the same nine fields, of which name, email and phone are required.
        OutlinedTextField *typedName = _recipientField(name, "Models.Leads.name", "name", true);
        // textEdited fires when the user types and not on setText, so filling the form from a
        // record keeps its lead. Once the name is typed over, the chosen lead no longer applies.
        connect(typedName->lineEdit(), &QLineEdit::textEdited, this, [this] { chosenLeadId.clear(); });
        column->addWidget(typedName);
        OutlinedTextField *mail = _recipientField(email, "Models.Leads.email", "email", true);
        mail->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        column->addWidget(mail);
        OutlinedTextField *telephone = _recipientField(phone, "Models.Leads.phone", "phone", true);
        telephone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        column->addWidget(telephone);
        column->addWidget(_recipientField(unit, "Models.Leads.unit", "unit", false));
        column->addWidget(_recipientField(branch, "Models.Leads.branch", "branch", false));
        column->addWidget(_recipientField(department, "Models.Leads.department", "department", false));
        column->addWidget(_recipientField(city, "Models.Leads.city", "city", false));
        column->addWidget(_recipientField(postal, "Models.Leads.postal", "postal", false));
        column->addWidget(_recipientField(prov, "Models.Leads.prov", "prov", false));
    }
    // A choice that matched no branch leaves an empty widget, which is hidden so that the column's
    // spacing leaves no gap for it.
    place->setVisible(column->count() > 0);
    return place;
}

// The hook runs between the two steps: it already sees the new choice, and what it changes is
// still shown by the redraw.
void QuoteForm::_onChoice(const QString &choice)
{
    quoteFor = choice;
    _choiceChanged();
    _redraw();
}

// Brings the widgets in line with the members and can be called at any time after construction.
void QuoteForm::_redraw()
{
    _form->setVisible(!isLoading);
    _loading->setVisible(isLoading);
    _statusField->setValue(quoteStatus);
    _choiceField->setValue(quoteFor);
    _dateText->setText(QStringLiteral("%1/%2/%3")
                           .arg(quoteDate.date().day())
                           .arg(quoteDate.date().month())
                           .arg(quoteDate.date().year()));
    // The widget remembers in a property which choice it was built for. Fields are rebuilt when
    // that differs and are otherwise just given their value; rebuilding on each call would lose
    // the cursor while the user is typing.
    const QString shown = _dynamicFields ? _dynamicFields->property("choice").toString() : QString();
    if (!_dynamicFields || shown != quoteFor) {
        // Deletes at once, which relies on the old fields not changing quoteFor in their own
        // callbacks. One that did would be destroyed while its signal was still running. On the
        // first call the pointer is null and the delete does nothing.
        delete _dynamicFields;
        _dynamicFields = _buildDynamicFields();
        _dynamicFields->setProperty("choice", quoteFor);
        _choiceColumn->addWidget(_dynamicFields);
    } else if (_leadField) {
        _leadField->setValue(held(chosenLeadId));
    } else if (_customerField) {
        _customerField->setValue(held(chosenCustomerId));
    }
    _addService->setVisible(!isSubmitting);
    _wave->setVisible(isSubmitting);
    _submit->setVisible(!isSubmitting);
    _progress->setVisible(isSubmitting);
}

// Counts upwards and does not go back when a line is removed, so an old key cannot match a later
// line.
QString QuoteForm::_freshKey()
{
    return QString::number(++_nextKey);
}

// The remove callback captures the key rather than a position, because positions shift as soon as
// an earlier line is removed.
void QuoteForm::addService()
{
    const QString key = _freshKey();
    _appendLine(new ServicesWidget(key, serviceOptions, [this, key] { _removeLine(key); }));
}

// lineKeys and lineRows run in parallel: the same index means the same line. They have to be
// changed together, as here, in _removeLine and in _removeLines.
void QuoteForm::_appendLine(ServicesWidget *line)
{
    lineKeys.append(line->key());
    lineRows.append(line);
    _lineColumn->addWidget(line);
    _redraw();
}

// An unknown key is ignored, so a second call for the same line does nothing.
void QuoteForm::_removeLine(const QString &key)
{
    const qsizetype at = lineKeys.indexOf(key);
    if (at < 0)
        return;
    lineKeys.removeAt(at);
    ServicesWidget *line = lineRows.takeAt(at);
    _lineColumn->removeWidget(line);
    // Deletion waits for the event loop, so the line is hidden now to vanish at once.
    line->hide();
    // The line's own button is still being pressed.
    line->deleteLater();
    _redraw();
}

// Deletes the lines immediately, so unlike _removeLine it must not be called from a handler of one
// of them. The layout drops a deleted widget by itself.
void QuoteForm::_removeLines()
{
    for (ServicesWidget *line : std::as_const(lineRows))
        delete line;
    lineRows.clear();
    lineKeys.clear();
}

// Collects the bodies in the order of lineKeys, which is the order in which the lines appear on
// screen.
Json::Array QuoteForm::_lineBodies() const
{
    Json::Array bodies;
    for (const QString &key : lineKeys) {
        for (const ServicesWidget *line : lineRows) {
            if (line->key() == key) {
                bodies.push_back(line->lineBody());
                break;
            }
        }
    }
    return bodies;
}

// Uses an error without wording, like the status check. With another choice there is no lead list
// and nothing to mark.
void QuoteForm::_markLeadList()
{
    if (_leadField)
        _leadField->setError(QString());
}

// Each validate call stands to the left of the && so that it runs even after an earlier failure.
// The other way round, checking would stop at the first bad field and the rest would stay
// unmarked.
bool QuoteForm::validateAll()
{
    bool valid = _statusField->validate();
    if (_mode == Mode::Create)
        valid = _choiceField->validate() && valid;
    for (OutlinedTextField *field : std::as_const(_recipientFields))
        valid = field->validate() && valid;
    for (ServicesWidget *line : std::as_const(lineRows))
        valid = line->validate() && valid;
    if (!valid)
        FormCheck::revealFirstMarked(this);
    return valid;
}

// The submit steps set isSubmitting as soon as they start, so a second press while the first is
// being stored is ignored, as is a press before the record has loaded.
void QuoteForm::_pressSubmit()
{
    if (isSubmitting || isLoading || !validateAll())
        return;
    _submitRequest();
}

// The last step of both screens. The request is stored in the queue; on success the page closes,
// and on failure it stays open with its values so the user can press submit again.
QCoro::Task<> QuoteForm::_handOff(QueueRequest request, QString failureLine)
{
    const QPointer<QuoteForm> self(this);
    const Status stored = co_await QueueSystem::add(std::move(request));
    // The form may have been closed while the request was being stored; the request itself is not
    // affected by that.
    if (!self)
        co_return;
    // Reset for both outcomes, since otherwise the submit button would stay hidden and
    // _pressSubmit would keep returning early.
    isSubmitting = false;
    if (!stored) {
        qCDebug(lcQuotes).noquote() << failureLine + stored.error();
        _redraw();
        co_return;
    }
    _afterStored();
    _redraw();
    // Outside a navigator there is nothing to close, and the form just stays.
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

QCoro::Task<> QuoteForm::_selectDate()
{
    const QPointer<QuoteForm> self(this);
    DateDialogOptions options;
    options.firstDate = QDate(1900, 1, 1);
    options.lastDate = QDate(3000, 1, 1);
    options.initialDate = quoteDate.date();
    const std::optional<QDate> picked = co_await showDateDialog(this, options);
    // No day is returned when the dialog is left without a choice, and the old date is kept.
    if (!self || !picked)
        co_return;
    // Midnight local time; the time of day is not used, as both the screen and the request take
    // only the date.
    quoteDate = QDateTime(*picked, QTime(0, 0), Qt::LocalTime);
    _redraw();
}

QCoro::Task<> QuoteForm::fetchLeads()
{
    return _fetchChoices(QStringLiteral("getLeads"), QStringLiteral("Error fetching leads: "), &QuoteForm::leadOptions,
                         &QuoteForm::chosenLeadId);
}

QCoro::Task<> QuoteForm::fetchCustomers()
{
    return _fetchChoices(QStringLiteral("getCustomer"), QStringLiteral("Error fetching customers: "),
                         &QuoteForm::customerOptions, &QuoteForm::chosenCustomerId);
}

// Serves leads and customers alike: the two member pointers say which option list and which chosen
// id to fill.
QCoro::Task<> QuoteForm::_fetchChoices(QString endpoint, QString errorLine, Json::Array QuoteForm::*options,
                                       QString QuoteForm::*chosen)
{
    const QPointer<QuoteForm> self(this);
    Json::Array answered = co_await GetListApi::getChoices(endpoint, false, errorLine);
    if (!self)
        co_return;
    // An empty answer, as after an error, leaves the earlier options and the selection untouched.
    if (!answered.empty()) {
        this->*options = std::move(answered);
        // Only a new quote starts on the first entry; an edit keeps the record's.
        if (_mode == Mode::Create)
            this->*chosen = LabelledDropdown::idOf((this->*options).front());
        // A list is refilled here if it is on screen now. If it is not, _buildDynamicFields reads
        // the stored options when its choice is picked.
        if (_leadField)
            _leadField->setItems(leadOptions, held(chosenLeadId));
        if (_customerField)
            _customerField->setItems(customerOptions, held(chosenCustomerId));
    }
    _redraw();
}

// Replaces serviceOptions when the whole answer is usable, and otherwise logs the reason and keeps
// the old ones. Three things count as failure: no answer, a status other than 200, and anything
// that is not a list of objects.
QCoro::Task<> QuoteForm::fetchServices()
{
    const QPointer<QuoteForm> self(this);
    const QUrl url = ApiClient::endpoint(QStringLiteral("getService"));
    const HttpHeaders headers{ApiHeaders::authorization(storedToken()), ApiHeaders::acceptJson};
    const ApiResponse response = co_await ApiClient::get(url, headers);
    if (!self)
        co_return;
    QString failure;
    if (!response.answered()) {
        failure = response.error;
    } else if (response.status != 200) {
        failure = QStringLiteral("Failed to load services");
    } else {
        const std::optional<Json::Value> answer = response.json();
        const Json::Array *services = answer ? answer->if_array() : nullptr;
        Json::Array options;
        // The loop runs over its own copy of the array, so setting services to null inside it is
        // harmless to the iteration and serves as the mark for a bad answer. One entry that is not
        // an object rejects the entire list, while an empty list is valid and clears the options.
        for (const Json::Value &service : services ? *services : Json::Array()) {
            if (!service.is_object()) {
                services = nullptr;
                break;
            }
            options.push_back(serviceOption(service.get_object()));
        }
        if (services)
            serviceOptions = std::move(options);
        else
            failure = QStringLiteral("the answer is not a list of services");
    }
    if (!failure.isEmpty())
        qCWarning(lcQuotes).noquote() << QStringLiteral("Error fetching services: ") + failure;
    _redraw();
}

// The new quote.

QuoteCreateScreen::QuoteCreateScreen(QWidget *parent) : QuoteForm(Mode::Create, QStringLiteral("New Quote"), parent)
{
    setObjectName(QStringLiteral("QuoteCreateScreen"));
    // The first redraw builds what the base constructor left open, before any look-up can answer.
    // The calls after it are not awaited, so they run side by side and none delays the page.
    _redraw();
    getQuoteNumber();
    fetchLeads();
    fetchCustomers();
    fetchServices();
    getFinalLeadsId();
}

// Needs no redraw, because the number goes into the request and is not displayed. On failure
// newQuoteNumber keeps its value.
QCoro::Task<> QuoteCreateScreen::getQuoteNumber()
{
    const QPointer<QuoteCreateScreen> self(this);
    const std::optional<qint64> number = co_await askWholeNumber(QStringLiteral("getFinalQuoteNumber"), true);
    if (self && number)
        newQuoteNumber = *number;
}

QCoro::Task<> QuoteCreateScreen::getFinalLeadsId()
{
    const QPointer<QuoteCreateScreen> self(this);
    const std::optional<qint64> id = co_await askWholeNumber(QStringLiteral("getFinalLeadsId"), false);
    if (!self)
        co_return;
    // Kept for _submitForm, which uses it when the choice is "New Leads".
    if (id)
        nextLeadId = *id;
    _redraw();
}

// The country has no field in the form, so it goes back to its default by hand.
void QuoteCreateScreen::_clearFields()
{
    for (TextEditingController *text : {name, email, phone, unit, branch, department, city, prov, postal})
        text->setText(QString());
    country = QStringLiteral("Canada");
}

// For a customer, "name" carries the chosen customer's id instead of a typed name, and
// "select_leads_or_add" tells the two cases apart.
Json::Object QuoteCreateScreen::_requestBody(qint64 leadId) const
{
    const auto text = [](const TextEditingController *holder) { return Json::fromQString(holder->text()); };
    const bool forCustomer = quoteFor == QLatin1String("Customer");
    return Json::Object{{"branch", text(branch)},
                        {"city", text(city)},
                        {"country", Json::fromQString(country)},
                        {"department", text(department)},
                        {"email", text(email)},
                        {"leads_id", leadId},
                        {"name", forCustomer ? Json::fromQString(chosenCustomerId) : text(name)},
                        {"phone", text(phone)},
                        {"postal", text(postal)},
                        {"prov", text(prov)},
                        {"quote_number", newQuoteNumber},
                        {"select_leads_or_add", Json::fromQString(quoteFor)},
                        {"state", Json::fromQString(quoteStatus)},
                        {"unit", text(unit)},
                        {"list_services", _lineBodies()},
                        {"date", Json::fromQString(formatDate(quoteDate))}};
}

// The choice decides the lead id: "Leads" takes the chosen one, so "42" becomes 42, "New Leads"
// takes nextLeadId, and "Customer" and "Custom" send 0.
QCoro::Task<> QuoteCreateScreen::_submitForm()
{
    isSubmitting = true;
    _redraw();
    qint64 leadId = 0;
    if (quoteFor == QLatin1String("Leads")) {
        bool whole = false;
        leadId = chosenLeadId.toLongLong(&whole);
        // An empty or non-numeric id ends up here, for instance when no leads could be loaded.
        // isSubmitting has to be cleared before the redraw, or the button would not come back.
        if (!whole) {
            qCWarning(lcQuotes).noquote() << QStringLiteral("No lead chosen: \"%1\"").arg(chosenLeadId);
            isSubmitting = false;
            _markLeadList();
            _redraw();
            co_return;
        }
    } else if (quoteFor == QLatin1String("New Leads")) {
        leadId = nextLeadId;
    }
    QueueRequest request;
    request.model = model;
    request.body = _requestBody(leadId);
    request.isCreate = true;
    const QString failureLine = QStringLiteral("Error creating quote: ");
    co_await _handOff(std::move(request), failureLine);
}

// The edit of one quote.

QuoteEditScreen::QuoteEditScreen(Json::Object quote, const std::function<void()> &, QWidget *parent)
    : QuoteForm(Mode::Edit, QStringLiteral("#") + QuoteParts::text(quote, "quote_number"), parent),
      _quote(std::move(quote))
{
    // The title above could still read the quote number because the base class is initialised
    // before the record is moved into _quote.
    setObjectName(QStringLiteral("QuoteEditScreen"));
    // Hides the form behind the progress circle until _populateFields has filled it, so nobody
    // edits values that are about to be overwritten.
    isLoading = true;
    _redraw();
    fetchLeads();
    fetchCustomers();
    _populateFields(_quote);
}

QCoro::Task<> QuoteEditScreen::_populateFields(Json::Object quote)
{
    const QPointer<QuoteEditScreen> self(this);
    // The services have to be there first, since each line is given serviceOptions when it is
    // created. The page is filled in even if this fetch fails.
    co_await fetchServices();
    if (!self)
        co_return;
    const auto text = [&quote](std::string_view key, const QString &fallback = {}) {
        return QuoteParts::text(quote, key, fallback);
    };
    branch->setText(text("branch"));
    city->setText(text("city"));
    country = text("country", QStringLiteral("Canada"));
    // The record holds the department under "leads_department", while the request sends it back as
    // "department".
    department->setText(text("leads_department"));
    email->setText(text("email"));
    bool whole = false;
    const qint64 leadId = text("leads_id").toLongLong(&whole);
    // An id that is not a whole number is replaced by 1, and a quote number that is not one by
    // 4000 further down. The flag can be reused because toLongLong sets it on each call.
    recordLeadId = whole ? leadId : 1;
    name->setText(text("name"));
    phone->setText(text("phone"));
    postal->setText(text("postal"));
    prov->setText(text("prov"));
    const qint64 number = text("quote_number").toLongLong(&whole);
    storedQuoteNumber = whole ? number : 4000;
    quoteFor = text("select_leads_or_add", QStringLiteral("Leads"));
    const std::optional<DateTimeValue> date = DateText::parse(text("date"));
    // A date that cannot be parsed is replaced by the current one.
    quoteDate = date ? date->dateTime : QDateTime::currentDateTime();
    quoteStatus = text("state", QStringLiteral("new"));
    unit->setText(text("unit"));
    // Without a stored list the present lines are left alone. Otherwise they are replaced, and
    // entries that are not objects are skipped.
    if (const Json::Array *lines = Json::array(quote, "list_services")) {
        _removeLines();
        for (const Json::Value &entry : *lines) {
            if (!entry.is_object())
                continue;
            const QString key = _freshKey();
            _appendLine(new ServicesWidget(
                key, serviceOptions, [this, key] { _removeLine(key); },
                ServicesWidget::StoredLine::of(entry.get_object())));
        }
    }
    // Each appended line has already caused a redraw, which may have built the recipient fields
    // with the earlier ids. The redraw at the end passes these ids on to the lists, so they have
    // to be set before it.
    chosenCustomerId = text("customer_id");
    chosenLeadId = QString::number(recordLeadId);
    isLoading = false;
    _redraw();
}

// The stored lead is used once chosenLeadId has been cleared by typing a name. For a record with
// lead 42, an untouched form sends the text "42", and a retyped name sends the number 42 from
// recordLeadId.
Json::Object QuoteEditScreen::_requestBody() const
{
    const auto text = [](const TextEditingController *holder) { return Json::fromQString(holder->text()); };
    return Json::Object{
        {"branch", text(branch)},
        {"city", text(city)},
        {"country", Json::fromQString(country)},
        {"department", text(department)},
        {"email", text(email)},
        {"leads_id", chosenLeadId.isEmpty() ? Json::Value(recordLeadId) : Json::fromQString(chosenLeadId)},
        {"name", text(name)},
        {"phone", text(phone)},
        {"postal", text(postal)},
        {"prov", text(prov)},
        {"quote_number", storedQuoteNumber},
        {"select_leads_or_add", Json::fromQString(quoteFor)},
        {"date", Json::fromQString(formatDate(quoteDate))},
        {"state", Json::fromQString(quoteStatus)},
        {"unit", text(unit)},
        {"list_services", _lineBodies()},
    };
}

// Needs no check of the lead as in the create screen, because recordLeadId stands in when none is
// chosen.
QCoro::Task<> QuoteEditScreen::_updateQuote()
{
    isSubmitting = true;
    _redraw();
    QueueRequest request;
    request.model = model;
    request.body = _requestBody();
    request.isCreate = false;
    const Json::Value *id = _quote.if_contains("id");
    // A record without an id is queued with an explicit null.
    request.recordId = id ? *id : Json::Value(nullptr);
    // The record as it was when the form opened goes along with the new values.
    request.oldData = _quote;
    const QString failureLine = QStringLiteral("Error updating quote: ");
    co_await _handOff(std::move(request), failureLine);
}
