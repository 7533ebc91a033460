/*
 * Builds the side menu, opened as a drawer: an organization header, a user card, and a scrolling
 * area that holds a spinner until the permissions and the stored user record have been read. These
 * facts go to buildSideMenu, and each entry it returns becomes a button that carries its route. A
 * click marks the entry, saves its route, closes the drawer and replaces the page beneath it.
 * Pictures are fetched by separate coroutines, so the menu does not wait for them. The drawer can
 * be deleted while a coroutine is suspended, hence the QPointers tested after resuming.
 */
#include "shared/components/slide_menu_drawer.h"

#include "Api/api_client.h"
#include "modules/login/cubit/permission_manager.h"
#include "modules/login/cubit/role_manager.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgRenderer>

Q_LOGGING_CATEGORY(lcSideMenu, "orvane.sidemenu")

namespace {

constexpr int avatarSize = 56;
constexpr int iconSize = 20;

// A missing key or a value that is not a string gives an empty text, which callers treat as not
// stored.
QString stored(const char *key)
{
    const Json::Value value = CacheHelper::getData(QString::fromLatin1(key));
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// Adds no slash after the stored link, so the link has to end in one: "host/" and "a.png" give
// "host/storage/a.png".
QString storageAddress(const QString &path)
{
    return stored("link") + QStringLiteral("storage/") + path;
}

// The asset drawn in the colour; the menu glyph when the asset is not bundled.
QPixmap assetPixmap(const QString &asset, bool isSvg, const QColor &color)
{
    const QString path = QStringLiteral(":/") + asset;
    if (!QFile::exists(path))
        return MaterialIcon::pixmap(MaterialIcon::list, iconSize, color);
    QPixmap image(iconSize, iconSize);
    // A new pixmap has undefined content, and the recolouring below depends on the alpha, so it
    // has to start transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isSvg)
        QSvgRenderer(path).render(&painter, QRectF(0, 0, iconSize, iconSize));
    else
        painter.drawImage(QRectF(0, 0, iconSize, iconSize), QImage(path));
    // SourceIn keeps the alpha of what was drawn and swaps its colours for the given one, so one
    // asset serves both the selected and the plain look. A picture without transparency would turn
    // into a solid square.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

// Scales the picture until it covers the square, then draws it from the top left. A 200 by 100
// picture at size 56 becomes 112 by 56, and the circle shows its left half.
QPixmap circled(const QPixmap &source, int size)
{
    QPixmap result(size, size);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(0, 0, size, size);
    painter.setClipPath(clip);
    painter.drawPixmap(0, 0, source.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return result;
}

QPixmap defaultAvatar(int size)
{
    QPixmap result(size, size);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xEE, 0xEE, 0xEE));
    painter.drawEllipse(0, 0, size, size);
    // The glyph takes half the size and is centred: for 56 it is 28 wide and starts at 14.
    const int glyph = size / 2;
    painter.drawPixmap((size - glyph) / 2, (size - glyph) / 2,
                       MaterialIcon::pixmap(MaterialIcon::person, glyph, QColor(0x9E, 0x9E, 0x9E)));
    return result;
}

} // namespace

SideMenuDrawer::SideMenuDrawer(QString routeName, QWidget *parent)
    : QWidget(parent), _currentScreen(std::move(routeName))
{
    setObjectName(QStringLiteral("sideMenu"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 24, 16, 16);
    column->setSpacing(16);
    column->addWidget(_buildLogoSection());
    column->addWidget(_buildUserProfile());

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    _menu = new QVBoxLayout(content);
    _menu->setContentsMargins(0, 0, 0, 0);
    _menu->setSpacing(6);
    // Holds the spinner for now; _buildMenuItems replaces this widget as a whole on each rebuild.
    _menuArea = new QWidget(content);
    auto *spinner = new QVBoxLayout(_menuArea);
    spinner->addWidget(new ProgressCircle(24, 3), 0, Qt::AlignHCenter);
    _menu->addWidget(_menuArea);
    // Keeps the menu at the top. Rebuilt menus are inserted at index 0, so the stretch stays below
    // them.
    _menu->addStretch();
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // Has to come last: the coroutine runs in this call until it first suspends, and it ends by
    // using _menu and emitting redrawn, which the user card connects to while it is built.
    _initializePermissions();
}

// Does nothing when the context has no navigator. The route name decides which entry is drawn as
// selected.
void SideMenuDrawer::open(QWidget *context, const QString &routeName)
{
    if (Navigator *navigator = Navigator::of(context)) {
        RouteOptions options;
        options.kind = RouteKind::StartDrawer;
        navigator->open(new SideMenuDrawer(routeName), options);
    }
}

// Runs the test only for a name not yet in the cache. A false result is cached too, so a refusal
// is not tested again.
bool SideMenuDrawer::_getCachedPermission(const QString &name, const std::function<bool()> &test)
{
    if (const auto cached = _permissionCache.constFind(name); cached != _permissionCache.cend())
        return *cached;
    const bool value = test();
    _permissionCache.insert(name, value);
    return value;
}

QCoro::Task<> SideMenuDrawer::_initializePermissions()
{
    if (_loaded)
        co_return;
    const QPointer<SideMenuDrawer> self(this);
    _facts.isCustomer = RoleManager::hasRole(QStringLiteral("Customer"));
    _facts.isAdministration = RoleManager::isAdministrationAccount();
    // The permission names come from the same table the menu uses, so a flag added there is picked
    // up here without a change.
    for (const auto &[name, code] : sideMenuPermissionCodes())
        _facts.permissions.insert(
            name, _getCachedPermission(name, [code] { return PermissionManager::hasPermission(code); }));
    _facts.invoices = PermissionManager::hasPermission(26020);
    // Awaited before the menu is built, because the marketplace flag and the delivery types come
    // from the record. When there is no usable record, the menu is still built, with those facts
    // at their defaults.
    co_await _loadUserData();
    if (!self)
        co_return;
    _loaded = true;
    _buildMenuItems();
}

// Fills in the picture path, the marketplace flag and the delivery types. Types are appended
// without clearing the list, so this should run once for a drawer; a second run would repeat them.
QCoro::Task<> SideMenuDrawer::_loadUserData()
{
    const QPointer<SideMenuDrawer> self(this);
    const Json::Value record = co_await HiveService::readData(QStringLiteral("authUser"));
    if (!self || !record.is_object())
        co_return;
    const Json::Object &user = record.get_object();
    const Json::Value *image = user.if_contains("image");
    // Read before the other fields are checked, so a record with a malformed field still supplies
    // the picture.
    _image = image && image->is_string() ? std::optional<QString>(Json::toQString(image->get_string())) : std::nullopt;
    const Json::Value *market = user.if_contains("market_place");
    const Json::Value *types = user.if_contains("delivery_types");
    QString failure;
    // Absent and null both count as false. Any other type that is not a boolean also leaves the
    // delivery types unread, so both facts keep their defaults.
    if (market && !market->is_null() && !market->is_bool()) {
        failure = QStringLiteral("\"market_place\" is not a boolean");
    } else {
        _facts.marketPlace = market && market->is_bool() && market->get_bool();
        if (types && !types->is_null() && !types->is_object()) {
            failure = QStringLiteral("\"delivery_types\" is not a map");
        } else if (types && types->is_object()) {
            for (const auto &type : types->get_object()) {
                const QString key = QString::fromUtf8(type.key().data(), qsizetype(type.key().size()));
                // A label that is not a text shows its key.
                const QString label = type.value().is_string() ? Json::toQString(type.value().get_string()) : key;
                _facts.deliveryTypes.append({key, label});
            }
            _facts.hasDeliveryTypes = !_facts.deliveryTypes.isEmpty();
        }
    }
    // Stored under the key _buildUserProfile reads first, so a drawer opened later need not wait
    // for the record.
    if (_image)
        co_await CacheHelper::saveData(QStringLiteral("image"), Json::fromQString(*_image));
    // Touches only a local, since the drawer may have been deleted during the save.
    if (!failure.isEmpty())
        qCInfo(lcSideMenu).noquote() << QStringLiteral("Error fetching user data: ") + failure;
}

// Finds the buttons by the object name and the "route" property that _buildMenuItem sets; changing
// either there breaks this lookup and entry().
QStringList SideMenuDrawer::entryRoutes() const
{
    QStringList routes;
    for (const QPushButton *item : findChildren<QPushButton *>(QStringLiteral("menuItem")))
        routes.append(item->property("route").toString());
    return routes;
}

// The first button with the route, or null when the menu has none, as while the spinner is still
// showing.
QPushButton *SideMenuDrawer::entry(const QString &route) const
{
    for (QPushButton *item : findChildren<QPushButton *>(QStringLiteral("menuItem"))) {
        if (item->property("route").toString() == route)
            return item;
    }
    return nullptr;
}

// Runs once the facts are loaded and again on each accepted click, to move the highlight.
void SideMenuDrawer::_buildMenuItems()
{
    if (_menuArea) {
        _menu->removeWidget(_menuArea);
        _menuArea->hide();
        // Deferred because a click reaches this code from inside the clicked signal of a button in
        // the old area; deleting it at once would destroy the sender while it is still emitting.
        // Hiding it first keeps it from showing until then.
        _menuArea->deleteLater();
    }
    _menuArea = new QWidget(_menu->parentWidget());
    auto *column = new QVBoxLayout(_menuArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const SideMenuSection &section : buildSideMenu(_facts))
        column->addWidget(_buildSection(section));
    _menu->insertWidget(0, _menuArea);
    // Tells the user card that _image has been read and may be used.
    emit redrawn();
}

QWidget *SideMenuDrawer::_buildSection(const SideMenuSection &section)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!section.title.isEmpty()) {
        auto *header = new PlainLabel(section.title.toUpper());
        header->setObjectName(QStringLiteral("sectionTitle"));
        // The accent bar on the leading side.
        const QString side = layoutDirection() == Qt::LeftToRight ? QStringLiteral("left") : QStringLiteral("right");
        // The side is fixed when the header is built, so a changed layout direction shows only
        // after the next rebuild.
        header->setStyleSheet(QStringLiteral("QLabel { color: #757575; font-weight: bold; font-size: 11px;"
                                             " border-%2: 3px solid %1; padding-%2: 6px; margin-top: 8px; }")
                                  .arg(ColorManager::mainColor.name(), side));
        alignToLeadingEdge(header);
        column->addWidget(header);
    }
    for (const SideMenuEntry &entry : section.entries)
        column->addWidget(_buildMenuItem(entry));
    return box;
}

QWidget *SideMenuDrawer::_buildMenuItem(const SideMenuEntry &entry)
{
    const bool selected = entry.route == _currentScreen;
    auto *item = new QPushButton;
    item->setObjectName(QStringLiteral("menuItem"));
    item->setProperty("route", entry.route);
    item->setProperty("selected", selected);
    item->setAccessibleName(entry.label);
    item->setFixedHeight(52);
    item->setCursor(Qt::PointingHandCursor);
    item->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; border: none; border-radius: 12px; }")
                                       .arg(ColorManager::mainColor.name())
                                 : QStringLiteral("QPushButton { background: transparent; border: 1px solid #E0E0E0;"
                                                  " border-radius: 12px; }"));
    const QColor foreground = selected ? QColor(Qt::white) : ColorManager::mainColor;
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(12, 0, 12, 0);
    // The icon in a small tile with curved corners.
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("iconTile"));
    // The 20 wide icon in a tile of 32 leaves 6 on each side.
    icon->setFixedSize(iconSize + 12, iconSize + 12);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(assetPixmap(entry.icon, entry.isSvg, foreground));
    QColor tile = selected ? QColor(Qt::white) : ColorManager::mainColor;
    tile.setAlphaF(selected ? 0.2 : 0.1);
    // HexArgb keeps the alpha set above; the plain name() would drop it and give a solid tile.
    icon->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(tile.name(QColor::HexArgb)));
    row->addWidget(icon);
    auto *label = new PlainLabel(entry.label);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(selected ? QStringLiteral("QLabel { color: white; font-weight: 600; }")
                                  : QStringLiteral("QLabel { color: #212121; }"));
    alignToLeadingEdge(label);
    row->addWidget(label, 1);
    if (entry.showArrow) {
        auto *arrow = new QLabel;
        const MaterialIcon::Glyph glyph =
            layoutDirection() == Qt::LeftToRight ? MaterialIcon::arrowForwardIos : MaterialIcon::arrowBackIos;
        arrow->setPixmap(MaterialIcon::pixmap(glyph, 14, selected ? QColor(Qt::white) : QColor(0x9E, 0x9E, 0x9E)));
        row->addWidget(arrow);
    }
    // Route and factory are captured by value, because the entry belongs to a temporary list that
    // is gone once the menu is built.
    connect(item, &QPushButton::clicked, this,
            [this, route = entry.route, make = entry.make] { _handleNavigation(route, make); });
    return item;
}

// Takes its arguments by value: the rebuild below schedules the clicked button for deletion, and
// the lambda holding the originals goes with it while this coroutine is suspended.
QCoro::Task<> SideMenuDrawer::_handleNavigation(QString routeName, std::function<QWidget *()> make)
{
    const QPointer<SideMenuDrawer> self(this);
    const QPointer<Navigator> navigator = Navigator::of(this);
    // Ignores clicks on a drawer the navigator no longer lists, such as a second click after it
    // was closed.
    if (!navigator || !navigator->routes().contains(this))
        co_return;
    _currentScreen = routeName;
    // Before the save, so that the highlight moves without waiting for the storage.
    _buildMenuItems();
    co_await CacheHelper::saveData(QStringLiteral("current_page"), Json::fromQString(routeName));
    // The drawer may have been closed or deleted during the save. The navigation is dropped then,
    // though the route has already been stored.
    if (!self || !navigator || !navigator->routes().contains(self.data()))
        co_return;
    // The page under the drawer is the host.
    const QList<QWidget *> routes = navigator->routes();
    // With the routes [home, drawer] the place is 1 and the host is home. At place 0, or -1 when
    // not found, there is no host.
    const qsizetype place = routes.indexOf(self.data());
    const QPointer<QWidget> host = place > 0 ? routes.at(place - 1) : nullptr;
    // Closed before the test below, since the host can be on top only once the drawer is off it.
    // From here on only locals are used, as the drawer may be gone.
    navigator->close(self.data());
    // The replacement takes the place of the top page, so it is made only when that page is the
    // host. The new page is not created otherwise.
    if (host && navigator->top() == host.data())
        navigator->pushReplacement(make());
    else
        qCInfo(lcSideMenu).noquote() << "Navigation error: the page that opened the menu is gone";
}

QWidget *SideMenuDrawer::_buildOrgName(const QString &name)
{
    auto *card = new PlainLabel(name.toUpper());
    card->setObjectName(QStringLiteral("organizationName"));
    card->setAlignment(Qt::AlignCenter);
    card->setWordWrap(true);
    card->setMaximumHeight(card->fontMetrics().lineSpacing() * 2 + 4);
    card->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; font-size: 16px; color: %1; }")
                            .arg(ColorManager::mainColor.name()));
    return card;
}

QWidget *SideMenuDrawer::_buildLogoSection()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    const QString logo = stored("organizationLogo");
    QLabel *name = qobject_cast<QLabel *>(_buildOrgName(stored("organizationName")));
    column->addWidget(name);
    // With a logo, both the name and the picture stay hidden until the request ends, and then one
    // of them is shown. Without one, the name simply stays visible.
    if (!logo.isEmpty()) {
        auto *picture = new QLabel;
        picture->setObjectName(QStringLiteral("logo"));
        picture->setAlignment(Qt::AlignCenter);
        picture->setFixedHeight(70);
        picture->setStyleSheet(QStringLiteral("QLabel { background: white; border-radius: 12px; }"));
        picture->hide();
        column->addWidget(picture);
        name->hide();
        // The name card comes back when the picture does not load.
        [](QPointer<QLabel> picture, QPointer<QLabel> name, QString url) -> QCoro::Task<> {
            // The lambda captures nothing on purpose: the lambda object is gone once the first
            // suspension returns to the caller, while its parameters live on in the coroutine's
            // frame.
            const QUrl address(url);
            const HttpHeaders noHeaders;
            const ApiResponse response = co_await ApiClient::get(address, noHeaders);
            QPixmap image;
            if (!picture || !name)
                co_return;
            // A body that is not a readable image counts as a failure too, and brings back the
            // name.
            if (response.isSuccess() && image.loadFromData(response.body)) {
                // A height of 54 in a label of 70 leaves 8 above and below.
                picture->setPixmap(image.scaledToHeight(54, Qt::SmoothTransformation));
                picture->show();
            } else {
                name->show();
            }
        }(picture, name, storageAddress(logo));
    }
    return section;
}

QWidget *SideMenuDrawer::_buildUserProfile()
{
    auto *card = new QWidget;
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *avatar = new QLabel;
    avatar->setObjectName(QStringLiteral("avatar"));
    // The border of 2.5 on each side adds 5 to the picture's 56, so the border does not cover it.
    avatar->setFixedSize(avatarSize + 5, avatarSize + 5);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("QLabel { border: 2.5px solid %1; border-radius: %2px; }")
                              .arg(ColorManager::mainColor.name())
                              .arg((avatarSize + 5) / 2));
    // Shown until a picture arrives, and kept when none does.
    avatar->setPixmap(defaultAvatar(avatarSize));
    row->addWidget(avatar);
    const QString name = stored("name");
    auto *label = new PlainLabel(name.isEmpty() ? QStringLiteral("User") : name);
    label->setObjectName(QStringLiteral("userName"));
    alignToLeadingEdge(label);
    label->setStyleSheet(QStringLiteral("QLabel { font-weight: 600; font-size: 15px; }"));
    row->addWidget(label, 1);
    // The stored picture first, else the user record's, read once the record is in.
    const QString path = stored("image");
    if (!path.isEmpty())
        _loadPicture(avatar, path);
    else
        connect(this, &SideMenuDrawer::redrawn, avatar, [this, avatar] {
            // The redrawn signal is emitted on every rebuild, so the "loading" property lets only
            // the first one with a picture start a request. It is not reset, so a failed request
            // is not repeated.
            if (_image && !_image->isEmpty() && !avatar->property("loading").toBool()) {
                avatar->setProperty("loading", true);
                _loadPicture(avatar, *_image);
            }
        });
    return card;
}

// Uses only the target and locals after the wait, so checking the target is enough even if the
// drawer is gone. On a failed request or an unreadable image the avatar stays as it was.
QCoro::Task<> SideMenuDrawer::_loadPicture(QPointer<QLabel> target, QString path)
{
    // Named first: GCC 12 mishandles temporaries in co_await arguments.
    const QUrl address(storageAddress(path));
    const HttpHeaders noHeaders;
    const ApiResponse response = co_await ApiClient::get(address, noHeaders);
    if (!target)
        co_return;
    QPixmap image;
    if (response.isSuccess() && image.loadFromData(response.body))
        target->setPixmap(circled(image, avatarSize));
}
