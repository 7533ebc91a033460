#pragma once

#include "modules/fax_sms/fax_parts.h"
#include "modules/fax_sms/fax_records.h"
#include "shared/utilities/json.h"

#include <QLabel>
#include <QToolButton>

// One fax message as a flat tile: its delivery icon, direction and date, and
// an eye button for its document; the details screen shows its note too.
class FaxMessageTile : public FaxParts::TapFrame {
    Q_OBJECT
public:
    struct Look {
        bool tinted = true;    // the icon in its delivery colour, else in the picture's own
        bool withNote = false; // "latest_note" under the title
    };

    FaxMessageTile(Json::Object message, Look look, std::function<void()> onTap,
                   std::function<void(const QString &address)> onPreview, QWidget *parent = nullptr);

    // "Incoming" or "Outgoing", the date label and the fax date, blank apart.
    static QString title(const Json::Object &message);

    // The picture drawn and its tint; no valid tint when drawn untinted.
    FaxRecords::DeliveryIcon icon() const { return _icon; }
    QLabel *titleLabel() const { return _title; }
    QLabel *noteLabel() const { return _note; } // null without the note
    QToolButton *previewButton() const { return _preview; }

private:
    FaxRecords::DeliveryIcon _icon;
    QLabel *_title;
    QLabel *_note = nullptr;
    QToolButton *_preview;
};
