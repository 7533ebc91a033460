// The ticket display rules and the ticket look-ups against the stand-in backend.
#include "modules/tickets/ticket_display.h"
#include "modules/tickets/ticket_lookups.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/date_text.h"
#include "support/api_fixture.h"

#include <ctime>

using namespace std::chrono_literals;
using Kind = TicketLookups::Outcome::Kind;

// Lets both types travel through the data tables, whose cells are stored as variants. The
// declarations must stand outside any namespace.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(Kind)

namespace {

// The look-ups by name, for the tables.
QCoro::Task<TicketLookups::Outcome> lookupNamed(const QString &name)
{
    // Not a coroutine itself: it hands on the task of the chosen look-up, and the caller waits for
    // that.
    if (name == u"priorities")
        return TicketLookups::priorities();
    if (name == u"statuses")
        return TicketLookups::statuses();
    if (name == u"types")
        return TicketLookups::types();
    if (name == u"teams")
        return TicketLookups::teamNames();
    // Every other name ends here, so a table row with a misspelt name would ask for the employees.
    return TicketLookups::employees();
}

// "id=name" of each item, joined by commas.
QString itemsText(const Json::Array &items)
{
    // Keeps the order of the items, so the expected texts check the order too. An empty name
    // leaves nothing after the sign, as in "4=".
    QStringList out;
    for (const Json::Value &item : items)
        out.append(Json::text(item.as_object(), "id") + u'=' + Json::text(item.as_object(), "name"));
    return out.join(u',');
}

QString ownersText(const QList<TicketDisplay::Owner> &owners)
{
    QStringList out;
    for (const TicketDisplay::Owner &owner : owners)
        out.append(owner.image.isEmpty() ? owner.name : owner.name + u'@' + owner.image);
    return out.join(u',');
}

// A moment in UTC, 14:05 on 3 May 2024.
const QDateTime now(QDate(2024, 5, 3), QTime(14, 5), Qt::UTC);

// The employee comes first, then four team members. Three of them lack a picture in different
// ways: an empty text, a null and no key at all. All three must come out as the bare name.
const char *fiveOwners = R"({"employee":{"user":{"name":"Ann Keller","image":"a.png"}},
  "team":{"employees":[{"user":{"name":"Bob Tremblay","image":""}},{"user":{"name":"Omar Haddad","image":null}},
                      {"user":{"name":"Lina Sato"}},{"user":{"name":"Sam Ortega","image":"s.png"}}]}})";

} // namespace

class TestTicketRecord : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void displayRules_data();
    void displayRules();
    void lookupNameMatchesTheIdAsText();
    void attachmentsAddresses();

    void lookupsSendTheirHeadersOnly_data();
    void lookupsSendTheirHeadersOnly();
    void lookupOutcomes_data();
    void lookupOutcomes();

private:
    ApiFixture _api;
};

void TestTicketRecord::initTestCase()
{
    // Dates are shown as written, whatever the local zone.
    qputenv("TZ", "Asia/Tokyo");
    // Makes the C library read the changed variable before any date is converted. Tokyo is nine
    // hours ahead of UTC, so a time wrongly turned into local time shows up in the tables. The
    // fixed moment above is in UTC and does not move.
    tzset();
}

void TestTicketRecord::init()
{
    // A failed set-up ends init() here and the test is not run. The log folder below lies in the
    // fixture's home, so this has to come first.
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    // The logger reads its settings before a test begins.
    settleEventLoop();
}

void TestTicketRecord::cleanup()
{
    // The fixture goes while the logger is still set.
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

void TestTicketRecord::displayRules_data()
{
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("shown"); // "-" for nothing

    // Each row names the rule that displayRules() picks its function by. A name it does not know
    // would be taken for the creation time.
    const auto rule = [](const char *name, const char *ticket, const char *which, const char *shown) {
        QTest::newRow(name) << QString::fromUtf8(ticket) << QString::fromLatin1(which) << QString::fromUtf8(shown);
    };
    // The names come from the map in displayRules(), where "2" is Urgent and "7" is low. A number
    // and a text find the same key, and the name keeps its case.
    rule("priority as number", R"({"priority":2})", "priority", "Urgent");
    rule("priority as text", R"({"priority":"7"})", "priority", "low");
    // An empty, unlisted or missing priority gives no value at all, which the test writes as "-".
    rule("unknown priority, empty", R"({"priority":""})", "priority", "-");
    rule("unknown priority, a number", R"({"priority":5})", "priority", "-");
    rule("unknown priority, missing", R"({"subject":"x"})", "priority", "-");
    // Cards raise only the first letter, while the table raises the whole word.
    rule("status in cards", R"({"list_status":"open"})", "status", "Open");
    rule("status in the table", R"({"list_status":"open"})", "tableStatus", "OPEN");
    rule("status kept past its first letter", R"({"list_status":"in_progress"})", "status", "In_progress");
    // A single blank is a status of its own and is neither trimmed nor taken for a missing one.
    rule("no status chosen: one blank", R"({"list_status":" "})", "status", " ");
    rule("no status at all", R"({"subject":"x"})", "tableStatus", "");
    // Owners are the same only if name and picture both match. Here the second Ann Keller is
    // dropped, while in the next row the picture b.png keeps her.
    rule("employee also in the team counts once",
         R"({"employee":{"user":{"name":"Ann Keller","image":"a.png"}},
             "team":{"employees":[{"user":{"name":"Ann Keller","image":"a.png"}},{"user":{"name":"Bob Tremblay"}}]}})",
         "owners", "Ann Keller@a.png,Bob Tremblay");
    rule("same name, other picture: two owners",
         R"({"employee":{"user":{"name":"Ann Keller","image":"a.png"}},
             "team":{"employees":[{"user":{"name":"Ann Keller","image":"b.png"}}]}})",
         "owners", "Ann Keller@a.png,Ann Keller@b.png");
    // Three kinds of entry are passed over without losing the rest: an employee with no user, a
    // null user and a team member that is not an object.
    rule("owner without user skipped",
         R"({"employee":{"name":"No User"},"team":{"employees":[{"user":null},{"user":{"name":"Lina Sato"}},7]}})",
         "owners", "Lina Sato");
    // An object in place of the list counts as no team members, so nobody is shown.
    rule("team without a list of employees", R"({"employee":null,"team":{"employees":{"a":1}}})", "owners", "");
    rule("five owners", fiveOwners, "owners", "Ann Keller@a.png,Bob Tremblay,Omar Haddad,Lina Sato,Sam Ortega@s.png");
    // Days are whole days, rounded down. From 1 May 15:05 to the fixed moment, 3 May 14:05, is 47
    // hours: one full day and 23 hours over.
    rule("47 hours open", R"({"created_at":"2024-05-01T15:05:00.000000Z"})", "days", "1");
    rule("23 hours open", R"({"created_at":"2024-05-02T15:05:00Z"})", "days", "0");
    // 22:05 at +02:00 is 20:05 in UTC on 30 April. That is 66 hours before the fixed moment, so
    // two whole days.
    rule("open since a time at an offset", R"({"created_at":"2024-04-30T22:05:00+02:00"})", "days", "2");
    rule("unreadable time", R"({"created_at":"yesterday"})", "days", "-");
    // The date and the clock time are taken over without conversion, whether the text ends in Z,
    // carries an offset or names no zone. Converting this one to Tokyo would give 2024-05-02
    // 00:05.
    rule("time written in UTC shown as written", R"({"created_at":"2024-05-01T15:05:00.000000Z"})", "created",
         "2024-05-01 15:05");
    rule("time at an offset shown as written", R"({"created_at":"2024-04-30T22:05:00+02:00"})", "created",
         "2024-04-30 22:05");
    rule("local time shown as written", R"({"created_at":"2024-04-30 08:00:00"})", "created", "2024-04-30 08:00");
    // The same unreadable text gives an empty date but no number of days, so the two rules report
    // it differently.
    rule("unreadable time shown empty", R"({"created_at":"yesterday"})", "created", "");
    // A document's size: the kilobytes in their shortest exact form, at least one decimal.
    rule("size of whole kilobytes", R"({"size":2048})", "size", "2.0 KB");
    rule("size of one and a half", R"({"size":1536})", "size", "1.5 KB");
    // 1274 / 1024 is exactly 1.244140625. Rounding to a fixed number of decimals would fail this
    // row.
    rule("size written out to its last digit", R"({"size":1274})", "size", "1.244140625 KB");
    // 1 / 1024, written out in full and not with an exponent.
    rule("size of a few bytes", R"({"size":1})", "size", "0.0009765625 KB");
    // A missing size counts as zero bytes.
    rule("no size", R"({"file":"a.pdf"})", "size", "0.0 KB");
}

void TestTicketRecord::displayRules()
{
    QFETCH(QString, ticket);
    QFETCH(QString, rule);
    const Json::Object record = parsed(ticket).as_object();
    // The keys are texts, as in the map that TicketLookups::priorityMap() builds.
    const Json::Object priorities = parsed(R"({"2":"Urgent","7":"low"})").as_object();

    QString shown;
    if (rule == u"status") {
        shown = TicketDisplay::status(record);
    } else if (rule == u"tableStatus") {
        shown = TicketDisplay::tableStatus(record);
    } else if (rule == u"priority") {
        shown = TicketDisplay::priorityName(priorities, record).value_or(QStringLiteral("-"));
    } else if (rule == u"owners") {
        shown = ownersText(TicketDisplay::owners(record));
    } else if (rule == u"size") {
        shown = TicketDisplay::kilobytes(record);
    } else if (rule == u"days") {
        // The moment is passed in, so the count of days does not depend on when the test runs.
        const std::optional<qint64> open = TicketDisplay::daysOpen(record, now);
        shown = open ? QString::number(*open) : QStringLiteral("-");
    } else {
        shown = TicketDisplay::dateTime(record, "created_at");
    }
    QTEST(shown, "shown");
}

void TestTicketRecord::lookupNameMatchesTheIdAsText()
{
    // The id 12 stands here twice as a text, and 9 is a number, to show which entry wins and that
    // the type does not matter.
    const Json::Array items = parsed(R"([{"id":"12","name":"Ann Keller"},{"id":9,"name":"Omar"},
                                         {"id":"12","name":"Second"}])")
                                  .as_array();
    QCOMPARE(TicketDisplay::lookupName(items, QStringLiteral("12")),
             std::optional<QString>(QStringLiteral("Ann Keller")));
    QCOMPARE(TicketDisplay::lookupName(items, QStringLiteral("9")), std::optional<QString>(QStringLiteral("Omar")));
    // An unknown id gives no value, not an empty name.
    QCOMPARE(TicketDisplay::lookupName(items, QStringLiteral("4")), std::nullopt);
    // The zone rule holds: the same time read in Tokyo would be the next day.
    QCOMPARE(DateText::reformat(u"2024-05-01T15:05:00.000000Z", u"yyyy-MM-dd HH:mm", DateZone::Local),
             QStringLiteral("2024-05-02 00:05"));
    // An empty text has no first letter to raise and must come back empty.
    QCOMPARE(TicketDisplay::capitalize(QString()), QString());
}

void TestTicketRecord::attachmentsAddresses()
{
    const QString storage = QStringLiteral("https://desk.example/storage/");
    // What follows the last slash is the name.
    QCOMPARE(TicketDisplay::fileName(QStringLiteral("tickets/a/report.pdf")), QStringLiteral("report.pdf"));
    // One slash between the storage address and the path, and what an address cannot hold encoded.
    QCOMPARE(TicketDisplay::documentAddress(storage, QStringLiteral("tickets/a/report.pdf")).toEncoded(),
             QByteArray("https://desk.example/storage/tickets/a/report.pdf"));
    // The leading slash of the path is not doubled. The blank becomes %20, and the question mark
    // becomes %3F, since a bare one would begin a query and cut the file name short.
    QCOMPARE(TicketDisplay::documentAddress(storage, QStringLiteral("/tickets/a b?.pdf")).toEncoded(),
             QByteArray("https://desk.example/storage/tickets/a%20b%3F.pdf"));
    // Only web addresses open.
    QVERIFY(!TicketDisplay::documentAddress(QStringLiteral("file:///home/"), QStringLiteral("a.pdf")).isValid());
    // With no storage address there is no scheme either, so the result is invalid and not a
    // relative address.
    QVERIFY(!TicketDisplay::documentAddress(QString(), QStringLiteral("a.pdf")).isValid());
    // Gives the address as a text, where documentAddress() gives a URL.
    QCOMPARE(TicketDisplay::mediaAddress(storage, QStringLiteral("tickets/a/1.png")),
             QStringLiteral("https://desk.example/storage/tickets/a/1.png"));
}

void TestTicketRecord::lookupsSendTheirHeadersOnly_data()
{
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("path");
    QTest::newRow("priorities") << "priorities"
                                << "/api/getTicketPriority";
    QTest::newRow("statuses") << "statuses"
                              << "/api/getTicketStatus";
    QTest::newRow("types") << "types"
                           << "/api/getTicketTypes";
    QTest::newRow("teams") << "teams"
                           << "/api/getTeamNames";
    QTest::newRow("employees") << "employees"
                               << "/api/getEmployees";
}

void TestTicketRecord::lookupsSendTheirHeadersOnly()
{
    QFETCH(QString, lookup);
    QFETCH(QString, path);
    // The empty object is just enough for an answer. The outcome is ignored here, because this
    // test looks at the request alone; lookupOutcomes() covers the answers.
    _api.server->script("GET", path, ScriptedAnswer::jsonText(200, "{}"));
    run(lookupNamed(lookup));
    const QList<RecordedRequest> sent = _api.server->requestsTo(path);
    // Exactly one request: a repeated call would fail here.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.front().method, QByteArray("GET"));
    QCOMPARE(sent.front().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent.front().header("Accept"), QByteArray("application/json"));
    // The request has no body, so it must not announce a type for one.
    QVERIFY(sent.front().header("Content-Type").isEmpty());
    QVERIFY(sent.front().body.isEmpty());
    // Nothing is kept for later.
    QVERIFY(!run(HiveService::isKeyFound(QStringLiteral("employees"))));
    QVERIFY(!run(HiveService::isKeyFound(QStringLiteral("teams"))));
}

void TestTicketRecord::lookupOutcomes_data()
{
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("items");

    // Short for an answer with status 200, so that these rows differ only in the body.
    const auto json = [](std::string_view text) { return ScriptedAnswer::jsonText(200, text); };
    // The key 9 comes before 1 on purpose: sorting the keys would swap the two items.
    QTest::newRow("priorities keep the answer's order")
        << "priorities"
        << "/api/getTicketPriority" << json(R"({"9":"Omar Haddad","1":"Ann Keller"})") << Kind::Read
        << "9=Omar Haddad,1=Ann Keller";
    // Names of another type are turned into texts and do not spoil the answer: 5 becomes "5", true
    // becomes "true" and null becomes empty.
    QTest::newRow("names that are not texts")
        << "priorities"
        << "/api/getTicketPriority" << json(R"({"3":5,"4":null,"5":true})") << Kind::Read << "3=5,4=,5=true";
    QTest::newRow("statuses from data") << "statuses"
                                        << "/api/getTicketStatus"
                                        << json(R"({"data":{"open":"Open","closed":"Closed"}})") << Kind::Read
                                        << "open=Open,closed=Closed";
    // The statuses are read only from under "data". The same map at the top level is a wrong
    // shape, although that is how priorities arrive.
    QTest::newRow("statuses without data")
        << "statuses"
        << "/api/getTicketStatus" << json(R"({"open":"Open"})") << Kind::WrongShape << "";
    QTest::newRow("types from data") << "types"
                                     << "/api/getTicketTypes" << json(R"({"data":{"7":"Hardware"}})") << Kind::Read
                                     << "7=Hardware";
    QTest::newRow("teams as an object") << "teams"
                                        << "/api/getTeamNames" << json(R"({"4":"Help Desk","3":"Field"})") << Kind::Read
                                        << "4=Help Desk,3=Field";
    // Teams may also come as a list, with ids as numbers or as texts. Both forms give the same
    // items as the object in the row before.
    QTest::newRow("teams as a list") << "teams"
                                     << "/api/getTeamNames"
                                     << json(R"([{"id":4,"name":"Help Desk"},{"id":"3","name":"Field"}])") << Kind::Read
                                     << "4=Help Desk,3=Field";
    // An empty list is a good answer with no teams, so its kind is Read and not a failure.
    QTest::newRow("teams as an empty list") << "teams"
                                            << "/api/getTeamNames" << json("[]") << Kind::Read << "";
    // The list form needs objects; bare texts have no id to take.
    QTest::newRow("teams list of texts") << "teams"
                                         << "/api/getTeamNames" << json(R"(["Help Desk"])") << Kind::WrongShape << "";
    // The list form is accepted for teams but not for employees, even when its entries are well
    // formed.
    QTest::newRow("employees as a list") << "employees"
                                         << "/api/getEmployees" << json(R"([{"id":1,"name":"Ann"}])")
                                         << Kind::WrongShape << "";
    QTest::newRow("status 500") << "priorities"
                                << "/api/getTicketPriority" << faultyAnswer(Fault::ServerError) << Kind::Refused << "";
    // Too many requests has a kind of its own, apart from the Refused of the row above.
    QTest::newRow("status 429") << "employees"
                                << "/api/getEmployees"
                                << ScriptedAnswer::jsonText(429, R"({"message":"Too Many Attempts."})")
                                << Kind::RateLimited << "";
    QTest::newRow("not JSON") << "priorities"
                              << "/api/getTicketPriority" << faultyAnswer(Fault::NotJson) << Kind::WrongShape << "";
    // With no answer at all the kind is Failed, for a broken connection as for the time-out below.
    // An answer that came but cannot be read is WrongShape.
    QTest::newRow("connection reset") << "priorities"
                                      << "/api/getTicketPriority" << faultyAnswer(Fault::NoConnection) << Kind::Failed
                                      << "";
    QTest::newRow("time-out") << "teams"
                              << "/api/getTeamNames" << faultyAnswer(Fault::TimeOut) << Kind::Failed << "";
}

void TestTicketRecord::lookupOutcomes()
{
    QFETCH(QString, lookup);
    QFETCH(QString, path);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(Kind, kind);
    _api.server->script("GET", path, answer);
    const TicketLookups::Outcome outcome = run(lookupNamed(lookup));
    // The kind is compared first, so a wrong outcome is reported as such and not as a difference
    // in the items.
    QCOMPARE(outcome.kind, kind);
    QTEST(itemsText(outcome.items), "items");
    // The priority map: ids to names as texts, in the answer's order; empty unless read.
    const Json::Object map = TicketLookups::priorityMap(outcome);
    // The number of items tells the two readable priority rows apart: two items for the ordered
    // row, three for the names of other types. A further readable row needs its own expected map
    // here. Comparing the written JSON checks the order of the keys as well.
    if (lookup == u"priorities")
        QCOMPARE(QString::fromUtf8(Json::writeBytes(map)),
                 kind != Kind::Read          ? QStringLiteral("{}")
                 : outcome.items.size() == 2 ? QStringLiteral(R"({"9":"Omar Haddad","1":"Ann Keller"})")
                                             : QStringLiteral(R"({"3":"5","4":"","5":"true"})"));
}

// No windows are opened here, so a core application with an event loop is enough.
QTEST_GUILESS_MAIN(TestTicketRecord)

#include "test_ticket_record.moc"
