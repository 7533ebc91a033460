#pragma once

#include "shared/utilities/json.h"

#include <QColor>
#include <QCoroTask>
#include <QString>

#include <optional>

// What the SMS screens read of a "Chatgroup" record and the calls they make
// on one conversation.
namespace SmsChat {

inline const QString model = QStringLiteral("Chatgroup");
inline const QString datePattern = QStringLiteral("yyyy-MM-dd hh:mm a");

struct StatusLook {
    QString label;
    QColor colour;
};

// 0 "New" green, 10 "Active" blue, 20 "Finished" red, 30 "Spam" grey; any other code "New".
StatusLook statusLook(const Json::Value *code);
// The code of "status" (an integer or a text of one); none otherwise.
std::optional<qint64> statusCode(const Json::Object &record);

// An id, phone or code as text: texts as they are, numbers in decimal; empty for anything else.
QString textOf(const Json::Object &record, std::string_view key);
// "client_name", else "client_phone", else "NA".
QString title(const Json::Object &record);
// "latest_chatmsg"; an empty object when it is missing or null.
Json::Object latestMessage(const Json::Object &record);
// The owner's "name"; none without an owner or a name.
std::optional<QString> ownerName(const Json::Object &record);
// "unread_count"; 0 when missing or null.
qint64 unreadCount(const Json::Object &record);
// A message's "msg" decoded from Base64 of UTF-8; shown as received when it is not.
QString messageText(const Json::Object &message);
// A message's "created_at" in the list's pattern: a text with a zone
// designator in UTC, one without as written; empty when it is not a date.
QString dateText(const Json::Object &message);
// The translation key of a message's delivery code.
QString messageStatusKey(const Json::Object &message);

// POST "markAsRead" {"chatgroups_id"}; a failure goes to the debug console only.
QCoro::Task<> markAsRead(QString id);
// POST "sendMessageFromApp" with the conversation; true when the server answered 200.
QCoro::Task<bool> sendReply(QString id, QString from, QString to, QString message);

enum class EditOutcome { Saved, Refused, Failed };
// POST "edit" {"id", "model": "Chatgroup"} with "assign_to" and "status" when given.
QCoro::Task<EditOutcome> edit(QString id, std::optional<QString> assignTo, std::optional<QString> status);

} // namespace SmsChat
