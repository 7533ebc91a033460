/*
 * Runs the application's translation loader against an in-process HTTP server and checks the
 * request it sends, how it treats failed answers, how dotted keys are looked up and whether the
 * demo's tables are complete. The loader finds its server and token in CacheHelper, so init sets
 * up a temporary store and saves the server's address there before any load. load() fills a table
 * that lasts across tests and tr() reads it, so cleanup has to empty it. A key the table cannot
 * resolve still yields text made from its last segment, which is why expected labels are mostly
 * chosen to differ from that form.
 */
#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "stand_in_backend.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// Lets ScriptedAnswer be the type of a QTest data column, as failedLoadLeavesAnEmptyTable_data
// uses it.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QString enPath = QStringLiteral("/api/translations/en");

// Every path through nested maps to a leaf, in dotted form, with the leaf's text.
void leaves(const Json::Object &map, const QString &prefix, QList<QPair<QString, QString>> &out)
{
    // {"Actions":{"retry":"Try again"}} adds the pair "Actions.retry" and "Try again". Results are
    // appended to out, and an empty map adds nothing.
    for (const auto &entry : map) {
        const QString key = prefix + QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
        // Only objects are descended into; a list counts as a leaf and is recorded by its text
        // form.
        if (const Json::Object *inner = entry.value().if_object())
            leaves(*inner, key + QLatin1Char('.'), out);
        else
            out.append({key, QString::fromStdString(Json::mapText(entry.value()))});
    }
}

// Every dotted label key the sources name as a literal.
QStringList labelKeysInSources()
{
    // Matches a whole quoted literal of exactly three segments, such as "Resources.Labels.faqs".
    // Keys put together at run time or with a fourth segment are not found. The re delimiter is
    // needed because the pattern itself contains a parenthesis followed by a quote.
    static const QRegularExpression literal(
        QStringLiteral(R"re("((?:Resources|Models)\.[A-Za-z_]+\.[A-Za-z0-9_ ]+)")re"));
    QStringList keys;
    QDirIterator files(QStringLiteral(ORVANE_SOURCES), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &match : literal.globalMatch(text))
            keys.append(match.captured(1));
    }
    // Directory order can differ between machines; sorting gives a failure report a steady order.
    keys.sort();
    keys.removeDuplicates();
    return keys;
}

} // namespace

class TestAppTranslations : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadAsksTheStoredServerWithItsHeaders_data();
    void loadAsksTheStoredServerWithItsHeaders();
    void failedLoadLeavesAnEmptyTable_data();
    void failedLoadLeavesAnEmptyTable();
    void trResolvesDottedKeys_data();
    void trResolvesDottedKeys();
    void demoTablesCoverTheSameKeys();
    void arabicDemoTableCoversTheScreensLabels();

private:
    void loadTable(const QByteArray &table);

    std::unique_ptr<TemporaryHome> _home;
    std::unique_ptr<StandInBackend> _server;
};

void TestAppTranslations::init()
{
    // Logs and store both live under the temporary home, so it is created first and, in cleanup,
    // removed last.
    _home = std::make_unique<TemporaryHome>();
    AppLogger::setInstance(std::make_unique<AppLogger>(_home->path() + QStringLiteral("/logs")));
    CacheHelper::resetForTesting(_home->path() + QStringLiteral("/store"));
    QCoro::waitFor(CacheHelper::init());
    _server = std::make_unique<StandInBackend>();
    QVERIFY(_server->start() != 0);
    // The loader reads its server address from "link", so the store must be initialized and the
    // server started, with its port known, before this is saved.
    QVERIFY(QCoro::waitFor(
        CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(_server->baseUrl().toString()))));
}

void TestAppTranslations::cleanup()
{
    // The time-out outlives a test, and failedLoadLeavesAnEmptyTable shortens it, so it is put
    // back here.
    AppTranslations::setTimeout(30s);
    // This load still uses the stored address and the server, so it has to run before either is
    // taken away.
    QCoro::waitFor(AppTranslations::load(QStringLiteral("none"))); // leaves the table empty for the next test
    _server.reset();
    CacheHelper::resetForTesting();
    AppLogger::setInstance(nullptr);
    _home.reset();
}

void TestAppTranslations::loadTable(const QByteArray &table)
{
    // Scripting the path again replaces the earlier answer, so a test can load one table after
    // another.
    _server->script("GET", enPath, ScriptedAnswer::text(200, table, "application/json"));
    QCoro::waitFor(AppTranslations::load(QStringLiteral("en")));
}

void TestAppTranslations::loadAsksTheStoredServerWithItsHeaders_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("token"); // empty: none stored
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("authorization");
    QTest::newRow("arabic with a token") << QStringLiteral("ar") << QStringLiteral("tok-1")
                                         << QStringLiteral("/api/translations/ar") << QByteArray("Bearer tok-1");
    // Without a token the header is still sent, with the word null in the token's place.
    QTest::newRow("no token stored") << QStringLiteral("en") << QString() << QStringLiteral("/api/translations/en")
                                     << QByteArray("Bearer null");
    // The ? and # must be escaped in the request. Left as they are, they would begin a query and a
    // fragment, and the server would see only /api/translations/en.
    QTest::newRow("language stays in the path")
        << QStringLiteral("en?lang=ar#top") << QStringLiteral("tok-1")
        << QStringLiteral("/api/translations/en?lang=ar#top") << QByteArray("Bearer tok-1");
}

void TestAppTranslations::loadAsksTheStoredServerWithItsHeaders()
{
    QFETCH(QString, language);
    QFETCH(QString, token);
    QFETCH(QString, path);
    QFETCH(QByteArray, authorization);
    // With no token nothing is saved, so the key is missing from the store, which is not the same
    // as holding an empty text.
    if (!token.isEmpty())
        QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("token"), Json::fromQString(token))));
    _server->route("GET", path, [](const RecordedRequest &) {
        return ScriptedAnswer::jsonText(200, R"({"Actions":{"retry":"Try again"}})");
    });

    QCoro::waitFor(AppTranslations::load(language));
    const QList<RecordedRequest> requests = _server->requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    QCOMPARE(requests[0].path, path);
    // An empty query confirms that "?lang=ar" travelled as part of the path.
    QVERIFY(requests[0].query.isEmpty());
    QCOMPARE(requests[0].header("Authorization"), authorization);
    QCOMPARE(requests[0].header("Accept"), QByteArray("application/json"));
    QCOMPARE(AppTranslations::tr(QStringLiteral("Actions.retry")), QStringLiteral("Try again"));
}

void TestAppTranslations::failedLoadLeavesAnEmptyTable_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    // The body is a well-formed table, so a loader that ignored the status would show
    // "Unauthorised".
    QTest::newRow("401") << ScriptedAnswer::jsonText(401, R"({"Actions":{"retry":"Unauthorised"}})");
    QTest::newRow("500") << ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})");
    QTest::newRow("200 not JSON") << ScriptedAnswer::text(200, "<html>maintenance</html>", "text/html");
    // Valid JSON, but a list at the top level cannot serve as a table.
    QTest::newRow("200 JSON list") << ScriptedAnswer::jsonText(200, R"([{"Actions":{"retry":"x"}}])");
    QTest::newRow("connection reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset);
    QTest::newRow("no answer within the time-out") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang);
}

void TestAppTranslations::failedLoadLeavesAnEmptyTable()
{
    QFETCH(ScriptedAnswer, answer);
    // A good table is loaded first, so the test fails if a bad answer merely leaves the old labels
    // in place.
    loadTable(R"({"Actions":{"retry":"Try again"}})");
    QCOMPARE(AppTranslations::tr(QStringLiteral("Actions.retry")), QStringLiteral("Try again"));

    // Shortened only after the good load, so that the row whose server never answers ends quickly.
    AppTranslations::setTimeout(testTimeout);
    _server->script("GET", enPath, answer);
    QCoro::waitFor(AppTranslations::load(QStringLiteral("en")));
    // One request belongs to the good load above, at least one more to the failing load.
    QVERIFY(_server->requestsTo(enPath).size() >= 2); // a reset connection is tried again once
    // "Retry" is the fallback made from the key's last segment. It differs from the earlier "Try
    // again" and from the texts in the failed answers, so neither can be mistaken for it.
    QCOMPARE(AppTranslations::tr(QStringLiteral("Actions.retry")), QStringLiteral("Retry"));
}

void TestAppTranslations::trResolvesDottedKeys_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray nested = R"({"Models":{"Ticket":{"subject":"Ticket subject","count":42,"rate":2.5}}})";
    // The expected "Ticket subject" is not what the fallback would give, "Subject", so the row
    // passes only if the walk reaches the leaf.
    QTest::newRow("nested, found at the first segment") << nested << "Models.Ticket.subject"
                                                        << "Ticket subject";
    QTest::newRow("number gives its digits") << nested << "Models.Ticket.count"
                                             << "42";
    QTest::newRow("real gives its digits") << nested << "Models.Ticket.rate"
                                           << "2.5";
    QTest::newRow("map gives its text form")
        << QByteArray(R"({"Models":{"Ticket":{"subject":"S","id":1}}})") << "Models.Ticket"
        << "{subject: S, id: 1}";
    QTest::newRow("missing leaf falls back") << nested << "Models.Ticket.priority_level"
                                             << "Priority Level";
    QTest::newRow("flat key found whole")
        << QByteArray(R"({"Models.Ticket.subject":"Flat subject"})") << "Models.Ticket.subject"
        << "Flat subject";
    // The dotted key is tried with its longest prefix first: "Models.Ticket" exists as a flat key,
    // so "subject" is read there and gives "Long" before the plain "Models" map is looked at.
    QTest::newRow("longer prefix wins")
        << QByteArray(R"({"Models":{"Ticket":{"subject":"Short"}},"Models.Ticket":{"subject":"Long"}})")
        << "Models.Ticket.subject"
        << "Long";
    // Here "Models.Ticket" matches but holds no "subject". The lookup ends there and falls back to
    // "Subject", although the shorter prefix "Models" would have led to "Short".
    QTest::newRow("failed walk under the longer prefix does not try shorter ones")
        << QByteArray(R"({"Models":{"Ticket":{"subject":"Short"}},"Models.Ticket":{"status":"Long"}})")
        << "Models.Ticket.subject"
        << "Subject";
    // "Ticket" is already a text while the segment "subject" is still left, so the walk fails and
    // the fallback is used.
    QTest::newRow("walk meets a text") << QByteArray(R"({"Models":{"Ticket":"Ticket"}})") << "Models.Ticket.subject"
                                       << "Subject";
    QTest::newRow("plain key") << QByteArray(R"({"retry":"Again"})") << "retry"
                               << "Again";

    const QByteArray empty = "{}";
    QTest::newRow("fallback: underscores") << empty << "Actions.select_assignee"
                                           << "Select Assignee";
    QTest::newRow("fallback: spaces kept") << empty << "Resources.RolesSections.Log Configurations"
                                           << "Log Configurations";
    // Only the first letter of a word is raised and the rest is lowered; capitals inside a word do
    // not split it.
    QTest::newRow("fallback: camel case lowered") << empty << "Resources.NavigationGroups.customerAndService"
                                                  << "Customerandservice";
    QTest::newRow("fallback: short word") << empty << "Widgets.SystemStatus.mb"
                                          << "Mb";
    // Each underscore becomes one space, so the empty word between the two leaves a double space.
    QTest::newRow("fallback: double underscore keeps two spaces") << empty << "Models.Task.due__date"
                                                                  << "Due  Date";
    QTest::newRow("fallback: no dots") << empty << "ACTIVE_users"
                                       << "Active Users";
    // Nothing follows the last dot, so the fallback has no text to work on and the label is empty.
    QTest::newRow("fallback: trailing dot") << empty << "Resources.Selects."
                                            << "";
    QTest::newRow("fallback: empty key") << empty << ""
                                         << "";
}

void TestAppTranslations::trResolvesDottedKeys()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    loadTable(table);
    QCOMPARE(AppTranslations::tr(key), expected);
}

void TestAppTranslations::demoTablesCoverTheSameKeys()
{
    DemoBackend demo(*_server);
    QStringList englishKeys;
    for (const char *language : {"en", "ar"}) {
        // The table is read straight from the resources and compared with what tr() gives after a
        // load over HTTP, so a label lost on the way shows up.
        QFile file(QStringLiteral(":/demo/translations_%1.json").arg(QLatin1String(language)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<Json::Value> table = Json::parse(file.readAll());
        QVERIFY(table && table->is_object());
        QList<QPair<QString, QString>> entries;
        leaves(table->get_object(), {}, entries);

        // Every label resolves through tr to its own text, none to a fallback.
        QCoro::waitFor(AppTranslations::load(QString::fromLatin1(language)));
        QStringList keys;
        for (const auto &[key, text] : entries) {
            QCOMPARE(AppTranslations::tr(key), text);
            keys.append(key);
        }
        // Sorted because the two files may list the same keys in a different order.
        keys.sort();
        // The first language sets the reference list, and the Arabic pass is compared with it. A
        // key present in only one file makes the lists differ.
        if (englishKeys.isEmpty())
            englishKeys = keys;
        QCOMPARE(keys, englishKeys);
    }
    // Arabic comes last in the loop, so its table is still loaded here.
    QCOMPARE(AppTranslations::tr(QStringLiteral("Actions.retry")), QStringLiteral("إعادة المحاولة"));
}

void TestAppTranslations::arabicDemoTableCoversTheScreensLabels()
{
    DemoBackend demo(*_server);
    const QStringList keys = labelKeysInSources();
    // An empty key list would let the loop below pass without checking anything. This bound and
    // the known key after it catch a scan that looked in the wrong place or a pattern that stopped
    // matching.
    QVERIFY2(keys.size() > 50, qPrintable(QStringLiteral("only %1 label keys found").arg(keys.size())));
    QVERIFY(keys.contains(QStringLiteral("Resources.Labels.faqs")));

    // A key the table lacks shows the English form of its last segment.
    QCoro::waitFor(AppTranslations::load(QStringLiteral("ar")));
    QStringList english;
    for (const QString &key : keys) {
        // For "Resources.Labels.faqs" this formats "faqs" to "Faqs". A label equal to that form
        // counts as untranslated, so an Arabic entry that repeats the English form is reported
        // too.
        const QString fallback = AppTranslations::_formatFallback(key.mid(key.lastIndexOf(QLatin1Char('.')) + 1));
        if (AppTranslations::tr(key) == fallback)
            english.append(key + QStringLiteral(" -> ") + fallback);
    }
    // The loop collects every such key instead of stopping at the first, so a single failure lists
    // them all.
    QVERIFY2(english.isEmpty(),
             qPrintable(QStringLiteral("still English under \"ar\":\n  ") + english.join(QStringLiteral("\n  "))));
}

// Runs on a QCoreApplication: network and timers have their event loop, and no display is needed.
QTEST_GUILESS_MAIN(TestAppTranslations)

#include "test_app_translations.moc"
