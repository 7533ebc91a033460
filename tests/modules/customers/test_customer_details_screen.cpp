// The customer details: what it asks as it opens, the details tab built
// from the record, the badges, the invoice totals, the invoice cards and
// their download into the document page, and the two app bar actions.
#include "Api/sync_stream_manager.h"
#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "modules/customer_portal/pdf_viewer_screen.h"
#include "modules/customers/customer_details_screen.h"
#include "modules/customers/customer_details_views.h"
#include "modules/customers/customer_edit_screen.h"
#include "modules/customers/customer_view_screen.h"
#include "modules/fax_sms/fax_create_screen.h"
#include "modules/fax_sms/smschat_create_screen.h"
#include "modules/login/cubit/role_manager.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/navigator.h"
#include "platform/snack_bar_host.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/bidi_text.h"
#include "shared/utilities/document_download.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

// Drives a CustomerDetailsScreen inside a Navigator window against a scripted server, then checks
// the requests the server received, the widgets built and the pages or bars that appeared. The
// fixture gives each data row a new server, window and temporary folder and scripts harmless
// default answers. A test scripts its own answers first, because the screen sends its requests as
// it opens, and then calls the open helper, which waits for the invoices and the totals only.
// Tests that read notes, services, tickets or look-up names wait for those themselves. Registering
// the answer type here lets the data tables carry whole server answers as columns.
Q_DECLARE_METATYPE(ScriptedAnswer)

using namespace std::chrono_literals;

namespace {

const QString fetchRoute = QStringLiteral("/api/fetchData");
const QString provincesRoute = QStringLiteral("/api/getProvinces");
const QString totalsRoute = QStringLiteral("/api/getTotalDueInvoices");
const QString downloadRoute = QStringLiteral("/api/downloadCustomerInvoice");
// Kept as raw bytes so that the download test can compare the saved file with it exactly, after
// the trip through Base64 and JSON.
const QByteArray document = QByteArrayLiteral("%PDF-1.4 invoice 2041\n%%EOF\n");

// The text has to hold a JSON object at its top level, since the result is taken with as_object.
Json::Object record(const char *text)
{
    return parsed(text).as_object();
}

// Builds a full invoice row and then lays the keys of extra over it. The merge is shallow:
// {"invoice_total_summary":{}} replaces the whole summary, so the default 12.5 is gone. An id of 1
// gives the invoice number 2001, which its card shows as "#2001".
Json::Object invoice(int id, const char *extra = "{}")
{
    // The id is sent as text while Customer_id and invoice_id are numbers, so code that reads
    // these rows meets both forms.
    Json::Object row{{"id", Json::fromQString(QString::number(id))},
                     {"Customer_id", 42},
                     {"invoice_id", 2000 + id},
                     {"invoice_date", "2025-01-01"},
                     {"invoice_due_date", "2025-02-01"},
                     {"updated_at", "2025-01-05T10:00:00Z"},
                     {"invoice_total_summary", Json::Object{{"total_due_this_invoice", "12.5"}}}};
    // Held in a named value because the loop refers to the object inside it; looping straight over
    // the object of a temporary would leave that reference dangling.
    const Json::Value changes = parsed(extra);
    for (const auto &entry : changes.as_object())
        row[entry.key()] = entry.value();
    return row;
}

// Makes the 200 answer of the download route: the bytes as Base64 under "file" and the suggested
// name under "file_name".
ScriptedAnswer encoded(const QByteArray &bytes, const char *name)
{
    // The string view in the answer does not own its characters, so this array has to stay alive
    // until the JSON object has been built.
    const QByteArray file = bytes.toBase64();
    return ScriptedAnswer::json(
        200, Json::Object{{"file", std::string_view(file.constData(), std::size_t(file.size()))}, {"file_name", name}});
}

// Yields a marker text when the box or its value label is absent, so a comparison fails with a
// readable message and not with a null pointer.
QString valueOf(QWidget *box)
{
    auto *value = box ? box->findChild<QLabel *>(QStringLiteral("value")) : nullptr;
    return value ? value->text() : QStringLiteral("<no box>");
}

// The texts of every label under the widget.
QStringList texts(const QWidget *widget)
{
    QStringList all;
    // The search goes through all levels of children and takes hidden labels too, so a text found
    // here is not proof that it can be seen.
    for (const QLabel *label : widget->findChildren<QLabel *>())
        all.append(label->text());
    return all;
}

// The process's resident memory in kilobytes; 0 when it cannot be read.
qint64 residentKilobytes()
{
    // This file exists on Linux. Where it is missing both readings of a before and after pair are
    // 0, and so is the growth worked out from them.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression line(QStringLiteral("VmRSS:\\s+(\\d+)"));
    // Without a match the captured text is empty and converts to 0, the same result as for a file
    // that cannot be opened.
    return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// The longest time between two turns of the event loop while it lives.
class StallWatch {
public:
    StallWatch()
    {
        // Started before the timer, so the first gap is measured from construction.
        _clock.start();
        _tick.setInterval(5);
        // The lambda holds a pointer to this object. The connection ends with the timer, which is
        // a member, so it cannot fire after the object is gone.
        QObject::connect(&_tick, &QTimer::timeout, [this] { _longest = std::max(_longest, _clock.restart()); });
        _tick.start();
    }
    qint64 longestMs() const { return _longest; }

private:
    QElapsedTimer _clock;
    QTimer _tick;
    qint64 _longest = 0;
};

} // namespace

// Qt Test runs init and cleanup around every data row, not just around every test function, so
// rows share no server, window or files. Slots ending in _data fill the table that the slot of the
// same name fetches from.
class TestCustomerDetailsScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openingAsksForTheCustomersRecords_data();
    void openingAsksForTheCustomersRecords();
    void flagsTickAsStored_data();
    void flagsTickAsStored();
    void titleAndHeader_data();
    void titleAndHeader();
    void onlineAccessAndBilling_data();
    void onlineAccessAndBilling();
    void countryAndProvinceNames();
    void otherContactsAndAddresses();
    void otherAddressesAskEachCountryOnce();
    void sendActionsNeedANumberAndThePermission_data();
    void sendActionsNeedANumberAndThePermission();
    void badgesCountThePagesRows();

    void totalsShowTheServersAnswer_data();
    void totalsShowTheServersAnswer();
    void dueBadgeAtAFixedMoment_data();
    void dueBadgeAtAFixedMoment();
    void amountAndLastUpdated_data();
    void amountAndLastUpdated();
    void invoicesTabShowsCardsOrTheBusyBlock();
    void downloadOpensTheDocumentPage();
    void downloadFailuresShowPlainText_data();
    void downloadFailuresShowPlainText();
    void largeErrorBodyShowsAShortBarAtOnce();
    void invoiceIdIsOneQueryValue();
    void downloadAfterClosingShowsNothing();

    void backArrowAndEditIcon();
    void closingReleasesTheLoaders();

    void demoBusinessAndPrivateCustomers();

private:
    // Answers every list page with the rows of its model.
    void serveModels(QHash<QString, Json::Array> rows);
    // Shows the screen on the navigator and returns it once its invoices and totals have settled.
    CustomerDetailsScreen *open(Json::Object customer);
    QList<RecordedRequest> fetchesOf(const QString &model) const;
    // Names of the files in the download folder; a failed download must leave this list empty.
    QStringList documents() const;

    ApiFixture _api;
    // Outlives the server: its routes answer what the screen still sends as it closes.
    std::unique_ptr<DemoBackend> _demo;
    // Holds the folder into which downloads are written, in place of the user's own temporary
    // folder.
    std::unique_ptr<QTemporaryDir> _temp;
    // Parent of the navigator, so resetting it also destroys the navigator and the widgets below
    // it.
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    // Turns null by itself when the screen is deleted; the tests wait for that after closing to
    // know that the deletion has really happened.
    QPointer<CustomerDetailsScreen> _screen;
};

// Later steps lean on earlier ones: the log folder lies under the fixture's home, the scripts need
// its server, and the navigator needs its window. The scripted answers are the quiet defaults,
// with two countries, two provinces, no totals and no rows, which a test replaces where it needs
// to.
void TestCustomerDetailsScreen::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    _api.server->script("GET", QStringLiteral("/api/getCountries"),
                        ScriptedAnswer::jsonText(200, R"({"CA":"Canada","US":"United States"})"));
    _api.server->script("POST", provincesRoute, ScriptedAnswer::jsonText(200, R"({"ON":"Ontario","QC":"Quebec"})"));
    _api.server->script("POST", totalsRoute, ScriptedAnswer::jsonText(200, R"({"data":{}})"));
    // Every model starts without rows, so a badge or a card in a test comes from rows that the
    // test served itself.
    serveModels({});
    _temp = std::make_unique<QTemporaryDir>();
    // The folder must exist before downloads are pointed at it.
    QDir().mkpath(_temp->path() + QStringLiteral("/tmp"));
    DocumentDownload::setFoldersForTesting(DocumentDownload::Folders{_temp->path() + QStringLiteral("/tmp"), {}});
    _window = std::make_unique<QWidget>();
    _window->resize(1280, 900);
    _navigator = new Navigator(_window.get());
    _navigator->resize(1280, 900);
    // Makes this navigator the one reached through the global key; cleanup takes it back before
    // the window goes.
    Navigator::setNavigatorKey(_navigator);
    // A blank page lies at the bottom of the stack. That is why a depth of 1 later means that the
    // details screen has closed and nothing else was opened.
    _navigator->open(new QWidget);
    _window->show();
}

// The order matters. The global key is cleared before the navigator dies, the window goes while
// the server still runs, and the event loop is settled so that work queued by the closing screen
// finishes before its folder, stream manager and server are removed.
void TestCustomerDetailsScreen::cleanup()
{
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    settleEventLoop();
    DocumentDownload::setFoldersForTesting(std::nullopt);
    _temp.reset();
    SyncStreamManager::setInstance(nullptr);
    _api.tearDown();
    _demo.reset();
    AppLogger::setInstance(nullptr);
}

void TestCustomerDetailsScreen::serveModels(QHash<QString, Json::Array> rows)
{
    serveModelRows(*_api.server, std::move(rows));
}

// Gives up after 5 seconds with a warning and still returns the screen, so the checks that follow
// decide the outcome. Notes, services and tickets may still be loading on return.
CustomerDetailsScreen *TestCustomerDetailsScreen::open(Json::Object customer)
{
    _screen = new CustomerDetailsScreen(std::move(customer));
    _navigator->open(_screen);
    // The pointer is tested on every turn because the event loop runs during the wait and the
    // screen could be deleted meanwhile.
    if (!QTest::qWaitFor(
            [this] { return _screen && !_screen->totalsLoading() && !_screen->dataFetcherInvoices().loading(); }, 5000))
        qWarning("the customer's records did not load");
    return _screen;
}

// All models share one route, so the requests are told apart by the "model" in their JSON body.
QList<RecordedRequest> TestCustomerDetailsScreen::fetchesOf(const QString &model) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : _api.server->requestsTo(fetchRoute)) {
        // A request without a readable JSON body counts as an empty object, so it has no model and
        // is left out.
        if (Json::text(request.json().value_or(Json::Object()).as_object(), "model") == model)
            found.append(request);
    }
    return found;
}

QStringList TestCustomerDetailsScreen::documents() const
{
    // A folder that cannot be obtained gives an empty list, the same as a folder without files.
    const Result<QString> folder = DocumentDownload::folder();
    return folder ? QDir(folder.value()).entryList(QDir::Files) : QStringList();
}

// Each row takes away one key to show which request depends on it: without "prov" there is no
// province look-up, and without "user_id" no tickets are asked for, since they are filtered by
// that user and not by the customer.
void TestCustomerDetailsScreen::openingAsksForTheCustomersRecords_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("provinces");
    QTest::addColumn<bool>("tickets");
    QTest::newRow("all") << R"({"id":42,"user_id":9,"country":"CA","prov":"ON"})" << true << true;
    QTest::newRow("no prov") << R"({"id":42,"user_id":9,"country":"CA"})" << false << true;
    QTest::newRow("no user") << R"({"id":42,"country":"CA","prov":"ON"})" << true << false;
}

void TestCustomerDetailsScreen::openingAsksForTheCustomersRecords()
{
    QFETCH(QString, customer);
    QFETCH(bool, provinces);
    QFETCH(bool, tickets);
    open(record(customer.toUtf8().constData()));
    // The open helper does not wait for these two loaders, and their stored pages are checked
    // below.
    QTRY_VERIFY(!_screen->dataFetcherNotes().loading() && !_screen->dataFetcherServices().loading());
    settleEventLoop();

    // The key under which a page is stored is made of the model, "ModelId", the filter field, its
    // value and the page: CustomerNote, customer_id, 42 and page 1 give
    // CustomerNoteModelIdcustomer_id42P1. The notes filter spells its field with a small c, unlike
    // invoices and services.
    const struct {
        const char *model, *field, *value, *key;
    } loaders[] = {{"CustomerNote", "customer_id", "42", "CustomerNoteModelIdcustomer_id42P1"},
                   {"CustomerInvoice", "Customer_id", "42", "CustomerInvoiceModelIdCustomer_id42P1"},
                   {"CustomerService", "Customer_id", "42", "CustomerServiceModelIdCustomer_id42P1"},
                   {"CustomerTicket", "Creator_id", "9", "CustomerTicketModelIdCreator_id9P1"}};
    for (const auto &loader : loaders) {
        // The tickets loader is the one entry of the table that may stay silent; the others must
        // ask in every row.
        const bool asked = QLatin1String(loader.model) != QLatin1String("CustomerTicket") || tickets;
        const QList<RecordedRequest> requests = fetchesOf(QLatin1String(loader.model));
        QCOMPARE(requests.size(), asked ? 1 : 0);
        if (!asked)
            continue;
        // The body is compared as written text, so the order of the keys and the filter value
        // being a list of strings count as well.
        QCOMPARE(written(*requests.first().json()),
                 QStringLiteral(R"({"model":"%1","page":1,"filters":[{"value":["%2"],"attribute":"%3"}]})")
                     .arg(loader.model, loader.value, loader.field));
        QVERIFY2(_api.stored(QLatin1String(loader.key)).is_object(), loader.key);
    }
    // The first page of the service catalogue.
    QCOMPARE(fetchesOf(QStringLiteral("Service")).size(), 1);
    // The catalogue has no customer filter, so its key has a different form from the four above.
    QVERIFY(_api.stored(QStringLiteral("ServiceF0P1")).is_object());

    const QList<RecordedRequest> asked = _api.server->requestsTo(provincesRoute);
    QCOMPARE(asked.size(), provinces ? 1 : 0);
    if (provinces) {
        QCOMPARE(written(*asked.first().json()), QStringLiteral(R"({"countryCode":"CA"})"));
        QCOMPARE(asked.first().header("Content-Type"), QByteArray("application/json"));
    }

    const QList<RecordedRequest> totals = _api.server->requestsTo(totalsRoute);
    QCOMPARE(totals.size(), 1);
    // The totals request is form encoded, while the province look-up above sends JSON; the server
    // is checked for both forms.
    QCOMPARE(totals.first().body, QByteArray("customer_id=42"));
    QCOMPARE(totals.first().header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(totals.first().header("Accept"), QByteArray("application/json"));
    QCOMPARE(totals.first().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/getCountries")).size(), 1);
}

// Each value is pasted into the customer as raw JSON, so the quotes in the "text" rows belong to
// the value. Empty text leaves the key out, which is a different case from null.
void TestCustomerDetailsScreen::flagsTickAsStored_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("1.0") << "1.0" << true;
    QTest::newRow("text 1") << R"("1")" << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("text 0") << R"("0")" << false;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("null") << "null" << false;
    QTest::newRow("missing") << "" << false;
}

void TestCustomerDetailsScreen::flagsTickAsStored()
{
    QFETCH(QString, value);
    QFETCH(bool, ticked);
    // The object stays open here and is closed after the loop. For the value 1.0 the result is
    // {"id":1,"is_business":1.0,"activate":1.0,"remote_access":1.0}.
    QString text = QStringLiteral(R"({"id":1)");
    for (const char *flag : {"is_business", "activate", "remote_access"}) {
        if (!value.isEmpty())
            text += QStringLiteral(R"(,"%1":%2)").arg(QLatin1String(flag), value);
    }
    const Json::Object customer = record((text + QLatin1Char('}')).toUtf8().constData());

    open(customer);
    QCOMPARE(_screen->detailsTab()->findChild<QCheckBox *>(QStringLiteral("isBusiness"))->isChecked(), ticked);
    // "activate" 0 is billing information too; a missing one is not.
    auto *activate = _screen->detailsTab()->findChild<QCheckBox *>(QStringLiteral("activate"));
    QCOMPARE(activate != nullptr, !value.isEmpty() && value != u"null");
    if (activate)
        QCOMPARE(activate->isChecked(), ticked);
    // This box is judged by being there at all: a customer without remote access gets no such box,
    // not an unticked one.
    QCOMPARE(_screen->detailsTab()->findChild<QCheckBox *>(QStringLiteral("remoteAccess")) != nullptr, ticked);
}

// The rows pin down two different rules. The title takes the organisation whenever its key is
// present, even when it is empty, and falls back to the name only without the key. The header puts
// the organisation in front only when it is not empty and leaves the name out.
void TestCustomerDetailsScreen::titleAndHeader_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("header");
    QTest::newRow("neither") << R"({"account_id":4021})"
                             << AppTranslations::tr(QStringLiteral("Models.FaxGroup.details")) << " 4021";
    QTest::newRow("name only") << R"({"name":"Ann","account_id":4021})"
                               << "Ann"
                               << " 4021";
    // An empty organisation still hides the name, so the title is empty, while the header is the
    // same as for a customer without an organisation.
    QTest::newRow("empty organisation") << R"({"organization_name":"","name":"Ann","account_id":4021})"
                                        << ""
                                        << " 4021";
    // The two spaces are intended: "Acme - " is followed by the account part " 4021", which brings
    // its own leading space.
    QTest::newRow("organisation") << R"({"organization_name":"Acme","name":"Ann","account_id":4021})"
                                  << "Acme"
                                  << "Acme -  4021";
    QTest::newRow("no account") << R"({"organization_name":"Acme"})"
                                << "Acme"
                                << "Acme - ";
}

void TestCustomerDetailsScreen::titleAndHeader()
{
    QFETCH(QString, customer);
    QFETCH(QString, title);
    QFETCH(QString, header);
    const Json::Object shown = record(customer.toUtf8().constData());
    // The static functions are checked first, then the same texts in the widgets, so a failure
    // shows whether the rule or the display is at fault.
    QCOMPARE(CustomerDetailsScreen::titleOf(shown), title);
    QCOMPARE(CustomerDetailsScreen::headerOf(shown), header);
    open(shown);
    auto *bar = _screen->findChild<DetailsAppBar *>();
    // The app bar shows the title in capitals, so "Ann" is looked for as "ANN".
    QVERIFY(texts(bar).contains(title.toUpper()));
    QCOMPARE(_screen->detailsTab()->findChild<QLabel *>(QStringLiteral("header"))->text(), header);
}

void TestCustomerDetailsScreen::onlineAccessAndBilling_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("password"); // empty: no online access block
    QTest::addColumn<QString>("billingTitle");
    QTest::addColumn<QString>("period"); // "-": no billing box
    // The password has one character and the box shows 21 asterisks, so the mask does not give
    // away the real length.
    QTest::newRow("password, dates") << R"({"remote_access":1,"password":"x","activate":1,
        "billing_frequency":"monthly","billing_start_date":"2025-01-01","billing_end_date":"2025-12-31"})"
                                     << QString(21, QLatin1Char('*'))
                                     << AppTranslations::tr(QStringLiteral("Resources.Selects.monthly"))
                                     << "From    2025-01-01   to    2025-12-31";
    QTest::newRow("empty password, no end")
        << R"({"remote_access":1,"password":"","activate":1,
        "billing_start_date":"2025-01-01"})"
        << "N/A" << AppTranslations::tr(QStringLiteral("Resources.Selects.N/A")) << "From    2025-01-01   to    N/A";
    // With "activate" at 0 and no dates the billing box is still built, with an empty period. This
    // differs from "-", which stands for no box at all.
    QTest::newRow("no access, activate 0 alone")
        << R"({"remote_access":0,"password":"x","activate":0})"
        << "" << AppTranslations::tr(QStringLiteral("Resources.Selects.N/A")) << "";
    // A customer that is not active shows the bare start date, without the "From ... to ..."
    // wording of the active rows.
    QTest::newRow("not active: the start date")
        << R"({"activate":0,"billing_start_date":"2025-03-01"})"
        << "" << AppTranslations::tr(QStringLiteral("Resources.Selects.N/A")) << "2025-03-01";
    // An empty frequency does not count as billing information, so the section shows its empty
    // text.
    QTest::newRow("no billing") << R"({"billing_frequency":""})"
                                << ""
                                << ""
                                << "-";
}

void TestCustomerDetailsScreen::onlineAccessAndBilling()
{
    QFETCH(QString, customer);
    QFETCH(QString, password);
    QFETCH(QString, billingTitle);
    QFETCH(QString, period);
    open(record(customer.toUtf8().constData()));
    QWidget *tab = _screen->detailsTab();
    if (password.isEmpty()) {
        QCOMPARE(tab->findChild<QLabel *>(QStringLiteral("noOnlineAccess"))->text(),
                 QStringLiteral("No Online Access"));
        QVERIFY(!tab->findChild<QWidget *>(QStringLiteral("passwordBox")));
    } else {
        QCOMPARE(valueOf(tab->findChild<QWidget *>(QStringLiteral("passwordBox"))), password);
        // None of the rows has a user name, so the box must show the substitute text.
        QCOMPARE(valueOf(tab->findChild<QWidget *>(QStringLiteral("usernameBox"))), QStringLiteral("N/A"));
    }
    if (period == QLatin1String("-")) {
        QCOMPARE(tab->findChild<QLabel *>(QStringLiteral("noBilling"))->text(),
                 AppTranslations::tr(QStringLiteral("Resources.Sections.empty")));
        QVERIFY(!tab->findChild<QLabel *>(QStringLiteral("billingPeriod")));
        // Without a billing box there is no frequency or period label to read below.
        return;
    }
    QCOMPARE(tab->findChild<QLabel *>(QStringLiteral("billingFrequency"))->text(), billingTitle);
    QCOMPARE(tab->findChild<QLabel *>(QStringLiteral("billingPeriod"))->text(), period);
}

void TestCustomerDetailsScreen::countryAndProvinceNames()
{
    // The delay keeps the country names away long enough for the first two comparisons to see the
    // state before the answer.
    _api.server->script("GET", QStringLiteral("/api/getCountries"),
                        ScriptedAnswer::jsonText(200, R"({"CA":"Canada"})").after(300ms));
    // Opened by hand, because the open helper runs the event loop until the loaders settle and the
    // look-ups could arrive in that time.
    _screen = new CustomerDetailsScreen(record(R"({"id":5,"country":"CA","prov":"QC"})"));
    _navigator->open(_screen);
    // Before the look-ups arrive.
    QCOMPARE(_screen->countryValue()->text(), QStringLiteral("Unknown"));
    QCOMPARE(_screen->provinceValue()->text(), QStringLiteral("Unknown"));
    QTRY_COMPARE(_screen->countryValue()->text(), QStringLiteral("Canada"));
    QTRY_COMPARE(_screen->provinceValue()->text(), QStringLiteral("Quebec"));
    // A code that is missing from a loaded list gives the same text as a list that has not
    // arrived.
    QCOMPARE(_screen->getCountryName(QStringLiteral("DE")), QStringLiteral("Unknown"));
    QCOMPARE(_screen->getProvName(QStringLiteral("BY")), QStringLiteral("Unknown"));
    _navigator->close(_screen);
    // The first screen has to be gone before the recorded requests are cleared, so that the count
    // below belongs to the second one alone.
    QTRY_VERIFY(!_screen);

    // Neither key: empty boxes and no province look-up.
    _api.server->clearRequests();
    open(record(R"({"id":6})"));
    // A missing code shows as empty text; "Unknown" is kept for a code that is there but has no
    // name.
    QCOMPARE(_screen->countryValue()->text(), QString());
    QCOMPARE(_screen->provinceValue()->text(), QString());
    QVERIFY(_api.server->requestsTo(provincesRoute).isEmpty());
}

void TestCustomerDetailsScreen::otherContactsAndAddresses()
{
    open(record(R"({"id":7,"other_contacts":[{"name":"Nadia","email":"n@x.example","phone":"1","title":"Lead"}],
        "other_addresses":[{"unit":"2","address":"1 Yonge St","city":"Toronto","prov":"ON","country":"CA"},
                           {"prov":"ZZ","country":"CA"}]})"));
    const auto contacts = _screen->detailsTab()->findChildren<CustomerDetailsView::ContactPersonWidget *>();
    QCOMPARE(contacts.size(), 1);
    // All five fields are listed in a fixed order, and the department, which the record lacks,
    // appears with an empty value.
    QCOMPARE(contacts.first()->values(), (QList<QPair<QString, QString>>{{"Models.Customer.name", "Nadia"},
                                                                         {"Models.Customer.email", "n@x.example"},
                                                                         {"Models.Customer.phone", "1"},
                                                                         {"Models.Customer.title", "Lead"},
                                                                         {"Models.Customer.department", ""}}));
    const auto addresses = _screen->detailsTab()->findChildren<CustomerDetailsView::AddressWidget *>();
    QCOMPARE(addresses.size(), 2);
    // Each address block looks up its own province names, so its values are final only when it has
    // stopped loading.
    QTRY_VERIFY(!addresses.at(0)->isLoading() && !addresses.at(1)->isLoading());
    // Only the province is turned into its name here; the country stays the code "CA", unlike in
    // the customer's own country box.
    QCOMPARE(addresses.at(0)->values(), (QList<QPair<QString, QString>>{{"Models.Customer.unit", "2"},
                                                                        {"Models.Customer.address", "1 Yonge St"},
                                                                        {"Models.Customer.city", "Toronto"},
                                                                        {"Models.Customer.prov", "Ontario"},
                                                                        {"Models.Customer.country", "CA"},
                                                                        {"Models.Customer.postal", ""}}));
    // A province the country does not have: its code.
    QCOMPARE(addresses.at(1)->values().at(3).second, QStringLiteral("ZZ"));
    _navigator->close(_screen);
    QTRY_VERIFY(!_screen);

    // Empty or missing lists: the empty text and no block.
    for (const char *customer : {R"({"id":8,"other_contacts":[],"other_addresses":[]})", R"({"id":8})"}) {
        open(record(customer));
        QWidget *tab = _screen->detailsTab();
        QVERIFY(tab->findChildren<CustomerDetailsView::ContactPersonWidget *>().isEmpty());
        QVERIFY(tab->findChildren<CustomerDetailsView::AddressWidget *>().isEmpty());
        for (const char *block : {"otherContacts", "otherAddresses"})
            QCOMPARE(
                tab->findChild<QWidget *>(QLatin1String(block))->findChild<QLabel *>(QStringLiteral("empty"))->text(),
                AppTranslations::tr(QStringLiteral("Resources.Sections.empty")));
        _navigator->close(_screen);
        QTRY_VERIFY(!_screen);
    }
}

// Guards against a request per address or per redraw: two addresses in one country and five
// updates of the notes must still leave a single province request.
void TestCustomerDetailsScreen::otherAddressesAskEachCountryOnce()
{
    serveModels({{QStringLiteral("CustomerNote"), Json::Array{Json::Object{{"id", 1}}}}});
    // No "prov" of its own: every province request is the address blocks'.
    open(record(R"({"id":9,"other_addresses":[{"prov":"ON","country":"CA"},{"prov":"QC","country":"CA"}]})"));
    // Reloads the notes five times with the screen open, to show that news from a loader does not
    // make the address blocks ask again.
    for (int update = 0; update < 5; ++update)
        run(_screen->dataFetcherNotes().refreshData(true));
    settleEventLoop();
    const QList<RecordedRequest> asked = _api.server->requestsTo(provincesRoute);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(written(*asked.first().json()), QStringLiteral(R"({"countryCode":"CA"})"));
    const auto addresses = _screen->detailsTab()->findChildren<CustomerDetailsView::AddressWidget *>();
    // The second address shares the single answer with the first and must get its name from it
    // too. Index 3 is the province entry.
    QCOMPARE(addresses.at(1)->values().at(3).second, QStringLiteral("Quebec"));
}

// A button needs both its own number and the permission: a phone alone gives the SMS button only,
// an empty number counts as none, and two numbers without the permission give no button.
void TestCustomerDetailsScreen::sendActionsNeedANumberAndThePermission_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<bool>("sms");
    QTest::addColumn<bool>("fax");
    QTest::newRow("no numbers") << R"({"id":1})" << true << false << false;
    QTest::newRow("empty numbers") << R"({"id":1,"phone":"","fax_number":""})" << true << false << false;
    QTest::newRow("phone, permitted") << R"({"id":1,"phone":"+1 416 555 0100"})" << true << true << false;
    QTest::newRow("both, permitted") << R"({"id":1,"phone":"+1 416","fax_number":"+1 905"})" << true << true << true;
    QTest::newRow("both, not permitted") << R"({"id":1,"phone":"+1 416","fax_number":"+1 905"})" << false << false
                                         << false;
}

void TestCustomerDetailsScreen::sendActionsNeedANumberAndThePermission()
{
    QFETCH(QString, customer);
    QFETCH(bool, permitted);
    QFETCH(bool, sms);
    QFETCH(bool, fax);
    // Saved before the screen opens, so that the details tab is built with these permissions in
    // place. The two lists differ only in 32010.
    run(StoredList::save(QStringLiteral("permissions"), permitted ? Json::Array{8010, 32010} : Json::Array{8010}));
    open(record(customer.toUtf8().constData()));
    // Covers both ways of having no button: no action widget in the tab, or an action widget that
    // holds no button.
    const auto buttonOf = [this](auto *action) { return action ? action->button() : nullptr; };
    QPushButton *smsButton = buttonOf(_screen->detailsTab()->findChild<SendSmsUsingNumberWidget *>());
    QPushButton *faxButton = buttonOf(_screen->detailsTab()->findChild<SendFaxUsingNumberWidget *>());
    QCOMPARE(smsButton != nullptr, sms);
    QCOMPARE(faxButton != nullptr, fax);
    if (smsButton) {
        smsButton->click();
        auto *page = qobject_cast<SmschatCreateScreen *>(_navigator->top());
        QVERIFY(page);
        QCOMPARE(page->clientPhone(),
                 std::optional<QString>(Json::text(record(customer.toUtf8().constData()), "phone")));
        QCOMPARE(page->clientType(), std::optional<QString>(QStringLiteral("customer")));
        // Brings the details screen back on top before the fax button is tried.
        _navigator->pop();
    }
    if (faxButton) {
        faxButton->click();
        auto *page = qobject_cast<FaxCreateScreen *>(_navigator->top());
        QVERIFY(page);
        // Polled, since the page may set the kind of recipient only after it has opened.
        QTRY_COMPARE(page->recipientKind(), std::optional<QString>(QStringLiteral("customers")));
    }
}

void TestCustomerDetailsScreen::badgesCountThePagesRows()
{
    serveModels({{QStringLiteral("CustomerInvoice"), Json::Array{invoice(1), invoice(2), invoice(3)}}});
    open(record(R"({"id":42,"user_id":3})"));
    QTRY_VERIFY(!_screen->dataFetcherNotes().loading() && !_screen->dataFetcherTickets().loading());
    QCOMPARE(_screen->tabs()->count(), 6);
    // A tab whose loader brought no rows has no badge at all, not one that says "0".
    for (int tab : {0, 1, 2, 3, 4})
        QVERIFY2(!_screen->tabIcon(tab)->badge(), qPrintable(QString::number(tab)));
    QVERIFY(_screen->tabIcon(5)->badge());
    QCOMPARE(_screen->tabIcon(5)->badge()->text(), QStringLiteral("3"));
}

// Both an empty "data" and an answer without it mean that there are no invoices. A failed request
// instead shows zeros and empty brackets for the date, and only the 500 answer leaves the expected
// console line; a broken connection does not.
void TestCustomerDetailsScreen::totalsShowTheServersAnswer_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QStringList>("values"); // empty: "No Invoices"
    QTest::addColumn<QString>("dueLabel");
    QTest::addColumn<bool>("consoleLine");
    QTest::newRow("no invoices") << ScriptedAnswer::jsonText(200, R"({"data":{}})") << QStringList() << "" << false;
    QTest::newRow("no data object") << ScriptedAnswer::jsonText(200, R"({"message":"ok"})") << QStringList() << ""
                                    << false;
    // The amounts are shown as the server wrote them, so "1670.5" becomes "$1670.5" and is not
    // padded to two decimals as on the invoice cards. The date is isolated so that its direction
    // does not mix with the text around it.
    QTest::newRow("totals") << ScriptedAnswer::jsonText(200, R"({"data":{"total_due":"1670.5",
        "total_due_this_invoice":"386.5","total_due_from_previous_invoice":"1284","invoice_due_date":"2025-02-01"}})")
                            << QStringList{"$1670.5", "$386.5", "$1284"}
                            << u' ' + BidiText::isolated(QStringLiteral("(2025-02-01)")) << false;
    QTest::newRow("500") << ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})")
                         << QStringList{"$0", "$0", "$0"} << u' ' + BidiText::isolated(QStringLiteral("()")) << true;
    QTest::newRow("no answer") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << QStringList{"$0", "$0", "$0"}
                               << u' ' + BidiText::isolated(QStringLiteral("()")) << false;
}

void TestCustomerDetailsScreen::totalsShowTheServersAnswer()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QStringList, values);
    QFETCH(QString, dueLabel);
    QFETCH(bool, consoleLine);
    _api.server->script("POST", totalsRoute, answer);
    // Created before the screen opens, since the line it looks for is written while the totals
    // load.
    ConsoleRecorder console;
    open(record(R"({"id":42})"));
    QWidget *tab = _screen->summaryTab();
    if (values.isEmpty()) {
        QCOMPARE(tab->findChild<QLabel *>(QStringLiteral("empty"))->text(), QStringLiteral("No Invoices"));
    } else {
        QStringList shown;
        for (QLabel *label : tab->findChildren<QLabel *>(QStringLiteral("value")))
            shown.append(label->text());
        // The order counts: the total first, then this invoice, then the previous invoices.
        QCOMPARE(shown, values);
        QVERIFY(texts(tab).contains(AppTranslations::tr(QStringLiteral("Models.CustomerInvoice.invoice_due_date")) +
                                    dueLabel));
    }
    QCOMPARE(
        console.of(QStringLiteral("orvane.customers.details")).contains(QStringLiteral("Failed to load quotes cost")),
        consoleLine);
}

// The moment is fixed at 10 March 2026, 15:00. A date without a time means midnight, so an invoice
// due the same day is already overdue. Seven and a half days ahead, at 03:00 on the 18th, still
// counts as "days", while eight full days ahead counts as "active". A missing or unreadable date
// gives no badge.
void TestCustomerDetailsScreen::dueBadgeAtAFixedMoment_data()
{
    const QDateTime now(QDate(2026, 3, 10), QTime(15, 0));
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("key"); // empty: no badge
    QTest::newRow("yesterday") << now << "2026-03-09"
                               << "Models.CustomerInvoice.overdue";
    QTest::newRow("today 00:00") << now << "2026-03-10"
                                 << "Models.CustomerInvoice.overdue";
    QTest::newRow("in an hour") << now << "2026-03-10T16:00:00"
                                << "Resources.Selects.days";
    QTest::newRow("+7 d 12 h") << now << "2026-03-18T03:00:00"
                               << "Resources.Selects.days";
    QTest::newRow("+8 d") << now << "2026-03-18T15:00:00"
                          << "Resources.Selects.active";
    QTest::newRow("missing") << now << "<absent>"
                             << "";
    QTest::newRow("soon") << now << "soon"
                          << "";
}

void TestCustomerDetailsScreen::dueBadgeAtAFixedMoment()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, due);
    QFETCH(QString, key);
    Json::Object row = invoice(1);
    // The marker removes the key altogether; any other text, readable or not, replaces the default
    // due date.
    if (due == QLatin1String("<absent>"))
        row.erase("invoice_due_date");
    else
        row["invoice_due_date"] = Json::fromQString(due);
    // The current time is passed in, so the result does not depend on the day on which the test
    // runs.
    const std::optional<CustomerDetailsScreen::DueBadge> badge = CustomerDetailsScreen::dueBadge(row, now);
    QCOMPARE(badge.has_value(), !key.isEmpty());
    if (!badge)
        return;
    QCOMPARE(badge->key, key);
    // Red goes with overdue, orange with the days badge and green with active; the end of the key
    // picks the colour.
    const QColor colour = key.endsWith(QLatin1String("overdue")) ? QColor(0xF4, 0x43, 0x36)
                          : key.endsWith(QLatin1String("days"))  ? QColor(0xFF, 0x98, 0x00)
                                                                 : QColor(0x4C, 0xAF, 0x50);
    QCOMPARE(badge->color, colour);
}

// Each extra replaces one key of the default row, whose amount is 12.5 and whose update falls on 5
// January 2025. Amounts may arrive as text or as numbers and are always given two decimals here; a
// missing one, or a summary that is no object, counts as zero.
void TestCustomerDetailsScreen::amountAndLastUpdated_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("updated");
    QTest::newRow("text 12.5") << R"({"invoice_total_summary":{"total_due_this_invoice":"12.5"}})"
                               << "$12.50"
                               << "Jan 5, 2025";
    QTest::newRow("number 7") << R"({"invoice_total_summary":{"total_due_this_invoice":7}})"
                              << "$7.00"
                              << "Jan 5, 2025";
    QTest::newRow("missing amount") << R"({"invoice_total_summary":{}})"
                                    << "$0.00"
                                    << "Jan 5, 2025";
    QTest::newRow("not a number, no summary") << R"({"invoice_total_summary":"n/a"})"
                                              << "$0.00"
                                              << "Jan 5, 2025";
    QTest::newRow("unreadable time") << R"({"updated_at":"last week"})"
                                     << "$12.50"
                                     << "";
    // In UTC this moment is already 04:30 on 1 January 2026, yet the expected date is the one
    // written in the record.
    QTest::newRow("December, offset") << R"({"updated_at":"2025-12-31T23:30:00-05:00"})"
                                      << "$12.50"
                                      << "Dec 31, 2025";
}

void TestCustomerDetailsScreen::amountAndLastUpdated()
{
    QFETCH(QString, extra);
    QFETCH(QString, amount);
    QFETCH(QString, updated);
    const Json::Object row = invoice(1, extra.toUtf8().constData());
    QCOMPARE(CustomerDetailsScreen::invoiceAmount(row), amount);
    QCOMPARE(CustomerDetailsScreen::lastUpdated(row), updated);
}

void TestCustomerDetailsScreen::invoicesTabShowsCardsOrTheBusyBlock()
{
    // The second invoice has an unreadable due date, so it must still get its card, but without a
    // badge.
    serveModels(
        {{QStringLiteral("CustomerInvoice"), Json::Array{invoice(1), invoice(2, R"({"invoice_due_date":"x"})")}}});
    open(record(R"({"id":42})"));
    QWidget *tab = _screen->invoicesTab();
    const auto cards = tab->findChildren<QWidget *>(QStringLiteral("invoiceCard"));
    QCOMPARE(cards.size(), 2);
    QVERIFY(texts(cards.at(0)).contains(QStringLiteral("#2001")));
    QVERIFY(texts(cards.at(0)).contains(QStringLiteral("$12.50")));
    QVERIFY(cards.at(0)->findChild<QLabel *>(QStringLiteral("dueBadge")));
    QVERIFY(!cards.at(1)->findChild<QLabel *>(QStringLiteral("dueBadge")));
    QVERIFY(!tab->findChild<NotFoundDataScreen *>());
    // Each card brings one download button, so the buttons can be picked by the position of the
    // invoice.
    QCOMPARE(_screen->downloadButtons().size(), 2);
    _navigator->close(_screen);
    QTRY_VERIFY(!_screen);

    // A loader in error holds no rows: the empty block and the busy row.
    _api.server->route("POST", fetchRoute, [](const RecordedRequest &) {
        return ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})");
    });
    _api.server->script("POST", fetchRoute, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    open(record(R"({"id":43})"));
    QTRY_VERIFY(_screen->dataFetcherInvoices().error());
    // The earlier pointer belonged to the screen that has been closed, so the tab is taken again
    // from the new one.
    tab = _screen->invoicesTab();
    QVERIFY(tab->findChild<NotFoundDataScreen *>());
    QVERIFY(texts(tab).contains(QStringLiteral("Sorry, The server is busy")));
    QVERIFY(tab->findChildren<QWidget *>(QStringLiteral("invoiceCard")).isEmpty());
}

void TestCustomerDetailsScreen::downloadOpensTheDocumentPage()
{
    serveModels({{QStringLiteral("CustomerInvoice"), Json::Array{invoice(7)}}});
    // The name from the server carries folders on purpose. Only its last part, "inv.pdf", may be
    // used, so that the file lands in the download folder.
    _api.server->script("GET", downloadRoute, encoded(document, "../../etc/inv.pdf"));
    open(record(R"({"id":42})"));
    _screen->downloadButtons().first()->click();
    // The click returns at once, while the page opens only after the answer has arrived and the
    // file has been written.
    QTRY_VERIFY(qobject_cast<PdfViewerScreen *>(_navigator->top()));
    auto *page = qobject_cast<PdfViewerScreen *>(_navigator->top());
    QCOMPARE(page->file(), DocumentDownload::folder().value() + QStringLiteral("/inv.pdf"));
    QVERIFY(page->file().startsWith(_temp->path() + QStringLiteral("/tmp/")));
    QFile written(page->file());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), document);
    // Group and others must have no right to read the saved invoice.
    QCOMPARE(written.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    const RecordedRequest request = _api.server->requestsTo(downloadRoute).first();
    QCOMPARE(request.query.queryItemValue(QStringLiteral("id")), QStringLiteral("7"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
    QVERIFY(_api.messenger->bars.isEmpty());

    // No "file_name": named after the invoice.
    _navigator->pop();
    const QByteArray file = document.toBase64();
    _api.server->script("GET", downloadRoute,
                        ScriptedAnswer::json(
                            200, Json::Object{{"file", std::string_view(file.constData(), std::size_t(file.size()))}}));
    run(_screen->_viewInvoice(QStringLiteral("7")));
    QCOMPARE(qobject_cast<PdfViewerScreen *>(_navigator->top())->fileName(), QStringLiteral("invoice_7.pdf"));
}

// Failures fall into two kinds. A missing file and an error status have messages of their own, the
// latter followed by the server's body; anything that breaks while reading or decoding ends in the
// general "Error viewing file".
void TestCustomerDetailsScreen::downloadFailuresShowPlainText_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << ScriptedAnswer::jsonText(200, "{}") << "File not found in response";
    // The markup has to reach the bar as it was sent, neither removed nor interpreted.
    QTest::newRow("404 with markup") << ScriptedAnswer::text(404, "<b>nope</b>", "text/html")
                                     << "Failed to get file from server: <b>nope</b>";
    QTest::newRow("bad Base64") << ScriptedAnswer::jsonText(200, R"({"file":"%%%not base64","file_name":"a.pdf"})")
                                << "Error viewing file";
    QTest::newRow("not JSON") << ScriptedAnswer::text(200, "<html>") << "Error viewing file";
    QTest::newRow("no answer") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << "Error viewing file";
}

void TestCustomerDetailsScreen::downloadFailuresShowPlainText()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, message);
    _api.server->script("GET", downloadRoute, answer);
    open(record(R"({"id":42})"));
    // Taken after the details screen has opened, so an unchanged depth shows that no document page
    // was added.
    const int depth = _navigator->depth();
    // Starts after opening, so lines written while the screen loaded are not counted.
    ConsoleRecorder console;
    run(_screen->_viewInvoice(QStringLiteral("7")));
    QCOMPARE(_api.messenger->bars.size(), 1);
    const SnackBar &bar = _api.messenger->bars.first();
    QCOMPARE(bar.text, message);
    QCOMPARE(bar.background, QColor(0xF4, 0x43, 0x36));
    QCOMPARE(bar.duration, 4000ms);
    QCOMPARE(_navigator->depth(), depth);
    QVERIFY(documents().isEmpty());
    const QStringList lines = console.of(QStringLiteral("orvane.customers.details"));
    // Only the general error writes to this console category, and then exactly two lines, the
    // first of which names the cause.
    QCOMPARE(lines.size(), message == QLatin1String("Error viewing file") ? 2 : 0);
    if (!lines.isEmpty())
        QVERIFY(lines.first().startsWith(QStringLiteral("Error viewing invoice: ")));
}

void TestCustomerDetailsScreen::largeErrorBodyShowsAShortBarAtOnce()
{
    // A 1 MB error page: the bar shows the start of it in a few lines, and the window stays responsive.
    QByteArray page = QByteArrayLiteral("<h1>Not found</h1>");
    // Repeats the sentence until the page reaches at least 1,048,576 bytes.
    while (page.size() < 1024 * 1024)
        page += QByteArrayLiteral("<p>The invoice you asked for is not here, and neither is this sentence.</p>\n");
    _api.server->script("GET", downloadRoute, ScriptedAnswer::text(404, page, "text/html"));
    open(record(R"({"id":42})"));
    // A real bar host takes the place of the fixture's messenger, because the test needs a bar
    // that is laid out and painted, not just recorded.
    auto *host = new SnackBarHost(_window.get());
    Messenger::setApplication(host);
    settleEventLoop();

    // Takes the console's lines, the whole page among them, without printing them.
    ConsoleRecorder console;
    // Read after the page has been built and the screen has settled, so the growth covers the
    // download and its bar, not the test's own data.
    const qint64 before = residentKilobytes();
    StallWatch stalls;
    QElapsedTimer shown;
    shown.start();
    // The task is kept and not waited for, so the test can time the bar while the download is
    // still running.
    QCoro::Task<> download = _screen->_viewInvoice(QStringLiteral("7"));
    QVERIFY(QTest::qWaitFor([host] { return host->current() != nullptr; }, 500));
    QVERIFY2(shown.elapsed() <= 500, qPrintable(QString::number(shown.elapsed())));
    // Painted a few times over.
    QTest::qWait(300);
    QVERIFY2(stalls.longestMs() <= 200, qPrintable(QString::number(stalls.longestMs())));
    // The page is about 1 MB, so a growth below 50 MB leaves room for copies but not for laying
    // out the whole text.
    const qint64 grown = residentKilobytes() - before;
    QVERIFY2(grown < 50 * 1024, qPrintable(QString::number(grown)));

    auto *text = host->current()->findChild<QLabel *>(QStringLiteral("snackBarText"));
    QVERIFY(text);
    // With plain text the label shows the tags as characters and does not render the server's
    // page.
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QVERIFY(text->text().startsWith(QStringLiteral("Failed to get file from server: <h1>Not found</h1>")));
    // The closing ellipsis shows that the text was cut.
    QVERIFY(text->text().endsWith(QChar(0x2026)));
    QVERIFY(text->text().count(QLatin1Char('\n')) < 4);
    // Four lines, short of a fifth.
    QVERIFY2(text->height() < 5 * text->fontMetrics().lineSpacing(), qPrintable(QString::number(text->height())));
    QVERIFY(host->current()->height() < 200);
    QTRY_VERIFY(download.isReady());
    // The bar is shortened, but the full page still goes to the console.
    QVERIFY(console.containsText(QString::fromUtf8(page)));
    // Hands messages back to the fixture's messenger before the host is destroyed along with the
    // window.
    Messenger::setApplication(_api.messenger.get());
}

void TestCustomerDetailsScreen::invoiceIdIsOneQueryValue()
{
    _api.server->script("GET", downloadRoute, encoded(document, "INV-2041.pdf"));
    open(record(R"({"id":42})"));
    // Pasted into the address without escaping, this id would be read as id=5 and a second item
    // x=1. The check wants one item that holds the whole text.
    run(_screen->_viewInvoice(QStringLiteral("5&x=1")));
    const RecordedRequest request = _api.server->requestsTo(downloadRoute).first();
    QCOMPARE(request.query.queryItems(QUrl::FullyDecoded),
             (QList<QPair<QString, QString>>{{QStringLiteral("id"), QStringLiteral("5&x=1")}}));
}

// Runs the same closing once with a good document and once with a 404, so that neither a page nor
// an error bar appears for a screen that is gone.
void TestCustomerDetailsScreen::downloadAfterClosingShowsNothing()
{
    for (const ScriptedAnswer &late :
         {encoded(document, "INV-2041.pdf").after(200ms), ScriptedAnswer::text(404, "gone").after(200ms)}) {
        _api.server->script("GET", downloadRoute, late);
        // Drops the requests of the round before, so that the count of 1 below belongs to this
        // download.
        _api.server->clearRequests();
        open(record(R"({"id":42})"));
        _screen->_viewInvoice(QStringLiteral("7"));
        // The screen is closed only after the request has reached the server, so the answer is
        // truly still on its way.
        QTRY_COMPARE(_api.server->requestsTo(downloadRoute).size(), 1);
        _navigator->close(_screen);
        QTRY_VERIFY(!_screen);
        // Twice the delay of the answer, which leaves time for it to arrive and do harm if it
        // could.
        QTest::qWait(400);
        settleEventLoop();
        QCOMPARE(_navigator->depth(), 1);
        QVERIFY(_api.messenger->bars.isEmpty());
    }
}

void TestCustomerDetailsScreen::backArrowAndEditIcon()
{
    const Json::Object customer = record(R"({"id":42,"name":"Ann","organization_name":"Acme"})");
    open(customer);
    auto *edit = _screen->findChild<QToolButton *>(QStringLiteral("edit"));
    QVERIFY(edit);
    edit->click();
    auto *form = qobject_cast<CustomerEditScreen *>(_navigator->top());
    QVERIFY(form);
    _navigator->pop();
    QCOMPARE(_navigator->top(), _screen.data());

    // The back arrow swaps the details screen for the customer list, so the depth must stay the
    // same although the top page changes.
    const int depth = _navigator->depth();
    QToolButton *back = nullptr;
    // The arrow is found by elimination: it is the tool button of the app bar that is not the edit
    // button.
    for (QToolButton *button : _screen->findChild<DetailsAppBar *>()->findChildren<QToolButton *>()) {
        if (button != edit)
            back = button;
    }
    QVERIFY(back);
    back->click();
    QTRY_VERIFY(!_screen);
    QVERIFY(qobject_cast<CustomerViewScreen *>(_navigator->top()));
    QCOMPARE(_navigator->depth(), depth);
}

// Closes the screen while its loaders, totals and look-ups are all waiting for answers held back
// by 200 ms.
void TestCustomerDetailsScreen::closingReleasesTheLoaders()
{
    _api.server->route("POST", fetchRoute, [](const RecordedRequest &) {
        return ScriptedAnswer::jsonText(200, R"({"data":[{"id":1}],"current_page":1,"last_page":1,"total":1})")
            .after(200ms);
    });
    _api.server->script("POST", totalsRoute, ScriptedAnswer::jsonText(200, R"({"data":{}})").after(200ms));
    _api.server->script("POST", provincesRoute, ScriptedAnswer::jsonText(200, R"({"ON":"Ontario"})").after(200ms));
    // Opened by hand, because the open helper would wait until the answers had arrived.
    _screen = new CustomerDetailsScreen(
        record(R"({"id":42,"user_id":3,"country":"CA","prov":"ON","other_addresses":[{"country":"CA"}]})"));
    _navigator->open(_screen);
    // Watches a loader itself, to show that it dies with the screen and does not live on until its
    // answer comes.
    QPointer<GenericDataFetcher> invoices = &_screen->dataFetcherInvoices();
    // Makes sure that several loads are really under way before the screen closes.
    QTRY_VERIFY(_api.server->requestsTo(fetchRoute).size() >= 4);
    _navigator->close(_screen);
    QTRY_VERIFY(!_screen);
    QVERIFY(!invoices);
    // The late answers arrive at nothing.
    QTest::qWait(400);
    settleEventLoop();
    QCOMPARE(_navigator->depth(), 1);
    QVERIFY(_api.messenger->bars.isEmpty());
}

void TestCustomerDetailsScreen::demoBusinessAndPrivateCustomers()
{
    // Takes away the answers scripted by init, so that the demo backend answers instead.
    _api.server->clearScripts();
    _demo = std::make_unique<DemoBackend>(*_api.server);
    // Looks the customer up in the demo data itself; an unknown id gives an empty record.
    const auto customer = [this](std::int64_t id) {
        for (const Json::Value &row : _demo->rows(QStringLiteral("Customer"))) {
            if (Json::integer(row.as_object(), "id") == id)
                return row.as_object();
        }
        return Json::Object();
    };

    // The business customer has rows for every badge checked here, and the tickets and invoices
    // stop at 10 because a badge counts the loaded page.
    open(customer(57));
    QTRY_VERIFY(!_screen->dataFetcherTickets().loading() && !_screen->dataFetcherNotes().loading() &&
                !_screen->dataFetcherServices().loading());
    QCOMPARE(_screen->tabIcon(1)->badge()->text(), QStringLiteral("3"));
    // The first page of the portal user's twelve tickets.
    QCOMPARE(_screen->tabIcon(3)->badge()->text(), QStringLiteral("10"));
    QCOMPARE(_screen->tabIcon(4)->badge()->text(), QStringLiteral("5"));
    // The first page of its invoices.
    QCOMPARE(_screen->tabIcon(5)->badge()->text(), QStringLiteral("10"));
    QVERIFY(!_screen->serviceRows().empty());
    QTRY_COMPARE(_screen->countryValue()->text(), QStringLiteral("Canada"));
    QTRY_COMPARE(_screen->provinceValue()->text(), QStringLiteral("Ontario"));
    // Overdue, due within the week and later.
    QStringList badges;
    for (QLabel *badge : _screen->invoicesTab()->findChildren<QLabel *>(QStringLiteral("dueBadge")))
        badges.append(badge->text());
    // One badge per invoice of the first page, each of the three kinds among them.
    QCOMPARE(badges.size(), 10);
    for (const char *kind : {"Models.CustomerInvoice.overdue", "Resources.Selects.days", "Resources.Selects.active"})
        QVERIFY2(badges.contains(AppTranslations::tr(QLatin1String(kind))), kind);
    QStringList totals;
    for (QLabel *label : _screen->summaryTab()->findChildren<QLabel *>(QStringLiteral("value")))
        totals.append(label->text());
    // The figures fit together: $310.00 for this invoice and $11569.97 from earlier ones make
    // $11879.97.
    QCOMPARE(totals, (QStringList{"$11879.97", "$310.00", "$11569.97"}));
    _screen->downloadButtons().at(1)->click();
    QTRY_VERIFY(qobject_cast<PdfViewerScreen *>(_navigator->top()));
    QCOMPARE(qobject_cast<PdfViewerScreen *>(_navigator->top())->fileName(), QStringLiteral("INV-2041.pdf"));
    // The demo has no document for this id, so the server's refusal must show as one bar while the
    // document page opened before stays on top.
    run(_screen->_viewInvoice(QStringLiteral("999")));
    QCOMPARE(_api.messenger->bars.size(), 1);
    QVERIFY(_api.messenger->bars.first().text.startsWith(QStringLiteral("Failed to get file from server: ")));
    _navigator->pop();
    _navigator->close(_screen);
    QTRY_VERIFY(!_screen);

    // The private customer is the opposite case: the summary and the invoices tab fall back to
    // their empty views, and the checked tabs have no badge.
    open(customer(62));
    QTRY_VERIFY(!_screen->dataFetcherNotes().loading() && !_screen->dataFetcherServices().loading());
    QCOMPARE(_screen->summaryTab()->findChild<QLabel *>(QStringLiteral("empty"))->text(),
             QStringLiteral("No Invoices"));
    QVERIFY(_screen->invoicesTab()->findChild<NotFoundDataScreen *>());
    for (int tab : {1, 3, 4, 5})
        QVERIFY(!_screen->tabIcon(tab)->badge());
}

// Supplies main with an application object and runs the slots. The moc include after it is needed
// because the test class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCustomerDetailsScreen)
#include "test_customer_details_screen.moc"
