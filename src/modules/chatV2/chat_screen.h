#pragma once

#include "modules/chatV2/chat_room_messages.h"
#include "modules/chatV2/chat_steps.h"
#include "modules/chatV2/chat_uploads.h"
#include "platform/file_picker.h"
#include "platform/titled_page.h"
#include "shared/utilities/json.h"
#include "shared/utilities/result.h"
#include "shared/utilities/timer_source.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ChatBackButton;
class ChatMessageListView;
class InitialsAvatar;
class ProgressCircle;
class QGraphicsOpacityEffect;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class TextEditingController;
class VoiceRecorder;
class WebSocketManager;

// The page of one chat room: it listens to the room's events on the shared
// chat connection, loads the last messages and older pages, marks what the
// user has seen, and shows the messages as bubbles below the room's bar,
// with the composer under them and the actions of a long-pressed message.
class ChatScreen : public TitledPage {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // roomImage: the stored picture path of a direct room's partner; empty for none.
    ChatScreen(QString roomId, QString roomName, QString roomImage, QString userName, QString chatSessionToken,
               QString description, QWidget *parent = nullptr);
    // Timers and the clock from elsewhere; an empty clock is the system's.
    ChatScreen(TimerSource &timers, Clock now, QString roomId, QString roomName, QString roomImage, QString userName,
               QString chatSessionToken, QString description, QWidget *parent = nullptr);
    ~ChatScreen() override;

    QString roomId() const { return _roomId; }
    QString roomName() const { return _roomName; }
    QString roomImage() const { return _roomImage; }
    QString userName() const { return _userName; }
    QString chatSessionToken() const { return _chatSessionToken; }
    QString description() const { return _description; }

    // The state the page is drawn from.
    const ChatRoomMessageList &messages() const { return _messages; }
    bool isLoading() const { return _isLoading; }
    bool isSending() const { return _isSending; }
    bool isLoadingMore() const { return _isLoadingMore; }
    const Json::Array &clients() const { return _clients; }
    QString storageBaseUrl() const { return _storageBaseUrl; }
    QString displayName() const { return _displayName; }
    // The stored "username", else the one the screen was opened with.
    QString ownUsername() const;
    // Whether the menu's GetUsersInRoom awaits its answer.
    bool awaitingRoomUsers() const { return _awaitingRoomUsers; }
    // Whether the room's own GetLastMessagesInRoom awaits the messages.
    bool awaitingLastMessages() const { return _awaitingLastMessages; }

    // The page's parts.
    enum class MessagesView { ring, emptyState, list };
    MessagesView messagesView() const;
    bool showsConnectionBanner() const;
    ChatMessageListView *messageList() const { return _list; }
    QToolButton *menuButton() const { return _menuButton; }
    InitialsAvatar *roomPicture() const { return _roomPicture; }
    QLabel *titleLabel() const { return _titleLabel; }
    // The "Deleted Successfully" card while it shows.
    QWidget *successOverlay() const { return _successOverlay; }
    QVariantAnimation *fadeAnimation() const { return _fadeController; }

    // The composer's state and parts.
    TextEditingController *messageController() const { return _messageController; }
    const QStringList &selectedImages() const { return _selectedImages; }
    const QStringList &selectedFiles() const { return _selectedFiles; }
    const std::optional<ChatMessage> &replyingTo() const { return _replyingTo; }
    QString apiBaseUrl() const { return _apiBaseUrl; }
    QPlainTextEdit *messageField() const { return _messageField; }
    QWidget *replyBanner() const { return _replyBanner; }
    QWidget *selectionPanel() const { return _selectionPanel; }
    QToolButton *emojiButton() const { return _emojiButton; }
    QToolButton *attachButton() const { return _attachButton; }
    QToolButton *cameraButton() const { return _cameraButton; }
    QToolButton *sendButton() const { return _sendButton; }
    VoiceRecorder *voiceRecorder() const { return _voiceRecorder; }
    // Whether the send button stands in the bar (else the voice recorder).
    bool showsSendButton() const;

    // The application came to the front or went behind.
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    // Every event that reaches the room's listener key.
    void _handleWebSocketMessage(const Json::Object &frame);
    // The chat partner of that user name; a record holding only "name" for a stranger.
    Json::Object getUserByUsername(const QString &username) const;
    void _scrollToBottom();
    void _showSnackBar(const QString &text, bool isError = false);
    void _showModernSuccessMessage();
    // The menu's request for the room's members.
    void _requestRoomUsers();
    void _openImageViewer(const Json::Array &images, int index);
    void _openDocument(const QString &address, const QString &name);
    void _checkUserStatus(const QString &username);

    // Composing and sending.
    QCoro::Task<> _sendMessage();
    QCoro::Task<ChatUploads::Outcome> _uploadImages(QString token);
    QCoro::Task<ChatUploads::Outcome> _uploadDocuments(QString token);
    void _addOptimisticMessage(const Json::Object &content, const Json::Object &information);
    void _setReplyMessage(const ChatMessage &message);
    void _cancelReply();
    void _showEmojiPicker();
    void _showFilePickerOptions();
    QCoro::Task<> _pickImages();
    QCoro::Task<> _pickFiles();
    QCoro::Task<> _pickInto(FilePicker::Kind kind, QStringList ChatScreen::*selection);
    QCoro::Task<> _takePhoto();
    QWidget *_showLoadingDialog();

    // What a long press on a message offers.
    void _showMessageActions(const ChatMessage &message);
    bool _canDeleteMessage(const ChatMessage &message) const;
    void _copyMessage(const ChatMessage &message);
    QCoro::Task<> _showDeleteDialog(ChatMessage message);
    void _deleteMessage(const ChatMessage &message);

signals:
    // The state changed: the page redraws.
    void changed();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> getClients();
    void _initializeAnimations();
    void _setupMessageListener();
    void _setupScrollListener();
    void _setDisplayName();
    void requestMicrophonePermission();
    void _clearChatData();
    QCoro::Task<Status> _getLastMessages();
    void _handleLastMessages(const Json::Value *data);
    void _handlePreviousMessages(const Json::Value *data);
    void _handleNewMessage(const Json::Value *data);
    // A message joined the list: the ring ends, the list fades in for the first one and runs to its end.
    void _showAddedMessage();
    void _handleMessageResponse(const Json::Object &frame);
    void _handleDeleteMessageResponse(const Json::Object &frame);
    void _handleUserStatusResponse(const Json::Object &frame);
    void _handleRoomUsers(const Json::Object &frame);
    void _showRoomUsersDialog(Json::Array users, Json::Array owners);
    void _handleConnectionStatus();
    void _markMessageAsSeen(const ChatMessage &message);
    void _markLastMessageAsSeen();
    void _loadPreviousMessages();
    void _getPrevMessages(const Json::Value &lastId);
    QCoro::Task<> _reconnectWebSocket();
    void _send(Json::Object frame);
    qint64 _nowMs() const;
    // A stored text; the fallback when the key holds none.
    static QString _storedText(const QString &key, const QString &fallback = {});
    // A one-shot step owned by the page: it never runs once the page is gone.
    void _later(std::chrono::milliseconds delay, std::function<void()> step);

    void build();
    QWidget *_buildAppBar();
    QWidget *_buildConnectionBanner();
    QWidget *_buildMessagesList();
    QWidget *_buildEmptyState();
    void _startFadeIn();
    void _placeSuccessOverlay();
    QWidget *_buildMessageInput();
    QWidget *_buildInputBar();
    void _buildReplyInputPreview();
    void _buildSelectedFiles();
    void _updateInputBar();
    QWidget *_buildDivider();
    QWidget *_buildActionItem(int icon, const QColor &iconColor, std::function<void()> action, const QString &label,
                              const QColor &labelColor);

    TimerSource &_timers;
    Clock _now;
    WebSocketManager &_webSocketManager;
    QString _roomId;
    QString _roomName;
    QString _roomImage;
    QString _userName;
    QString _chatSessionToken;
    QString _description;

    ChatRoomMessageList _messages;
    bool _isLoading = true;
    bool _isSending = false;
    bool _isLoadingMore = false;
    bool _awaitingRoomUsers = false;
    bool _awaitingLastMessages = false;
    Json::Array _clients;
    QString _storageBaseUrl;
    QString _displayName;
    QVariantAnimation *_fadeController = nullptr;
    std::unique_ptr<SingleShotTimer> _loadingTimeout;
    ChatSteps _steps;

    ChatBackButton *_backButton = nullptr;
    InitialsAvatar *_roomPicture = nullptr;
    QLabel *_titleLabel = nullptr;
    QToolButton *_menuButton = nullptr;
    QWidget *_connectionBanner = nullptr;
    QStackedWidget *_messagesArea = nullptr;
    ProgressCircle *_ring = nullptr;
    QWidget *_emptyState = nullptr;
    ChatMessageListView *_list = nullptr;
    QGraphicsOpacityEffect *_fade = nullptr;
    QPointer<QWidget> _successOverlay;

    TextEditingController *_messageController = nullptr;
    QStringList _selectedImages;
    QStringList _selectedFiles;
    std::optional<ChatMessage> _replyingTo;
    QString _apiBaseUrl;
    QPlainTextEdit *_messageField = nullptr;
    QWidget *_replyBanner = nullptr;
    QLabel *_replyTitle = nullptr;
    QLabel *_replyText = nullptr;
    QWidget *_selectionPanel = nullptr;
    QToolButton *_emojiButton = nullptr;
    QToolButton *_attachButton = nullptr;
    QToolButton *_cameraButton = nullptr;
    QToolButton *_sendButton = nullptr;
    ProgressCircle *_sendRing = nullptr;
    VoiceRecorder *_voiceRecorder = nullptr;
};
