// The shift-actions sheet against the stand-in backend.
#include "support/account_screen_fixture.h"

#include "shared/components/app_bars/custom_app_bar.h"
#include "shared/components/shift_actions_sheet.h"

#include <QPushButton>
#include <QSignalSpy>

// Drives the shift-actions sheet from opening to closing against a scripted server. A test scripts
// the answers first, since the sheet asks for the status as it opens; open() then shows the sheet
// through the app bar and waits until the status has settled. The tests read the rows, press them,
// wait for actionFinished and compare the requests the server recorded and the message bars shown.
// The metatype declaration lets the data tables carry whole server answers.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Used both to script the status answer and to count how often the sheet asked for it.
const QString statusPath = QStringLiteral("/api/shift-status");

// Returns the labels in the order of the rows, so a compare also checks their order.
QStringList enabledRows(const ShiftActionsSheet *sheet)
{
    QStringList labels;
    for (const QPushButton *row : sheet->rows()) {
        if (row->isEnabled())
            labels.append(row->accessibleName());
    }
    return labels;
}

} // namespace

// init() and cleanup() start and stop the fixture around each test, so recorded requests, message
// bars and pages don't carry over and the counts below can be exact.
class TestShiftActionsSheet : public QObject {
    Q_OBJECT
private slots:
    void init() { _f.start(); }
    void cleanup() { _f.stop(); }

    void rowsFollowTheStatusFlags_data();
    void rowsFollowTheStatusFlags();
    void statusFailureShowsNoActions_data();
    void statusFailureShowsNoActions();
    void statusIsAskedOncePerOpening();
    void actionsPostTheirBodies_data();
    void actionsPostTheirBodies();
    void actionAnswerClosesTheSheetAndReports_data();
    void actionAnswerClosesTheSheetAndReports();
    void disabledRowDoesNotReact();

private:
    // By default all four flags are false, which enables every action. Pass a null pointer to keep
    // a status answer that the test has scripted itself.
    ShiftActionsSheet *open(const char *status = R"({"start_shift_disabled":false,"start_break_disabled":false,)"
                                                 R"("end_break_disabled":false,"end_shift_disabled":false})");
    // Finds a row by its accessible name and returns null when the sheet has no such row.
    QPushButton *row(ShiftActionsSheet *sheet, const QString &label) const;

    AccountScreenFixture _f;
};

ShiftActionsSheet *TestShiftActionsSheet::open(const char *status)
{
    // Must come before the sheet is shown, because showing it sends the status request.
    if (status)
        _f.server->script("GET", statusPath, ScriptedAnswer::jsonText(200, status));
    CustomAppBar::showShiftActionsModal(_f.first);
    auto *sheet = qobject_cast<ShiftActionsSheet *>(_f.navigator->top());
    if (!sheet)
        return nullptr;
    // The spy can be attached after the sheet is shown because the answer arrives through the
    // event loop, which first runs in wait(). The signal also comes when the status request fails,
    // so this works for the failure tests too.
    QSignalSpy settled(sheet, &ShiftActionsSheet::statusSettled);
    // After 3 seconds without a settled status the caller gets null, which it has to check before
    // using the sheet.
    if (!settled.wait(3000))
        return nullptr;
    return sheet;
}

QPushButton *TestShiftActionsSheet::row(ShiftActionsSheet *sheet, const QString &label) const
{
    for (QPushButton *item : sheet->rows()) {
        if (item->accessibleName() == label)
            return item;
    }
    return nullptr;
}

void TestShiftActionsSheet::rowsFollowTheStatusFlags_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("all false") << R"({"start_shift_disabled":false,"start_break_disabled":false,)"
                                  R"("end_break_disabled":false,"end_shift_disabled":false})"
                               << QStringList{"Start Shift", "Start Break", "Stop Break", "Stop Shift"};
    // A missing flag counts as disabled, so Stop Shift is absent from the expected labels.
    QTest::newRow("end shift missing")
        << R"({"start_shift_disabled":false,"start_break_disabled":false,"end_break_disabled":false})"
        << QStringList{"Start Shift", "Start Break", "Stop Break"};
    QTest::newRow("null flags count as disabled")
        << R"({"start_shift_disabled":null,"start_break_disabled":true,"end_break_disabled":false,)"
           R"("end_shift_disabled":null})"
        << QStringList{"Stop Break"};
    // Only a real JSON false enables a row. The text "false" and the number 0 leave their rows
    // disabled, so Stop Shift is the only one left.
    QTest::newRow("texts are not booleans")
        << R"({"start_shift_disabled":"false","start_break_disabled":0,"end_break_disabled":true,)"
           R"("end_shift_disabled":false})"
        << QStringList{"Stop Shift"};
    QTest::newRow("empty object") << "{}" << QStringList{};
}

void TestShiftActionsSheet::rowsFollowTheStatusFlags()
{
    QFETCH(QString, status);
    QFETCH(QStringList, enabled);
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // for the whole call of open().
    ShiftActionsSheet *sheet = open(status.toUtf8().constData());
    QVERIFY(sheet);
    QCOMPARE(sheet->phase(), ShiftActionsSheet::Phase::Ready);
    QStringList labels;
    for (const QPushButton *item : sheet->rows())
        labels.append(item->accessibleName());
    // All four rows are present in a fixed order whatever the flags say; the flags only enable or
    // disable them. The extra parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    QCOMPARE(labels, (QStringList{"Start Shift", "Start Break", "Stop Break", "Stop Shift"}));
    QCOMPARE(enabledRows(sheet), enabled);
    const RecordedRequest request = _f.server->requestsTo(statusPath).constFirst();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
}

void TestShiftActionsSheet::statusFailureShowsNoActions_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("message");
    // An error status gives one fixed text, and the server's own "x" isn't shown. A broken
    // connection or an unreadable body gives the other text.
    QTest::newRow("status 500") << ScriptedAnswer::jsonText(500, R"({"message":"x"})") << "Failed to fetch status";
    QTest::newRow("status 401") << ScriptedAnswer::jsonText(401, "{}") << "Failed to fetch status";
    QTest::newRow("no connection") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset)
                                   << "Error loading shift status";
    QTest::newRow("200 that is not JSON")
        << ScriptedAnswer::text(200, "<html/>", "text/html") << "Error loading shift status";
}

void TestShiftActionsSheet::statusFailureShowsNoActions()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, message);
    _f.server->script("GET", statusPath, answer);
    // The null pointer keeps the failure scripted just above from being replaced by a good status.
    ShiftActionsSheet *sheet = open(nullptr);
    QVERIFY(sheet);
    QVERIFY(sheet->rows().isEmpty());
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("message"))->text(), message);
}

void TestShiftActionsSheet::statusIsAskedOncePerOpening()
{
    ShiftActionsSheet *sheet = open();
    QVERIFY(sheet);
    // Redraws of every kind keep the answer they have.
    for (int i = 0; i < 5; ++i) {
        sheet->resize(sheet->width() + 10, sheet->height());
        sheet->repaint();
        _f.window->resize(_f.window->width() + 10, _f.window->height());
        // Gives the event loop time to repaint and to send a request, if a redraw were to cause
        // one.
        QTest::qWait(20);
    }
    sheet->hide();
    sheet->show();
    QTest::qWait(50);
    QCOMPARE(_f.server->requestsTo(statusPath).size(), 1);

    // The answer is kept only as long as its sheet: a newly opened one asks again, which makes two
    // requests in total.
    _f.navigator->pop();
    QVERIFY(open());
    QCOMPARE(_f.server->requestsTo(statusPath).size(), 2);
}

void TestShiftActionsSheet::actionsPostTheirBodies_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("start shift") << "Start Shift"
                                 << "/api/start-shift" << QByteArray("{}");
    // Only this action sends a value. The other three post an empty JSON object, not an empty
    // body.
    QTest::newRow("start break") << "Start Break"
                                 << "/api/start-break" << QByteArray(R"({"break_id":1})");
    QTest::newRow("stop break") << "Stop Break"
                                << "/api/end-break" << QByteArray("{}");
    QTest::newRow("stop shift") << "Stop Shift"
                                << "/api/end-shift" << QByteArray("{}");
}

void TestShiftActionsSheet::actionsPostTheirBodies()
{
    QFETCH(QString, label);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    _f.server->script("POST", path, ScriptedAnswer::jsonText(200, R"({"message":"ok"})"));
    ShiftActionsSheet *sheet = open();
    QVERIFY(sheet);
    // Attached before the press, so that the signal can't be missed.
    QSignalSpy finished(sheet, &ShiftActionsSheet::actionFinished);
    // A second press while the first request runs sends nothing more.
    AccountScreenFixture::press(row(sheet, label));
    AccountScreenFixture::press(row(sheet, label));
    QVERIFY(finished.wait(3000));
    const QList<RecordedRequest> posts = _f.server->requestsTo(path);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts[0].method, QByteArray("POST"));
    QCOMPARE(posts[0].body, body);
    QCOMPARE(posts[0].header("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(posts[0].header("Accept"), QByteArray("application/json"));
    QCOMPARE(posts[0].header("Content-Type"), QByteArray("application/json"));
    // No other action was sent.
    int actions = 0;
    // Counts the POST requests to all paths, so a press that also triggered a different action
    // would be noticed.
    for (const RecordedRequest &request : _f.server->requests())
        actions += request.method == "POST" ? 1 : 0;
    QCOMPARE(actions, 1);
}

void TestShiftActionsSheet::actionAnswerClosesTheSheetAndReports_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("bar");
    // On success the bar has a fixed text; the server's "Shift started." isn't shown.
    QTest::newRow("accepted") << ScriptedAnswer::jsonText(200, R"({"message":"Shift started."})") << "Action completed";
    QTest::newRow("422 with a message") << ScriptedAnswer::jsonText(422, R"({"message":"m"})") << "Failed: m";
    QTest::newRow("422 without a message")
        << ScriptedAnswer::jsonText(422, R"({"errors":[]})") << "Failed: Unknown error";
    // An expected text that ends in ": " is only the beginning of the bar, because the rest
    // depends on the error. The test tells the two kinds apart by this ending.
    QTest::newRow("error status, not JSON")
        << ScriptedAnswer::text(500, "<html>Bad gateway</html>", "text/html") << "Error: ";
    // The expected text is built with the same JSON parser, so it follows the parser's own
    // wording. It doesn't end in ": " and is therefore compared in full.
    QTest::newRow("truncated JSON") << ScriptedAnswer::text(422, R"({"message":"m)", "application/json")
                                    << QStringLiteral("Error: ") +
                                           QString::fromStdString(
                                               Json::parseWithError(std::string_view(R"({"message":"m)")).error);
    QTest::newRow("no connection") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << "Error: ";
}

void TestShiftActionsSheet::actionAnswerClosesTheSheetAndReports()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, bar);
    // A page below the sheet stays where it is.
    auto *home = new QWidget;
    _f.navigator->open(home);
    _f.server->script("POST", QStringLiteral("/api/start-shift"), answer);
    ShiftActionsSheet *sheet = open();
    QVERIFY(sheet);
    QPointer<ShiftActionsSheet> alive(sheet);
    QSignalSpy finished(sheet, &ShiftActionsSheet::actionFinished);
    AccountScreenFixture::press(row(sheet, QStringLiteral("Start Shift")));
    QVERIFY(finished.wait(3000));
    QCOMPARE(_f.navigator->top(), home);
    QCOMPARE(_f.navigator->depth(), 2);
    QCOMPARE(_f.messenger->bars.size(), 1);
    const SnackBar shown = _f.messenger->bars.constFirst();
    // For these rows the bar must go on after the prefix with some detail, and that detail must
    // not contain the access token sent with the request.
    if (bar.endsWith(QLatin1String(": "))) {
        QVERIFY2(shown.text.startsWith(bar), qPrintable(shown.text));
        QVERIFY2(shown.text.size() > bar.size(), qPrintable(shown.text));
        QVERIFY(!shown.text.contains(QLatin1String("tok-1")));
    } else {
        QCOMPARE(shown.text, bar);
    }
    QCOMPARE(shown.duration, std::chrono::milliseconds(4000));
}

void TestShiftActionsSheet::disabledRowDoesNotReact()
{
    // Only Start Break is enabled, so the pressed row, Start Shift, is disabled.
    ShiftActionsSheet *sheet = open(R"({"start_shift_disabled":true,"start_break_disabled":false,)"
                                    R"("end_break_disabled":true,"end_shift_disabled":true})");
    QVERIFY(sheet);
    AccountScreenFixture::press(row(sheet, QStringLiteral("Start Shift")));
    // No signal can tell that nothing was sent, so the test leaves a moment in which a wrong
    // request would reach the server.
    QTest::qWait(100);
    QCOMPARE(_f.server->requestsTo(QStringLiteral("/api/start-shift")).size(), 0);
    // A press on a disabled row must not close the sheet either.
    QCOMPARE(_f.navigator->top(), sheet);
}

QTEST_MAIN(TestShiftActionsSheet)
#include "test_shift_actions_sheet.moc"
