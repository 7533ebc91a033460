/*
 * Lays out a dark toolbar row once in the constructor, then shows or hides its chat and bell
 * buttons from two flags. Both flags start false, so the first refresh hides the two buttons until
 * loadingUserInfo has read the stored user record and refreshed again. The menu and the bell just
 * emit signals for the owner to answer, while chat and add open their screens from here.
 */
#include "shared/components/app_bars/custom_screen_bar.h"

#include "models/user/auth_user.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/login/cubit/role_manager.h"
#include "platform/start_edge.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/navigation.h"
#include "shared/local/hive_service.h"

#include <QLabel>
#include <QPointer>

using namespace AppBarParts;

namespace {

QWidget *titleOf(const std::optional<QString> &iconPath, const Json::Value &title)
{
    // An empty path counts as no icon, so the text title is used for it too.
    if (iconPath && !iconPath->isEmpty()) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("title"));
        label->setPixmap(assetIcon(*iconPath, 30));
        return label;
    }
    const QString text = title.is_null() ? QString() : QString::fromStdString(Json::mapText(title)).toUpper();
    QLabel *label = barText(text, QStringLiteral("DMSerifDisplay"), 20, ColorManager::white);
    // With an ignored width hint a long title can't widen the bar; it takes the space the buttons
    // leave.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

CustomScreenBar::CustomScreenBar(std::optional<QString> iconPath, Json::Value title,
                                 std::function<QWidget *()> createScreen, bool showAddButton,
                                 std::function<void()> onCreateClosed, int notificationCount, QWidget *parent)
    : QWidget(parent), _createScreen(std::move(createScreen)), _onCreateClosed(std::move(onCreateClosed))
{
    QHBoxLayout *row = nullptr;
    bar(this, ColorManager::mainColorDark, toolbarHeight, &row);
    setStartEndMargins(row, 0, 0, 4, 0);

    QToolButton *menu = addLeading(
        row, 64, {8, 8, 8, 8},
        iconButton(QStringLiteral("menu"), QStringLiteral("assets/icons/duotone-icons/text/menu.svg"), 20, {20, 30}));
    connect(menu, &QToolButton::clicked, this, &CustomScreenBar::drawerRequested);

    row->addWidget(titleOf(iconPath, title), 1);

    _chat = iconButton(QStringLiteral("chat"), QStringLiteral("assets/icons/duotone-icons/communication/chat-1.svg"),
                       32, {32, 32});
    connect(_chat, &QToolButton::clicked, this, [this] { navigateTo(this, new ChatListScreen); });
    row->addWidget(_chat);
    row->addSpacing(8);

    QToolButton *bell = bellButton(notificationCount);
    connect(bell, &QToolButton::clicked, this, &CustomScreenBar::endDrawerRequested);
    _bellButton = bell;
    row->addWidget(bell);
    row->addSpacing(8);

    if (showAddButton) {
        QToolButton *add =
            iconButton(QStringLiteral("add"), QStringLiteral("assets/icons/add-plus.svg"), 40, {48, 48}, QColor());
        connect(add, &QToolButton::clicked, this, [this] { _openCreateScreen(); });
        row->addWidget(add);
    }
    // Has to follow the creation of both buttons, since it dereferences them.
    _refresh();
    // The task is not awaited: it starts at once and refreshes the bar when the read ends,
    // possibly after the constructor has returned.
    loadingUserInfo();
}

QCoro::Task<> CustomScreenBar::loadingUserInfo()
{
    // The bar can be destroyed during the wait, so no member may be touched before this pointer is
    // checked.
    QPointer<CustomScreenBar> self(this);
    const Json::Value record = co_await HiveService::readData(QStringLiteral("authUser"));
    if (!self)
        co_return;
    // Without a stored object the flags keep their present values.
    if (record.is_object()) {
        _chatShortcut = AuthUser::appBarChatEnabled(record.get_object());
        _notification = AuthUser::notificationsEnabled(record.get_object());
    }
    _refresh();
}

QCoro::Task<> CustomScreenBar::_openCreateScreen()
{
    QPointer<CustomScreenBar> self(this);
    co_await navigateTo(this, _createScreen());
    // The callback is skipped when the bar has gone during the wait or when none was given.
    if (self && _onCreateClosed)
        _onCreateClosed();
}

void CustomScreenBar::_refresh()
{
    // Chat needs both conditions: the flag set in the record and a role other than Customer.
    _chat->setVisible(_chatShortcut && !RoleManager::hasRole(QStringLiteral("Customer")));
    _bellButton->setVisible(_notification);
}
