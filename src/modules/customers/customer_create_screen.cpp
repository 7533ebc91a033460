/*
 * Opens the customer form with starting values and sends the filled form to the queue as a create
 * request. The constructor starts the lookups for account number, language and countries without
 * waiting, so their answers fill the form later. Each coroutine here that uses the screen after a
 * wait holds a QPointer to it and stops if the screen has gone meanwhile.
 */
#include "modules/customers/customer_create_screen.h"

#include "Api/get_list_api.h"
#include "platform/leading_edge.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/form_page.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {

const QString defaultLanguage = QStringLiteral("en");

} // namespace

CustomerCreateScreen::CustomerCreateScreen(QWidget *parent)
    : CustomerFormFrame(Differences{QStringLiteral("Resources.Actions.create"), false}, parent)
{
    setObjectName(QStringLiteral("CustomerCreateScreen"));
    _billingFrequency = CustomerBody::defaultFrequency;
    getAccountNumber();
    _loadLanguages();
    // The date is kept both as a QDate and as the field's text, so the two must be set together.
    _pickedStartDate = QDate::currentDate();
    _billingStartDate->setText(CustomerBody::dateText(*_pickedStartDate));
    fetchCountries();
    _redraw();
}

QCoro::Task<> CustomerCreateScreen::_save()
{
    // Hands on the task itself, so whoever awaits _save() waits for the whole creation.
    return createCustomers();
}

QCoro::Task<> CustomerCreateScreen::getAccountNumber()
{
    const QPointer<CustomerCreateScreen> self(this);
    GetListApi::LookupRequest request;
    request.endpoint = QStringLiteral("getFinalAccountId");
    request.sendsContentType = true;
    const GetListApi::LookupOutcome read = co_await GetListApi::lookup(std::move(request));
    if (!self)
        co_return;
    // Stays in force when the lookup fails or "data" is neither an integer nor null, such as a
    // string.
    Json::Value account = fallbackAccountNumber;
    if (read.kind == GetListApi::LookupOutcome::Kind::Read) {
        const Json::Value *data = read.answer.if_contains("data");
        // An answer without a number is not a failure: the account stays null and the field empty.
        if (!data || data->is_null())
            account = nullptr;
        else if (data->is_int64() || data->is_uint64())
            account = *data;
    }
    // The JSON value is what createCustomers() sends; the field only shows it as text.
    _accountId = account;
    _accountNumber->setText(account.is_null() ? QString() : QString::fromStdString(Json::mapText(account)));
}

QCoro::Task<> CustomerCreateScreen::getDefaultLanguage()
{
    const QPointer<CustomerCreateScreen> self(this);
    // Must come before the first wait and be matched by _lookupEnded(), which is reached after
    // failed lookups too.
    _lookupStarted();
    GetListApi::LookupRequest request;
    request.endpoint = QStringLiteral("getDefaultLanguage");
    const GetListApi::LookupOutcome read = co_await GetListApi::lookup(std::move(request));
    if (!self)
        co_return;
    // Replaced only by a string at data.code; a failed lookup or another shape leaves "en"
    // selected.
    QString code = defaultLanguage;
    if (read.kind == GetListApi::LookupOutcome::Kind::Read) {
        const Json::Object *data = Json::object(read.answer, "data");
        const Json::Value *given = data ? data->if_contains("code") : nullptr;
        if (given && given->is_string())
            code = Json::toQString(given->get_string());
    }
    _selectedLanguageId = code;
    _lookupEnded();
}

QCoro::Task<> CustomerCreateScreen::_loadLanguages()
{
    const QPointer<CustomerCreateScreen> self(this);
    // The default code is settled before the list is fetched, so _selectedLanguageId is already
    // set when fetchLanguages() starts.
    co_await getDefaultLanguage();
    if (self)
        co_await fetchLanguages();
}

QWidget *CustomerCreateScreen::_showProgressDialog()
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addWidget(new ProgressCircle(36, 4, ColorManager::mainColor));
    auto *text = new PlainLabel(QStringLiteral("Creating Customer..."));
    text->setObjectName(QStringLiteral("progressText"));
    alignToLeadingEdge(text);
    row->addWidget(text, 1);
    // The caller gets the dialog back because it has to close it itself.
    return FormPage::openProgressDialog(this, content);
}

QCoro::Task<> CustomerCreateScreen::createCustomers()
{
    if (!_validate())
        co_return;
    CustomerBody::Values values = _formValues();
    values.accountId = _accountId;
    // For a private customer both texts become a single space, whatever the form held.
    if (!_isBusiness) {
        values.organizationName = QStringLiteral(" ");
        values.department = QStringLiteral(" ");
    }
    QueueRequest request;
    request.model = CustomerBody::model;
    request.body = CustomerBody::build(values);
    request.isCreate = true;

    const QPointer<CustomerCreateScreen> self(this);
    // Taken before the wait, because the navigator cannot be looked up through a screen that may
    // be gone afterwards.
    const QPointer<Navigator> navigator(Navigator::of(this));
    const QPointer<QWidget> progress(_showProgressDialog());
    const Status queued = co_await QueueSystem::add(std::move(request));
    // Comes before the check of self, so the progress dialog is closed even if the screen has
    // ended.
    if (navigator && progress)
        navigator->close(progress);
    if (!self)
        co_return;
    // A refused request leaves the form open with its entries; only a queued one closes the
    // screen.
    if (!queued) {
        _showRefused(queued.error());
        co_return;
    }
    if (navigator)
        navigator->close(this);
}
