#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The room lists a user keeps on this computer: named sets of rooms under
// "chatsLists" followed by the user's id in the box, with All, Direct and
// Group standing for every room, the direct rooms and the group rooms.
class ChatRoomLists {
public:
    // "chatsLists" followed by the key-value "id".
    static QString storageKey();
    // All, Direct and Group, with no rooms.
    static Json::Array defaults();

    // The stored lists; the defaults when none are stored (nothing is written).
    static QCoro::Task<Json::Array> read();
    // Appends a list to the stored ones, after the defaults when none are stored.
    static QCoro::Task<> add(QString name, QList<qint64> roomIds);
    static QCoro::Task<> write(Json::Array lists);

    // The lists without every one whose lower-cased name is that of `name`.
    static Json::Array withoutName(const Json::Array &lists, const QString &name);

    static QString nameOf(const Json::Object &list);
    static QList<qint64> roomIdsOf(const Json::Object &list);
    // Whether the name is exactly "all", "direct" or "group".
    static bool isTypeName(const QString &name);
    // The name with the first character of each word in upper case.
    static QString chipLabel(const QString &name);
    // The room's "id" as a whole number, when it is one or the text of one.
    static std::optional<qint64> roomNumber(const Json::Object &room);
    // The room's "id"; null without one. Read for every room at each redraw.
    static const Json::Value *idOf(const Json::Object &room);

    // The room records the filter shows, in their given order: every room for
    // "all"; for "direct" and "group" the rooms of that type; then, with a
    // selection, only the selected rooms.
    static std::vector<const Json::Object *> filteredRooms(const Json::Array &rooms, const QString &filterName,
                                                           const QList<qint64> &selected);
};
