#pragma once

#include "shared/utilities/json.h"

#include <QLabel>
#include <QList>
#include <QWidget>

class FaxMessageTile;

// One fax conversation, read-only, as it was handed over: the remote party,
// the organisation's number, the state, the contact's kind and the owner, and
// every fax of the conversation with its delivery state and latest note.
class FaxDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit FaxDetailsScreen(Json::Object conversation, QWidget *parent = nullptr);

    const Json::Object &conversation() const { return _conversation; }
    // The value shown in the box of that object name ("contactName", "localNumber",
    // "stateName", "sourceKind", "faxNumber", "ownerName").
    QString shownValue(const QString &name) const;
    QList<FaxMessageTile *> messageTiles() const { return _tiles; }

private:
    QWidget *_buildHeaderBoxes();
    FaxMessageTile *getFaxMessage(const Json::Object &message);

    Json::Object _conversation;
    QList<FaxMessageTile *> _tiles;
};
