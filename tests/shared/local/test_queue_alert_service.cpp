// The outbox's connection dialog and details sheet, against the stand-in backend.
#include "shared/components/queue_alert_dialog.h"
#include "shared/components/queue_details_bottom_sheet.h"
#include "support/outbox_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

// Lets the icon travel through a QVariant, which is how the test data table stores the values of
// its columns.
Q_DECLARE_METATYPE(QueueActionIcon)

namespace {

const QString createPath = QStringLiteral("/api/create");
const QString editPath = QStringLiteral("/api/edit");

// A missing label gives a text such as "<no title>", so the comparison fails with the name of the
// label instead of the test crashing on a null pointer.
QString labelText(QWidget *parent, const char *name)
{
    auto *label = parent->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Sets only the fields that the description and the icon are taken from; the rest keep their
// defaults.
QueueItem itemOf(const QString &action, bool isCreate, const QString &model = QStringLiteral("Customer"))
{
    QueueItem item;
    item.action = action;
    item.isCreate = isCreate;
    item.model = model;
    return item;
}

} // namespace

// Each test starts against a backend that resets the connection on a create; tests that need an
// answer script one over it. Tests of the dialog hand the service a user interface first and then
// either replay the queue or call checkAndShow() directly. Time is moved with the fixture's clock,
// so the 30 second wait takes no real time.
class TestQueueAlertService : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(_fx.setUp());
        // A reset leaves the outcome of a create unknown, unlike a JSON refusal, which settles it.
        // Tests that want the refusal or a success replace this script.
        _fx.server->script("POST", createPath, ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    }
    void cleanup() { _fx.tearDown(); }

    void texts_data();
    void texts();
    void ages_data();
    void ages();
    void actionDescriptionAndIcon_data();
    void actionDescriptionAndIcon();

    void failedReplayShowsOneDialogEvery30Seconds();
    void dialogLeftOpenGetsNoSecondOnTop();
    void withoutAScreenTheCountIsKeptAndTheWaitStarts();
    void manyItemsShowNoRows();
    void dialogCountsFailedItemsSheetListsOnlyPending();
    void viewDetailsOpensTheSheetContinueCloses();
    void sheetRemovesOneItem();
    void clearAllKeepsFailedItems();
    void retryAllSendsThePendingItemsButTheParked();
    void parkedCreateSaysSoAndRetrySendsItOnce();
    void sheetRetryShowsTheServersRefusal();
    void sheetBodyReadsLeftToRightInEitherDirection();
    void sheetMasksPasswords();

private:
    // One replay against the refusing backend; waits for the count it starts.
    void failOnce();
    QList<QWidget *> dialogs() const;
    // Queues an edit that the server rejects with a JSON answer: failed.
    QString failedItem();
    // Queues a create whose outcome stayed unknown twice: parked.
    QString parkedCreate();
    // The details sheet, opened and loaded.
    QueueDetailsBottomSheet *openSheet();

    OutboxFixture _fx;
};

// The count includes the parked items. With 3 and 1 the text says that 1 is not sent again and
// that the others will be retried; with 2 and 2 nothing is left to retry, so that promise is
// missing altogether. Singular and plural are chosen separately for the count and for the parked
// part, which is why both 3 with 1 and 3 with 2 are listed.
void TestQueueAlertService::texts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("parked");
    QTest::addColumn<QString>("countText");
    QTest::addColumn<QString>("message");
    QTest::newRow("one") << 1 << 0 << "1 pending action"
                         << "There is 1 pending action waiting to sync with the server.\n\nThese actions will be "
                            "automatically retried when the connection is restored.";
    QTest::newRow("two") << 2 << 0 << "2 pending actions"
                         << "There are 2 pending actions waiting to sync with the server.\n\nThese actions will be "
                            "automatically retried when the connection is restored.";
    QTest::newRow("one, parked") << 1 << 1 << "1 pending action"
                                 << "There is 1 pending action waiting to sync with the server.\n\nIt is not sent "
                                    "again automatically, since it may have reached the server: check whether it "
                                    "did, then execute or delete it.";
    QTest::newRow("two, both parked")
        << 2 << 2 << "2 pending actions"
        << "There are 2 pending actions waiting to sync with the server.\n\nThey are not sent again automatically, "
           "since they may have reached the server: check whether they did, then execute or delete them.";
    QTest::newRow("three, one parked")
        << 3 << 1 << "3 pending actions"
        << "There are 3 pending actions waiting to sync with the server.\n\n1 of them is not sent again "
           "automatically, since it may have reached the server: check whether it did, then execute or delete it. "
           "The others will be automatically retried when the connection is restored.";
    QTest::newRow("three, two parked")
        << 3 << 2 << "3 pending actions"
        << "There are 3 pending actions waiting to sync with the server.\n\n2 of them are not sent again "
           "automatically, since they may have reached the server: check whether they did, then execute or delete "
           "them. The others will be automatically retried when the connection is restored.";
}

void TestQueueAlertService::texts()
{
    QFETCH(int, count);
    QFETCH(int, parked);
    QFETCH(QString, countText);
    QFETCH(QString, message);
    QCOMPARE(QueueAlertService::countText(count), countText);
    QCOMPARE(QueueAlertService::messageText(count, parked), message);
}

// Ages are rounded down to the largest whole unit: 3599 s is 59 minutes, 90 minutes is 1 hour and
// 47 hours is 1 day. Anything below a minute reads "Just now", and so does a time in the future,
// as after the clock was set back.
void TestQueueAlertService::ages_data()
{
    QTest::addColumn<qint64>("agoSeconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("59 s") << qint64(59) << "Just now";
    QTest::newRow("1 min") << qint64(60) << "1m ago";
    QTest::newRow("59 min 59 s") << qint64(3599) << "59m ago";
    QTest::newRow("90 min") << qint64(90 * 60) << "1h ago";
    QTest::newRow("47 h") << qint64(47 * 3600) << "1d ago";
    QTest::newRow("3 days") << qint64(3 * 86400 + 5) << "3d ago";
    QTest::newRow("in the future") << qint64(-120) << "Just now";
}

void TestQueueAlertService::ages()
{
    QFETCH(qint64, agoSeconds);
    QFETCH(QString, text);
    QueueItem item;
    // Counted back from the fixture's clock, so the edges at 59 and 60 seconds are exact however
    // slowly the test runs. A negative age adds instead: -120 puts the item two minutes ahead.
    item.createdAt = QueueTime::fromMicroseconds(_fx.now().toMicroseconds() - agoSeconds * 1'000'000);
    QCOMPARE(QueueAlertService::_formatTime(item), text);
}

// The two results have different sources: the description follows the isCreate flag, the icon
// follows the action text in upper or lower case. So "Add" with the flag off is described as an
// edit but gets the add icon, and an action that is none of the known words, such as "upload",
// gets the sync icon.
void TestQueueAlertService::actionDescriptionAndIcon_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("isCreate");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QueueActionIcon>("icon");
    QTest::newRow("create") << "create" << true << "Process : (Create),In Customer." << QueueActionIcon::add;
    QTest::newRow("edit") << "edit" << false << "Process : (Edit),In Customer." << QueueActionIcon::edit;
    QTest::newRow("Add, by its flag an edit")
        << "Add" << false << "Process : (Edit),In Customer." << QueueActionIcon::add;
    QTest::newRow("update") << "UPDATE" << false << "Process : (Edit),In Customer." << QueueActionIcon::edit;
    QTest::newRow("remove") << "remove" << false << "Process : (Edit),In Customer." << QueueActionIcon::remove;
    QTest::newRow("other") << "upload" << true << "Process : (Create),In Customer." << QueueActionIcon::sync;
}

void TestQueueAlertService::actionDescriptionAndIcon()
{
    QFETCH(QString, action);
    QFETCH(bool, isCreate);
    QFETCH(QString, description);
    QFETCH(QueueActionIcon, icon);
    const QueueItem item = itemOf(action, isCreate);
    QCOMPARE(QueueAlertService::_getActionDescription(item), description);
    QCOMPARE(QueueAlertService::_getActionIcon(item), icon);
}

// Tells the connection dialog by its object name, so an open details sheet or confirmation is not
// counted. A null entry among the routes is skipped.
QList<QWidget *> TestQueueAlertService::dialogs() const
{
    QList<QWidget *> found;
    for (QWidget *route : _fx.navigator->routes()) {
        if (route && route->objectName() == QLatin1String("connectionAlert"))
            found.append(route);
    }
    return found;
}

// The spy is made before the replay, so a count that is emitted while the replay still runs is not
// missed. One that comes later is waited for, which means that the pending count and the dialog
// can be checked right after this returns.
void TestQueueAlertService::failOnce()
{
    QSignalSpy counted(&QueueAlertService::instance(), &QueueAlertService::counted);
    run(QueueSystem::processQueue(_fx.messenger.get()));
    QTRY_VERIFY(counted.count() >= 1);
}

// The 422 answer is scripted on the edit path only, so creates keep the behaviour set up
// elsewhere. One replay is enough to make the item failed. An empty id tells the caller that this
// did not happen, and the callers check for it before going on. The replay covers the whole queue,
// so it also tries whatever was queued earlier.
QString TestQueueAlertService::failedItem()
{
    _fx.server->script("POST", editPath, ScriptedAnswer::jsonText(422, R"({"message":"The name is taken"})"));
    const QString id = _fx.queue(OutboxFixture::edit(QStringLiteral("Ticket"), 9, R"({"subject":"Printer"})"));
    run(QueueSystem::processQueue(_fx.messenger.get()));
    const std::optional<QueueItem> item = _fx.item(id);
    return item && item->state == QueueStates::failed ? id : QString();
}

// The sheet loads its items asynchronously, so it is returned only once loading has ended or the
// wait has run out.
QueueDetailsBottomSheet *TestQueueAlertService::openSheet()
{
    auto *sheet = new QueueDetailsBottomSheet;
    _fx.navigator->open(sheet, {RouteKind::BottomSheet});
    if (!QTest::qWaitFor([sheet] { return !sheet->isLoading(); }))
        QTest::qFail("the sheet did not load", __FILE__, __LINE__);
    return sheet;
}

void TestQueueAlertService::failedReplayShowsOneDialogEvery30Seconds()
{
    // Static, because the service is given its address: it stays valid after this function has
    // returned.
    static NavigatorQueueAlerts alerts;
    QueueAlertService::setUi(&alerts);
    QueueAlertService::followOutbox();
    _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), R"({"name":"Northwind"})"));

    failOnce();
    QCOMPARE(dialogs().size(), 1);
    QWidget *dialog = dialogs().constFirst();
    QCOMPARE(labelText(dialog, "title"), QStringLiteral("Connection Interrupted"));
    QCOMPARE(labelText(dialog, "count"), QStringLiteral("1 pending action"));
    QCOMPARE(labelText(dialog, "heading"), QStringLiteral("⚠️ Server Connection Lost"));
    QCOMPARE(labelText(dialog, "message"), QueueAlertService::messageText(1));
    // With a single item the dialog lists it as a row of its own, unlike the summary used for many
    // items.
    QCOMPARE(dialog->findChildren<QWidget *>(QStringLiteral("itemRow")).size(), 1);
    QCOMPARE(labelText(dialog, "description"), QStringLiteral("Process : (Create),In Customer."));
    QCOMPARE(QueueAlertService::pendingCount(), 1);
    QVERIFY(QueueAlertService::hasPendingActions());

    // Closed by the user; the next failure within 30 s shows nothing.
    dialog->findChild<QPushButton *>(QStringLiteral("continue"))->click();
    QVERIFY(dialogs().isEmpty());
    // The dialog came up at 0 s. The failure at 29 s is too early and shows nothing, and it does
    // not restart the wait: at 30 s the next one already brings a dialog.
    _fx.advance(29s);
    failOnce();
    QVERIFY(dialogs().isEmpty());

    _fx.advance(1s);
    // A create is no longer replayed after two failures: queue another one.
    _fx.queue(OutboxFixture::create(QStringLiteral("Ticket"), R"({"subject":"Toner"})"));
    failOnce();
    QCOMPARE(dialogs().size(), 1);
    // The first create has failed twice by now and is no longer replayed, but it still counts
    // beside the new one.
    QCOMPARE(labelText(dialogs().constFirst(), "count"), QStringLiteral("2 pending actions"));
}

void TestQueueAlertService::dialogLeftOpenGetsNoSecondOnTop()
{
    static NavigatorQueueAlerts alerts;
    QueueAlertService::setUi(&alerts);
    _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), R"({"name":"Northwind"})"));
    run(QueueAlertService::checkAndShow());
    QCOMPARE(dialogs().size(), 1);

    _fx.advance(31s);
    run(QueueAlertService::checkAndShow());
    QCOMPARE(dialogs().size(), 1);
    // 31 s and then 5 minutes more: the wait is long over, at 331 s, and it is the open dialog
    // alone that holds back a second one.
    _fx.advance(5min);
    run(QueueAlertService::checkAndShow());
    QCOMPARE(dialogs().size(), 1);
    // Once closed, a failure 30 s after the last dialog brings one again.
    dialogs().constFirst()->findChild<QPushButton *>(QStringLiteral("continue"))->click();
    // No time passes between closing and this check. The dialog still comes, so the checks made
    // while the first was open did not restart the wait.
    run(QueueAlertService::checkAndShow());
    QCOMPARE(dialogs().size(), 1);
}

void TestQueueAlertService::withoutAScreenTheCountIsKeptAndTheWaitStarts()
{
    static NavigatorQueueAlerts alerts;
    QueueAlertService::setUi(&alerts);
    // With no navigator there is nowhere to show a dialog, yet the check must still update the
    // count.
    Navigator::setNavigatorKey(nullptr);
    _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), R"({"name":"Northwind"})"));
    run(QueueAlertService::checkAndShow());
    QCOMPARE(QueueAlertService::pendingCount(), 1);

    Navigator::setNavigatorKey(_fx.navigator);
    // The wait runs from the check that could not show anything: at 10 s there is still no dialog,
    // at 10 + 20 = 30 s there is one.
    _fx.advance(10s);
    run(QueueAlertService::checkAndShow());
    QVERIFY(dialogs().isEmpty());
    _fx.advance(20s);
    run(QueueAlertService::checkAndShow());
    QCOMPARE(dialogs().size(), 1);
}

void TestQueueAlertService::manyItemsShowNoRows()
{
    static NavigatorQueueAlerts alerts;
    QueueAlertService::setUi(&alerts);
    // Each body has another number, so the five creates are five requests; equal ones would be
    // taken for the same and leave a single item.
    for (int index = 0; index < 5; ++index)
        _fx.queue(OutboxFixture::create(QStringLiteral("Customer"),
                                        QStringLiteral(R"({"n":%1})").arg(index).toUtf8().constData()));
    run(QueueAlertService::checkAndShow());
    QCOMPARE(dialogs().size(), 1);
    QWidget *dialog = dialogs().constFirst();
    // At five items the rows give way to one summary line, while the count above it stays exact.
    QVERIFY(dialog->findChildren<QWidget *>(QStringLiteral("itemRow")).isEmpty());
    QCOMPARE(labelText(dialog, "more"), QStringLiteral("5 actions pending..."));
    QCOMPARE(labelText(dialog, "count"), QStringLiteral("5 pending actions"));
}

void TestQueueAlertService::dialogCountsFailedItemsSheetListsOnlyPending()
{
    static NavigatorQueueAlerts alerts;
    QueueAlertService::setUi(&alerts);
    // Made before the other items are queued, because its replay runs over the whole queue and
    // would try them too.
    QVERIFY(!failedItem().isEmpty());
    const QString done = _fx.queue(OutboxFixture::create(QStringLiteral("Task"), R"({"title":"Done"})"));
    QVERIFY(_fx.markDone(done));
    _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), R"({"name":"Northwind"})"));

    run(QueueAlertService::checkAndShow());
    // Of the three items the done one is left out, and the failed and the pending one make 2. The
    // sheet further down lists just the pending one, so its number is smaller than the dialog's on
    // purpose.
    QCOMPARE(QueueAlertService::pendingCount(), 2);
    QCOMPARE(dialogs().size(), 1);
    QCOMPARE(labelText(dialogs().constFirst(), "count"), QStringLiteral("2 pending actions"));
    QVERIFY(labelText(dialogs().constFirst(), "message").startsWith(QStringLiteral("There are 2 pending actions")));
    QCOMPARE(dialogs().constFirst()->findChildren<QWidget *>(QStringLiteral("itemRow")).size(), 2);

    QueueDetailsBottomSheet *sheet = openSheet();
    QCOMPARE(sheet->pendingItems().size(), 1);
    QCOMPARE(sheet->pendingItems().constFirst().model, QStringLiteral("Customer"));
    QCOMPARE(labelText(sheet, "subtitle"), QStringLiteral("1 item waiting to sync"));
    QCOMPARE(labelText(sheet, "itemTitle"), QStringLiteral("CREATE Action,In Customer"));
}

void TestQueueAlertService::viewDetailsOpensTheSheetContinueCloses()
{
    static NavigatorQueueAlerts alerts;
    QueueAlertService::setUi(&alerts);
    _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), R"({"name":"Northwind"})"));
    run(QueueAlertService::checkAndShow());
    QCOMPARE(dialogs().size(), 1);

    dialogs().constFirst()->findChild<QPushButton *>(QStringLiteral("viewDetails"))->click();
    // The dialog is gone before the sheet is looked up, so top() cannot return the dialog by
    // mistake. The cast gives null for any other widget, which the next check catches.
    QVERIFY(dialogs().isEmpty());
    auto *sheet = qobject_cast<QueueDetailsBottomSheet *>(_fx.navigator->top());
    QVERIFY(sheet);
    QTRY_VERIFY(!sheet->isLoading());
    // Opens at 70 % of the height, may be dragged between 50 % and 90 %.
    QTRY_COMPARE(sheet->height(), int(_fx.navigator->height() * 0.7));
    // Values outside the range are brought to its nearest end: 0.95 becomes 0.9 and 0.2 becomes
    // 0.5.
    sheet->setHeightFraction(0.95);
    QCOMPARE(sheet->heightFraction(), 0.9);
    sheet->setHeightFraction(0.2);
    QCOMPARE(sheet->heightFraction(), 0.5);
    QCOMPARE(sheet->height(), int(_fx.navigator->height() * 0.5));

    sheet->findChild<QToolButton *>(QStringLiteral("close"))->click();
    // Only the pointer is compared; the closed sheet itself is not used any more.
    QVERIFY(!_fx.navigator->routes().contains(sheet));
}

void TestQueueAlertService::sheetRemovesOneItem()
{
    const QString first = _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), R"({"name":"Northwind"})"));
    _fx.queue(OutboxFixture::create(QStringLiteral("Ticket"), R"({"subject":"Toner"})"));
    QueueDetailsBottomSheet *sheet = openSheet();
    QCOMPARE(sheet->pendingItems().size(), 2);

    // The removal is run to its end, so the queue, the sheet's list and the message bar can be
    // checked without polling.
    run(sheet->_removeSingleItem(first));
    QVERIFY(!_fx.item(first));
    QCOMPARE(sheet->pendingItems().size(), 1);
    QCOMPARE(_fx.messenger->bars.last().text, QStringLiteral("Action removed from queue"));
}

void TestQueueAlertService::clearAllKeepsFailedItems()
{
    static NavigatorQueueAlerts alerts;
    QueueAlertService::setUi(&alerts);
    const QString failed = failedItem();
    QVERIFY(!failed.isEmpty());
    _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), R"({"name":"Northwind"})"));

    QueueDetailsBottomSheet *sheet = openSheet();
    sheet->findChild<QPushButton *>(QStringLiteral("clearAll"))->click();
    // The button only opens a confirmation. Nothing may be removed until that is confirmed, so the
    // test has to find it on top and press its button.
    QWidget *confirmation = _fx.navigator->top();
    QCOMPARE(confirmation->objectName(), QStringLiteral("confirmationDialog"));
    confirmation->findChild<QPushButton *>(QStringLiteral("confirm"))->click();

    // Clearing goes on after the click returns. Both conditions are polled together, so a list
    // that is empty only while it reloads does not end the wait.
    QTRY_VERIFY(!sheet->isLoading() && sheet->pendingItems().isEmpty());
    const QList<QueueItem> left = _fx.items();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.constFirst().id, failed);
    // The recount finds the failed item: the connection dialog comes up.
    QCOMPARE(QueueAlertService::pendingCount(), 1);
    QCOMPARE(dialogs().size(), 1);
}

void TestQueueAlertService::retryAllSendsThePendingItemsButTheParked()
{
    // Parked first and alone in the queue: its two failing replays would otherwise count against
    // the two creates queued below.
    const QString parked = parkedCreate();
    QVERIFY(!parked.isEmpty());
    const QString first = _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), R"({"name":"Northwind"})"));
    const QString second = _fx.queue(OutboxFixture::create(QStringLiteral("Ticket"), R"({"subject":"Toner"})"));
    QueueDetailsBottomSheet *sheet = openSheet();
    QCOMPARE(sheet->pendingItems().size(), 3);

    // Forgets the two attempts that parked the first item, so the list of requests below holds
    // only what the retry sends.
    _fx.server->clearRequests();
    _fx.server->script("POST", createPath, ScriptedAnswer::jsonText(200, R"({"message":"Created"})"));
    sheet->findChild<QPushButton *>(QStringLiteral("retryAll"))->click();
    // Of three items, two are sent and leave the sheet; the parked one remains.
    QTRY_COMPARE(sheet->pendingItems().size(), 1);
    QVERIFY(!sheet->isLoading());
    QCOMPARE(sheet->pendingItems().constFirst().id, parked);
    QStringList sent;
    for (const RecordedRequest &request : _fx.server->requestsTo(createPath))
        sent.append(request.query.toString());
    // Sorted, so the order of sending does not matter. The parked item would show up as a third
    // entry, "model=Lead".
    sent.sort();
    QCOMPARE(sent, QStringList({QStringLiteral("model=Customer"), QStringLiteral("model=Ticket")}));
    QCOMPARE(_fx.item(first)->state, QueueStates::done);
    QCOMPARE(_fx.item(second)->state, QueueStates::done);
    QCOMPARE(QueueAlertService::pendingCount(), 1);
}

// Two replays, each ended by a reset, bring the create to the point where it is no longer sent by
// itself. The create path must still have the resetting script from init(). An empty id tells the
// caller that the item was not parked.
QString TestQueueAlertService::parkedCreate()
{
    // The backend drops the connection after reading the body: the create may exist there.
    const QString id = _fx.queue(OutboxFixture::create(QStringLiteral("Lead"), R"({"name":"Contoso"})"));
    failOnce();
    failOnce();
    const std::optional<QueueItem> item = _fx.item(id);
    return item && item->isParked() ? id : QString();
}

void TestQueueAlertService::parkedCreateSaysSoAndRetrySendsItOnce()
{
    const QString parked = parkedCreate();
    QVERIFY(!parked.isEmpty());
    // Both attempts reached the backend, which is why the item may exist there already.
    QCOMPARE(_fx.server->requestsTo(createPath).size(), 2);

    // Nothing is promised: not by the dialog, not by the sheet.
    static NavigatorQueueAlerts alerts;
    QueueAlertService::setUi(&alerts);
    // Beyond the 30 second wait, so a dialog cannot be held back by one that the two failures
    // might have brought up.
    _fx.advance(31s);
    run(QueueAlertService::checkAndShow());
    QCOMPARE(dialogs().size(), 1);
    const QString message = labelText(dialogs().constFirst(), "message");
    QVERIFY2(message.contains(QStringLiteral("It is not sent again automatically")), qPrintable(message));
    // "retried" belongs to the promise of automatic sending, which must not appear when the only
    // item is parked.
    QVERIFY2(!message.contains(QStringLiteral("retried")), qPrintable(message));
    QueueDetailsBottomSheet *sheet = openSheet();
    QCOMPARE(labelText(sheet, "parked"), QueueAlertService::parkedText());
    QVERIFY(QueueAlertService::parkedText().startsWith(QStringLiteral("Not sent again automatically")));
    // The values are collected from all labels of that name, so the test does not depend on the
    // position of the row that tells about retrying.
    QStringList values;
    for (QLabel *value : sheet->findChildren<QLabel *>(QStringLiteral("value")))
        values.append(value->text());
    QVERIFY2(!values.contains(QStringLiteral("Enabled")), qPrintable(values.join(u',')));
    QVERIFY2(values.contains(QStringLiteral("Off for 1")), qPrintable(values.join(u',')));

    // The replay leaves it alone; Retry in the sheet sends it, once.
    _fx.server->clearRequests();
    _fx.server->script("POST", createPath, ScriptedAnswer::jsonText(200, R"({"message":"Created"})"));
    // The backend would accept the create now, so the absence of a request shows that the replay
    // skipped the item and not that sending failed.
    run(QueueSystem::processQueue(_fx.messenger.get()));
    QVERIFY(_fx.server->requestsTo(createPath).isEmpty());
    auto *retry = sheet->findChild<QToolButton *>(QStringLiteral("retry"));
    QVERIFY(retry);
    retry->click();
    // The item is looked up anew on each poll and tested for presence before its state is read.
    QTRY_VERIFY(_fx.item(parked) && _fx.item(parked)->state == QueueStates::done);
    // Waited for separately, since the item can be done before the sheet has reloaded its list.
    QTRY_VERIFY(!sheet->isLoading() && sheet->pendingItems().isEmpty());
    QCOMPARE(_fx.server->requestsTo(createPath).size(), 1);
    QVERIFY(_fx.messenger->bars.size() >= 2);
    QCOMPARE(_fx.messenger->bars.constLast().text, QStringLiteral("Lead create executed successfully!"));
    // One more replay after success: the request count stays at 1, so a done item is not sent a
    // second time.
    run(QueueSystem::processQueue(_fx.messenger.get()));
    QCOMPARE(_fx.server->requestsTo(createPath).size(), 1);
}

void TestQueueAlertService::sheetRetryShowsTheServersRefusal()
{
    const QString id = _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), R"({"name":"Northwind"})"));
    QueueDetailsBottomSheet *sheet = openSheet();
    // Scripted after the sheet is open and in place of the reset, so this retry gets a definite
    // refusal with a message to show.
    _fx.server->script("POST", createPath, ScriptedAnswer::jsonText(422, R"({"message":"The name is taken."})"));
    sheet->findChild<QToolButton *>(QStringLiteral("retry"))->click();
    QTRY_COMPARE(_fx.messenger->bars.constLast().text,
                 QStringLiteral("Failed to execute Customer create: The name is taken."));
    // A refused retry from the sheet leaves the item pending and counts no attempt, whereas the
    // same 422 during a replay makes an item failed, as failedItem() relies on.
    QCOMPARE(_fx.item(id)->state, QueueStates::pending);
    QCOMPARE(_fx.item(id)->retryCount, 0);
}

void TestQueueAlertService::sheetMasksPasswords()
{
    _fx.queue(OutboxFixture::create(QStringLiteral("Customer"),
                                    R"({"email":"a@b.c","password":"s3cret","portal":{"Password":"s3cret"}})"));
    QueueDetailsBottomSheet *sheet = openSheet();
    const QWidget *body = sheet->findChild<QWidget *>(QStringLiteral("itemBody"));
    QVERIFY(body);
    // The key is matched in upper or lower case and at any depth shown here, and is itself printed
    // as written. The mask has four dots for a password of six characters, so its length does not
    // show either.
    QCOMPARE(body->accessibleName(), QStringLiteral("{email: a@b.c, password: ••••, portal: {Password: ••••}}"));
    // The whole sheet is searched, not just the body, since a text could also reach the screen or
    // a screen reader through another widget.
    for (const QWidget *widget : sheet->findChildren<QWidget *>())
        QVERIFY(!widget->accessibleName().contains(QLatin1String("s3cret")));
    for (const QLabel *label : sheet->findChildren<QLabel *>())
        QVERIFY(!label->text().contains(QLatin1String("s3cret")));
}

void TestQueueAlertService::sheetBodyReadsLeftToRightInEitherDirection()
{
    // A body whose brackets and separators a right-to-left flow would reorder.
    _fx.queue(
        OutboxFixture::create(QStringLiteral("Ticket"), R"json({"ticket_id":58,"subject":"Printer (2nd floor)"})json"));
    QueueDetailsBottomSheet *sheet = openSheet();
    auto *body = sheet->findChild<QWidget *>(QStringLiteral("itemBody"));
    QVERIFY(body);
    QCOMPARE(sheet->pendingItems().size(), 1);
    QCOMPARE(body->accessibleName(), sheet->pendingItems().constFirst().shownBody());
    // Taken before the direction changes, as the picture that the later one must equal.
    const QImage leftToRight = body->grab().toImage();

    _fx.window->setLayoutDirection(Qt::RightToLeft);
    // Lets the pending events of the change be handled before the sheet is looked at.
    QTest::qWait(0);
    QCOMPARE(sheet->layoutDirection(), Qt::RightToLeft);
    // The sheet takes over the direction of the window while the body keeps its own, so brackets,
    // colons and commas stay where they were.
    QCOMPARE(body->layoutDirection(), Qt::LeftToRight);
    // Compared as pictures, because the accessible name would be the same even if the parts were
    // drawn in another order.
    QCOMPARE(body->grab().toImage(), leftToRight);
}

QTEST_MAIN(TestQueueAlertService)
#include "test_queue_alert_service.moc"
