/*
 * Lays out one fax conversation as a card, top to bottom, entirely in the constructor. The texts
 * are read from the record once and no method refreshes them, so changed data needs a new card;
 * only the two drop-downs update what they show, after a choice. Presses leave through the
 * callbacks in Actions.
 */
#include "modules/fax_sms/fax_card.h"

#include "core/translations/app_translations.h"
#include "modules/fax_sms/fax_choice_field.h"
#include "modules/fax_sms/fax_message_tile.h"
#include "modules/fax_sms/fax_records.h"
#include "shared/components/my_divider.h"
#include "shared/network/color_manager.h"
#include "widgets/formFields/text_custom_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

FaxCard::FaxCard(const Json::Object &conversation, FaxChoiceField *state, FaxChoiceField *owner, Actions actions,
                 QWidget *parent)
    : FaxParts::TapFrame(actions.openDetails, parent), _state(state), _owner(owner)
{
    setObjectName(QStringLiteral("faxCard"));
    setStyleSheet(QStringLiteral("#faxCard { background: white; border: 1px solid #E0E0E0; border-radius: 18px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 12, 12);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    _title = FaxParts::elided(FaxRecords::cardTitle(conversation), 18, QFont::Bold, QStringLiteral("cardTitle"), this);
    _title->setMaximumWidth(250);
    head->addWidget(_title, 1);
    head->addStretch();
    const QString latest = FaxRecords::latestPreview(conversation);
    // The button holds its own copies of the callback and the address, as both locals are gone
    // once the constructor returns.
    _preview = FaxParts::eyeButton([preview = actions.preview, latest] { preview(latest); }, this);
    head->addWidget(_preview);
    column->addLayout(head);

    auto *choices = new QHBoxLayout;
    choices->setSpacing(8);
    // The caller makes the two drop-downs and neither may be null; from here Qt deletes them
    // together with the card.
    state->setParent(this);
    owner->setParent(this);
    choices->addWidget(state, 1);
    choices->addWidget(owner, 1);
    column->addLayout(choices);

    column->addWidget(myDivider(this));
    auto *faxes = new QHBoxLayout;
    const Json::Array messages = FaxRecords::messages(conversation);
    _count = FaxParts::label(AppTranslations::tr(QStringLiteral("Resources.Labels.faxes")) + QStringLiteral(" : ") +
                                 QString::number(messages.size()),
                             14, QFont::DemiBold, QStringLiteral("faxCount"), this);
    faxes->addWidget(_count, 1);
    _furtherFax = FaxParts::addButton(QStringLiteral("furtherFax"), actions.furtherFax, this);
    faxes->addWidget(_furtherFax);
    column->addLayout(faxes);

    // An empty array has no front, hence the test before it. An entry that is not an object gives
    // no tile but is still counted: three entries led by a plain string show 3 and no tile.
    const Json::Object *first = messages.empty() ? nullptr : messages.front().if_object();
    if (first) {
        _tile = new FaxMessageTile(
            *first, FaxMessageTile::Look{}, [open = actions.openMessage, message = *first] { open(message); },
            actions.preview, this);
        column->addWidget(_tile);
    }
    column->addStretch();
}

// The label may show a shortened title, so an ElidedLabel is asked for its full text.
QString FaxCard::titleText() const
{
    const auto *elided = qobject_cast<const ElidedLabel *>(_title);
    return elided ? elided->fullText() : _title->text();
}
