#include "chat_list_gallery.h"

#include "demo_chat_server.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_room_lists.h"
#include "modules/home/home_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "stand_in_chat_server.h"

#include <QTimer>

namespace {

// Dana's record as her sign-in stores it, pointing at the demo chat server.
Json::Object danaRecord(const ScreenshotContext &context)
{
    return Json::Object{{"id", 1},
                        {"name", "Dana Whitfield"},
                        {"username", "dana"},
                        {"chat_server", Json::fromQString(context.chat.chatServer())},
                        {"chat_server_ws", Json::fromQString(StandInChatServer::chatPath())},
                        {"chat_client", Json::Object{{"username", "dana"},
                                                     {"token", Json::fromQString(DemoChatServer::chatToken("dana"))}}}};
}

// Stores the key-value (none: removes it) until the owner goes, then puts back what was there.
void saveWhileShown(QObject *owner, const QString &key, std::optional<Json::Value> value)
{
    const Json::Value before = CacheHelper::getData(key);
    if (value)
        QCoro::waitFor(CacheHelper::saveData(key, std::move(*value)));
    else
        QCoro::waitFor(CacheHelper::removeData(key));
    QObject::connect(owner, &QObject::destroyed, [key, before] {
        if (before.is_null())
            CacheHelper::removeData(key);
        else
            CacheHelper::saveData(key, before);
    });
}

// Stores the box value until the widget goes, then puts back what was there.
void writeWhileShown(QObject *owner, const QString &key, Json::Value value)
{
    const Json::Value before = QCoro::waitFor(HiveService::readData(key));
    QCoro::waitFor(HiveService::writeData(key, std::move(value)));
    QObject::connect(owner, &QObject::destroyed, [key, before] { HiveService::writeData(key, before); });
}

// The chat list pushed over the home screen of dana's session, mirrored for
// Arabic, with her own list "Field Team" beside the three default ones.
std::unique_ptr<MyApp> shown(ScreenshotContext &context, const Json::Object &record, ChatListScreen **screen = nullptr)
{
    auto app = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    if (!CacheHelper::getData(QStringLiteral("token")).is_string())
        saveWhileShown(app.get(), QStringLiteral("token"), Json::Value("demo-gallery-token"));
    saveWhileShown(app.get(), QStringLiteral("id"), Json::Value(1));
    saveWhileShown(app.get(), QStringLiteral("username"), Json::Value("dana"));
    writeWhileShown(app.get(), QStringLiteral("authUser"), record);
    Json::Array lists = ChatRoomLists::defaults();
    lists.push_back(Json::Object{{"name", "Field Team"}, {"room_ids", Json::Array{101, 103}}});
    writeWhileShown(app.get(), ChatRoomLists::storageKey(), std::move(lists));
    auto *list = new ChatListScreen;
    app->navigator()->open(list);
    if (screen)
        *screen = list;
    return app;
}

} // namespace

std::unique_ptr<QWidget> chatList(ScreenshotContext &context)
{
    return shown(context, danaRecord(context));
}

std::unique_ptr<QWidget> chatListEmpty(ScreenshotContext &context)
{
    const QString rooms = QStringLiteral("GetRooms");
    context.chat.script(rooms, ChatAnswer::json(Json::Object{{"event", "get_rooms"}, {"data", Json::Array()}}));
    std::unique_ptr<MyApp> app = shown(context, danaRecord(context));
    QObject::connect(app.get(), &QObject::destroyed, [&chat = context.chat, rooms] { chat.removeScript(rooms); });
    return app;
}

std::unique_ptr<QWidget> chatListError(ScreenshotContext &context)
{
    // A record without its chat user: the list cannot sign on.
    Json::Object record = danaRecord(context);
    record.erase("chat_client");
    auto *holder = new QObject;
    saveWhileShown(holder, QStringLiteral("chat_session_token"), std::nullopt);
    std::unique_ptr<MyApp> app = shown(context, record);
    holder->setParent(app.get());
    return app;
}

std::unique_ptr<QWidget> chatListCreateSheet(ScreenshotContext &context)
{
    ChatListScreen *screen = nullptr;
    std::unique_ptr<MyApp> app = shown(context, danaRecord(context), &screen);
    // Opened once the rooms are in, with a name typed and two rooms ticked.
    QTimer::singleShot(1800, screen, [screen] {
        screen->showCreateListBottomSheet();
        auto *sheet = qobject_cast<CreateListSheet *>(Navigator::of(screen)->top());
        if (!sheet)
            return;
        sheet->nameController()->setText(QStringLiteral("Front office"));
        for (const CreateListRow *row : sheet->rows()) {
            if (row->room().id && *row->room().id != 103)
                sheet->toggleRoomSelection(*row->room().id);
        }
    });
    return app;
}
