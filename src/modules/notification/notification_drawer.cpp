/*
 * Shows the state held by NotificationDrawerModel and sends the user's actions back to it. The
 * constructor builds a fixed frame of header, selection bar and scroll area; from then on each
 * changed() from the model runs _update, which adjusts the frame and rebuilds the content below
 * it. Buttons and items call the model, whose changes lead back to _update. Links and taps lead on
 * to NotificationNavigation. The model's slow calls are coroutines, so code here that resumes
 * after one must check that the drawer still exists before using its members.
 */
#include "modules/notification/notification_drawer.h"

#include "modules/chatV2/web_socket_manager.h"
#include "modules/notification/notification_item.h"
#include "modules/notification/notification_navigation.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/start_edge.h"
#include "widgets/text/plain_label.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor dark = QColor::fromRgba(0xFF212121);
const QColor green = QColor::fromRgba(0xFF4CAF50);
const QColor red = QColor::fromRgba(0xFFF44336);

QToolButton *toolButton(MaterialIcon::Glyph glyph, const QColor &colour, const QString &tip, const char *name,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(MaterialIcon::icon(glyph, 22, colour));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

NotificationDrawer::NotificationDrawer(QWidget *parent, NotificationDrawerModel::Clock now)
    : QWidget(parent), _model(new NotificationDrawerModel(NotificationApi(), std::move(now), this)),
      _navigation(std::make_shared<NotificationNavigation>())
{
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("notificationDrawer"));
    setStyleSheet(QStringLiteral("#notificationDrawer { background: #FAFAFA; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The two builders also set _chip, _selectionBar, _selectedCount, _spinner and
    // _selectionButtons. They and _scroll must be in place before the first _update, which uses
    // them without a null check.
    layout->addWidget(_buildHeader());
    layout->addWidget(_buildSelectionActions());
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(_scroll, 1);

    connect(_model, &NotificationDrawerModel::changed, this, &NotificationDrawer::_update);
    // The model is the receiver, so live entries reach the drawer through changed() like any other
    // change, and the connection ends when the model is destroyed with its parent.
    connect(&WebSocketManager::instance(), &WebSocketManager::notificationReceived, _model,
            &NotificationDrawerModel::handleWebSocketNotification);
    _update();
    refresh();
}

NotificationDrawer::~NotificationDrawer() = default;

QSize NotificationDrawer::sizeHint() const
{
    // Nine tenths of the window, at most 400: a window 380 wide gives 342, one 1000 wide gives
    // 400. Without a parent there is no host window to measure, so the width is 400.
    const QWidget *host = parentWidget() ? window() : nullptr;
    const int width = host ? std::min(400, host->width() * 9 / 10) : 400;
    return {width, QWidget::sizeHint().height()};
}

void NotificationDrawer::refresh()
{
    _model->initializeData(); // not awaited: the list fills in when it arrives
}

QWidget *NotificationDrawer::_buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    setStartEndMargins(row, 8, 12, 12, 12);
    QToolButton *back = toolButton(MaterialIcon::arrowBack, dark, QString(), "back", header);
    keepBackArrow(back, MaterialIcon::pixmap(MaterialIcon::arrowBack, 22, dark));
    connect(back, &QToolButton::clicked, this, &NotificationDrawer::_close);
    row->addWidget(back);
    auto *title = new PlainLabel(QStringLiteral("Notifications"), header);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #212121;"));
    row->addWidget(title);
    _chip = new PlainLabel(header);
    _chip->setObjectName(QStringLiteral("unreadChip"));
    _chip->setStyleSheet(QStringLiteral("background: #2196F3; color: white; border-radius: 10px; padding: 2px 8px;"));
    row->addWidget(_chip);
    row->addStretch();
    // Pull to refresh, as a button on the desktop.
    QToolButton *reload = toolButton(MaterialIcon::refresh, dark, QStringLiteral("Refresh"), "refresh", header);
    connect(reload, &QToolButton::clicked, this, &NotificationDrawer::refresh);
    row->addWidget(reload);
    return header;
}

QWidget *NotificationDrawer::_buildSelectionActions()
{
    _selectionBar = new QWidget(this);
    _selectionBar->setObjectName(QStringLiteral("selectionBar"));
    _selectionBar->setAttribute(Qt::WA_StyledBackground);
    _selectionBar->setStyleSheet(QStringLiteral("#selectionBar { background: #E3F2FD; }"));
    auto *row = new QHBoxLayout(_selectionBar);
    row->setContentsMargins(16, 4, 8, 4);
    _selectedCount = new PlainLabel(_selectionBar);
    _selectedCount->setObjectName(QStringLiteral("selectedCount"));
    row->addWidget(_selectedCount);
    row->addStretch();
    _spinner = new ProgressCircle(20, 2, {}, _selectionBar);
    row->addWidget(_spinner);
    QToolButton *close = toolButton(MaterialIcon::close, dark, QString(), "clearSelection", _selectionBar);
    connect(close, &QToolButton::clicked, _model, &NotificationDrawerModel::clearSelection);
    QToolButton *read =
        toolButton(MaterialIcon::doneAll, green, QStringLiteral("Mark as read"), "markSelected", _selectionBar);
    // The returned task is dropped, which does not cancel it: a QCoro coroutine runs on by itself.
    // The model reports the outcome.
    connect(read, &QToolButton::clicked, _model, [this] { _model->markSelectedAsRead(); });
    QToolButton *remove =
        toolButton(MaterialIcon::deleteIcon, red, QStringLiteral("Delete"), "deleteSelected", _selectionBar);
    connect(remove, &QToolButton::clicked, _model, [this] { _model->deleteSelectedNotifications(); });
    // Kept together so that _update can hide all three while the spinner shows, which stops a
    // second bulk action from being started with these buttons during the first.
    _selectionButtons = {close, read, remove};
    for (QToolButton *button : std::as_const(_selectionButtons))
        row->addWidget(button);
    return _selectionBar;
}

// Brings every part in line with the model instead of tracking what changed. It runs inside the
// model's emit, so it must not change the model, or it would call itself again.
void NotificationDrawer::_update()
{
    const int unread = _model->list().unreadCount();
    _chip->setText(QString::number(unread) + QStringLiteral(" new"));
    _chip->setVisible(unread > 0);
    _selectionBar->setVisible(_model->selectionMode());
    _selectedCount->setText(QString::number(_model->selection().size()) + QStringLiteral(" selected"));
    _spinner->setVisible(_model->processing());
    for (QToolButton *button : std::as_const(_selectionButtons))
        button->setVisible(!_model->processing());

    // The old list may be the sender of what led here: it goes once that is done.
    const int scrolled = _scroll->verticalScrollBar()->value();
    // Null on the first call, when no content has been set. takeWidget also gives up ownership, so
    // without deleteLater each rebuild would leave an old list behind.
    if (QWidget *old = _scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    _scroll->setWidget(_buildNotificationList());
    // The position was read before the swap, because the new content brings its own scroll range.
    // setValue keeps the value within the range the bar has at this moment.
    _scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget *NotificationDrawer::_buildNotificationList()
{
    // Tested before the rows, so an empty list that is still being read does not claim there are
    // no notifications. A refresh shows the skeleton too, even when rows are already held.
    if (_model->loading())
        return _buildLoadingSkeleton();
    if (_model->list().rows().isEmpty())
        return _buildEmptyState();
    // Has no parent here because QScrollArea::setWidget takes ownership; the same goes for the
    // empty state and the skeleton.
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("notificationList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    for (const Json::Object &notification : _model->list().rows())
        column->addWidget(_buildNotificationItem(notification));
    column->addStretch();
    return list;
}

QWidget *NotificationDrawer::_buildEmptyState()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(empty);
    column->addStretch();
    column->addWidget(MaterialIcon::label(MaterialIcon::notificationsOff, 80, QColor::fromRgba(0xFFBDBDBD), empty), 0,
                      Qt::AlignHCenter);
    auto *title = new PlainLabel(QStringLiteral("No notifications yet"), empty);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: #616161;"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *caption = new PlainLabel(QStringLiteral("You're all caught up!"), empty);
    caption->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    column->addWidget(caption, 0, Qt::AlignHCenter);
    column->addStretch();
    return empty;
}

QWidget *NotificationDrawer::_buildLoadingSkeleton()
{
    auto *skeleton = new QWidget;
    skeleton->setObjectName(QStringLiteral("loadingSkeleton"));
    auto *column = new QVBoxLayout(skeleton);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    for (int i = 0; i < 5; ++i) {
        auto *card = new QFrame(skeleton);
        card->setFixedHeight(88);
        card->setStyleSheet(QStringLiteral("background: #EEEEEE; border-radius: 12px;"));
        column->addWidget(card);
    }
    column->addStretch();
    return skeleton;
}

QWidget *NotificationDrawer::_buildNotificationItem(const Json::Object &notification)
{
    // The handlers below hold a copy of the id, not a reference to the row, since the model may
    // replace or remove its rows while the item is still on screen.
    const QString id = NotificationList::idOf(notification);
    // Selection state and time are fixed when the item is built. A later change shows only because
    // _update builds new items.
    auto *item =
        new NotificationItem(notification, _model->selectionMode(), _model->selection().contains(id), _model->now());
    connect(item, &NotificationItem::tapped, this, [this, id] { handleNotificationTap(id); });
    connect(item, &NotificationItem::selectionToggled, _model, [this, id] { _model->toggleSelection(id); });
    connect(item, &NotificationItem::markReadRequested, _model, [this, id] { _model->markAsRead(id); });
    connect(item, &NotificationItem::deleteRequested, _model, [this, id] { _model->deleteNotification(id); });
    // Captures the whole notification, so a pressed link can still be followed after its row has
    // left the list. The pressed URL itself is not passed on.
    connect(item, &NotificationItem::linkPressed, this,
            [this, notification] { _handleNotificationNavigation(notification); });
    return item;
}

// Looks the row up again by id, so a tap on an entry that has meanwhile been removed does nothing.
QCoro::Task<> NotificationDrawer::handleNotificationTap(QString id)
{
    const Json::Object *found = _model->list().find(id);
    if (!found)
        co_return;
    // Copied because found points into the model's list, which can change during the awaits below
    // and leave the pointer dangling.
    const Json::Object notification = *found;
    if (_model->selectionMode()) {
        _model->toggleSelection(id);
    } else if (NotificationList::isUnread(notification)) {
        // The drawer may be closed while the server is asked. The guard is tested before this is
        // used again. Navigation follows whether or not the marking succeeded, as markAsRead
        // reports its own failure.
        QPointer<NotificationDrawer> self(this);
        co_await _model->markAsRead(id);
        if (!self)
            co_return;
    }
    co_await _handleNotificationNavigation(notification);
}

QCoro::Task<> NotificationDrawer::_handleNotificationNavigation(Json::Object notification)
{
    // Held here, so a drawer closed meanwhile leaves the search intact.
    const std::shared_ptr<NotificationNavigation> navigation = _navigation;
    // The drawer goes along as a QPointer, which turns null if the drawer is destroyed during the
    // search. The notification is a copy owned by this coroutine, so it can be moved.
    co_await navigation->handleNotificationNavigation(QPointer<QWidget>(this), std::move(notification));
}

void NotificationDrawer::_close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

void openNotificationDrawer(QObject *context)
{
    // The drawer is created only once a navigator is found, so nothing is left without an owner
    // when there is none. Its constructor already starts the loading.
    if (Navigator *navigator = Navigator::of(context))
        navigator->open(new NotificationDrawer, RouteOptions{RouteKind::EndDrawer});
}
