#pragma once

#include "shared/utilities/json.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

// One message of a room as the room screen keeps it, received or sent.
struct ChatMessage {
    QString username;           // the author's chat user name; "Unknown" when the server gave none
    Json::Object message;       // the decoded content
    Json::Value createdAt;      // the server's value, or the receipt time in milliseconds
    Json::Value updatedAt;      // likewise
    Json::Value id;             // null on an unconfirmed message
    QString messageInformation; // JSON text
    std::optional<bool> isOptimistic;
    // createdAt in milliseconds since the epoch, as it sorts.
    qint64 time = 0;

    bool hasId() const { return !id.is_null(); }
    // The id as text; empty without one.
    QString idText() const;
    bool pending() const { return isOptimistic.value_or(false); }
};

// How the room screen reads received messages, orders them and dates them.
namespace ChatRoomMessages {

// A received message record; `now` stands in for missing times.
ChatMessage parseMessage(const Json::Object &raw, qint64 nowMs);
// The object items of a list, parsed and sorted oldest first.
std::vector<ChatMessage> parseMessages(const Json::Array &raw, qint64 nowMs);
// Milliseconds since the epoch of a "created_at"; `now` when it does not read.
qint64 getTimestamp(const Json::Value &createdAt, qint64 nowMs);
void sortByTime(std::vector<ChatMessage> &messages);
void sortByTime(std::deque<ChatMessage> &messages);

// Whether the message at `index` starts a new local calendar day (the first always does).
bool shouldShowDateSeparator(const std::deque<ChatMessage> &messages, std::size_t index);
// "Today", "Yesterday" (the calendar day before today) or "MMM dd, yyyy".
QString dateSeparatorLabel(qint64 timeMs, const QDateTime &now);
// "h:mm a" in local time.
QString timeLabel(qint64 timeMs);

// The "reply_to" of a message information text; nothing when it has none or does not read.
std::optional<QString> replyTo(const QString &messageInformation);
// The "text" of a content object; empty without one.
QString textOf(const Json::Object &content);
// At most 50 characters, then "...".
QString quoted(const QString &text);

// An item of "photo" or "document" as an address: a text as it is, an
// object's `key` member (its text form when that is missing), else the text form.
QString itemAddress(const Json::Value &item, std::string_view key);
// A document item's name: a text's last "/" segment, an object's "fileName"
// or "name", else "Document".
QString documentName(const Json::Value &item);
// A "photo" or "document" value as a list: a single item counts as one, nulls are dropped.
Json::Array items(const Json::Value *value);
// A stored path under the storage address unless it starts with "http".
QString storedAddress(const QString &path, const QString &storageBaseUrl);

} // namespace ChatRoomMessages

// The room's messages, oldest first, each message id held once: a message
// received with a held id replaces the held record. Older pages go in front
// without moving what is held.
class ChatRoomMessageList {
public:
    using Messages = std::deque<ChatMessage>;

    const Messages &all() const { return _messages; }
    std::size_t size() const { return _messages.size(); }
    bool empty() const { return _messages.empty(); }
    const ChatMessage &operator[](std::size_t index) const { return _messages[index]; }
    const ChatMessage &front() const { return _messages.front(); }
    bool holds(const QString &id) const;
    // The position of the message with that id; nothing when none is held.
    std::optional<std::size_t> indexOf(const QString &id) const;

    void clear();
    // The messages in place of the held ones (sorted, each id once).
    void replaceAll(std::vector<ChatMessage> messages);
    // The room's last messages under what came since they were asked for:
    // held messages the page lacks stay, and an unconfirmed one goes only
    // when the page holds its message.
    void takeLastMessages(std::vector<ChatMessage> messages);
    // An older page: held ids replace their records, the rest go before the
    // first message, in time order. Returns how many were put before.
    std::size_t prependOlder(std::vector<ChatMessage> older);
    // A received message replaces the held one of its id, else it is added; then all are sorted.
    void addReceived(ChatMessage message);
    // A sent message not yet confirmed, at the end.
    void addPending(ChatMessage message);
    // Drops every unconfirmed message; how many went.
    std::size_t removePending();
    // The first unconfirmed message gets the id and counts as confirmed; false when there is none.
    bool confirmFirstPending(const Json::Value &id);
    // Drops every record of the id; how many went.
    std::size_t removeId(const QString &id);

private:
    // Message ids, equal when their texts are; integers are held as numbers,
    // so that no text is made for them.
    class IdSet {
    public:
        bool contains(const Json::Value &id) const;
        void insert(const Json::Value &id);
        void remove(const Json::Value &id);
        void reserve(std::size_t size) { _numbers.reserve(qsizetype(size)); }
        void clear();

    private:
        QSet<qint64> _numbers;
        QSet<QString> _texts;
    };

    // The position of the held message with the id of `message`.
    std::optional<std::size_t> _heldIndex(const ChatMessage &message) const;
    // Whether one of the first `matched.size()` messages, not matched yet, is
    // the server's copy of the unconfirmed one; marks it matched.
    bool _matchServerCopy(const ChatMessage &pending, std::vector<bool> &matched) const;

    Messages _messages;
    IdSet _ids;
};
