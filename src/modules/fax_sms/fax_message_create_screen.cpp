/*
 * Adds a card with the conversation's contact, state and owner to the shared fax form and supplies
 * the request body for one more fax. The send button calls createNewFaxMessage, which passes the
 * CrudApi post function to the base class's _send; that in turn calls back into _body once the
 * attachment has a server path. The card and the body both read the conversation record, which is
 * not changed after construction.
 */
#include "modules/fax_sms/fax_message_create_screen.h"

#include "Api/crud_api.h"
#include "core/translations/app_translations.h"
#include "modules/fax_sms/fax_parts.h"
#include "modules/fax_sms/fax_records.h"
#include "shared/network/color_manager.h"

#include <QHBoxLayout>

// The record is moved into its member before the body runs, because the card built below reads it
// there. The card goes into fields(), above the attachment area.
FaxMessageCreateScreen::FaxMessageCreateScreen(Json::Object conversation, QWidget *parent)
    : FaxFormScreen(QStringLiteral("NEW FAX MESSAGE"), parent), _conversation(std::move(conversation))
{
    setObjectName(QStringLiteral("faxMessageCreateScreen"));
    fields()->addWidget(_buildConversationCard());
    addAttachmentArea(AppTranslations::tr(QStringLiteral("Resources.Labels.files")),
                      AppTranslations::tr(QStringLiteral("Resources.Sections.empty")),
                      AppTranslations::tr(QStringLiteral("Resources.Actions.send")), [this] { createNewFaxMessage(); });
}

QString FaxMessageCreateScreen::titleText() const
{
    return FaxRecords::contactLine(_conversation);
}

QString FaxMessageCreateScreen::stateText() const
{
    return FaxRecords::stateName(_conversation);
}

QString FaxMessageCreateScreen::ownerText() const
{
    return FaxRecords::ownerName(_conversation);
}

QWidget *FaxMessageCreateScreen::_buildConversationCard()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("conversationCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel *title = FaxParts::label(titleText(), 18, QFont::Bold, QStringLiteral("conversationTitle"));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::black.name()));
    column->addWidget(title);
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(16);
    const auto box = [](const QString &heading, const QString &value, const QString &name) {
        return FaxParts::box(heading, FaxParts::label(value, 14, QFont::DemiBold, name));
    };
    boxes->addWidget(
        box(AppTranslations::tr(QStringLiteral("Models.FaxGroup.state")), stateText(), QStringLiteral("stateText")));
    boxes->addWidget(
        box(AppTranslations::tr(QStringLiteral("Models.FaxGroup.owner")), ownerText(), QStringLiteral("ownerText")));
    column->addLayout(boxes);
    return card;
}

QCoro::Task<> FaxMessageCreateScreen::createNewFaxMessage()
{
    // A second call while a fax is on its way ends here, so the same fax is not posted twice.
    if (busy())
        co_return;
    co_await _send(&CrudApi::newFaxMessage);
}

// "remote" and "local" are copied as the JSON values they are, whatever their type. Both keys are
// always present: a conversation without "local" sends it as null.
Json::Object FaxMessageCreateScreen::_body(const QString &faxPath) const
{
    return Json::Object{{"faxgroups_id", Json::fromQString(FaxRecords::text(_conversation, "id"))},
                        {"fax_path", Json::fromQString(faxPath)},
                        {"remote", _conversation.contains("remote") ? _conversation.at("remote") : Json::Value()},
                        {"local", _conversation.contains("local") ? _conversation.at("local") : Json::Value()}};
}
