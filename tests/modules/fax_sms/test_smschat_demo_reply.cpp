// A reply in an SMS conversation against the demo backend: Enter sends it,
// Shift+Enter breaks the line, and the conversation opened again shows it.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/fax_sms/sms_chat_list_parts.h"
#include "modules/fax_sms/sms_message_list.h"
#include "modules/fax_sms/smschat_details_screen.h"
#include "modules/fax_sms/smschat_view_screen.h"
#include "shared/components/list_frame.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "support/account_screen_fixture.h"

#include <QPlainTextEdit>

// Qt Test runs init() before and cleanup() after the test, which therefore starts with a fresh
// server and fresh demo rows. The test adds a message to a conversation, so rows kept from an
// earlier run would shift its counts.
class TestSmschatDemoReply : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        _api.start();
        SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
        // The demo backend is built on the fixture's server, so the server has to be started
        // first.
        _demo = std::make_unique<DemoBackend>(*_api.server);
    }

    void cleanup()
    {
        // The server answers from the demo's rows until it stops.
        _api.stop();
        _demo.reset();
        SyncStreamManager::setInstance(nullptr);
    }

    void aReplyShowsWhenTheConversationOpensAgain()
    {
        // Narrow enough for the list to show cards instead of its table. open() finds a
        // conversation by its card.
        _api.window->resize(600, 800);
        _api.navigator->resize(600, 800);
        auto *list = new SmschatViewScreen;
        _api.navigator->open(list);
        QVERIFY(QTest::qWaitFor([&] { return !list->dataFetcher().loading(); }, 5000));
        settleEventLoop();

        const QList<SmsChatListParts::SmsChatCard *> shown = cards(list);
        QVERIFY(!shown.isEmpty());
        // The title is kept rather than the card, since the list loads again after the reply and
        // its cards may be replaced.
        const QString title = shown.first()->titleLabel()->text();
        SmschatDetailsScreen *conversation = open(list, title);
        QVERIFY(conversation);
        // The count before the reply is also the index the new message gets: with 4 messages the
        // reply is number 4, counted from 0.
        const int before = conversation->messageList()->count();
        QTest::keyClicks(conversation->replyField(), QStringLiteral("On my way"));
        QTest::keyClick(conversation->replyField(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(conversation->replyField(), QStringLiteral("Ann"));
        QCOMPARE(conversation->replyField()->toPlainText(), QStringLiteral("On my way\nAnn"));
        QTest::keyClick(conversation->replyField(), Qt::Key_Return);
        // An accepted reply closes the conversation, which leaves the list on top. The cast gives
        // both sides of the comparison one type.
        QTRY_COMPARE(_api.navigator->top(), static_cast<QWidget *>(list));
        QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/sendMessageFromApp")).size(), 1);
        // Reopening too early could show the conversation as it was before the reply, so the
        // list's load has to end first.
        QTRY_VERIFY(!list->dataFetcher().loading());
        settleEventLoop();

        SmschatDetailsScreen *again = open(list, title);
        QVERIFY(again);
        QCOMPARE(again->messageList()->count(), before + 1);
        QCOMPARE(again->messageList()->text(before), QStringLiteral("On my way\nAnn"));
    }

private:
    static QList<SmsChatListParts::SmsChatCard *> cards(SmschatViewScreen *list)
    {
        QList<SmsChatListParts::SmsChatCard *> shown;
        for (auto *card : list->list()->cards()->findChildren<SmsChatListParts::SmsChatCard *>()) {
            // Asks whether the card would show inside the list, whatever lies over the list
            // itself. Cards hidden within the list are left out.
            if (card->isVisibleTo(list->list()))
                shown.append(card);
        }
        return shown;
    }

    // Opens the conversation whose card has the title.
    SmschatDetailsScreen *open(SmschatViewScreen *list, const QString &title)
    {
        // The first card with the title is clicked. The result is null if no card has it or if no
        // conversation comes to the top within five seconds.
        for (SmsChatListParts::SmsChatCard *card : cards(list)) {
            if (card->titleLabel()->text() != title)
                continue;
            QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
            if (!QTest::qWaitFor([&] { return qobject_cast<SmschatDetailsScreen *>(_api.navigator->top()); }, 5000))
                return nullptr;
            settleEventLoop();
            return qobject_cast<SmschatDetailsScreen *>(_api.navigator->top());
        }
        return nullptr;
    }

    AccountScreenFixture _api;
    std::unique_ptr<DemoBackend> _demo;
};

QTEST_MAIN(TestSmschatDemoReply)
#include "test_smschat_demo_reply.moc"
