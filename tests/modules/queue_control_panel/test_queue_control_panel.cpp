// The outbox control panel against the stand-in backend.
#include "modules/queue_control_panel/queue_control_panel_screen.h"
#include "modules/queue_control_panel/queue_item_card.h"
#include "shared/utilities/app_theme.h"
#include "support/ink.h"
#include "support/outbox_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

const QString createPath = QStringLiteral("/api/create");
const QString editPath = QStringLiteral("/api/edit");

// Keeps the order of the items, so comparing the result with a list checks the sorting as well as
// which items are there.
QStringList models(const QList<QueueItem> &items)
{
    QStringList names;
    for (const QueueItem &item : items)
        names.append(item.model);
    return names;
}

} // namespace

// Qt Test runs the private slots as tests, pairing a slot ending in _data with the test of the
// same name. The helpers below stand in a plain private section, so they are not taken for tests.
// One object serves the whole run, so anything that must start fresh has to be set up again in
// init() or in the test itself.
class TestQueueControlPanel : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and again before each data row, so rows don't see each
    // other's queue, bars or requests.
    void init();
    void cleanup() { _fx.tearDown(); }

    void timeAgo_data();
    void timeAgo();

    void loadsNewestFirstAndBadgesCountAllItems();
    void barButtonsAreDrawnInTheBarsIconColour_data();
    void barButtonsAreDrawnInTheBarsIconColour();
    void search_data();
    void search();
    void filtersApplyToEveryTabAndResetClears();
    void clearDoneWithoutDoneItemsShowsNothing();
    void clearDoneRemovesDoneItemsAfterConfirmation();
    void deleteAsksFirst();

    void executingADoneItemSendsItAgain();
    void refusedConnectionLeavesTheItemAsItWas();
    void failedItemBecomesDoneOnceTheServerAccepts();
    void jsonRefusalIsReportedAsAFailure_data();
    void jsonRefusalIsReportedAsAFailure();
    void parkedCreateSaysSoOnItsCard();
    void editIsSentWithTheRecordIdAsText();
    void itemGoneFromTheStoreIsNotSent();
    void passwordsAreMaskedButSentWhole_data();
    void passwordsAreMaskedButSentWhole();
    void itemWhosePasswordIsLostSaysSo();

private:
    // Pending "Customer" create, done "Ticket" edit, failed "Task" edit.
    void seedThreeStates();
    QueueControlPanelScreen *openPanel();
    QString badge(QueueControlPanelScreen *panel, int tab) const;

    // Set up by init() and torn down by cleanup() around each test and each row.
    OutboxFixture _fx;
    // Ids filled in by seedThreeStates(). They keep their old values from one test to the next, so
    // they are meaningful only after the current test has seeded.
    QString _pending;
    QString _done;
    QString _failed;
};

// If the fixture can't be set up, the failed check keeps Qt Test from running the test function at
// all. The two scripted answers make every create and edit succeed unless a test scripts something
// else for that path later.
void TestQueueControlPanel::init()
{
    QVERIFY(_fx.setUp());
    _fx.server->script("POST", createPath, ScriptedAnswer::json(200, Json::Object{{"message", "Created"}}));
    _fx.server->script("POST", editPath, ScriptedAnswer::json(200, Json::Object{{"message", "Updated"}}));
}

// The order matters. The failed item comes first, so it is the one item in the queue when the
// replay runs into the 422. The others are queued after that replay and therefore aren't sent. The
// one minute steps give the items distinct ages, so newest first reads Customer, Ticket, Task.
void TestQueueControlPanel::seedThreeStates()
{
    _fx.server->script("POST", editPath, ScriptedAnswer::jsonText(422, R"({"message":"Invalid"})"));
    _failed = _fx.queue(OutboxFixture::edit(QStringLiteral("Task"), 4, R"({"title":"Call back"})"));
    run(QueueSystem::processQueue(_fx.messenger.get()));
    // Puts the accepting answer back, so a test that executes an edit after seeding gets a 200. A
    // test that wants a refusal must script it after calling this method.
    _fx.server->script("POST", editPath, ScriptedAnswer::json(200, Json::Object{{"message", "Updated"}}));
    _fx.advance(1min);
    _done = _fx.queue(OutboxFixture::edit(QStringLiteral("Ticket"), 12, R"({"subject":"Printer jam"})"));
    // Marked done directly in the store, without a request to the server.
    QVERIFY(_fx.markDone(_done));
    _fx.advance(1min);
    _pending = _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), R"({"name":"Northwind Traders"})"));
    // A failing check here returns from this helper alone; the calling test would carry on.
    QCOMPARE(_fx.item(_failed)->state, QueueStates::failed);
    // The replay above leaves its traces in the fixture. Emptying bars and requests lets tests
    // count from zero, as in "exactly one request".
    _fx.messenger->bars.clear();
    _fx.server->clearRequests();
}

// Opens the panel through the navigator and waits for its first load, so tests can read items and
// badges straight away. Items queued before this call are in that load. A change made directly in
// the store afterwards needs a reload or a panel action to show.
QueueControlPanelScreen *TestQueueControlPanel::openPanel()
{
    auto *panel = new QueueControlPanelScreen;
    _fx.navigator->open(panel);
    // The wait runs the event loop, which loading needs. QFAIL contains a bare return and can't be
    // used in a function that returns a pointer, so qFail() records the failure and the panel is
    // still returned.
    if (!QTest::qWaitFor([panel] { return !panel->isLoading(); }))
        QTest::qFail("the panel did not load", __FILE__, __LINE__);
    return panel;
}

// Tabs are numbered 0 pending, 1 done, 2 failed. A missing badge and a hidden one both give an
// empty string. isVisibleTo() asks whether the label would show if the panel did, so the answer
// doesn't depend on the panel being on screen.
QString TestQueueControlPanel::badge(QueueControlPanelScreen *panel, int tab) const
{
    auto *label = qobject_cast<QLabel *>(panel->tabs()->tabBar()->tabButton(tab, QTabBar::RightSide));
    return label && label->isVisibleTo(panel) ? label->text() : QString();
}

// The rows sit just below a change of unit to show that the division rounds down: 359 seconds are
// still 5 minutes, and 47 hours are 1 day, not 2. The unit stays in the plural even for one.
void TestQueueControlPanel::timeAgo_data()
{
    QTest::addColumn<qint64>("agoSeconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("30 s") << qint64(30) << "Just now";
    QTest::newRow("5 min") << qint64(5 * 60 + 59) << "5 Minutes";
    QTest::newRow("2 h") << qint64(2 * 3600 + 10) << "2 Hours";
    QTest::newRow("47 h") << qint64(47 * 3600) << "1 Days";
}

void TestQueueControlPanel::timeAgo()
{
    QFETCH(qint64, agoSeconds);
    QFETCH(QString, text);
    // The same instant serves as the reference and as the base for the subtraction, so the age is
    // exactly agoSeconds however long the test takes. QueueTime counts microseconds, hence the
    // factor of a million.
    const QueueTime now = _fx.now();
    QCOMPARE(
        QueueItemCard::_formatTimeAgo(QueueTime::fromMicroseconds(now.toMicroseconds() - agoSeconds * 1'000'000), now),
        text);
}

// The values are the object names under which the test looks up the buttons.
void TestQueueControlPanel::barButtonsAreDrawnInTheBarsIconColour_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("back arrow") << "back";
    QTest::newRow("actions menu") << "actionsMenu";
}

// On the dark bar: a black arrow would hardly show.
void TestQueueControlPanel::barButtonsAreDrawnInTheBarsIconColour()
{
    QFETCH(QString, button);
    QueueControlPanelScreen *panel = openPanel();
    auto *shown = panel->findChild<QToolButton *>(button);
    QVERIFY(shown);
    const Inked inked = inkedIn(shown->icon().pixmap(24, 24).toImage(), AppTheme::appBarTheme().iconColor, 12);
    // An empty icon has no stray pixels either, so the test first makes sure that something was
    // drawn.
    QVERIFY(inked.drawn > 20);
    QCOMPARE(inked.astray, 0);
}

void TestQueueControlPanel::loadsNewestFirstAndBadgesCountAllItems()
{
    seedThreeStates();
    QueueControlPanelScreen *panel = openPanel();
    QCOMPARE(models(panel->items()), (QStringList{"Customer", "Ticket", "Task"}));
    QCOMPARE(badge(panel, 0), QStringLiteral("1"));
    QCOMPARE(badge(panel, 1), QStringLiteral("1"));
    QCOMPARE(badge(panel, 2), QStringLiteral("1"));

    // A done item's card has no play button and shows its execution time.
    panel->tabs()->setCurrentIndex(1);
    // The search covers the whole panel, so it finds the cards of all three tabs and not just
    // those of the current one.
    const QList<QueueItemCard *> cards = panel->findChildren<QueueItemCard *>();
    QCOMPARE(cards.size(), 3);
    for (QueueItemCard *card : cards) {
        const bool done = card->item().state == QueueStates::done;
        // Comparing with done checks both directions: the done card must lack the play button, and
        // the pending and failed cards must have it. The next line does the reverse for the
        // execution time.
        QCOMPARE(card->findChild<QToolButton *>(QStringLiteral("play")) == nullptr, done);
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("executed")) != nullptr, done);
    }
    // With nothing of a state, its tab says so and shows no badge.
    run(QueueSystem::deleteItem(_failed));
    // The item was deleted in the store, past the panel, so the panel is told to load again before
    // its badge is read.
    run(panel->_loadQueue());
    QCOMPARE(badge(panel, 2), QString());
    const QWidget *failedPage = panel->findChild<QWidget *>(QStringLiteral("page_failed"));
    QCOMPARE(failedPage->findChild<QLabel *>(QStringLiteral("emptyText"))->text(), QStringLiteral("No failed items"));
}

// The last two columns are the models expected in the pending and done lists; the failed list
// isn't compared. That is why "EDIT" names only Ticket, although the failed Task is an edit too.
// "subject: printer" matches the body as the card writes it, {subject: Printer jam}, where the
// JSON has quotes around the key.
void TestQueueControlPanel::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<QStringList>("done");
    QTest::newRow("model in capitals") << "CUST" << QStringList{"Customer"} << QStringList{};
    QTest::newRow("action") << "EDIT" << QStringList{} << QStringList{"Ticket"};
    QTest::newRow("body value") << "northwind" << QStringList{"Customer"} << QStringList{};
    QTest::newRow("body key through the map text") << "subject: printer" << QStringList{} << QStringList{"Ticket"};
    QTest::newRow("nothing") << "zebra" << QStringList{} << QStringList{};
}

void TestQueueControlPanel::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, pending);
    QFETCH(QStringList, done);
    seedThreeStates();
    QueueControlPanelScreen *panel = openPanel();
    // The lists are read right after this without a wait, so the search has to take effect as soon
    // as the text changes.
    panel->searchField()->setText(query);
    QCOMPARE(models(panel->_filterItems(QueueStates::pending)), pending);
    QCOMPARE(models(panel->_filterItems(QueueStates::done)), done);
    // The badges keep counting every loaded item.
    QCOMPARE(badge(panel, 0), QStringLiteral("1"));
    QCOMPARE(badge(panel, 1), QStringLiteral("1"));
}

void TestQueueControlPanel::filtersApplyToEveryTabAndResetClears()
{
    seedThreeStates();
    QueueControlPanelScreen *panel = openPanel();
    // The models come in the order of the loaded items, newest first, after "All"; sorted by name,
    // Task would stand before Ticket. Two items are edits, yet "edit" is listed once.
    QCOMPARE(panel->_availableModels(), (QStringList{"All", "Customer", "Ticket", "Task"}));
    QCOMPARE(panel->_availableActions(), (QStringList{"All", "create", "edit"}));

    panel->_onAction(QueueControlPanelScreen::_QueueAction::filter);
    QWidget *sheet = _fx.navigator->top();
    QCOMPARE(sheet->objectName(), QStringLiteral("filterSheet"));
    // Choosing an entry applies it at once; the sheet has no further step before the panel's
    // filter changes.
    sheet->findChild<QComboBox *>(QStringLiteral("actionFilter"))->setCurrentText(QStringLiteral("edit"));
    QCOMPARE(panel->selectedAction(), QStringLiteral("edit"));
    QVERIFY(panel->_filterItems(QueueStates::pending).isEmpty());
    QCOMPARE(models(panel->_filterItems(QueueStates::done)), QStringList{"Ticket"});
    QCOMPARE(models(panel->_filterItems(QueueStates::failed)), QStringList{"Task"});
    // Both filters now hold together. The one done item is a Ticket edit: it passes the action
    // filter but not the model filter, so the done list is empty while its badge stays at 1.
    sheet->findChild<QComboBox *>(QStringLiteral("modelFilter"))->setCurrentText(QStringLiteral("Task"));
    QVERIFY(panel->_filterItems(QueueStates::done).isEmpty());
    QCOMPARE(badge(panel, 1), QStringLiteral("1"));

    sheet->findChild<QPushButton *>(QStringLiteral("reset"))->click();
    // Reset also closes the sheet. The pointer is only compared with the open routes and not
    // followed, because the sheet may be gone by now.
    QVERIFY(!_fx.navigator->routes().contains(sheet));
    QCOMPARE(panel->selectedModel(), QStringLiteral("All"));
    QCOMPARE(panel->selectedAction(), QStringLiteral("All"));
    QCOMPARE(models(panel->_filterItems(QueueStates::pending)), QStringList{"Customer"});
}

void TestQueueControlPanel::clearDoneWithoutDoneItemsShowsNothing()
{
    _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), R"({"name":"Northwind"})"));
    QueueControlPanelScreen *panel = openPanel();
    const int depth = _fx.navigator->depth();
    panel->_onAction(QueueControlPanelScreen::_QueueAction::clearDone);
    // Gives a dialog or bar that was merely queued the chance to appear before the test claims
    // that there is none.
    QCoreApplication::processEvents();
    QCOMPARE(_fx.navigator->depth(), depth);
    QVERIFY(_fx.messenger->bars.isEmpty());
    QCOMPARE(_fx.items().size(), 1);
}

void TestQueueControlPanel::clearDoneRemovesDoneItemsAfterConfirmation()
{
    seedThreeStates();
    // With the three seeded items this makes four, two of them done.
    const QString secondDone = _fx.queue(OutboxFixture::create(QStringLiteral("Leads"), R"({"name":"Acme"})"));
    QVERIFY(_fx.markDone(secondDone));
    QueueControlPanelScreen *panel = openPanel();

    // Cancelled: nothing goes.
    panel->_onAction(QueueControlPanelScreen::_QueueAction::clearDone);
    QWidget *dialog = _fx.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("confirmationDialog"));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->text(), QStringLiteral("Delete All"));
    dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    // The dialog closes through the event loop, so the test waits for the panel to be on top again
    // before it counts the items.
    QTRY_COMPARE(_fx.navigator->top(), panel);
    QCOMPARE(_fx.items().size(), 4);

    panel->_onAction(QueueControlPanelScreen::_QueueAction::clearDone);
    _fx.navigator->top()->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    // The bar marks the end of the removal, so the store and the badge are read after it. The
    // pending and the failed item remain.
    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.constFirst().text, QStringLiteral("2 done items removed"));
    QCOMPARE(models(_fx.items()).size(), 2);
    QVERIFY(!_fx.item(_done) && !_fx.item(secondDone));
    QCOMPARE(badge(panel, 1), QString());
}

void TestQueueControlPanel::deleteAsksFirst()
{
    seedThreeStates();
    QueueControlPanelScreen *panel = openPanel();
    // A copy taken from the store, as a card would hold it; the delete works from this copy and
    // its id.
    const QueueItem item = *_fx.item(_pending);
    panel->_deleteItem(item);
    QWidget *dialog = _fx.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("confirmationDialog"));
    dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    // The store and the panel's list are waited for one after the other. The bar is then read
    // without a wait, so it must be there by the time the list has shrunk to two.
    QTRY_VERIFY(!_fx.item(_pending));
    QTRY_COMPARE(panel->items().size(), 2);
    QCOMPARE(_fx.messenger->bars.last().text, QStringLiteral("Customer Delete"));
}

void TestQueueControlPanel::executingADoneItemSendsItAgain()
{
    seedThreeStates();
    const QueueTime firstExecution = *_fx.item(_done)->executedAt;
    QueueControlPanelScreen *panel = openPanel();
    // Without this step the second execution would carry a time no later than the first and the
    // two couldn't be told apart.
    _fx.advance(10min);
    run(panel->_executeItem(*_fx.item(_done)));

    const QList<RecordedRequest> sent = _fx.server->requestsTo(editPath);
    QCOMPARE(sent.size(), 1);
    const std::optional<QueueItem> after = _fx.item(_done);
    QCOMPARE(after->state, QueueStates::done);
    QVERIFY(*after->executedAt > firstExecution);
    // The exact match relies on the fixture's clock standing still between calls of advance().
    QCOMPARE(after->executedAt->toMicroseconds(), _fx.now().toMicroseconds());
    QCOMPARE(_fx.messenger->bars.last().text, QStringLiteral("Ticket edit executed successfully!"));
}

void TestQueueControlPanel::refusedConnectionLeavesTheItemAsItWas()
{
    seedThreeStates();
    // Replaces the accepting answer from init(). A dropped connection is no verdict from the
    // server, so unlike a 422 it must not turn the item into a failed one or use up a retry.
    _fx.server->script("POST", createPath, ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    QueueControlPanelScreen *panel = openPanel();
    const QueueItem before = *_fx.item(_pending);
    run(panel->_executeItem(before));

    // With no answer to quote, the bar ends after the action; a refusal adds a colon and the
    // reason.
    QCOMPARE(_fx.messenger->bars.last().text, QStringLiteral("Failed to execute Customer create"));
    const QueueItem after = *_fx.item(_pending);
    QCOMPARE(after.state, QueueStates::pending);
    QCOMPARE(after.retryCount, before.retryCount);
    QVERIFY(!after.executedAt);
}

// Seeding has put the accepting answer back, so the edit that met a 422 before now goes through.
// The badges are read without a reload by the test: the failed one disappears and the done one
// rises from 1 to 2.
void TestQueueControlPanel::failedItemBecomesDoneOnceTheServerAccepts()
{
    seedThreeStates();
    QueueControlPanelScreen *panel = openPanel();
    run(panel->_executeItem(*_fx.item(_failed)));
    QCOMPARE(_fx.item(_failed)->state, QueueStates::done);
    QCOMPARE(_fx.messenger->bars.last().text, QStringLiteral("Task edit executed successfully!"));
    QCOMPARE(badge(panel, 2), QString());
    QCOMPARE(badge(panel, 1), QStringLiteral("2"));
}

void TestQueueControlPanel::jsonRefusalIsReportedAsAFailure_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("bar");
    // The part that all expected bars share; each row adds the reason that its answer should give.
    const QString failed = QStringLiteral("Failed to execute Task edit: ");
    QTest::newRow("its message") << QByteArray(R"({"message":"Invalid"})") << failed + QStringLiteral("Invalid");
    QTest::newRow("markup stays text") << QByteArray(R"({"message":"<b>No</b> access"})")
                                       << failed + QStringLiteral("<b>No</b> access");
    QTest::newRow("no message: the answer") << QByteArray(R"({"errors":{"title":["taken"]}})")
                                            << failed + QStringLiteral(R"({"errors":{"title":["taken"]}})");
    // The bar gets the whole message; the snack bar host cuts what it shows.
    const QString word = QStringLiteral("refused ");
    QTest::newRow("long message") << QStringLiteral(R"({"message":"%1"})").arg(word.repeated(100)).toUtf8()
                                  << failed + word.repeated(100);
    // In the raw string \n is a JSON escape of two characters. In the expected text it is a real
    // line break, so the row shows that the message is decoded and its breaks are kept.
    QTest::newRow("six lines") << QByteArray(R"({"message":"a\nb\nc\nd\ne\nf"})")
                               << failed + QStringLiteral("a\nb\nc\nd\ne\nf");
}

void TestQueueControlPanel::jsonRefusalIsReportedAsAFailure()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, bar);
    seedThreeStates();
    // Must come after seedThreeStates(), which ends by scripting a 200 for this same path.
    _fx.server->script("POST", editPath, ScriptedAnswer::jsonText(422, answer.toStdString()));
    QueueControlPanelScreen *panel = openPanel();
    run(panel->_executeItem(*_fx.item(_failed)));
    // One request means that a refusal isn't tried again by itself.
    QCOMPARE(_fx.server->requestsTo(editPath).size(), 1);
    QCOMPARE(_fx.item(_failed)->state, QueueStates::failed);
    QCOMPARE(_fx.messenger->bars.last().text, bar);
}

// The record id is queued as the number 57 and travels in the query string, next to the model,
// rather than being read from the body.
void TestQueueControlPanel::editIsSentWithTheRecordIdAsText()
{
    const QString id = _fx.queue(OutboxFixture::edit(QStringLiteral("Leads"), 57, R"({"status":"won"})"));
    QueueControlPanelScreen *panel = openPanel();
    run(panel->_executeItem(*_fx.item(id)));
    const QList<RecordedRequest> sent = _fx.server->requestsTo(editPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.constFirst().query.queryItemValue(QStringLiteral("id")), QStringLiteral("57"));
    QCOMPARE(sent.constFirst().query.queryItemValue(QStringLiteral("model")), QStringLiteral("Leads"));
}

void TestQueueControlPanel::itemGoneFromTheStoreIsNotSent()
{
    seedThreeStates();
    QueueControlPanelScreen *panel = openPanel();
    // The copy is taken while the item still exists, and the panel isn't told about the removal
    // that follows. This is the state in which a card outlives its item.
    const QueueItem stale = *_fx.item(_done);
    run(QueueSystem::clearDone()); // as the next replay does
    run(panel->_executeItem(stale));
    // Looks at requests to every path, not only the edit path.
    QVERIFY(_fx.server->requests().isEmpty());
    QCOMPARE(_fx.messenger->bars.last().text, QStringLiteral("Failed to execute Ticket edit"));
    // The panel has caught up with the store by the end of the attempt, so the vanished item is no
    // longer listed.
    QCOMPARE(panel->items().size(), 2);
}

// Each row gives a body and the text its card must show. The key is matched whatever its case and
// at any depth, also inside lists. The value is replaced as a whole, even when it is an object,
// and always by four dots, so its length doesn't show.
void TestQueueControlPanel::passwordsAreMaskedButSentWhole_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("top level") << R"({"name":"Ann","password":"s3cret"})"
                               << "{name: Ann, password: ••••}";
    QTest::newRow("nested, in capitals")
        << R"({"name":"Ann","user":{"PassWord":"s3cret","roles":[{"password":"s3cret"}]}})"
        << "{name: Ann, user: {PassWord: ••••, roles: [{password: ••••}]}}";
    QTest::newRow("not a text") << R"({"password":{"value":"s3cret"}})"
                                << "{password: ••••}";
}

void TestQueueControlPanel::passwordsAreMaskedButSentWhole()
{
    QFETCH(QString, body);
    QFETCH(QString, shown);
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // while the item is built and queued.
    const QString id = _fx.queue(OutboxFixture::create(QStringLiteral("Employee"), body.toUtf8().constData()));
    QueueControlPanelScreen *panel = openPanel();

    // One item is queued, so the first card found is the one wanted.
    QueueItemCard *card = panel->findChild<QueueItemCard *>();
    QVERIFY(card);
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("body"))->text(), shown);
    QVERIFY(!card->findChild<QLabel *>(QStringLiteral("passwordLost")));
    // Checks every label in the panel, in case the value turns up somewhere other than in the body
    // text.
    for (const QLabel *label : panel->findChildren<QLabel *>())
        QVERIFY2(!label->text().contains(QLatin1String("s3cret")), qPrintable(label->text()));
    // The value is not searched; the mask is.
    panel->searchField()->setText(QStringLiteral("s3cret"));
    QVERIFY(panel->_filterItems(QueueStates::pending).isEmpty());
    panel->searchField()->setText(QStringLiteral("••••"));
    QCOMPARE(panel->_filterItems(QueueStates::pending).size(), 1);

    // The stored item holds the value sealed; the replay sends it whole.
    QVERIFY(!written(_fx.item(id)->requestBody).contains(QLatin1String("s3cret")));
    run(QueueSystem::processQueue(_fx.messenger.get()));
    const QList<RecordedRequest> sent = _fx.server->requestsTo(createPath);
    QCOMPARE(sent.size(), 1);
    // The expected body is parsed and written again, so the comparison is about content and not
    // about how the row was typed.
    QCOMPARE(sent.constFirst().body, Json::writeBytes(parsed(body)));
}

void TestQueueControlPanel::itemWhosePasswordIsLostSaysSo()
{
    // The keys are in the key file here: without it, as after a restart, the password is lost.
    const QString id = _fx.queue(OutboxFixture::create(QStringLiteral("Employee"), R"({"password":"s3cret"})"));
    QVERIFY(QFile::remove(OutboxKeys::keyFilePath()));
    // Comes after the file is removed, so that keys fetched from here on can't be read from it
    // again. The item was queued before both steps and is sealed with the lost key.
    OutboxKeys::resetForTesting();
    run(QueueSystem::processQueue(_fx.messenger.get()));
    // The request is held back altogether instead of going out with an empty or masked password,
    // and the item ends up failed.
    QVERIFY(_fx.server->requests().isEmpty());
    QCOMPARE(_fx.item(id)->state, QueueStates::failed);

    QueueControlPanelScreen *panel = openPanel();
    QueueItemCard *card = panel->findChild<QueueItemCard *>();
    QVERIFY(card);
    const QLabel *lost = card->findChild<QLabel *>(QStringLiteral("passwordLost"));
    QVERIFY(lost);
    QVERIFY(lost->text().startsWith(QLatin1String("The password in this request can no longer be read")));
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("stateChip"))->text(), QStringLiteral("FAILED"));
}

void TestQueueControlPanel::parkedCreateSaysSoOnItsCard()
{
    // Twice dropped after its body arrived: it may exist on the server.
    _fx.server->script("POST", createPath, ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    const QString parked = _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), R"({"name":"Contoso"})"));
    // Two replays meet the same dropped connection, and after the second the item counts as
    // parked. One scripted answer serves both.
    run(QueueSystem::processQueue(_fx.messenger.get()));
    run(QueueSystem::processQueue(_fx.messenger.get()));
    _fx.advance(1min);
    // Queued after the replays, so it has not been tried, and a minute later, so it is listed
    // first.
    const QString waiting = _fx.queue(OutboxFixture::create(QStringLiteral("Ticket"), R"({"subject":"Toner"})"));
    QVERIFY(!waiting.isEmpty());
    QVERIFY(_fx.item(parked)->isParked());

    QueueControlPanelScreen *panel = openPanel();
    QStringList notices;
    for (QueueItemCard *card : panel->findChildren<QueueItemCard *>()) {
        const QLabel *notice = card->findChild<QLabel *>(QStringLiteral("parked"));
        // An empty entry is kept for a card without a notice, so each position in the list still
        // stands for one card.
        notices.append(notice ? notice->text() : QString());
    }
    // Newest first: the waiting ticket has no notice.
    QCOMPARE(notices, QStringList({QString(), QueueAlertService::parkedText()}));
    QCOMPARE(models(panel->items()), QStringList({"Ticket", "Customer"}));

    // Executed by hand it is sent once more, and done.
    _fx.server->clearRequests();
    // Takes the place of the dropped connection. Parking stops neither the manual execution nor
    // its success: one request goes out and the item is done.
    _fx.server->script("POST", createPath, ScriptedAnswer::json(200, Json::Object{{"message", "Created"}}));
    run(panel->_executeItem(*_fx.item(parked)));
    QCOMPARE(_fx.server->requestsTo(createPath).size(), 1);
    QCOMPARE(_fx.item(parked)->state, QueueStates::done);
}

// Supplies main(), which creates the application object that widgets need and runs the tests. The
// generated moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestQueueControlPanel)
#include "test_queue_control_panel.moc"
