/*
 * Checks how look-up answers become lists of items, which of them are stored, and what a caller
 * gets when an answer cannot be used. A table describes the look-ups by request, store key and
 * fallback, and the shared tests walk through it, so a new row there joins them. For failures, the
 * expected result and bar are worked out from the look-up's Fallback and the Reply it is given,
 * with copies stored beforehand to show whether they are used. The last tests call
 * GetListApi::lookup directly, which reports an outcome but shows no bar and stores nothing.
 */
#include "Api/get_list_api.h"
#include "support/api_fixture.h"

#include <functional>

namespace {

// What a look-up gives when it cannot read its answer.
enum class Fallback { StoredCopy, Countries, Empty, DeliveryLists, ChatClients };

// Holds one look-up as the shared tests need it: how to call it, the request it must send and what
// it gives on failure.
struct LookupCall {
    QString name;
    QByteArray method;
    QString path;
    // Empty when the tests expect no copy of this look-up; seeding and reading back are then
    // skipped.
    QString storeKey;
    Fallback fallback;
    // True when the items sit under "data" in the answer instead of at its top.
    bool readsData;
    // True when the request carries Content-Type. The tests then expect no Accept header, and the
    // reverse when it is false.
    bool sendsContentType;
    // Wraps the result in a Json::Value, so that the delivery form's map and the other look-ups'
    // lists can be compared in the same way.
    std::function<Json::Value(Messenger *)> call;
};

// Built on the first call, so the entries do not depend on the order in which statics of other
// files are set up. The list never changes afterwards, which keeps references to its entries valid
// for the tests.
const QList<LookupCall> &lookupCalls()
{
    static const QList<LookupCall> calls{
        {"getEmployees", "GET", "/api/getEmployees", "employees", Fallback::StoredCopy, false, false,
         [](Messenger *s) { return Json::Value(run(GetListApi::getEmployees(s))); }},
        {"getTeams", "GET", "/api/getTeamNames", "teams", Fallback::StoredCopy, false, false,
         [](Messenger *s) { return Json::Value(run(GetListApi::getTeams(s))); }},
        {"fetchCountries", "GET", "/api/getCountries", "countries", Fallback::Countries, false, true,
         [](Messenger *) { return Json::Value(run(GetListApi::fetchCountries())); }},
        {"fetchProvinces", "POST", "/api/getProvinces", "", Fallback::Empty, false, true,
         [](Messenger *s) { return Json::Value(run(GetListApi::fetchProvinces(s, QStringLiteral("CA")))); }},
        {"fetchLanguages", "GET", "/api/getAllLanguages", "", Fallback::Empty, true, false,
         [](Messenger *s) { return Json::Value(run(GetListApi::fetchLanguages(s))); }},
        {"getRoles", "GET", "/api/getRoles", GetListApi::rolesKey, Fallback::Empty, false, false,
         [](Messenger *s) { return Json::Value(run(GetListApi::getRoles(s))); }},
        {"getTypesTask", "GET", "/api/getTypesTask", "typeTask", Fallback::Empty, true, false,
         [](Messenger *s) { return Json::Value(run(GetListApi::getTypesTask(s))); }},
        {"getStatusTask", "GET", "/api/getStatusTask", "statusTask", Fallback::Empty, true, false,
         [](Messenger *s) { return Json::Value(run(GetListApi::getStatusTask(s))); }},
        {"getParentsTask", "GET", "/api/getParentsTask", "parentsTask", Fallback::Empty, true, false,
         [](Messenger *s) { return Json::Value(run(GetListApi::getParentsTask(s))); }},
        {"getPrioritiesTask", "GET", "/api/getPrioritiesTask", "prioritiesTask", Fallback::Empty, true, false,
         [](Messenger *s) { return Json::Value(run(GetListApi::getPrioritiesTask(s))); }},
        {"getAllListDeliveryForm", "POST", "/api/getAllListDeliveryForm", "getAllListDeliveryForm",
         Fallback::DeliveryLists, true, false,
         [](Messenger *s) { return Json::Value(run(GetListApi::getAllListDeliveryForm(s))); }},
        {"getChatClients", "GET", "/api/getClients", "", Fallback::ChatClients, false, false,
         [](Messenger *s) { return Json::Value(run(GetListApi::getChatClients(s))); }},
    };
    return calls;
}

// Rows carry a look-up's name rather than the entry itself, and this finds the entry again. An
// unknown name is a mistake in the table, so it ends the program.
const LookupCall &lookupCall(const QString &name)
{
    for (const LookupCall &call : lookupCalls()) {
        if (call.name == name)
            return call;
    }
    qFatal("no look-up named %s", qPrintable(name));
    // qFatal has already ended the program; this makes plain to the compiler that no path leaves
    // without a reference.
    std::abort();
}

// The name "Stored" appears in none of the scripted answers, so a result holding it must come from
// the copy. The id is a text already, so the list reads back exactly as written.
const QString storedList = QStringLiteral(R"([{"id":"5","name":"Stored"}])");
// Holds one entry, so that a result of seven empty lists proves this copy was not used.
const QString storedDeliveryLists = QStringLiteral(R"({"types":[{"id":1,"name":"Parcel"}]})");
const QString sevenEmptyLists = QStringLiteral(
    R"({"types":[],"states":[],"customers":[],"leads":[],"vendors":[],"service_contacts":[],"others":[]})");
const QString rateLimitText = QStringLiteral("Too many attempts. Please wait one minute before trying again.");

// The answers of the fallback table: the four failures, two rate-limit refusals and a "data" list.
enum class Reply { ServerError, NotJson, TimeOut, NoConnection, TooManyStatus, TooManyMessage, DataIsList };

// Turns a Reply into the answer to script. The rows hold the enum rather than the answer because
// expectedFallback has to know which case it is.
ScriptedAnswer replyAnswer(Reply reply)
{
    switch (reply) {
    case Reply::ServerError: return faultyAnswer(Fault::ServerError);
    case Reply::NotJson: return faultyAnswer(Fault::NotJson);
    case Reply::TimeOut: return faultyAnswer(Fault::TimeOut);
    case Reply::NoConnection: return faultyAnswer(Fault::NoConnection);
    // This reply and the next show a rate limit by one sign each: here the status with other
    // wording, there the wording with status 200.
    case Reply::TooManyStatus: return ScriptedAnswer::jsonText(429, R"({"message":"Slow down"})");
    case Reply::TooManyMessage: return ScriptedAnswer::jsonText(200, R"({"message":"Too Many Attempts."})");
    // Well-formed JSON with status 200, but "data" holds a list where these look-ups want a map.
    case Reply::DataIsList: return ScriptedAnswer::jsonText(200, R"({"data":[{"id":1,"name":"Ann"}]})");
    }
    return {};
}

// The result and the bar (text or its start; empty: none) of a look-up given a reply.
QPair<QString, QString> expectedFallback(const LookupCall &call, Reply reply)
{
    // Both signs count as a rate limit for three of the five fallbacks; Countries and ChatClients
    // have their own rules below.
    const bool rateLimited = reply == Reply::TooManyStatus || reply == Reply::TooManyMessage;
    switch (call.fallback) {
    case Fallback::StoredCopy:
        // A rate limit gives an empty list and a bar even though a copy exists. The other failures
        // give the copy and show nothing.
        return rateLimited ? qMakePair(QStringLiteral("[]"), rateLimitText) : qMakePair(storedList, QString());
    // fetchCountries takes no messenger, so no bar can be expected, and a 429 leads to the stored
    // copy like other failures.
    case Fallback::Countries: return {storedList, QString()};
    // Holds for look-ups that keep a copy too: getTypesTask has one seeded under "typeTask" and
    // still gives an empty list.
    case Fallback::Empty: return {QStringLiteral("[]"), rateLimited ? rateLimitText : QString()};
    // The result is a map, so its empty form still has all seven keys, each with an empty list.
    case Fallback::DeliveryLists: return {sevenEmptyLists, rateLimited ? rateLimitText : QString()};
    case Fallback::ChatClients:
        // The list is empty in each case, but the bar differs, so the reply has to be told apart
        // here.
        switch (reply) {
        case Reply::ServerError: return {QStringLiteral("[]"), QStringLiteral("Server Error")};
        case Reply::NotJson:
            return {QStringLiteral("[]"), QStringLiteral("Error fetching clients: the answer is not JSON")};
        case Reply::TimeOut:
            return {QStringLiteral("[]"),
                    QStringLiteral("Error fetching clients: Timeout: Server took too long to respond")};
        // The wording after the colon is left open; fallbacks compares just the start of such a
        // text.
        case Reply::NoConnection: return {QStringLiteral("[]"), QStringLiteral("Error fetching clients: ")};
        case Reply::TooManyStatus: return {QStringLiteral("[]"), rateLimitText};
        // With status 200 the server's message is shown as it came, in the general error bar and
        // not the rate-limit one.
        case Reply::TooManyMessage: return {QStringLiteral("[]"), QStringLiteral("Too Many Attempts.")};
        // Never asked for: getChatClients does not read "data", so fallbacks_data skips this pair.
        case Reply::DataIsList: break;
        }
    }
    return {};
}

} // namespace

// These stand outside the unnamed namespace because the macro specialises a Qt template and has to
// be used at global scope.
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(GetListApi::LookupOutcome::Kind)

class TestGetListApi : public QObject {
    Q_OBJECT
private slots:
    // The tests reach the server and the messenger through the fixture, so a failed setUp has to
    // stop them here; QTest then skips the test function.
    void init() { QVERIFY(_api.setUp()); }
    void cleanup() { _api.tearDown(); }

    void itemsKeepTheAnswerOrderAndAreStored_data();
    void itemsKeepTheAnswerOrderAndAreStored();
    void deliveryFormGivesItsDataUnchanged();
    void fallbacks_data();
    void fallbacks();
    void valuesOfOtherKindsBecomeTexts();
    void storedCopiesAreReadAsTextItems();
    void copyStoredInAnEarlierRunIsTheFallback();
    void chatClientsByShape_data();
    void chatClientsByShape();

    void lookupOutcomes_data();
    void lookupOutcomes();
    void lookupPostsItsBodyAsSent();

private:
    void seedStoredCopies();

    ApiFixture _api;
};

// Puts a copy under each store key, so that a test can see whether a failing look-up uses it,
// passes it over or overwrites it. The delivery form gets a map, the others a list of items.
void TestGetListApi::seedStoredCopies()
{
    for (const LookupCall &call : lookupCalls()) {
        if (!call.storeKey.isEmpty())
            run(HiveService::writeData(
                call.storeKey, parsed(call.fallback == Fallback::DeliveryLists ? storedDeliveryLists : storedList)));
    }
}

void TestGetListApi::itemsKeepTheAnswerOrderAndAreStored_data()
{
    QTest::addColumn<QString>("name");
    for (const LookupCall &call : lookupCalls()) {
        // The delivery form and the chat clients are left out because their answers are not plain
        // maps from id to name; they have tests of their own.
        if (call.fallback != Fallback::DeliveryLists && call.fallback != Fallback::ChatClients)
            QTest::newRow(qPrintable(call.name)) << call.name;
    }
}

void TestGetListApi::itemsKeepTheAnswerOrderAndAreStored()
{
    QFETCH(QString, name);
    const LookupCall &call = lookupCall(name);
    // Starts with 9 on purpose: code that sorted the keys would put Ann first and fail.
    const QString object = QStringLiteral(R"({"9":"Zed","1":"Ann"})");
    const QString body = call.readsData ? QStringLiteral(R"({"data":%1})").arg(object) : object;
    _api.server->script(call.method, call.path, ScriptedAnswer::jsonText(200, body.toStdString()));

    // fetchLanguages calls its key "code" where the other look-ups say "id". The text below has %1
    // twice and arg fills both, giving {"code":"9","name":"Zed"} for it.
    const QString key = name == u"fetchLanguages" ? QStringLiteral("code") : QStringLiteral("id");
    const QString expected = QStringLiteral(R"([{"%1":"9","name":"Zed"},{"%1":"1","name":"Ann"}])").arg(key);
    QCOMPARE(written(call.call(_api.messenger.get())), expected);
    // The stored copy holds the finished items, not the map the server sent.
    if (!call.storeKey.isEmpty())
        QCOMPARE(written(_api.stored(call.storeKey)), expected);
    QVERIFY(_api.messenger->bars.isEmpty());

    const auto sent = _api.server->requestsTo(call.path);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, call.method);
    QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok"));
    // Content-Type and Accept exclude each other here: a request carries one of them and lacks the
    // other.
    QCOMPARE(sent.first().header("Content-Type"),
             call.sendsContentType ? QByteArray("application/json") : QByteArray());
    QCOMPARE(sent.first().header("Accept"), call.sendsContentType ? QByteArray() : QByteArray("application/json"));
    // Of the look-ups in this test, fetchProvinces alone sends a body; the "CA" passed in the
    // table arrives as countryCode.
    QCOMPARE(sent.first().body, name == u"fetchProvinces" ? QByteArray(R"({"countryCode":"CA"})") : QByteArray());
}

// Here the answer's "data" is not turned into text items: id 57 stays a number, and the entry with
// a text id and a numeric name comes back as it was sent, both in the result and in the store.
void TestGetListApi::deliveryFormGivesItsDataUnchanged()
{
    const QString data = QStringLiteral(
        R"({"types":[{"id":1,"name":"Parcel"}],"states":[{"id":2,"name":"On the way"}],"customers":[{"id":57,"name":"Harbor Dental"}],)"
        R"("leads":[],"vendors":[{"id":31,"name":"Office Depot"}],"service_contacts":[],"others":[{"id":"x","name":9}]})");
    _api.server->script("POST", QStringLiteral("/api/getAllListDeliveryForm"),
                        ScriptedAnswer::jsonText(200, QStringLiteral(R"({"data":%1})").arg(data).toStdString()));
    QCOMPARE(written(run(GetListApi::getAllListDeliveryForm(_api.messenger.get()))), data);
    QCOMPARE(written(_api.stored(QStringLiteral("getAllListDeliveryForm"))), data);
    const auto sent = _api.server->requestsTo(QStringLiteral("/api/getAllListDeliveryForm"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().header("Accept"), QByteArray("application/json"));
    QVERIFY(sent.first().body.isEmpty());
}

// Pairs each look-up with each reply that applies to it. Twelve look-ups and seven replies make 84
// pairs; one is dropped for the countries and six for look-ups that do not read "data", which
// leaves 77 rows.
void TestGetListApi::fallbacks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Reply>("reply");
    const QList<QPair<Reply, const char *>> replies{
        {Reply::ServerError, faultName(Fault::ServerError)},
        {Reply::NotJson, faultName(Fault::NotJson)},
        {Reply::TimeOut, faultName(Fault::TimeOut)},
        {Reply::NoConnection, faultName(Fault::NoConnection)},
        {Reply::TooManyStatus, "status 429"},
        {Reply::TooManyMessage, "Too Many Attempts message"},
        {Reply::DataIsList, "data is a list"},
    };
    for (const LookupCall &call : lookupCalls()) {
        for (const auto &[reply, label] : replies) {
            // Countries have no rate-limit test: a message is just an entry of the list.
            if (reply == Reply::TooManyMessage && call.fallback == Fallback::Countries)
                continue;
            // Without readsData this reply is no failure: it is a map with one entry named "data",
            // which would be read as an item.
            if (reply == Reply::DataIsList && !call.readsData)
                continue;
            QTest::addRow("%s, %s", qPrintable(call.name), label) << call.name << reply;
        }
    }
}

void TestGetListApi::fallbacks()
{
    QFETCH(QString, name);
    QFETCH(Reply, reply);
    const LookupCall &call = lookupCall(name);
    // Copies are in place before the call, so an empty result means the copy was passed over, not
    // that there was none.
    seedStoredCopies();
    _api.server->script(call.method, call.path, replyAnswer(reply));

    const auto [result, bar] = expectedFallback(call, reply);
    QCOMPARE(written(call.call(_api.messenger.get())), result);
    if (bar.isEmpty()) {
        QVERIFY(_api.messenger->bars.isEmpty());
    } else {
        QCOMPARE(_api.messenger->bars.size(), 1);
        const SnackBar &shown = _api.messenger->bars.first();
        // The rate-limit bar is compared whole. Other bars are checked by the start of their text,
        // their colour and their five seconds.
        if (bar == rateLimitText) {
            QCOMPARE(shown, Bars::rateLimited());
        } else {
            QVERIFY2(shown.text.startsWith(bar), qPrintable(shown.text));
            QCOMPARE(shown.background, QColor(0xFFC62828u));
            QCOMPARE(shown.duration, std::chrono::milliseconds(5000));
        }
    }
    // A failed call leaves its copy as it was.
    if (!call.storeKey.isEmpty())
        QCOMPARE(written(_api.stored(call.storeKey)),
                 call.fallback == Fallback::DeliveryLists ? storedDeliveryLists : storedList);
}

// No entry is lost for having an odd value. Null becomes an empty text, and nested values are
// written out without quotes, so [1,"x"] gives "[1, x]". The keys stay in answer order; sorted as
// text, 10 would come before 7.
void TestGetListApi::valuesOfOtherKindsBecomeTexts()
{
    _api.server->script(
        "GET", QStringLiteral("/api/getEmployees"),
        ScriptedAnswer::jsonText(200, R"({"7":5,"8":null,"9":true,"10":{"a":1},"11":[1,"x"],"12":2.5,"13":"Ann"})"));
    QCOMPARE(
        written(run(GetListApi::getEmployees(nullptr))),
        QStringLiteral(
            R"([{"id":"7","name":"5"},{"id":"8","name":""},{"id":"9","name":"true"},)"
            R"({"id":"10","name":"{a: 1}"},{"id":"11","name":"[1, x]"},{"id":"12","name":"2.5"},{"id":"13","name":"Ann"}])"));
}

// Copies are tidied while being read: id 3 and name 6 become texts, "junk" is dropped because it
// is not a record, and a record without an id stays with an empty one.
void TestGetListApi::storedCopiesAreReadAsTextItems()
{
    run(HiveService::writeData(QStringLiteral("teams"),
                               parsed(R"([{"id":3,"name":"Help Desk"},{"id":"4","name":6},"junk",{"name":"No id"}])")));
    // The server error is what makes getTeams turn to its copy, in both calls below.
    _api.server->script("GET", QStringLiteral("/api/getTeamNames"), faultyAnswer(Fault::ServerError));
    QCOMPARE(written(run(GetListApi::getTeams(nullptr))),
             QStringLiteral(R"([{"id":"3","name":"Help Desk"},{"id":"4","name":"6"},{"id":"","name":"No id"}])"));

    // A copy that is not a list gives an empty list.
    run(HiveService::writeData(QStringLiteral("teams"), Json::Value("not a list")));
    QCOMPARE(written(run(GetListApi::getTeams(nullptr))), QStringLiteral("[]"));
}

// The first call has to succeed, because that is what stores the copy the later calls depend on.
void TestGetListApi::copyStoredInAnEarlierRunIsTheFallback()
{
    _api.server->script("GET", QStringLiteral("/api/getEmployees"),
                        ScriptedAnswer::jsonText(200, R"({"7":"Ann","9":"Bob"})"));
    const QString items = QStringLiteral(R"([{"id":"7","name":"Ann"},{"id":"9","name":"Bob"}])");
    QCOMPARE(written(run(GetListApi::getEmployees(nullptr))), items);

    // The next run opens the box afresh.
    run(HiveService::resetForTesting(_api.boxFolder()));
    // From here the server fails, so the same items can come just from the copy that outlived the
    // reset.
    _api.server->script("GET", QStringLiteral("/api/getEmployees"), faultyAnswer(Fault::ServerError));
    QCOMPARE(written(run(GetListApi::getEmployees(nullptr))), items);

    // Nothing stored: an empty list.
    run(HiveService::deleteAllData());
    QCOMPARE(written(run(GetListApi::getEmployees(nullptr))), QStringLiteral("[]"));
}

void TestGetListApi::chatClientsByShape_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("bar");

    // Names come from the innermost record: employee.user gives "Ann Keller" and "akeller2" over
    // the outer values. With a username alone, as for u90, that also serves as the name. With a
    // null user, Bob's name comes from the employee, and the missing username and image become
    // empty texts. Numeric ids turn into texts.
    QTest::newRow("records with employee and user")
        << QByteArray(R"([{"id":12,"username":"akeller","employee":{"name":"Ann E","username":"ann.e",)"
                      R"("user":{"name":"Ann Keller","username":"akeller2","image":"a.png"}}},)"
                      R"({"id":"u90","username":"harbor"},{"id":14,"employee":{"name":"Bob","user":null}}])")
        << QStringLiteral(R"([{"id":"12","name":"Ann Keller","username":"akeller2","image":"a.png"},)"
                          R"({"id":"u90","name":"harbor","username":"harbor","image":""},)"
                          R"({"id":"14","name":"Bob","username":"","image":""}])")
        << QString();
    // This map runs from username to id, the reverse of the id-to-name maps elsewhere. The
    // username doubles as the name, and a null id becomes an empty text. The items also list
    // username before name, which matters because written text is compared.
    QTest::newRow("usernames to ids")
        << QByteArray(R"({"alice":3,"bob":"b7","carol":null})")
        << QStringLiteral(
               R"([{"id":"3","username":"alice","name":"alice","image":""},)"
               R"({"id":"b7","username":"bob","name":"bob","image":""},{"id":"","username":"carol","name":"carol","image":""}])")
        << QString();
    // A number or text is valid JSON without any clients in it, so it gives an empty list and no
    // bar.
    QTest::newRow("a number") << QByteArray("42") << QStringLiteral("[]") << QString();
    QTest::newRow("a text") << QByteArray(R"("hello")") << QStringLiteral("[]") << QString();
    // One bad element voids the whole list: the client with id 1 is not given either, and the user
    // is told.
    QTest::newRow("list with a non-record") << QByteArray(R"([{"id":1},"x"])") << QStringLiteral("[]")
                                            << QStringLiteral("Error fetching clients: a partner is not a JSON object");
}

void TestGetListApi::chatClientsByShape()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QFETCH(QString, bar);
    _api.server->script("GET", QStringLiteral("/api/getClients"), ScriptedAnswer::text(200, body, "application/json"));
    QCOMPARE(written(run(GetListApi::getChatClients(_api.messenger.get()))), expected);
    if (bar.isEmpty()) {
        QVERIFY(_api.messenger->bars.isEmpty());
    } else {
        QCOMPARE(_api.messenger->bars.size(), 1);
        QCOMPARE(_api.messenger->bars.first().text, bar);
    }
}

// Covers the five kinds of outcome. A status other than 200 gives Refused, except 429, which gives
// RateLimited; WrongShape is a 200 whose body, or its "data", is not a map.
void TestGetListApi::lookupOutcomes_data()
{
    using Kind = GetListApi::LookupOutcome::Kind;
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("inData");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("items");

    const char *object = R"({"9":"Zed","1":"Ann"})";
    const QString zedAnn = QStringLiteral(R"([{"id":"9","name":"Zed"},{"id":"1","name":"Ann"}])");
    QTest::newRow("object, in answer order")
        << ScriptedAnswer::jsonText(200, object) << false << Kind::Read << 200 << zedAnn;
    // The message beside "data" does no harm here, as it is not the rate-limit wording.
    QTest::newRow("object under data") << ScriptedAnswer::jsonText(200,
                                                                   R"({"data":{"9":"Zed","1":"Ann"},"message":"ok"})")
                                       << true << Kind::Read << 200 << zedAnn;
    QTest::newRow("401") << ScriptedAnswer::jsonText(401, R"({"message":"Unauthenticated."})") << false << Kind::Refused
                         << 401 << "[]";
    QTest::newRow("500 with a page") << ScriptedAnswer::text(500, "<html>down</html>", "text/html") << false
                                     << Kind::Refused << 500 << "[]";
    QTest::newRow("429") << ScriptedAnswer::jsonText(429, R"({"message":"Slow down"})") << false << Kind::RateLimited
                         << 429 << "[]";
    // The status is enough: a 429 counts as a rate limit even when its body is not JSON.
    QTest::newRow("429 with a page") << ScriptedAnswer::text(429, "<html>busy</html>", "text/html") << false
                                     << Kind::RateLimited << 429 << "[]";
    // Here the wording alone makes it a rate limit, and the outcome keeps the real status, 200.
    QTest::newRow("Too Many Attempts") << ScriptedAnswer::jsonText(200, R"({"message":"Too Many Attempts."})") << false
                                       << Kind::RateLimited << 200 << "[]";
    // No answer arrived, so the status is 0, and the test also asks for an error text.
    QTest::newRow("hang past the time-out")
        << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang) << false << Kind::Failed << 0 << "[]";
    QTest::newRow("reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << false << Kind::Failed << 0
                           << "[]";
    QTest::newRow("a list") << ScriptedAnswer::jsonText(200, "[1]") << false << Kind::WrongShape << 200 << "[]";
    QTest::newRow("not JSON") << ScriptedAnswer::text(200, "<html>ok</html>", "text/html") << false << Kind::WrongShape
                              << 200 << "[]";
    QTest::newRow("data is a list") << ScriptedAnswer::jsonText(200, R"({"data":[1]})") << true << Kind::WrongShape
                                    << 200 << "[]";
}

void TestGetListApi::lookupOutcomes()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, inData);
    QFETCH(GetListApi::LookupOutcome::Kind, kind);
    QFETCH(int, status);
    QFETCH(QString, items);
    const QString path = QStringLiteral("/api/getTicketPriority");
    _api.server->script("GET", path, answer);

    // Without a body the look-up goes out as a GET; lookupPostsItsBodyAsSent gives one and gets a
    // POST. The third value chooses Content-Type instead of Accept, and the last says whether the
    // items sit under "data".
    const GetListApi::LookupOutcome outcome =
        run(GetListApi::lookup({QStringLiteral("getTicketPriority"), std::nullopt, false, inData}));
    QCOMPARE(outcome.kind, kind);
    QCOMPARE(outcome.status, status);
    QCOMPARE(written(outcome.items), items);
    // The full answer is kept beside the items, so a caller can still reach what stands next to
    // "data".
    if (kind == GetListApi::LookupOutcome::Kind::Read)
        QCOMPARE(written(outcome.answer), written(parsed(QString::fromUtf8(answer.body))));
    if (kind == GetListApi::LookupOutcome::Kind::Failed)
        QVERIFY(!outcome.error.isEmpty());
    QVERIFY(_api.messenger->bars.isEmpty());
    // Nothing may have been stored by lookup itself. A missing key list counts as an empty one.
    QVERIFY(run(HiveService::getAllKeys()).value_or(QStringList()).isEmpty());

    // Qt may send a GET again once when the connection drops.
    const auto sent = _api.server->requestsTo(path);
    QVERIFY(!sent.isEmpty());
    if (answer.fault != ScriptedAnswer::Fault::Reset)
        QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent.first().header("Accept"), QByteArray("application/json"));
    QCOMPARE(sent.first().header("Content-Type"), QByteArray());

    // A screen's own choice list is empty on every failure; it has no
    // rate-limit test, so a message is only an entry.
    const Json::Array choices = run(GetListApi::getChoices(QStringLiteral("getTicketPriority"), inData, QString()));
    // True for one row only. getChoices reads its message as an item with the id "message", while
    // the 429 rows are turned down by their status and give an empty list like lookup.
    const bool message = kind == GetListApi::LookupOutcome::Kind::RateLimited && status == 200;
    QCOMPARE(written(choices), message ? QStringLiteral(R"([{"id":"message","name":"Too Many Attempts."}])") : items);
    QVERIFY(_api.messenger->bars.isEmpty());
}

// The body is compared as bytes, so key order and number forms must survive: 1.0 may not go out as
// 1, and the mixed list stays as it is.
void TestGetListApi::lookupPostsItsBodyAsSent()
{
    const QString path = QStringLiteral("/api/getProvinces");
    _api.server->script("POST", path, ScriptedAnswer::jsonText(200, R"({"ON":"Ontario","QC":"Québec"})"));
    const Json::Object body = parsed(R"({"countryCode":"CA","rate":1.0,"list":[2,"x"]})").get_object();

    const GetListApi::LookupOutcome outcome =
        run(GetListApi::lookup({QStringLiteral("getProvinces"), body, true, false}));
    QCOMPARE(outcome.kind, GetListApi::LookupOutcome::Kind::Read);
    // The é must come through intact on its way from the answer's UTF-8 into the item.
    QCOMPARE(written(outcome.items), QStringLiteral(R"([{"id":"ON","name":"Ontario"},{"id":"QC","name":"Québec"}])"));
    const auto sent = _api.server->requestsTo(path);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().body, QByteArray(R"({"countryCode":"CA","rate":1.0,"list":[2,"x"]})"));
    QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(sent.first().header("Accept"), QByteArray());
}

// No display is needed: the bars are checked as recorded values, and QColor works without a GUI
// application.
QTEST_GUILESS_MAIN(TestGetListApi)
#include "test_get_list_api.moc"
