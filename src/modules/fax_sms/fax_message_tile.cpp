/*
 * Builds a message's tile as one row: the delivery picture, the texts and the eye button.
 * FaxRecords reads the values once, in the constructor, and the record itself is not kept, so a
 * changed message needs a new tile. A tap on the tile runs the action handed to TapFrame, while
 * the eye button passes on the document address.
 */
#include "modules/fax_sms/fax_message_tile.h"

#include "core/translations/app_translations.h"
#include "platform/tinted_picture.h"
#include "shared/utilities/bidi_text.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

FaxMessageTile::FaxMessageTile(Json::Object message, Look look, std::function<void()> onTap,
                               std::function<void(const QString &address)> onPreview, QWidget *parent)
    : FaxParts::TapFrame(std::move(onTap), parent), _icon(FaxRecords::deliveryIcon(FaxRecords::deliveryCode(message)))
{
    setObjectName(QStringLiteral("faxMessageTile"));
    // The selector is the object name set above: if the two differ, the tile loses its background
    // and rounded corners.
    setStyleSheet(QStringLiteral("#faxMessageTile { background: #F7F7FB; border-radius: 12px; }"));
    // An invalid colour stands for "no tint", for the picture below as well as for icon().
    if (!look.tinted)
        _icon.tint = QColor();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(12);
    auto *picture = new PlainLabel(this);
    picture->setObjectName(QStringLiteral("deliveryIcon"));
    picture->setPixmap(tintedPicture(_icon.asset, QSize(30, 30), _icon.tint));
    picture->setFixedSize(30, 30);
    row->addWidget(picture);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = FaxParts::label(title(message), 14, QFont::DemiBold, QStringLiteral("messageTitle"), this);
    texts->addWidget(_title);
    if (look.withNote) {
        _note = FaxParts::label(FaxRecords::text(message, "latest_note"), 13, QFont::Normal,
                                QStringLiteral("messageNote"), this);
        _note->setStyleSheet(QStringLiteral("color: #616161;"));
        texts->addWidget(_note);
    }
    row->addLayout(texts, 1);

    // Read now and captured as text, so the button needs no record later; without a "preview"
    // member, onPreview gets an empty address.
    const QString preview = FaxRecords::text(message, "preview");
    _preview = FaxParts::eyeButton([onPreview = std::move(onPreview), preview] { onPreview(preview); }, this);
    row->addWidget(_preview);
}

QString FaxMessageTile::title(const Json::Object &message)
{
    // Only the number 1 gives the incoming text; a message without a direction is titled as
    // outgoing.
    const QString direction =
        AppTranslations::tr(FaxRecords::isIncoming(message) ? QStringLiteral("Resources.Selects.incoming")
                                                            : QStringLiteral("Resources.Selects.outgoing"));
    return direction + u' ' + AppTranslations::tr(QStringLiteral("Models.Quote.date")) + u' ' +
           BidiText::isolated(FaxRecords::formatFaxDate(FaxRecords::text(message, "created_at")));
}
