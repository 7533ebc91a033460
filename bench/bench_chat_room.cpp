// A chat room of 5,000 messages: its last-messages frame decoded, parsed and
// sorted as the room screen takes it, against parsing the same bytes with
// Boost.JSON; a page of 100 older messages put before the held ones, against
// appending the same page; and one repaint of a screenful of bubbles, against
// a minimal QListView of as many plain-text rows.
#include "plain_rows_repaint.h"
#include "ratio_reporter.h"

#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_protocol.h"
#include "modules/chatV2/chat_room_messages.h"
#include "shared/local/app_logger.h"

#include <QApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <random>

namespace {

constexpr int messageCount = 5000;
constexpr int pageSize = 100;
const QSize window(1280, 800);
const QStringList people = {"dana", "omar", "akeller", "btremblay"};
const QStringList texts = {"Parts arrive on Thursday.",
                           "Can you pass by Greenway tomorrow morning?",
                           "The screen was on the wrong input. Fixed, and the lobby shows the welcome page again.",
                           "See you 👋",
                           "تم إرسال العرض إلى العميل، شكراً لك",
                           "Looks great, thanks Bob!"};

Json::Object record(qint64 id, qint64 at, int i)
{
    Json::Object content = ChatProtocol::messageContent(texts[i % texts.size()]);
    Json::Object message{{"id", id},
                         {"room_id", 12},
                         {"username", Json::fromQString(people[i % people.size()])},
                         {"message", Json::fromQString(ChatProtocol::encode(content))},
                         {"created_at", Json::fromQString(QString::number(at))}};
    if (i % 7 == 3)
        message["message_information"] =
            Json::fromQString(ChatProtocol::encode(ChatProtocol::messageInformation(id - 2)));
    return message;
}

struct Fixture {
    QByteArray lastMessages;
    Json::Array olderPage;
    ChatRoomMessageList held;

    Fixture()
    {
        std::mt19937 random(7);
        const qint64 start = QDateTime(QDate(2026, 12, 1), QTime(8, 0)).toMSecsSinceEpoch();
        Json::Array messages;
        // Newest first, as a server may send them.
        for (int i = messageCount; i-- > 0;)
            messages.push_back(record(10000 + i, start + qint64(i) * 60000 + qint64(random() % 1000), i));
        lastMessages = Json::writeBytes(Json::Object{{"event", "last_messages_in_room"}, {"data", messages}});
        for (int i = 0; i < pageSize; ++i)
            olderPage.push_back(record(5000 + i, start - qint64(pageSize - i) * 60000, i));
        const Json::Object frame = ChatProtocol::decodeFrame(lastMessages).value();
        held.replaceAll(ChatRoomMessages::parseMessages(frame.at("data").get_array(), 0));
    }
};

std::unique_ptr<Fixture> current;

void BM_ParseFrameBytes(benchmark::State &state)
{
    for (auto _ : state) {
        std::optional<Json::Value> parsed = Json::parse(current->lastMessages);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_ParseFrameBytes)->Unit(benchmark::kMillisecond);

// As the connection manager decodes the frame and the room screen reads its messages.
void BM_LastMessagesFrame(benchmark::State &state)
{
    for (auto _ : state) {
        const Result<Json::Object> frame = ChatProtocol::decodeFrame(current->lastMessages);
        ChatRoomMessageList messages;
        messages.replaceAll(ChatRoomMessages::parseMessages(frame.value().at("data").get_array(), 0));
        benchmark::DoNotOptimize(messages.size());
    }
}
BENCHMARK(BM_LastMessagesFrame)->Unit(benchmark::kMillisecond);

void BM_AppendPage(benchmark::State &state)
{
    std::deque<ChatMessage> messages;
    for (auto _ : state) {
        // The copy of the held messages, and the last round's, are made and dropped outside the timing.
        state.PauseTiming();
        messages = current->held.all();
        state.ResumeTiming();
        std::vector<ChatMessage> page = ChatRoomMessages::parseMessages(current->olderPage, 0);
        messages.insert(messages.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        benchmark::DoNotOptimize(messages.size());
    }
}
BENCHMARK(BM_AppendPage)->Unit(benchmark::kMicrosecond);

void BM_PrependPage(benchmark::State &state)
{
    ChatRoomMessageList messages;
    for (auto _ : state) {
        // A list of its own, as the screen holds it (a copy would share its ids until the first change).
        state.PauseTiming();
        messages.replaceAll(std::vector<ChatMessage>(current->held.all().begin(), current->held.all().end()));
        state.ResumeTiming();
        messages.prependOlder(ChatRoomMessages::parseMessages(current->olderPage, 0));
        benchmark::DoNotOptimize(messages.size());
    }
}
BENCHMARK(BM_PrependPage)->Unit(benchmark::kMicrosecond);

// Baseline: rows of text about as tall as the bubbles, as many in view.
void BM_PlainRowsRepaint(benchmark::State &state)
{
    plainRowsRepaint(state, texts, messageCount, 80, window);
}
BENCHMARK(BM_PlainRowsRepaint)->Unit(benchmark::kMicrosecond);

void BM_BubblesRepaint(benchmark::State &state)
{
    ChatMessageListView::Source source;
    source.messages = []() -> const ChatRoomMessageList & { return current->held; };
    source.loadingMore = [] { return false; };
    source.ownUsername = [] { return QStringLiteral("dana"); };
    source.user = [](const QString &username) { return Json::Object{{"name", Json::fromQString(username)}}; };
    source.storageBaseUrl = [] { return QStringLiteral("http://127.0.0.1:9/storage/"); };
    source.now = [] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0)); };
    ChatMessageListView list(source);
    list.resize(window);
    list.show();
    list.reload();
    QCoreApplication::processEvents();
    list.scrollToBottom();
    QCoreApplication::processEvents();
    QImage frame(window, QImage::Format_ARGB32_Premultiplied);
    list.render(&frame);
    state.counters["rows"] = double(list.indexAt(QPoint(0, window.height() - 1)).row() - list.indexAt(QPoint()).row());
    for (auto _ : state) {
        list.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_BubblesRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QTemporaryDir logs;
    AppLogger::setInstance(std::make_unique<AppLogger>(logs.path()));
    current = std::make_unique<Fixture>();
    const int result = runWithRatios(argc, argv,
                                     {{{"BM_LastMessagesFrame", "BM_ParseFrameBytes"}, 3.0},
                                      {{"BM_PrependPage", "BM_AppendPage"}, 1.5},
                                      {{"BM_BubblesRepaint", "BM_PlainRowsRepaint"}, 3.0}});
    current.reset();
    AppLogger::setInstance(nullptr);
    return result;
}
