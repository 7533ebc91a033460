#include "modules/fax_sms/fax_message_create_screen.h"

#include "Api/crud_api.h"
#include "core/translations/app_translations.h"
#include "modules/fax_sms/fax_states.h"
#include "shared/network/color_manager.h"
#include "widgets/container/custom_container_border.h"

#include <QHBoxLayout>

namespace {

QLabel *text(const QString &value, int size, int weight, const QString &name)
{
    auto *label = new QLabel(value);
    label->setObjectName(name);
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QString textOf(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

// The "name" of a map member such as "owner"; none when the member or its name is missing.
std::optional<QString> nameIn(const Json::Object &record, std::string_view key)
{
    const Json::Object *holder = Json::object(record, key);
    if (!holder)
        return std::nullopt;
    const QString name = textOf(*holder, "name");
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

Json::Value valueOf(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    return value ? *value : Json::Value();
}

} // namespace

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
    const QString remote = textOf(_conversation, "remote");
    const Json::Value *client = _conversation.if_contains("client");
    if (!client || client->is_null())
        return remote;
    const Json::Object *map = client->if_object();
    return (map ? textOf(*map, "name") : QString()) + QStringLiteral(" : ") + remote;
}

QString FaxMessageCreateScreen::stateText() const
{
    return FaxStates::name(valueOf(_conversation, "status"));
}

QString FaxMessageCreateScreen::ownerText() const
{
    return nameIn(_conversation, "owner").value_or(QStringLiteral("N/A"));
}

QWidget *FaxMessageCreateScreen::_buildConversationCard()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("conversationCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel *title = text(titleText(), 18, QFont::Bold, QStringLiteral("conversationTitle"));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::black.name()));
    column->addWidget(title);
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(16);
    const auto box = [](const QString &heading, const QString &value, const QString &name) {
        auto *border = new CustomContainerBorder(ColorManager::gray, CrossAxisAlignment::start, heading,
                                                 text(value, 14, QFont::DemiBold, name));
        border->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return border;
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
    if (busy())
        co_return;
    co_await _send(&CrudApi::newFaxMessage);
}

Json::Object FaxMessageCreateScreen::_body(const QString &faxPath) const
{
    return Json::Object{{"faxgroups_id", Json::fromQString(textOf(_conversation, "id"))},
                        {"fax_path", Json::fromQString(faxPath)},
                        {"remote", valueOf(_conversation, "remote")},
                        {"local", valueOf(_conversation, "local")}};
}
