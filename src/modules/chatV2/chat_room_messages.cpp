/*
 * Parses received chat messages, prepares their texts for display and keeps a room's messages in
 * time order. parseMessages turns raw records into ChatMessage values whose `time` is the sort
 * key; ChatRoomMessageList then merges pages, single messages and unconfirmed sent ones. The list
 * holds the records in a deque and their ids in a hash set, and a change to one has to be made to
 * the other: the set answers whether an id is held, and only then is the deque searched.
 * Unconfirmed messages have no id, so they are found by their flag and matched to server copies by
 * content.
 */
#include "modules/chatV2/chat_room_messages.h"

#include "modules/chatV2/chat_protocol.h"
#include "shared/utilities/date_text.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>

namespace {

// A value that is there and not null.
const Json::Value *present(const Json::Object &object, std::string_view key)
{
    // A JSON null is treated like a missing member, so callers need just one check.
    const Json::Value *value = object.if_contains(key);
    return value && !value->is_null() ? value : nullptr;
}

// The integer whose text the id is: an integer, or a text that reads back as itself.
std::optional<qint64> integerId(const Json::Value &id)
{
    if (id.is_int64())
        return id.get_int64();
    // Values above the signed 64-bit maximum get no number and are held by their text instead.
    if (id.is_uint64())
        return id.get_uint64() <= std::uint64_t(std::numeric_limits<qint64>::max())
                   ? std::optional<qint64>(qint64(id.get_uint64()))
                   : std::nullopt;
    const boost::json::string *text = id.if_string();
    // The longest signed 64-bit text, "-9223372036854775808", has 20 characters; a longer text
    // cannot be such an integer.
    if (!text || text->empty() || text->size() > 20)
        return std::nullopt;
    qint64 number = 0;
    const char *end = text->data() + text->size();
    // On overflow the parser still stops at the end but leaves `number` at 0. The comparison below
    // then rejects the text, as "0" differs from it.
    if (std::from_chars(text->data(), end, number).ptr != end)
        return std::nullopt;
    // "007", "+7" and "-0" are other ids than 7 and 0.
    char written[24];
    const auto [writtenEnd, error] = std::to_chars(std::begin(written), std::end(written), number);
    if (error != std::errc() || std::string_view(written, std::size_t(writtenEnd - written)) != std::string_view(*text))
        return std::nullopt;
    return number;
}

QDate localDate(qint64 timeMs)
{
    return QDateTime::fromMSecsSinceEpoch(timeMs).toLocalTime().date();
}

} // namespace

QString ChatMessage::idText() const
{
    // This must give the same text that integerId accepts, or an id found in the set would not be
    // found in the records.
    if (id.is_int64())
        return QString::number(id.get_int64());
    return ChatProtocol::valueText(&id);
}

namespace ChatRoomMessages {

ChatMessage parseMessage(const Json::Object &raw, qint64 nowMs)
{
    ChatMessage record;
    record.messageInformation = ChatProtocol::decodeMessageInformation(raw.if_contains("message_information"));
    const Json::Value *username = present(raw, "username");
    record.username = username ? ChatProtocol::valueText(username) : QStringLiteral("Unknown");
    record.message = ChatProtocol::decodeContent(raw.if_contains("message"));
    const Json::Value *createdAt = present(raw, "created_at");
    // The value is kept as received even when it does not read as a time; `time` below then falls
    // back to nowMs.
    record.createdAt = createdAt ? *createdAt : Json::Value(nowMs);
    const Json::Value *updatedAt = present(raw, "updated_at");
    record.updatedAt = updatedAt ? *updatedAt : Json::Value(nowMs);
    if (const Json::Value *id = raw.if_contains("id"))
        record.id = *id;
    // Records of one page without a usable time all get the same nowMs, so the sort treats them as
    // equal.
    record.time = getTimestamp(record.createdAt, nowMs);
    return record;
}

std::vector<ChatMessage> parseMessages(const Json::Array &raw, qint64 nowMs)
{
    std::vector<ChatMessage> messages;
    messages.reserve(raw.size());
    for (const Json::Value &item : raw) {
        if (const Json::Object *message = item.if_object())
            messages.push_back(parseMessage(*message, nowMs));
    }
    sortByTime(messages);
    return messages;
}

qint64 getTimestamp(const Json::Value &createdAt, qint64 nowMs)
{
    return ChatProtocol::timeMillis(createdAt).value_or(nowMs);
}

namespace {

// Pages come in order, or newest first: those need no sorting, or only turning round.
template <typename Messages> void sortInTime(Messages &messages)
{
    // Strictly less, so that neighbours with equal times count as sorted and stay in arrival
    // order.
    const auto earlier = [](const ChatMessage &a, const ChatMessage &b) { return a.time < b.time; };
    if (std::is_sorted(messages.begin(), messages.end(), earlier))
        return;
    // Looks for a neighbour pair that does not strictly fall. Times 9, 5, 3 have none and are
    // reversed; 5, 5, 3 have one and go to the stable sort, because reversing would swap the two
    // equal messages.
    const bool newestFirst = std::adjacent_find(messages.begin(), messages.end(), [](const auto &a, const auto &b) {
                                 return a.time <= b.time;
                             }) == messages.end();
    if (newestFirst)
        std::reverse(messages.begin(), messages.end());
    else
        std::stable_sort(messages.begin(), messages.end(), earlier);
}

} // namespace

void sortByTime(std::vector<ChatMessage> &messages)
{
    sortInTime(messages);
}

void sortByTime(std::deque<ChatMessage> &messages)
{
    sortInTime(messages);
}

bool shouldShowDateSeparator(const std::deque<ChatMessage> &messages, std::size_t index)
{
    if (index == 0)
        return true;
    if (index >= messages.size())
        return false;
    // Compares with the message just before, so the list has to be in time order for a day to get
    // a single separator.
    return localDate(messages[index].time) != localDate(messages[index - 1].time);
}

QString dateSeparatorLabel(qint64 timeMs, const QDateTime &now)
{
    const QDate day = localDate(timeMs);
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return QStringLiteral("Today");
    // Calendar days count, not 24 hours: a message of 23:59 is "Yesterday" two minutes later. A
    // day after today falls through to the written date.
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return DateText::format(day, u"MMM dd, yyyy");
}

QString timeLabel(qint64 timeMs)
{
    return DateText::format(QDateTime::fromMSecsSinceEpoch(timeMs).toLocalTime(), u"h:mm a");
}

std::optional<QString> replyTo(const QString &messageInformation)
{
    const std::optional<Json::Value> parsed = Json::parse(messageInformation.toUtf8());
    const Json::Object *information = parsed ? parsed->if_object() : nullptr;
    // A "reply_to" of null counts as no reply, the same as text that does not parse or is no
    // object.
    const Json::Value *reply = information ? present(*information, "reply_to") : nullptr;
    if (!reply)
        return std::nullopt;
    return ChatProtocol::valueText(reply);
}

QString textOf(const Json::Object &content)
{
    const Json::Value *text = present(content, "text");
    return text ? ChatProtocol::valueText(text) : QString();
}

QString quoted(const QString &text)
{
    constexpr qsizetype limit = 50;
    // Counts UTF-16 units: 50 pass unchanged, while 51 become the first 50 and three dots, 53 in
    // all.
    return text.size() > limit ? text.left(limit) + QStringLiteral("...") : text;
}

QString itemAddress(const Json::Value &item, std::string_view key)
{
    if (item.is_string())
        return Json::toQString(item.get_string());
    if (const Json::Object *object = item.if_object()) {
        if (const Json::Value *address = present(*object, key))
            return ChatProtocol::valueText(address);
    }
    // Reached by an object without a usable `key` as well as by numbers and other kinds.
    return QString::fromStdString(Json::mapText(item));
}

QString documentName(const Json::Value &item)
{
    // "files/a/report.pdf" gives "report.pdf"; a text without a slash is returned whole.
    if (item.is_string())
        return Json::toQString(item.get_string()).section(QLatin1Char('/'), -1);
    if (const Json::Object *object = item.if_object()) {
        // The order decides: "name" is read only when "fileName" is missing or null.
        for (const std::string_view key : {std::string_view("fileName"), std::string_view("name")}) {
            if (const Json::Value *name = present(*object, key))
                return ChatProtocol::valueText(name);
        }
    }
    return QStringLiteral("Document");
}

Json::Array items(const Json::Value *value)
{
    Json::Array list;
    if (!value || value->is_null())
        return list;
    if (const Json::Array *array = value->if_array()) {
        for (const Json::Value &item : *array) {
            if (!item.is_null())
                list.push_back(item);
        }
        return list;
    }
    // A value that is no array becomes a list of one, so "a.jpg" gives ["a.jpg"].
    list.push_back(*value);
    return list;
}

QString storedAddress(const QString &path, const QString &storageBaseUrl)
{
    // The two parts are joined as they are, without adding a slash, so one of them has to bring
    // it.
    return path.startsWith(QLatin1String("http")) ? path : storageBaseUrl + path;
}

} // namespace ChatRoomMessages

bool ChatRoomMessageList::IdSet::contains(const Json::Value &id) const
{
    // The number 7 and the text "7" both end up as the number 7 and so are one id. insert and
    // remove must split ids the same way, or an id would be looked for in the wrong set. Null is
    // not held.
    if (const std::optional<qint64> number = integerId(id))
        return _numbers.contains(*number);
    return !id.is_null() && _texts.contains(ChatProtocol::valueText(&id));
}

void ChatRoomMessageList::IdSet::insert(const Json::Value &id)
{
    if (const std::optional<qint64> number = integerId(id))
        _numbers.insert(*number);
    else if (!id.is_null())
        _texts.insert(ChatProtocol::valueText(&id));
}

void ChatRoomMessageList::IdSet::remove(const Json::Value &id)
{
    if (const std::optional<qint64> number = integerId(id))
        _numbers.remove(*number);
    else if (!id.is_null())
        _texts.remove(ChatProtocol::valueText(&id));
}

void ChatRoomMessageList::IdSet::clear()
{
    _numbers.clear();
    _texts.clear();
}

bool ChatRoomMessageList::holds(const QString &id) const
{
    // The text is wrapped as JSON so that it takes the same path as received ids: "42" finds a
    // record whose id is the integer 42.
    return !id.isEmpty() && _ids.contains(Json::fromQString(id));
}

std::optional<std::size_t> ChatRoomMessageList::indexOf(const QString &id) const
{
    // The set turns away unknown ids in one lookup; the walk over the records is paid only for
    // held ones.
    if (!holds(id))
        return std::nullopt;
    for (std::size_t i = 0; i < _messages.size(); ++i) {
        if (_messages[i].hasId() && _messages[i].idText() == id)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> ChatRoomMessageList::_heldIndex(const ChatMessage &message) const
{
    // An id seen before is rare: only then is its record looked for.
    if (!message.hasId() || !_ids.contains(message.id))
        return std::nullopt;
    return indexOf(message.idText());
}

void ChatRoomMessageList::clear()
{
    _messages.clear();
    _ids.clear();
}

void ChatRoomMessageList::replaceAll(std::vector<ChatMessage> messages)
{
    clear();
    _ids.reserve(messages.size());
    for (ChatMessage &message : messages) {
        // A repeated id overwrites the earlier record in its slot: ids 1, 2, 1 leave two records,
        // the first slot holding the third one. The sort at the end puts it in its place.
        if (const std::optional<std::size_t> held = _heldIndex(message)) {
            _messages[*held] = std::move(message);
            continue;
        }
        if (message.hasId())
            _ids.insert(message.id);
        _messages.push_back(std::move(message));
    }
    ChatRoomMessages::sortByTime(_messages);
}

void ChatRoomMessageList::takeLastMessages(std::vector<ChatMessage> messages)
{
    // Set aside first, because replaceAll clears the list and the ids before it fills them from
    // the page.
    Messages held = std::move(_messages);
    replaceAll(std::move(messages));
    // Taken after replaceAll has dropped repeated ids, so `matched` has one flag per page record.
    const std::size_t pageSize = _messages.size();
    std::vector<bool> matched(pageSize, false);
    for (ChatMessage &message : held) {
        if (message.hasId()) {
            // The page's copy wins over the held one.
            if (_ids.contains(message.id))
                continue;
            // The ids were rebuilt from the page alone, so a surviving message has to be entered
            // again.
            _ids.insert(message.id);
        } else if (message.pending() && _matchServerCopy(message, matched)) {
            continue;
        }
        // Appended behind the page, so positions below pageSize keep pointing at page records
        // while the loop matches against them. That is why sorting waits until the loop is done.
        _messages.push_back(std::move(message));
    }
    if (_messages.size() > pageSize)
        ChatRoomMessages::sortByTime(_messages);
}

bool ChatRoomMessageList::_matchServerCopy(const ChatMessage &pending, std::vector<bool> &matched) const
{
    // The server's clock may differ a little from this one.
    constexpr qint64 clockSkewMs = 60 * 1000;
    for (std::size_t index = 0; index < matched.size(); ++index) {
        const ChatMessage &copy = _messages[index];
        // A copy is used once, so two unconfirmed "ok" messages need two server copies before both
        // go. With a pending time of 100000, a copy from 40000 on is accepted; there is no upper
        // limit.
        if (!matched[index] && copy.hasId() && copy.username == pending.username && copy.message == pending.message &&
            copy.time >= pending.time - clockSkewMs) {
            matched[index] = true;
            return true;
        }
    }
    return false;
}

std::size_t ChatRoomMessageList::prependOlder(std::vector<ChatMessage> older)
{
    std::vector<ChatMessage> before;
    before.reserve(older.size());
    for (ChatMessage &message : older) {
        // An id seen before is held, or earlier in this page: only then is its record looked for.
        if (message.hasId() && _ids.contains(message.id)) {
            const QString id = message.idText();
            // This page is searched first: its new ids are already in the set, but their records
            // are not yet in _messages, where indexOf looks.
            const auto earlier = std::find_if(before.begin(), before.end(), [&id](const ChatMessage &kept) {
                return kept.hasId() && kept.idText() == id;
            });
            if (earlier != before.end())
                *earlier = std::move(message);
            else if (const std::optional<std::size_t> held = indexOf(id))
                _messages[*held] = std::move(message);
            // A replaced record keeps its position and is not counted in the result.
            continue;
        }
        if (message.hasId())
            _ids.insert(message.id);
        before.push_back(std::move(message));
    }
    ChatRoomMessages::sortByTime(before);
    // Nothing is compared with the held messages, so the page has to be older than the first of
    // them. Inserting at the front of a deque leaves the held elements where they are.
    _messages.insert(_messages.begin(), std::make_move_iterator(before.begin()), std::make_move_iterator(before.end()));
    // The elements were moved from, but the vector keeps its size. A page of 20 with 3 held ids
    // returns 17.
    return before.size();
}

void ChatRoomMessageList::addReceived(ChatMessage message)
{
    if (const std::optional<std::size_t> held = _heldIndex(message)) {
        _messages[*held] = std::move(message);
    } else {
        if (message.hasId())
            _ids.insert(message.id);
        _messages.push_back(std::move(message));
    }
    // Cheap in the common case: a message newer than the rest leaves the list sorted, and the sort
    // returns after its first check.
    ChatRoomMessages::sortByTime(_messages);
}

void ChatRoomMessageList::addPending(ChatMessage message)
{
    message.isOptimistic = true;
    // Without an id the message stays out of _ids. Its `time` has to be set by the caller: left at
    // 0, it would move to the front at the next sort.
    message.id = nullptr;
    _messages.push_back(std::move(message));
}

std::size_t ChatRoomMessageList::removePending()
{
    // The set needs no update, since addPending stores these messages without an id.
    return std::size_t(std::erase_if(_messages, [](const ChatMessage &message) { return message.pending(); }));
}

bool ChatRoomMessageList::confirmFirstPending(const Json::Value &id)
{
    // Takes the first in list order, which fits confirmations that arrive in the order of sending.
    const auto first =
        std::find_if(_messages.begin(), _messages.end(), [](const ChatMessage &message) { return message.pending(); });
    if (first == _messages.end())
        return false;
    first->id = id;
    first->isOptimistic = false;
    // A null id still confirms the message but is not entered in the set. The record keeps its
    // position and time.
    if (first->hasId())
        _ids.insert(first->id);
    return true;
}

std::size_t ChatRoomMessageList::removeId(const QString &id)
{
    if (id.isEmpty())
        return 0;
    // Removed from the set as well, or a later message with this id would be taken for a held one.
    _ids.remove(Json::fromQString(id));
    return std::size_t(std::erase_if(
        _messages, [&id](const ChatMessage &message) { return message.hasId() && message.idText() == id; }));
}
