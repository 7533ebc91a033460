/*
 * Runs one chat room: it listens on the shared socket connection, keeps the room's messages and
 * flags, and redraws when they change. Incoming frames enter at _handleWebSocketMessage, which
 * picks a handler by event name; the handlers update _messages or a flag, reload the list where
 * needed and emit changed, which runs build() again. Requests go out as ChatProtocol frames and
 * their answers come back through that same entry, so the awaiting flags tell this screen's
 * answers from those meant for others. Work that finishes later is guarded by QPointer or held by
 * the page, because the screen may close first.
 */
#include "modules/chatV2/chat_screen.h"

#include "modules/chatV2/chat_feedback.h"
#include "modules/chatV2/chat_logging.h"
#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_profile_screen.h"
#include "modules/chatV2/chat_protocol.h"
#include "modules/chatV2/image_viewer_screen.h"
#include "modules/chatV2/web_socket_manager.h"
#include "platform/device_feedback.h"
#include "platform/text_editing_controller.h"
#include "platform/url_launcher.h"
#include "shared/components/navigation.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

using namespace std::chrono_literals;

namespace {

// The key for adding and removing the room's listener is this prefix plus the room id, so room 12
// uses "chat_12"; both places must build it alike.
const QString roomKeyPrefix = QStringLiteral("chat_");
const QString sessionTokenKey = QStringLiteral("chat_session_token");
// How near the top, in scroll offset, the list must come before older messages are requested.
constexpr int loadMoreOffset = 100;

// A missing key, null, 1 or the text "true" all count as false; nothing but a JSON boolean true
// passes.
bool isTrue(const Json::Object &object, std::string_view key)
{
    const Json::Value *value = object.if_contains(key);
    return value && value->is_bool() && value->get_bool();
}

} // namespace

ChatScreen::ChatScreen(QString roomId, QString roomName, QString roomImage, QString userName, QString chatSessionToken,
                       QString description, QWidget *parent)
    : ChatScreen(TimerSource::system(), {}, std::move(roomId), std::move(roomName), std::move(roomImage),
                 std::move(userName), std::move(chatSessionToken), std::move(description), parent)
{
}

// The base page is constructed first and reads roomName before the member below moves it away. The
// body's order matters as well: build() has to run before the client loading and the listener
// setups, since those use _list, which is null until then.
ChatScreen::ChatScreen(TimerSource &timers, Clock now, QString roomId, QString roomName, QString roomImage,
                       QString userName, QString chatSessionToken, QString description, QWidget *parent)
    : TitledPage(roomName, parent), _timers(timers), _now(std::move(now)),
      _webSocketManager(WebSocketManager::instance()), _roomId(std::move(roomId)), _roomName(std::move(roomName)),
      _roomImage(std::move(roomImage)), _userName(std::move(userName)), _chatSessionToken(std::move(chatSessionToken)),
      _description(std::move(description)), _steps(timers)
{
    // An empty clock means the system's; filling it here lets _nowMs() call it without a check.
    if (!_now)
        _now = [] { return QDateTime::currentDateTime(); };
    // The stored link is joined as it is, so it has to bring its own closing slash.
    const QString link = _storedText(QStringLiteral("link"));
    _storageBaseUrl = link + QStringLiteral("storage/");

    _initializeAnimations();
    build();
    getClients();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ChatScreen::didChangeAppLifecycleState);
    // Connected after the first build(), and from then on each emission builds again, so build()
    // must cope with being repeated.
    connect(this, &ChatScreen::changed, this, &ChatScreen::build);
    connect(&_webSocketManager, &WebSocketManager::connectionStateChanged, this, &ChatScreen::changed);
    _setupMessageListener();
    _setupScrollListener();
    _setDisplayName();
    requestMicrophonePermission();
}

ChatScreen::~ChatScreen()
{
    // From here on an emission must not rebuild a page that is being taken apart.
    disconnect(this, &ChatScreen::changed, this, &ChatScreen::build);
    // The steps and the timeout capture this, so they are dropped before the members they use.
    _steps.clear();
    _loadingTimeout.reset();
    // The listener's QPointer is still set while this destructor runs, so the listener itself has
    // to be taken out.
    _webSocketManager.removeListener(roomKeyPrefix + _roomId);
}

QCoro::Task<> ChatScreen::getClients()
{
    // The page can be closed while the read is suspended; after the await nothing of it may be
    // touched until this pointer is checked.
    const QPointer<ChatScreen> self(this);
    const Json::Value stored = co_await HiveService::readData(QStringLiteral("clients"));
    if (!self)
        co_return;
    _clients.clear();
    if (const Json::Array *list = stored.if_array()) {
        // An entry that is not an object becomes an empty one, so the positions and the count of
        // the stored list are kept.
        for (const Json::Value &entry : *list)
            _clients.push_back(entry.is_object() ? entry : Json::Object());
    }
    // The clients can arrive after messages are already listed, so the list is loaded again with
    // them.
    _list->reload();
    emit changed();
}

void ChatScreen::_initializeAnimations()
{
    _fadeController = new QVariantAnimation(this);
    _fadeController->setDuration(300);
    _fadeController->setStartValue(0.0);
    _fadeController->setEndValue(1.0);
    _fadeController->setEasingCurve(QEasingCurve::InCubic);
}

void ChatScreen::_setDisplayName()
{
    _displayName = _roomName;
}

void ChatScreen::requestMicrophonePermission()
{
    if (!DeviceFeedback::requestMicrophonePermission())
        qCDebug(lcChat) << "Microphone permission not granted";
}

// A stored value that is not a string is treated like a missing one.
QString ChatScreen::_storedText(const QString &key, const QString &fallback)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : fallback;
}

// Read afresh on each call, so a changed stored name counts from the next comparison on.
QString ChatScreen::ownUsername() const
{
    return _storedText(QStringLiteral("username"), _userName);
}

qint64 ChatScreen::_nowMs() const
{
    return _now().toMSecsSinceEpoch();
}

// The outcome of the send is dropped; _getLastMessages sends by itself because its caller wants
// the status.
void ChatScreen::_send(Json::Object frame)
{
    _webSocketManager.send(std::move(frame));
}

void ChatScreen::_later(std::chrono::milliseconds delay, std::function<void()> step)
{
    _steps.later(delay, std::move(step));
}

// Starts the room over, on opening and on reconnecting. Existing chat listeners are removed before
// this one is added, or it would be removed with them, and it is in place before the request goes
// out, so the answer finds it.
void ChatScreen::_setupMessageListener()
{
    const QString key = roomKeyPrefix + _roomId;
    _clearChatData();
    _webSocketManager.removeAllChatListeners();
    // The manager outlives the page, so the callback holds a guarded pointer instead of a bare
    // this.
    _webSocketManager.addListener(key, [self = QPointer<ChatScreen>(this)](const Json::Object &frame) {
        if (self)
            self->_handleWebSocketMessage(frame);
        return Status();
    });
    _later(500ms, [this] { _getLastMessages(); });
}

void ChatScreen::_clearChatData()
{
    _messages.clear();
    _selectedImages.clear();
    _selectedFiles.clear();
    _messageController->setText(QString());
    // Loading starts as true because a request follows; the cleared list is not yet a sign of an
    // empty room.
    _isLoading = true;
    _isSending = false;
    _isLoadingMore = false;
    // Until the new request sets this again, late answers to an earlier one are ignored.
    _awaitingLastMessages = false;
    _list->reload();
    emit changed();
}

// Sends the request and returns the status of the sending, not the messages; those arrive later as
// a frame in _handleLastMessages.
QCoro::Task<Status> ChatScreen::_getLastMessages()
{
    _isLoading = true;
    _awaitingLastMessages = true;
    emit changed();
    // The timeout ends the ring but leaves _awaitingLastMessages set: an answer after 12 seconds
    // still fills the room, though the ring stopped at 10. A new request replaces the earlier
    // timer.
    _loadingTimeout = _timers.startSingleShot(10s, [this] {
        if (!_isLoading)
            return;
        _isLoading = false;
        emit changed();
    });
    Json::Object frame = ChatProtocol::getLastMessagesInRoom(_storedText(sessionTokenKey, _chatSessionToken), _roomId);
    co_return co_await _webSocketManager.send(std::move(frame));
}

void ChatScreen::_handleWebSocketMessage(const Json::Object &frame)
{
    const QString event = ChatProtocol::eventOf(frame);
    // Null when the frame has no "data"; the handlers that receive it check for that.
    const Json::Value *data = frame.if_contains("data");
    if (event == QLatin1String("last_messages_in_room"))
        _handleLastMessages(data);
    else if (event == QLatin1String("prev_messages_in_room"))
        _handlePreviousMessages(data);
    else if (event == QLatin1String("chat_message"))
        _handleNewMessage(data);
    else if (event == QLatin1String("broadcast_message_response"))
        _handleMessageResponse(frame);
    else if (event == QLatin1String("delete_messages_in_room"))
        _handleDeleteMessageResponse(frame);
    else if (event == QLatin1String("connection_status"))
        _handleConnectionStatus();
    else if (event == QLatin1String("room_users"))
        _handleRoomUsers(frame);
    else if (event == QLatin1String("user_status_response"))
        _handleUserStatusResponse(frame);
    // "get_room" and every other event change nothing.
}

// Only the answer to the room's own request fills it: the same event also
// answers the chat list's run over the rooms, which must not reload the room.
// An empty answer, which names no room, only ends the ring.
void ChatScreen::_handleLastMessages(const Json::Value *data)
{
    if (!_awaitingLastMessages)
        return;
    const Json::Array *list = data ? data->if_array() : nullptr;
    // The awaiting flag stays set here, so a later answer with messages is still taken.
    if (!list || list->empty()) {
        _isLoading = false;
        emit changed();
        return;
    }
    const Json::Object *first = list->front().if_object();
    // The first message speaks for the whole list. If it names another room, the frame is skipped
    // and the wait goes on; if it has no room_id, the list is accepted.
    if (first && first->contains("room_id") && ChatProtocol::valueText(first->if_contains("room_id")) != _roomId)
        return;
    _awaitingLastMessages = false;
    _messages.takeLastMessages(ChatRoomMessages::parseMessages(*list, _nowMs()));
    _isLoading = false;
    _list->reload();
    emit changed();
    _startFadeIn();
    // The scroll runs from the event loop, after the reload above, so it measures the new rows.
    _scrollToBottom();
    _markLastMessageAsSeen();
}

void ChatScreen::_handlePreviousMessages(const Json::Value *data)
{
    // Cleared even when the answer holds no list, or scrolling up could not ask for older messages
    // again.
    _isLoadingMore = false;
    if (const Json::Array *list = data ? data->if_array() : nullptr)
        _messages.prependOlder(ChatRoomMessages::parseMessages(*list, _nowMs()));
    // The older messages go in above those on screen, so the list is asked to keep its place.
    _list->reloadKeepingPlace();
    emit changed();
}

void ChatScreen::_handleNewMessage(const Json::Value *data)
{
    const Json::Object *message = data ? data->if_object() : nullptr;
    const Json::Value *room = message ? message->if_contains("room") : nullptr;
    // Frames of other rooms reach this listener too; one without a room is dropped as well.
    if (!room || ChatProtocol::valueText(room) != _roomId)
        return;
    ChatMessage received = ChatRoomMessages::parseMessage(*message, _nowMs());
    // A copy for the seen report at the end, because the original is moved into the list.
    const ChatMessage seen = received;
    // Pending entries go before the server's message comes in, so a message just sent does not
    // stand there twice.
    _messages.removePending();
    _messages.addReceived(std::move(received));
    _isSending = false;
    _showAddedMessage();
    DeviceFeedback::lightImpact();
    _markMessageAsSeen(seen);
}

void ChatScreen::_showAddedMessage()
{
    _isLoading = false;
    _list->reload();
    emit changed();
    // A size of one means the list was empty before, so it fades in; later messages join a list
    // that is already visible.
    if (_messages.size() == 1)
        _startFadeIn();
    _scrollToBottom();
}

void ChatScreen::_handleMessageResponse(const Json::Object &frame)
{
    const Json::Value *data = frame.if_contains("data");
    // The answer may be wrapped in "data" or lie at the top of the frame; both forms are read the
    // same way.
    const Json::Object &answer = data && data->is_object() ? data->get_object() : frame;
    const Json::Value *msgid = answer.if_contains("msgid");
    _isSending = false;
    // Success needs a boolean true and a usable id. A status of 1, or true with a null msgid, ends
    // in the failure message below.
    if (isTrue(answer, "status") && msgid && !msgid->is_null()) {
        // The server's copy of that message may be here already: then no pending message is this one.
        if (!_messages.holds(ChatProtocol::valueText(msgid)) && _messages.confirmFirstPending(*msgid))
            _list->reload();
        emit changed();
        return;
    }
    emit changed();
    _showSnackBar(QStringLiteral("Failed to send message"), true);
}

void ChatScreen::_handleDeleteMessageResponse(const Json::Object &frame)
{
    if (isTrue(frame, "success"))
        _showModernSuccessMessage();
    else
        _showSnackBar(QStringLiteral("Failed to delete message"), true);
}

void ChatScreen::_handleUserStatusResponse(const Json::Object &frame)
{
    const Json::Value *data = frame.if_contains("data");
    const Json::Object *status = data ? data->if_object() : nullptr;
    if (!status)
        return;
    const QString username = ChatProtocol::valueText(status->if_contains("username"));
    _showSnackBar(username + QStringLiteral(" is ") +
                  (isTrue(*status, "status") ? QStringLiteral("online") : QStringLiteral("offline")));
}

// Only the answer to this screen's own request opens the members page: the
// chat list's answers (the room at the top level, the members as a list) do not.
void ChatScreen::_handleRoomUsers(const Json::Object &frame)
{
    const Json::Value *data = frame.if_contains("data");
    const Json::Object *inData = data ? data->if_object() : nullptr;
    const bool ownAnswer = inData || frame.contains("users") || frame.contains("owners");
    // A foreign answer leaves the flag set, so the screen goes on waiting for its own.
    if (!_awaitingRoomUsers || !ownAnswer)
        return;
    _awaitingRoomUsers = false;
    const Json::Object &answer = inData ? *inData : frame;
    const Json::Array *users = Json::array(answer, "users");
    const Json::Array *owners = Json::array(answer, "owners");
    // The lists are copied out of the frame, and a missing one counts as empty.
    _showRoomUsersDialog(users ? *users : Json::Array(), owners ? *owners : Json::Array());
}

void ChatScreen::_showRoomUsersDialog(Json::Array users, Json::Array owners)
{
    navigateTo(this, new ChatProfileScreen(_roomId, _roomName, _chatSessionToken, _description, std::move(users),
                                           std::move(owners), _clients));
}

// Just logs: the redraw comes from the manager's connectionStateChanged signal, connected in the
// constructor.
void ChatScreen::_handleConnectionStatus()
{
    qCDebug(lcChat).noquote() << QStringLiteral("📡 [ChatScreen] Connection status: ") +
                                     connectionStateText(_webSocketManager.connectionState());
}

void ChatScreen::_markMessageAsSeen(const ChatMessage &message)
{
    // Without an id there is nothing to report, and the user's own messages don't count as seen.
    if (!message.hasId() || message.username == ownUsername())
        return;
    _send(ChatProtocol::lastSeenMsg(_chatSessionToken, _roomId, message.id));
}

void ChatScreen::_markLastMessageAsSeen()
{
    const QString own = ownUsername();
    // Goes backwards to the newest message from someone else and stops there: with theirs, own,
    // own it reports index 0. The test before the decrement keeps the unsigned index from
    // wrapping, also for an empty list.
    for (std::size_t i = _messages.size(); i-- > 0;) {
        if (_messages[i].username != own) {
            _markMessageAsSeen(_messages[i]);
            return;
        }
    }
}

void ChatScreen::_setupScrollListener()
{
    connect(_list, &ChatMessageListView::offsetChanged, this, [this](int offset) {
        // Offsets change many times during one scroll, so the flag limits this to one request at a
        // time: at 90 the first call loads, and at 80 nothing happens until the answer is in.
        if (offset <= loadMoreOffset && !_isLoadingMore)
            _loadPreviousMessages();
    });
}

void ChatScreen::_loadPreviousMessages()
{
    if (_messages.empty() || !_messages.front().hasId())
        return;
    // Set before the list reloads, since that may move the offset and call the scroll listener
    // again.
    _isLoadingMore = true;
    _list->reloadKeepingPlace();
    emit changed();
    // The front message is the oldest one held, so its id marks where the older page has to end.
    _getPrevMessages(_messages.front().id);
}

void ChatScreen::_getPrevMessages(const Json::Value &lastId)
{
    _send(ChatProtocol::getPrevMessagesInRoom(_chatSessionToken, _roomId, lastId));
}

void ChatScreen::_scrollToBottom()
{
    // Waits for the next turn of the event loop, and is dropped if the list is deleted before
    // then.
    QTimer::singleShot(0, _list, [list = _list] {
        if (!list->isVisible())
            return;
        // Lays the rows out now, because the bar's maximum, the target of the animation, would
        // otherwise still be the old one.
        list->doItemsLayout();
        QScrollBar *bar = list->verticalScrollBar();
        auto *scroll = new QVariantAnimation(list);
        scroll->setDuration(300);
        scroll->setEasingCurve(QEasingCurve::OutCubic);
        scroll->setStartValue(bar->value());
        scroll->setEndValue(bar->maximum());
        connect(scroll, &QVariantAnimation::valueChanged, bar,
                [bar](const QVariant &value) { bar->setValue(value.toInt()); });
        scroll->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void ChatScreen::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    // Acts when the application comes to the front without a connection; going behind does
    // nothing.
    if (state != Qt::ApplicationActive || _webSocketManager.connectionState() == ConnectionState::connected)
        return;
    _later(500ms, [this] { _reconnectWebSocket(); });
}

QCoro::Task<> ChatScreen::_reconnectWebSocket()
{
    // Checked again because the connection may have come back during the 500 ms delay.
    if (_webSocketManager.connectionState() == ConnectionState::connected)
        co_return;
    const QPointer<ChatScreen> self(this);
    // This empties the page, including the text and the files chosen in the composer, before the
    // messages are requested anew.
    _setupMessageListener();
    const Status sent = co_await _getLastMessages();
    if (self && !sent)
        qCWarning(lcChat).noquote() << QStringLiteral("❌ [ChatScreen] Error reconnecting: ") + sent.error();
}

void ChatScreen::_showSnackBar(const QString &text, bool isError)
{
    ChatFeedback::showSnackBar(this, text, isError);
}

Json::Object ChatScreen::getUserByUsername(const QString &username) const
{
    // The first record with that user name wins, and the caller gets its own copy. Unknown names
    // get a record with just "name", so there is something to show.
    for (const Json::Value &client : _clients) {
        const Json::Object *record = client.if_object();
        if (record && ChatProtocol::valueText(record->if_contains("username")) == username)
            return *record;
    }
    return Json::Object{{"name", Json::fromQString(username)}};
}

void ChatScreen::_openImageViewer(const Json::Array &images, int index)
{
    navigateTo(this, new ImageViewerScreen(images, index, _storageBaseUrl));
}

// Only web addresses go to the system; anything else cannot be opened.
void ChatScreen::_openDocument(const QString &address, const QString &name)
{
    const QUrl url(ChatRoomMessages::storedAddress(address, _storageBaseUrl));
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    // The launcher is not called unless the address is a web one; a refused address and a failed
    // launch end in the same message.
    if (!web || !UrlLauncher::instance().open(url)) {
        _showSnackBar(QStringLiteral("Cannot open file"), true);
        return;
    }
    _showSnackBar(QStringLiteral("Opening ") + name + QStringLiteral("..."));
}

// The answer comes back as a "user_status_response" event and is shown by
// _handleUserStatusResponse.
void ChatScreen::_checkUserStatus(const QString &username)
{
    _webSocketManager.getUserStatus(username);
}

void ChatScreen::_requestRoomUsers()
{
    // Set before sending, because _handleRoomUsers ignores answers while this is false.
    _awaitingRoomUsers = true;
    _send(ChatProtocol::getUsersInRoom(_chatSessionToken, _roomId));
}
