#pragma once

#include "modules/fax_sms/fax_parts.h"
#include "shared/utilities/json.h"

#include <QLabel>
#include <QToolButton>

#include <functional>

class FaxChoiceField;
class FaxMessageTile;

// A fax conversation in the card grid: its title with the latest document's
// preview, the state and owner drop-downs, the number of faxes with the
// further-fax button, and the tile of its first fax.
class FaxCard : public FaxParts::TapFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openDetails;
        std::function<void(const QString &address)> preview;
        std::function<void()> furtherFax;
        std::function<void(const Json::Object &message)> openMessage;
    };

    // The card takes over the two drop-downs.
    FaxCard(const Json::Object &conversation, FaxChoiceField *state, FaxChoiceField *owner, Actions actions,
            QWidget *parent = nullptr);

    QString titleText() const;
    QToolButton *previewButton() const { return _preview; }
    QToolButton *furtherFaxButton() const { return _furtherFax; }
    QLabel *countLabel() const { return _count; }
    FaxChoiceField *stateField() const { return _state; }
    FaxChoiceField *ownerField() const { return _owner; }
    FaxMessageTile *messageTile() const { return _tile; } // null without a fax

private:
    QLabel *_title;
    QToolButton *_preview;
    FaxChoiceField *_state;
    FaxChoiceField *_owner;
    QLabel *_count;
    QToolButton *_furtherFax;
    FaxMessageTile *_tile = nullptr;
};
