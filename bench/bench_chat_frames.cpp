// Decoding and routing a last_messages_in_room frame of 1,000 messages
// against parsing the same bytes with Boost.JSON.
#include "ratio_reporter.h"

#include "modules/chatV2/chat_protocol.h"
#include "modules/chatV2/web_socket_manager.h"

#include <QLoggingCategory>
#include <QString>

#include <string>

namespace {

// Builds one room frame as text and times two ways of reading it: a bare JSON parse of its bytes,
// and a pass through a WebSocketManager with two listeners. Both benchmarks take the same text
// from frame(), which main calls before they run, so no timing includes the making of the
// messages. The routing benchmark also counts what its listeners receive and reports an error if
// the count is off.
std::string frameText()
{
    Json::Array messages;
    for (int i = 0; i < 1000; ++i) {
        const Json::Object content = ChatProtocol::messageContent(
            QStringLiteral("Can you check the printer on the third floor? It is offline again (%1)").arg(i),
            i % 10 == 0 ? QStringList{QStringLiteral("chat/images/photo.jpg")} : QStringList());
        // Content and information go in as encoded text, so there is JSON inside JSON strings, and
        // a plain parse of the frame leaves those inner texts undecoded.
        messages.push_back(Json::Object{
            {"id", 50000 + i},
            {"room_id", 12},
            {"username", i % 2 ? "dana" : "omar"},
            {"message", Json::fromQString(ChatProtocol::encode(content))},
            {"message_information", Json::fromQString(ChatProtocol::encode(ChatProtocol::messageInformation()))},
            {"created_at", "2026-12-14T09:12:00.000000Z"},
            {"updated_at", "2026-12-14T09:12:00.000000Z"}});
    }
    return Json::write(Json::Object{{"event", "last_messages_in_room"}, {"data", std::move(messages)}});
}

const std::string &frame()
{
    static const std::string text = frameText();
    return text;
}

void parseFrame(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(boost::json::parse(frame()));
    state.SetBytesProcessed(std::int64_t(state.iterations() * frame().size()));
}
BENCHMARK(parseFrame);

// The text as the channel hands it over, through the manager to the room
// screen's and the chat list's listeners.
void decodeAndRouteFrame(benchmark::State &state)
{
    // Converted once before the loop, so the change from UTF-8 to QString is not timed.
    const QString text = QString::fromStdString(frame());
    WebSocketManager manager;
    std::size_t seen = 0;
    const auto count = [&seen](const Json::Object &received) {
        if (const Json::Array *messages = Json::array(received, "data"))
            seen += messages->size();
        return Status();
    };
    manager.addListener(QStringLiteral("chat_list"), count);
    manager.addListener(QStringLiteral("chat_12"), count);
    for (auto _ : state)
        manager._handleRawMessage(text);
    // Each pass must add 1,000 messages for each of the two listeners: 3 passes give 6,000. A
    // frame dropped or sent to one listener only would otherwise pass for a fast run.
    if (seen != 2000 * std::size_t(state.iterations()))
        state.SkipWithError("the frame did not reach both listeners");
    state.SetBytesProcessed(std::int64_t(state.iterations() * frame().size()));
}
BENCHMARK(decodeAndRouteFrame);

} // namespace

int main(int argc, char **argv)
{
    // The per-frame console lines are not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.chat.debug=false"));
    std::printf("frame size: %zu bytes\n", frame().size());
    return runWithRatios(argc, argv, {{{"decodeAndRouteFrame", "parseFrame"}, 2.0}});
}
