// The chat list with 500 rooms that all have a last message: the shown
// rooms remade at a redraw (filtered by "all" or by an own list, then sorted
// by their last messages), against std::sort of the same 500 times; and one
// repaint of the visible tiles, against a minimal QListView of the same size
// painting as many plain-text rows.
#include "plain_rows_repaint.h"
#include "ratio_reporter.h"

#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_room_display.h"
#include "modules/chatV2/chat_room_lists.h"
#include "modules/chatV2/chat_room_tiles.h"
#include "shared/local/app_logger.h"

#include <QApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <random>

namespace {

constexpr int roomCount = 500;
const QSize window(1280, 800);

const QStringList people = {"ann.keller", "bob.tremblay", "omar.haddad", "lina.sato", "sam.ortega"};
const QStringList texts = {"Parts arrive on Thursday.", "📷 Photo", "Can you pass by Greenway tomorrow morning?",
                           "Van 2 is back at the depot.", "Looks great, thanks Bob!"};

struct Fixture {
    Json::Array rooms;
    QHash<QString, ChatMessageSummary> lastMessages;
    ChatRoomDisplay::LastMessageTimes lastMessageTimes;
    std::vector<qint64> times;
    QList<qint64> selected;

    Fixture()
    {
        std::mt19937 random(11);
        const qint64 now = QDateTime(QDate(2026, 12, 16), QTime(12, 0)).toMSecsSinceEpoch();
        for (int i = 0; i < roomCount; ++i) {
            const bool direct = i % 2 == 0;
            const QString partner = people[i % people.size()] + QString::number(i);
            rooms.push_back(
                Json::Object{{"id", 1000 + i},
                             {"name", Json::fromQString(direct ? QStringLiteral("dana, ") + partner
                                                               : QStringLiteral("Team ") + QString::number(i))},
                             {"room_type", direct ? "direct" : "group"},
                             {"description", "Room"},
                             {"last_message_at", "2026-12-16T11:00:00Z"}});
            const qint64 at = now - qint64(random() % (14 * 24 * 3600)) * 1000;
            ChatMessageSummary summary;
            summary.username = i % 3 == 0 ? QStringLiteral("dana") : partner;
            summary.message = texts[i % texts.size()];
            summary.createdAt = at;
            lastMessages.insert(QString::number(1000 + i), summary);
            lastMessageTimes.set(QString::number(1000 + i), at);
            times.push_back(at);
            if (i % 4 == 1)
                selected.append(1000 + i);
        }
    }
};

std::unique_ptr<Fixture> current;

void BM_SortTimes(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<qint64> times = current->times;
        std::sort(times.begin(), times.end(), std::greater<>());
        benchmark::DoNotOptimize(times.data());
    }
}
BENCHMARK(BM_SortTimes)->Unit(benchmark::kMicrosecond);

// As the chat list remakes them at a redraw, under "all", where every room is sorted.
void BM_ShownRooms(benchmark::State &state)
{
    const QString filter = QStringLiteral("all");
    const QList<qint64> none;
    for (auto _ : state) {
        std::vector<const Json::Object *> shown = ChatRoomLists::filteredRooms(current->rooms, filter, none);
        ChatRoomDisplay::sortByLastMessage(shown, current->lastMessageTimes);
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_ShownRooms)->Unit(benchmark::kMicrosecond);

// Under an own list of a quarter of the rooms.
void BM_ShownRoomsOfList(benchmark::State &state)
{
    const QString filter = QStringLiteral("night shift");
    for (auto _ : state) {
        std::vector<const Json::Object *> shown =
            ChatRoomLists::filteredRooms(current->rooms, filter, current->selected);
        ChatRoomDisplay::sortByLastMessage(shown, current->lastMessageTimes);
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_ShownRoomsOfList)->Unit(benchmark::kMicrosecond);

// The tiles of every room, as the chat list makes them.
ChatRoomTile tileOf(const Json::Object &room)
{
    ChatRoomTile tile;
    tile.title = ChatRoomDisplay::displayName(room, QStringLiteral("dana"));
    tile.avatarName = tile.title;
    tile.direct = ChatRoomDisplay::isDirect(room);
    const ChatMessageSummary summary = current->lastMessages.value(ChatRoomDisplay::roomId(room));
    tile.preview = ChatRoomDisplay::lastMessageText(summary, QStringLiteral("dana"), Json::Array());
    tile.time = ChatRoomDisplay::messageTime(summary.createdAt, QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
    tile.unread = summary.username != QLatin1String("dana");
    return tile;
}

// Baseline: a plain list view of the same size, its rows of text as tall as the tiles.
void BM_PlainRowsRepaint(benchmark::State &state)
{
    plainRowsRepaint(state, texts, roomCount, ChatRoomTileList::tileHeight, window);
}
BENCHMARK(BM_PlainRowsRepaint)->Unit(benchmark::kMicrosecond);

void BM_TilesRepaint(benchmark::State &state)
{
    std::vector<const Json::Object *> shown = ChatRoomLists::filteredRooms(current->rooms, QStringLiteral("all"), {});
    ChatRoomDisplay::sortByLastMessage(shown, current->lastMessageTimes);
    ChatRoomTileList tiles(tileOf);
    tiles.setRooms(shown);
    tiles.resize(window);
    tiles.show();
    QCoreApplication::processEvents();
    QImage frame(window, QImage::Format_ARGB32_Premultiplied);
    tiles.render(&frame);
    for (auto _ : state) {
        tiles.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_TilesRepaint)->Unit(benchmark::kMicrosecond);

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
                                     {{{"BM_ShownRooms", "BM_SortTimes"}, 3.0},
                                      {{"BM_ShownRoomsOfList", "BM_SortTimes"}, 3.0},
                                      {{"BM_TilesRepaint", "BM_PlainRowsRepaint"}, 2.0}});
    current.reset();
    AppLogger::setInstance(nullptr);
    return result;
}
