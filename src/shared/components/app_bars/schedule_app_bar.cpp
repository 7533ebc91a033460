/*
 * Assembles two toolbars: one with back, title, chat and bell, the other with a menu and a title
 * in the settings colours. Back and chat navigate from here, while the bell and the menu emit
 * signals for the owner to answer. The settings title has no field of its own: its label holds it,
 * and the getter and setter find that label by object name.
 */
#include "shared/components/app_bars/schedule_app_bar.h"

#include "modules/chatV2/chat_list_screen.h"
#include "platform/start_edge.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/navigation.h"

using namespace AppBarParts;

ScheduleAppBar::ScheduleAppBar(const QString &title, QWidget *parent) : QWidget(parent)
{
    QHBoxLayout *row = nullptr;
    bar(this, ColorManager::mainColorDark, toolbarHeight, &row);
    setStartEndMargins(row, 0, 0, 4, 0);
    QToolButton *back = addLeading(row, 64, {16, 8, 0, 8}, backArrow());
    connect(back, &QToolButton::clicked, this, [this] { closeRouteOf(this); });

    QLabel *label = barText(title, QStringLiteral("DMSerifDisplay"), 28, ColorManager::white);
    label->setAlignment(Qt::AlignCenter);
    // Lets the title shrink below its text width, so a long one doesn't push the chat and bell
    // out.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label, 1);

    QToolButton *chat = iconButton(QStringLiteral("chat"),
                                   QStringLiteral("assets/icons/duotone-icons/communication/chat-1.svg"), 32, {32, 32});
    connect(chat, &QToolButton::clicked, this, [this] { navigateTo(this, new ChatListScreen); });
    row->addWidget(chat);
    row->addSpacing(8);
    QToolButton *bell = bellButton(0);
    connect(bell, &QToolButton::clicked, this, &ScheduleAppBar::endDrawerRequested);
    row->addWidget(bell);
    row->addSpacing(8);
}

SettingAppBar::SettingAppBar(const QString &title, QWidget *parent) : QWidget(parent)
{
    QHBoxLayout *row = nullptr;
    bar(this, ColorManager::secondColorSettingAppBar, toolbarHeight, &row);
    QToolButton *menu =
        addLeading(row, 50, {15, 0, 0, 0},
                   iconButton(QStringLiteral("menu"), QStringLiteral("assets/icons/duotone-icons/text/menu.svg"), 32,
                              {32, 32}, ColorManager::mainColor));
    connect(menu, &QToolButton::clicked, this, &SettingAppBar::drawerRequested);
    row->addSpacing(32);

    QLabel *label = barText(title.toUpper(), QStringLiteral("DMSerifDisplay"), 23, ColorManager::mainColor);
    label->setMinimumHeight(30);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Changes a copy of the label's font, which keeps the family and size set above and alters the
    // weight alone.
    QFont font = label->font();
    font.setWeight(QFont::Black);
    label->setFont(font);
    row->addWidget(label, 1);
}

// Returns the text as shown, so a title given as "Profile" reads back as "PROFILE". It needs a
// child label named "title".
QString SettingAppBar::title() const
{
    return findChild<QLabel *>(QStringLiteral("title"))->text();
}

void SettingAppBar::setTitle(const QString &title)
{
    // Upper-cases as the constructor does, so both ways of setting the title look alike.
    findChild<QLabel *>(QStringLiteral("title"))->setText(title.toUpper());
}
