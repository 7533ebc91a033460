/*
 * Builds the home screen's bar in one row: the menu, a part chosen by role, a stretch, then the
 * logo or the organisation's name. Roles and stored texts are read during construction, so a later
 * change does not reach an existing bar. Clicks on the menu and the bell leave as signals, while
 * the group button and the shift chip open their targets directly. A logo is fetched by a
 * coroutine that fills its label later and then emits logoSettled.
 */
#include "shared/components/app_bars/custom_app_bar.h"

#include "modules/login/cubit/role_manager.h"
#include "modules/manager/teams_information_screen.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/start_edge.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/navigation.h"
#include "shared/components/shift_actions_sheet.h"
#include "shared/local/cache_helper.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

using namespace AppBarParts;

namespace {

// A null value reads as an empty string, so callers can append to the result or show it without a
// check.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_null() ? QString() : QString::fromStdString(Json::mapText(value));
}

// Scales the image to the square's height and centres it across, so a wide picture loses its sides
// and a narrow one leaves transparent strips. With side 40, a 200 by 100 image becomes 80 by 40
// and is drawn at x = -20, showing its middle 40 pixels.
QPixmap rounded(const QImage &image, int side, int radius)
{
    const QImage scaled = image.scaledToHeight(side, Qt::SmoothTransformation);
    QPixmap canvas(side, side);
    // A new pixmap has undefined content, and the corners outside the clip are never painted.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(QPointF((side - scaled.width()) / 2.0, 0), scaled);
    painter.end();
    return canvas;
}

QPushButton *shiftChip()
{
    auto *chip = new QPushButton;
    chip->setObjectName(QStringLiteral("shiftChip"));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedHeight(30);
    chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #F9FAFB; border-radius: 10px;"
                                       " background: transparent; padding: 0 12px; }"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    QLabel *text = barText(QStringLiteral("Manage my shift"), QStringLiteral("DMSans"), 10, ColorManager::white,
                           QStringLiteral("shiftLabel"));
    QFont font = text->font();
    font.setWordSpacing(1);
    text->setFont(font);
    // The chip's style sheet reaches its children: the colour goes the same way.
    text->setStyleSheet(QStringLiteral("color: #F9FAFB; background: transparent;"));
    // Clicks on the text, and on the icon below, go to the chip.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text);
    QLabel *icon = MaterialIcon::label(MaterialIcon::adsClick, 18, Qt::white);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    // A push button works out its size from its own text and icon, which are not set here, so the
    // row's width has to be set as the minimum.
    chip->setMinimumWidth(row->sizeHint().width());
    return chip;
}

} // namespace

CustomAppBar::CustomAppBar(std::optional<QString> organizationLogo, int notificationCount, QWidget *parent)
    : QWidget(parent), _storageBase(storedText(QStringLiteral("link")) + QStringLiteral("storage/"))
{
    QHBoxLayout *row = nullptr;
    bar(this, ColorManager::mainColorDark, barHeight, &row);
    const bool customer = RoleManager::hasRole(QStringLiteral("Customer"));

    auto *leading = new QWidget;
    leading->setObjectName(QStringLiteral("leading"));
    // Without the bell, the 15 pixel margin and the 32 pixel button take 47 of the 60; the bell
    // needs the wider box.
    leading->setFixedWidth(customer ? 200 : 60);
    auto *leadingRow = new QHBoxLayout(leading);
    setStartEndMargins(leadingRow, 15, 0, 0, 0);
    leadingRow->setSpacing(8);
    QToolButton *menu = iconButton(QStringLiteral("menu"), QStringLiteral("assets/icons/duotone-icons/text/menu.svg"),
                                   32, {32, 32}, Qt::white);
    connect(menu, &QToolButton::clicked, this, &CustomAppBar::drawerRequested);
    leadingRow->addWidget(menu);
    if (customer) {
        QToolButton *bell = bellButton(notificationCount);
        connect(bell, &QToolButton::clicked, this, &CustomAppBar::endDrawerRequested);
        leadingRow->addWidget(bell);
    }
    leadingRow->addStretch();
    row->addWidget(leading);
    row->addWidget(_buildTitle());
    // Keeps the title beside the leading box and pushes the action to the far end.
    row->addStretch(1);
    row->addWidget(_buildAction(organizationLogo));
}

// The order of the tests decides for a user with several roles: an administrator who is also a
// customer gets the group button, and still the bell, which depends on the customer role alone.
QWidget *CustomAppBar::_buildTitle()
{
    if (RoleManager::hasRole(QStringLiteral("Administrator"))) {
        QToolButton *group =
            iconButton(QStringLiteral("group"), QStringLiteral("assets/icons/duotone-icons/communication/group.svg"),
                       24, {32, 32});
        connect(group, &QToolButton::clicked, this, [this] { navigateTo(this, new TeamsInformationScreen); });
        return group;
    }
    // The constructor adds the result to the row without a check, so an empty widget stands in for
    // no title.
    if (RoleManager::hasRole(QStringLiteral("Customer")))
        return new QWidget;
    QPushButton *chip = shiftChip();
    connect(chip, &QPushButton::clicked, this, [this] { showShiftActionsModal(this); });
    return chip;
}

QWidget *CustomAppBar::_buildAction(const std::optional<QString> &logo)
{
    // Only an unset optional leads to the name; a set one is always loaded as a logo.
    if (logo) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("logo"));
        label->setFixedSize(40, 40);
        auto *box = new QWidget;
        auto *boxRow = new QHBoxLayout(box);
        setStartEndMargins(boxRow, 0, 0, 16, 0);
        boxRow->addWidget(label);
        // The task is not awaited, so building the bar does not wait for the download; the label
        // stays blank until the picture or the error icon arrives.
        _loadLogo(_storageBase + *logo, label);
        return box;
    }
    QLabel *name = barText(storedText(QStringLiteral("organizationName")).toUpper(), QStringLiteral("DMSans"), 9,
                           ColorManager::white, QStringLiteral("organizationName"));
    name->setAlignment(Qt::AlignCenter);
    name->setContentsMargins(16, 16, 16, 16);
    return name;
}

// The address is taken by value because the coroutine outlives the call, and a reference to the
// caller's temporary would dangle after the first suspension.
QCoro::Task<> CustomAppBar::_loadLogo(QString url, QLabel *label)
{
    QPointer<QLabel> target(label);
    const QUrl address(url);
    const HttpHeaders noHeaders;
    const ApiResponse response = co_await ApiClient::get(address, noHeaders);
    // The bar may be destroyed during the wait. The label sits inside it, so a label that is still
    // there also means the bar exists for the signal below; otherwise nothing is emitted.
    if (!target)
        co_return;
    // A failed request and a body that is not a picture both end as a null image and get the same
    // error icon.
    const QImage image = response.isSuccess() ? QImage::fromData(response.body) : QImage();
    if (image.isNull()) {
        target->setProperty("failed", true);
        target->setAlignment(Qt::AlignCenter);
        target->setPixmap(MaterialIcon::pixmap(MaterialIcon::error, 24, Qt::white));
    } else {
        // The side matches the label's fixed 40 by 40.
        target->setPixmap(rounded(image, 40, 12));
    }
    emit logoSettled();
}

void CustomAppBar::showShiftActionsModal(QWidget *context)
{
    Navigator *navigator = Navigator::of(context);
    // Tested before the sheet is created, so none is made when there is no navigator to show it.
    if (!navigator)
        return;
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    navigator->open(new ShiftActionsSheet(ShiftEndpoints::fromStore()), options);
}
