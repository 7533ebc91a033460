/*
 * Lays out the chat room page and keeps it in step with the screen's state. build() creates the
 * widgets on its first call, and on every call refreshes the input bar, the selected files, the
 * title, the connection banner and the page that the message stack shows. messagesView() chooses
 * that page from the held messages and the loading flag. The list view pulls its data through
 * callbacks into the screen and reports taps back by signals. A success card floats outside the
 * layout, so it is placed by hand when created and on each resize.
 */
#include "modules/chatV2/chat_back_button.h"
#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/chatV2/web_socket_manager.h"
#include "platform/device_feedback.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/queue_views.h"
#include "shared/network/color_manager.h"
#include "widgets/chat/initials_avatar.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace std::chrono_literals;

namespace {

constexpr int appBarHeight = 80;
constexpr int roomPictureDiameter = 50;
const QColor darkViolet = QColor::fromRgba(0xFF4A148C);
const QColor bannerFill = QColor::fromRgba(0xFFFFE0B2);
const QColor bannerInk = QColor::fromRgba(0xFFE65100);
const QColor emptyGrey = QColor::fromRgba(0xFF9E9E9E);

// Style sheets read eight hex digits as alpha, red, green, blue, so the alpha is kept: bannerFill
// becomes "#ffffe0b2".
QString css(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// The room's bar: a diagonal gradient from the main colour to dark violet.
class GradientBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, ColorManager::mainColor);
        gradient.setColorAt(1, darkViolet);
        painter.fillRect(rect(), gradient);
    }
};

// The "Deleted Successfully" card: a green gradient with a check mark.
class SuccessCard : public QWidget {
public:
    explicit SuccessCard(QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        auto *check = MaterialIcon::label(MaterialIcon::check, 20, Qt::white, this);
        // A 32 pixel square with a 16 pixel radius comes out as a circle, and 64 of 255 makes its
        // white about a quarter opaque.
        check->setFixedSize(32, 32);
        check->setAlignment(Qt::AlignCenter);
        check->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 64); border-radius: 16px;"));
        row->addWidget(check);
        auto *text =
            QueueViews::textLabel(QStringLiteral("Deleted Successfully"), 15, QFont::DemiBold, Qt::white, this);
        text->setObjectName(QStringLiteral("successText"));
        row->addWidget(text, 1);
        // The same height as in _placeSuccessOverlay(). The growth animation has to override it at
        // each frame.
        setFixedHeight(56);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor::fromRgba(0xFF66BB6A));
        gradient.setColorAt(1, QColor::fromRgba(0xFF43A047));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(rect(), 16, 16);
    }
};

} // namespace

// Held messages win over loading: the ring needs an empty list and _isLoading, so a reload with
// messages on hand leaves them in view.
ChatScreen::MessagesView ChatScreen::messagesView() const
{
    if (_messages.empty())
        return _isLoading ? MessagesView::ring : MessagesView::emptyState;
    return MessagesView::list;
}

// Any state other than connected counts, not just a dropped connection.
bool ChatScreen::showsConnectionBanner() const
{
    return _webSocketManager.connectionState() != ConnectionState::connected;
}

// Can be called again whenever the state changes. The refresh after the first block relies on the
// pointers which that block fills.
void ChatScreen::build()
{
    // _list doubles as the mark that the page is built, since _buildMessagesList() sets it.
    // Without this check each call would add another set of widgets.
    if (!_list) {
        setObjectName(QStringLiteral("chatScreen"));
        body()->setContentsMargins(0, 0, 0, 0);
        body()->setSpacing(0);
        setAppBar(_buildAppBar());
        body()->addWidget(_buildConnectionBanner());
        body()->addWidget(_buildMessagesList(), 1);
        body()->addWidget(_buildMessageInput());
    }
    _updateInputBar();
    _buildSelectedFiles();
    // The label is created with _roomName as its text; the name of the user found under _roomName
    // replaces it here, so user data that arrives later shows at the next build().
    _titleLabel->setText(Json::text(getUserByUsername(_roomName), "name"));
    _connectionBanner->setVisible(showsConnectionBanner());
    switch (messagesView()) {
    // The stack's page is the widget around the ring, and setCurrentWidget() accepts only a widget
    // that the stack holds.
    case MessagesView::ring: _messagesArea->setCurrentWidget(_ring->parentWidget()); break;
    case MessagesView::emptyState: _messagesArea->setCurrentWidget(_emptyState); break;
    case MessagesView::list: _messagesArea->setCurrentWidget(_list); break;
    }
}

QWidget *ChatScreen::_buildAppBar()
{
    auto *bar = new GradientBar(this);
    bar->setObjectName(QStringLiteral("chatRoomBar"));
    bar->setFixedHeight(appBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(12);
    // Whether the button shows is settled in showEvent(), where the page's place among the routes
    // is looked up.
    _backButton = new ChatBackButton(this, bar);
    _backButton->setObjectName(QStringLiteral("chatRoomBack"));
    row->addWidget(_backButton);

    InitialsAvatar::Look look;
    look.diameter = roomPictureDiameter;
    look.fontSize = 18;
    _roomPicture = new InitialsAvatar(_roomName, _roomImage, look, QLatin1String(InitialsAvatar::personFallback), bar);
    _roomPicture->setObjectName(QStringLiteral("roomPicture"));
    row->addWidget(_roomPicture);

    _titleLabel = QueueViews::textLabel(_roomName, 16, QFont::DemiBold, Qt::white, bar);
    _titleLabel->setObjectName(QStringLiteral("chatRoomTitle"));
    // Only the title stretches, which keeps the picture beside the back button and the menu at the
    // right edge.
    row->addWidget(_titleLabel, 1);

    _menuButton = new QToolButton(bar);
    _menuButton->setObjectName(QStringLiteral("chatRoomMenu"));
    _menuButton->setAutoRaise(true);
    _menuButton->setCursor(Qt::PointingHandCursor);
    _menuButton->setIcon(MaterialIcon::icon(MaterialIcon::moreVert, 24, Qt::white));
    _menuButton->setIconSize(QSize(24, 24));
    connect(_menuButton, &QToolButton::clicked, this, &ChatScreen::_requestRoomUsers);
    row->addWidget(_menuButton);
    return bar;
}

QWidget *ChatScreen::_buildConnectionBanner()
{
    _connectionBanner = new QWidget(this);
    _connectionBanner->setObjectName(QStringLiteral("connectionBanner"));
    _connectionBanner->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the fill on the banner itself; a bare rule would pass down to its icon
    // and text as well.
    _connectionBanner->setStyleSheet(QStringLiteral("#connectionBanner { background: %1; }").arg(css(bannerFill)));
    auto *row = new QHBoxLayout(_connectionBanner);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    row->addWidget(MaterialIcon::label(MaterialIcon::wifiOff, 16, bannerInk, _connectionBanner));
    auto *text = QueueViews::textLabel(QStringLiteral("Connection lost. Trying to reconnect..."), 12, QFont::Normal,
                                       bannerInk, _connectionBanner);
    text->setObjectName(QStringLiteral("connectionBannerText"));
    row->addWidget(text, 1);
    return _connectionBanner;
}

// Fills the stack with its three pages. _messagesArea has to be set before _buildEmptyState()
// runs, because that method makes its page a child of it.
QWidget *ChatScreen::_buildMessagesList()
{
    _messagesArea = new QStackedWidget(this);
    _messagesArea->setObjectName(QStringLiteral("messagesArea"));
    // A stack stretches its pages over its whole area, so the ring sits inside a page whose layout
    // can centre it.
    auto *ringPage = new QWidget(_messagesArea);
    _ring = new ProgressCircle(36, 4, ColorManager::mainColor, ringPage);
    auto *ringColumn = new QVBoxLayout(ringPage);
    ringColumn->addWidget(_ring, 0, Qt::AlignCenter);
    _messagesArea->addWidget(ringPage);
    _messagesArea->addWidget(_buildEmptyState());

    // The view gets functions instead of data, so each call reads the screen's current fields.
    // They capture this, which holds because the view sits in _messagesArea, a child of the
    // screen.
    ChatMessageListView::Source source;
    // The written return type keeps this a reference; a deduced one would copy the whole list at
    // each call.
    source.messages = [this]() -> const ChatRoomMessageList & { return _messages; };
    source.loadingMore = [this] { return _isLoadingMore; };
    source.ownUsername = [this] { return ownUsername(); };
    source.user = [this](const QString &username) { return getUserByUsername(username); };
    source.storageBaseUrl = [this] { return _storageBaseUrl; };
    source.now = [this] { return _now(); };
    _list = new ChatMessageListView(std::move(source), _messagesArea);
    connect(_list, &ChatMessageListView::senderTapped, this, &ChatScreen::_checkUserStatus);
    connect(_list, &ChatMessageListView::imageTapped, this,
            [this](std::size_t message, int index) { _openImageViewer(_list->bubble(message).images, index); });
    connect(_list, &ChatMessageListView::documentTapped, this, &ChatScreen::_openDocument);
    connect(_list, &ChatMessageListView::messageLongPressed, this, [this](std::size_t message) {
        // The signal carries only a position, so it is checked against the messages held now; one
        // past the end does nothing.
        if (message < _messages.size())
            _showMessageActions(_messages[message]);
    });
    // The effect belongs to the list and starts disabled, so the list is drawn normally, despite
    // the opacity of 0, until the first animation value switches the effect on.
    _fade = new QGraphicsOpacityEffect(_list);
    _fade->setOpacity(0);
    _fade->setEnabled(false);
    _list->setGraphicsEffect(_fade);
    // With _fade as the context object, the connection ends together with the effect that the
    // lambda uses.
    connect(_fadeController, &QVariantAnimation::valueChanged, _fade, [this](const QVariant &value) {
        _fade->setEnabled(true);
        _fade->setOpacity(value.toDouble());
    });
    // Drawn straight once it has faded in.
    connect(_fadeController, &QVariantAnimation::finished, _fade, [this] { _fade->setEnabled(false); });
    _messagesArea->addWidget(_list);
    return _messagesArea;
}

QWidget *ChatScreen::_buildEmptyState()
{
    _emptyState = new QWidget(_messagesArea);
    _emptyState->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(_emptyState);
    column->setSpacing(12);
    column->addStretch();
    auto *icon = MaterialIcon::label(MaterialIcon::chatBubbleOutline, 48, ColorManager::mainColor, _emptyState);
    icon->setFixedSize(100, 100);
    icon->setAlignment(Qt::AlignCenter);
    // An alpha of 26 out of 255 gives a tint of about a tenth of the main colour, and a radius of
    // 50 on 100 pixels gives a circle.
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 50px;")
                            .arg(css(QColor(ColorManager::mainColor.red(), ColorManager::mainColor.green(),
                                            ColorManager::mainColor.blue(), 26))));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title =
        QueueViews::textLabel(QStringLiteral("No messages here yet..."), 18, QFont::Medium, emptyGrey, _emptyState);
    title->setObjectName(QStringLiteral("emptyTitle"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *text = QueueViews::textLabel(QStringLiteral("Send a message to start the conversation"), 14, QFont::Normal,
                                       emptyGrey, _emptyState);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch();
    return _emptyState;
}

// start() does nothing on a running animation, so stop() comes first to replay the fade from its
// beginning. Stopping early emits no finished(), so the effect is not switched off in between.
void ChatScreen::_startFadeIn()
{
    _fadeController->stop();
    _fadeController->start();
}

// Fades and grows a card in over 400 ms, then removes it two seconds after the growth ends. A card
// still up from an earlier call is deleted first, so two never overlap.
void ChatScreen::_showModernSuccessMessage()
{
    delete _successOverlay;
    auto *card = new SuccessCard(this);
    card->setObjectName(QStringLiteral("successOverlay"));
    _successOverlay = card;
    auto *opacity = new QGraphicsOpacityEffect(card);
    opacity->setOpacity(0);
    card->setGraphicsEffect(opacity);
    // Has to come before geometry() is read below, since that rectangle is the full size the
    // growth aims at.
    _placeSuccessOverlay();
    card->show();
    card->raise();
    DeviceFeedback::lightImpact();
    const QRect full = card->geometry();
    auto *grow = new QVariantAnimation(card);
    grow->setDuration(400);
    grow->setStartValue(0.0);
    grow->setEndValue(1.0);
    // Scales from 80 to 100 percent around the centre of the full rectangle. A 360 by 56 card at
    // (20, 20) has its centre at (199, 47); at value 0 it measures 288 by 44 and starts at (55,
    // 25).
    connect(grow, &QVariantAnimation::valueChanged, card, [card, opacity, full](const QVariant &value) {
        const double shown = value.toDouble();
        opacity->setOpacity(shown);
        const double scale = 0.8 + 0.2 * shown;
        const QSize size(int(full.width() * scale), int(full.height() * scale));
        // The fixed height must follow the scaled one first, or setGeometry() would be held to the
        // previous height.
        card->setFixedHeight(size.height());
        card->setGeometry(
            QRect(QPoint(full.center().x() - size.width() / 2, full.center().y() - size.height() / 2), size));
    });
    // A newer message may have deleted this card before the two seconds are over. The pointer is
    // null by then, and deleting null does nothing.
    const QPointer<QWidget> shown(card);
    connect(grow, &QVariantAnimation::finished, this, [this, shown] { _later(2s, [shown] { delete shown.data(); }); });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

// Leaves 20 pixels on either side: a 400 pixel page gives a 360 pixel card, and a page narrower
// than 40 gives width 0 instead of a negative one.
void ChatScreen::_placeSuccessOverlay()
{
    if (_successOverlay)
        _successOverlay->setGeometry(20, 20, std::max(0, width() - 40), 56);
}

// Shows the back button only when this page is a route other than the first. Without a navigator
// the route list is empty and the button stays hidden.
void ChatScreen::showEvent(QShowEvent *event)
{
    TitledPage::showEvent(event);
    const Navigator *navigator = Navigator::of(this);
    const QList<QWidget *> routes = navigator ? navigator->routes() : QList<QWidget *>();
    // contains() comes first, which also keeps constFirst() from being called on an empty list.
    _backButton->setVisible(routes.contains(this) && routes.constFirst() != this);
}

void ChatScreen::resizeEvent(QResizeEvent *event)
{
    TitledPage::resizeEvent(event);
    _placeSuccessOverlay();
}
