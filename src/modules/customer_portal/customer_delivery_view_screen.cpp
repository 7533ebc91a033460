/*
 * Builds the screen that lists a customer's deliveries: an app bar, a row of three counts, a paged
 * list of cards and a bottom sheet with one delivery's details. The constructor reads the stored
 * ids, turns them into the filter of a ListPageModel, hands that model to a ListFrame and starts
 * the first load. From then on a state change of the model makes the screen count the loader's
 * rows again, while the list frame calls back for a card, an empty panel or a loading panel. A tap
 * on a card carries its own copy of the record to the sheet, so the details come from the row
 * already loaded. The model has to exist before anything asks for the loader, and the count labels
 * before the first redraw.
 */
#include "modules/customer_portal/customer_delivery_view_screen.h"

#include "core/translations/app_translations.h"
#include "modules/customers/customer_create_screen.h"
#include "platform/app_session.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/shimmer_card.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/bidi_text.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/formFields/text_custom_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcCustomerDeliveries, "orvane.customer_portal.deliveries")

namespace {

constexpr QColor blue(0x21, 0x96, 0xF3);
constexpr QColor orange(0xFF, 0x98, 0x00);
constexpr QColor green(0x4C, 0xAF, 0x50);
constexpr QColor red(0xF4, 0x43, 0x36);
constexpr QColor cyan(0x00, 0xBC, 0xD4);
constexpr QColor greyText(0x75, 0x75, 0x75);
constexpr QColor lightGrey(0xF5, 0xF5, 0xF5);

void console(const QString &line)
{
    qCDebug(lcCustomerDeliveries).noquote() << QStringLiteral("[CustomerDeliveryView] ") + line;
}

QString translated(const QString &key)
{
    return AppTranslations::tr(key);
}

// For keys written as literals, which must stay within Latin-1. Keys put together at run time go
// to the QString overload.
QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// The value's text form; nothing for an absent or null value.
std::optional<QString> textOf(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    // A string is taken as it is; only other kinds of value go through mapText. storedText
    // converts the same way, which lets an id from a record be compared with a stored one.
    return value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
}

// The fallback replaces only an absent or null value. An empty string is kept, so a "shipping" of
// "" is shown as "$" and not as "$0.00".
QString textOr(const Json::Object &record, std::string_view key, const QString &fallback)
{
    return textOf(record, key).value_or(fallback);
}

// The stored value as text; "null" when none is stored.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString::fromStdString(Json::mapText(value));
}

// Lower case lets callers compare with plain literals and build translation keys from the result:
// "NEW" and "New" both become "new". A record without a state gives "unknown".
QString stateOf(const Json::Object &delivery)
{
    return textOr(delivery, "state_delivery", QStringLiteral("unknown")).toLower();
}

QString titleOf(const Json::Object &delivery)
{
    // Only the first eight characters of the id are shown: "1234567890" becomes "#12345678". A
    // shorter id stays whole, and a missing one gives "#N/A".
    const std::optional<QString> id = textOf(delivery, "id");
    return BidiText::labelled(translated("Resources.Labels.delivery"),
                              QLatin1Char('#') + (id ? id->left(8) : QStringLiteral("N/A")), QStringLiteral(" "));
}

// Decides whether an optional row is shown at all: absent, null and empty values count as nothing,
// while a text of blanks still counts as a value.
bool holdsValue(const Json::Object &record, std::string_view key)
{
    const std::optional<QString> value = textOf(record, key);
    return value && !value->isEmpty();
}

QLabel *plainLabel(const QString &text, int pixels, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Many of these texts come from delivery records. Without the plain format QLabel would guess,
    // and render a value that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

QLabel *pill(const QString &word, const QColor &color, QWidget *parent)
{
    QLabel *label = plainLabel(word, 11, QFont::Bold, color, parent);
    label->setObjectName(QStringLiteral("statusPill"));
    QColor ground = color;
    ground.setAlphaF(0.12f);
    // This replaces the style sheet plainLabel has set, so the text colour has to be given again
    // beside the tinted ground.
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, %5); border-radius: 10px;"
                                        " padding: 3px 10px; }")
                             .arg(color.name())
                             .arg(ground.red())
                             .arg(ground.green())
                             .arg(ground.blue())
                             .arg(ground.alphaF()));
    return label;
}

// A card that opens its delivery on a click anywhere on it.
class DeliveryCard : public QFrame {
public:
    explicit DeliveryCard(std::function<void()> onTap) : _onTap(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    // Labels inside the card ignore mouse events, so a click on them reaches this handler with its
    // position mapped to the card. A press that is dragged off the card and released outside does
    // not open anything, and neither does a button other than the left one.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

} // namespace

CustomerDeliveryViewScreen::CustomerDeliveryViewScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomerDeliveryViewScreen"));
    setAutoFillBackground(true);
    AppSession::instance().setCurrentPage(routeName);
    console(QStringLiteral("initState start"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Callbacks handed to other objects hold this guarded pointer and check it when they run,
    // because they may be called after the screen is gone.
    const QPointer<CustomerDeliveryViewScreen> self(this);
    _appBar = new CustomScreenBar(
        std::nullopt, Json::Value("My Deliveries"), [] { return new CustomerCreateScreen; }, true,
        [self] {
            // The loader is looked up at the click, not captured, since _pages does not exist yet
            // when the bar is built.
            if (self)
                self->dataFetcher().refreshData(true);
        },
        AppSession::instance().notificationCount(), this);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    // Kept for the life of the screen: it filters the list here and later decides for each card
    // whether the customer is the receiver. With nothing stored it is the text "null", which a
    // record without a receiver still does not match, as isReceived demands a value.
    _customerId = storedText(QStringLiteral("customer_id"));
    console(QStringLiteral("customer_id: ") + _customerId);
    GenericDataFetcher::Scope scope;
    // The filter names two columns, the creator taken from the stored "id" and the receiver taken
    // from the stored "customer_id". The column names are capitalised here, while the rows are
    // read with lower-case keys such as "receiver_id".
    scope.columns = QList<Json::Object>{
        Json::Object{{"column_name", "Created_by"},
                     {"column_value", Json::fromQString(storedText(QStringLiteral("id")))}},
        Json::Object{{"column_name", "Receiver_id"}, {"column_value", Json::fromQString(_customerId)}}};
    // From here on dataFetcher() may be called; before this line it would go through a model that
    // is not there.
    _pages = new ListPageModel(this, QStringLiteral("Delivery"), scope);
    console(QStringLiteral("dataFetcher created"));

    auto *stats = new QFrame(this);
    stats->setObjectName(QStringLiteral("deliveryCounts"));
    stats->setStyleSheet(
        QStringLiteral("#deliveryCounts { background: white; border-radius: 12px; border: 1px solid %1; }")
            .arg(ColorManager::gray.name()));
    auto *statRow = new QHBoxLayout(stats);
    statRow->setContentsMargins(16, 12, 16, 12);
    // Besides returning the widget, each call stores its number label in _total, _new or
    // _delivered. All three calls must come before _redraw, which writes to the labels without a
    // check.
    statRow->addWidget(_buildStatItem("total", QStringLiteral("Total"), blue, MaterialIcon::localShipping), 1);
    statRow->addWidget(_buildStatItem("new", QStringLiteral("New"), orange, MaterialIcon::fiberNew), 1);
    statRow->addWidget(_buildStatItem("delivered", QStringLiteral("Delivered"), green, MaterialIcon::checkCircle), 1);
    auto *statMargins = new QHBoxLayout;
    statMargins->setContentsMargins(16, 12, 16, 0);
    statMargins->addWidget(stats);
    column->addLayout(statMargins);

    ListFrameLayout layout;
    // The card and panel builders use this directly, as the list that calls them is a child of the
    // screen.
    layout.card = [this](const Json::Object &delivery) { return _buildDeliveryCard(delivery); };
    layout.cardsOnly = true;
    layout.maxCardColumns = 1;
    layout.cardGap = 12;
    layout.footerAlways = true;
    // The page shows no error of its own: a failed read is an empty page 1 of 1.
    layout.footerInError = true;
    layout.footerPageOfLast = true;
    layout.emptyPanel = [this] { return _buildEmptyState(); };
    layout.loadingPanel = [this] { return _buildLoadingState(); };
    layout.onRefresh = [self] {
        if (self)
            self->dataFetcher().refreshData();
    };
    // The layout is moved into the frame, so every option must be set above this line; a later
    // change to the local variable would have no effect on the list.
    _list = new ListFrame(_pages, std::move(layout), this);
    _list->footerRow()->setFixedHeight(60);
    column->addWidget(_list, 1);

    // Only the counts are refreshed here, since the frame was given the model itself for its rows.
    // The connection is made before the load starts, so changes reported during the load are not
    // missed.
    connect(_pages, &ListPageModel::stateChanged, this, [this] {
        console(QStringLiteral("onDataUpdated called"));
        _redraw();
    });
    // Shows the counts for whatever the loader holds before the first read, without waiting for a
    // signal.
    _redraw();

    // The guarded pointer is a parameter and not a capture: parameters are copied into the
    // coroutine's frame, while the closure is a temporary that is gone after this statement. A
    // QCoro task starts at once, so the screen is surely alive on the first line; after the wait
    // it may have been deleted, hence the check.
    QCoro::Task<> started = [](QPointer<CustomerDeliveryViewScreen> screen) -> QCoro::Task<> {
        co_await screen->dataFetcher().initialize();
        if (screen)
            console(QStringLiteral("dataFetcher.initialize completed"));
    }(self);
    // Dropping the task object does not cancel the coroutine; it runs on to its end by itself.
    Q_UNUSED(started);
}

CustomerDeliveryViewScreen::~CustomerDeliveryViewScreen()
{
    // The destructor body runs before QObject deletes the children, so _pages and its loader can
    // still be reached here.
    dataFetcher().dispose();
}

GenericDataFetcher &CustomerDeliveryViewScreen::dataFetcher() const
{
    return _pages->loader();
}

// Every row adds to the total, even one that is not an object and so has no state. "new" must
// match exactly, while "delivered" may be just a part of the state: rows in the states "New",
// "delivered", "partially_delivered" and "cancelled" give total 4, fresh 1 and delivered 2.
CustomerDeliveryViewScreen::Counts CustomerDeliveryViewScreen::counts(const Json::Array &rows)
{
    Counts counts;
    for (const Json::Value &row : rows) {
        ++counts.total;
        const Json::Object *delivery = row.if_object();
        const QString state = delivery ? stateOf(*delivery) : QString();
        if (state == u"new")
            ++counts.fresh;
        if (state.contains(u"delivered"))
            ++counts.delivered;
    }
    return counts;
}

QLabel *CustomerDeliveryViewScreen::countLabel(const char *which) const
{
    // As string views the names are compared by content; comparing the char pointers would compare
    // addresses. A name other than "total" and "new" gives the delivered label, and a null pointer
    // is not allowed.
    const std::string_view name(which);
    return name == "total" ? _total : name == "new" ? _new : _delivered;
}

void CustomerDeliveryViewScreen::_redraw()
{
    console(QStringLiteral("build called"));
    // The numbers cover the rows the loader holds at this moment and are counted afresh each time,
    // so no running totals have to be kept in step with a refresh or a change of page.
    const Json::Array &rows = dataFetcher().rows();
    console(QStringLiteral("data length: %1").arg(rows.size()));
    const Counts shown = counts(rows);
    _total->setText(QString::number(shown.total));
    _new->setText(QString::number(shown.fresh));
    _delivered->setText(QString::number(shown.delivered));
}

// Lowers the state itself, so a raw value works too. Only whole words match; any other state,
// "unknown" included, falls through to cyan. The count row is given its colours separately, so a
// change here does not reach it.
QColor CustomerDeliveryViewScreen::_getStatusColor(const QString &state)
{
    const QString lower = state.toLower();
    if (lower == u"new")
        return blue;
    if (lower == u"in_progress")
        return orange;
    if (lower == u"delivered")
        return green;
    if (lower == u"cancelled")
        return red;
    return cyan;
}

// Takes the pointer if_contains returns, so a missing key needs no check by the caller. Text that
// cannot be parsed as a date is shown unchanged, not hidden.
QString CustomerDeliveryViewScreen::_formatDate(const Json::Value *value)
{
    if (!value || value->is_null())
        return QStringLiteral("Not Scheduled");
    const QString text =
        value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
    const std::optional<DateTimeValue> moment = DateText::parse(text);
    return moment ? DateText::format(*moment, u"MMM dd, yyyy - hh:mm a", DateZone::UtcWhenZoned) : text;
}

QString CustomerDeliveryViewScreen::_stripHtml(const QString &html)
{
    // Both patterns are static, so they are compiled once and not for every note.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = html;
    // A tag becomes a blank, not nothing, so that words parted only by tags stay apart: "<p>Leave
    // at</p><p>door</p>" turns into " Leave at  door ", then the runs of blanks shrink to one and
    // trimming leaves "Leave at door". Character entities are not decoded.
    text.replace(tag, QStringLiteral(" "));
    text.replace(blanks, QStringLiteral(" "));
    return text.trimmed();
}

// Compares the ids as text, so a number in the record and a string in the store can still match. A
// delivery without a receiver counts as sent, not received.
bool CustomerDeliveryViewScreen::isReceived(const Json::Object &delivery, const QString &customerId)
{
    const std::optional<QString> receiver = textOf(delivery, "receiver_id");
    return receiver && *receiver == customerId;
}

RouteOptions CustomerDeliveryViewScreen::sheetOptions()
{
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    options.scrollControlled = true;
    // The opening height must stay between the smallest and the largest height below.
    options.sheet.height = 0.7;
    options.sheet.minHeight = 0.5;
    options.sheet.maxHeight = 0.9;
    options.sheet.handle = true;
    return options;
}

QWidget *CustomerDeliveryViewScreen::_buildStatItem(const char *name, const QString &label, const QColor &color,
                                                    MaterialIcon::Glyph glyph)
{
    auto *item = new QWidget(this);
    auto *stack = new QVBoxLayout(item);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    QLabel *circle = MaterialIcon::label(glyph, 22, color, item);
    circle->setFixedSize(44, 44);
    // The radius of 22 in the style sheet is half of the fixed 44 pixel side, which is what makes
    // the ground a circle; change the two together.
    circle->setAlignment(Qt::AlignCenter);
    QColor ground = color;
    ground.setAlphaF(0.12f);
    circle->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4); border-radius: 22px;")
                              .arg(ground.red())
                              .arg(ground.green())
                              .arg(ground.blue())
                              .arg(ground.alphaF()));
    stack->addWidget(circle, 0, Qt::AlignHCenter);
    QLabel *number = plainLabel(QStringLiteral("0"), 20, QFont::Bold, color, item);
    // The name gives the object name too, so "total" yields "totalCount".
    number->setObjectName(QLatin1String(name) + QStringLiteral("Count"));
    number->setAlignment(Qt::AlignCenter);
    stack->addWidget(number);
    QLabel *caption = plainLabel(label, 12, QFont::Normal, greyText, item);
    caption->setAlignment(Qt::AlignCenter);
    stack->addWidget(caption);
    // Picks the member to fill by the same rule countLabel reads it with: anything but "total" and
    // "new" lands in _delivered. A fourth item would need its own name in both places, or it would
    // overwrite that label.
    const std::string_view which(name);
    (which == "total" ? _total : which == "new" ? _new : _delivered) = number;
    return item;
}

QWidget *CustomerDeliveryViewScreen::_buildLoadingState()
{
    // The panel is returned without a parent, as are the empty panel and the cards, so the caller
    // has to take it over.
    auto *placeholders = new ShimmerCard(3, 150, 12);
    placeholders->setObjectName(QStringLiteral("deliveryPlaceholders"));
    placeholders->setContentsMargins(16, 16, 16, 16);
    return placeholders;
}

QWidget *CustomerDeliveryViewScreen::_buildEmptyState()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("noDeliveries"));
    auto *stack = new QVBoxLayout(panel);
    // The stretch here and the one at the end share the spare height and keep the message in the
    // middle.
    stack->addStretch();
    stack->addWidget(MaterialIcon::label(MaterialIcon::localShipping, 64, QColor(0xBD, 0xBD, 0xBD), panel), 0,
                     Qt::AlignHCenter);
    QLabel *title = plainLabel(QStringLiteral("No Deliveries Found"), 18, QFont::Bold, QColor(0x61, 0x61, 0x61), panel);
    title->setAlignment(Qt::AlignCenter);
    stack->addWidget(title);
    QLabel *line = plainLabel(QStringLiteral("There are no deliveries for this customer yet."), 14, QFont::Normal,
                              greyText, panel);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    stack->addWidget(line);
    stack->addStretch();
    return panel;
}

QWidget *CustomerDeliveryViewScreen::_buildDetailRow(MaterialIcon::Glyph glyph, const QString &label,
                                                     const QString &value, const QColor &valueColor)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("detailRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(MaterialIcon::label(glyph, 16, greyText, row));
    QLabel *caption = plainLabel(label + QStringLiteral(": "), 13, QFont::Medium, greyText, row);
    caption->setObjectName(QStringLiteral("detailLabel"));
    line->addWidget(caption);
    // The value takes the spare width and is shortened when it does not fit, so a long text cannot
    // widen the card. The sheet's rows wrap instead.
    auto *shown = new ElidedLabel(value, row);
    shown->setObjectName(QStringLiteral("detailValue"));
    shown->setTextFormat(Qt::PlainText);
    shown->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(valueColor.name()));
    line->addWidget(shown, 1);
    return row;
}

QWidget *CustomerDeliveryViewScreen::_buildDeliveryCard(const Json::Object &delivery)
{
    // This one flag picks the border colour, the arrow, the sender or receiver caption and which
    // party is shown below.
    const bool received = isReceived(delivery, _customerId);
    const QColor direction = received ? ColorManager::mainColor : ColorManager::primaryBTNColorYellowCard;
    const QPointer<CustomerDeliveryViewScreen> self(this);
    // Captures a copy of the record, not the reference, because the loader may replace its rows
    // while the card is still on the screen. The card and its button share this function.
    const auto open = [self, delivery] {
        if (self)
            self->_showDeliveryDetailsBottomSheet(delivery);
    };
    auto *card = new DeliveryCard(open);
    card->setObjectName(QStringLiteral("deliveryCard"));
    card->setProperty("received", received);
    card->setStyleSheet(
        QStringLiteral("#deliveryCard { background: white; border: 1.5px solid %1; border-radius: 12px; }")
            .arg(direction.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    const QString state = stateOf(delivery);
    auto *head = new QHBoxLayout;
    QLabel *title = plainLabel(titleOf(delivery), 16, QFont::Bold, Qt::black, card);
    title->setObjectName(QStringLiteral("deliveryTitle"));
    head->addWidget(title, 1);
    // The state is lower case in the translation key, as in "Resources.Selects.new"; capitals are
    // applied only to the translated word. The sheet looks the same state up under
    // "Resources.Labels." instead.
    head->addWidget(
        pill(translated(QStringLiteral("Resources.Selects.") + state).toUpper(), _getStatusColor(state), card));
    column->addLayout(head);

    auto *way = new QHBoxLayout;
    way->setSpacing(6);
    way->addWidget(
        MaterialIcon::label(received ? MaterialIcon::download : MaterialIcon::fileUpload, 18, direction, card));
    QLabel *wayLabel = plainLabel(translated(received ? "Resources.Tabs.receiver" : "Resources.Tabs.sender"), 13,
                                  QFont::DemiBold, direction, card);
    wayLabel->setObjectName(QStringLiteral("direction"));
    way->addWidget(wayLabel, 1);
    column->addLayout(way);

    // The type becomes part of a translation key with its letters as stored, unlike the state, so
    // its case matters. A missing type looks up "Resources.Labels.Standard".
    column->addWidget(_buildDetailRow(MaterialIcon::category, translated("Models.Service.type"),
                                      translated(QStringLiteral("Resources.Labels.") +
                                                 textOr(delivery, "type_delivery", QStringLiteral("Standard")))));
    // The amount is shown as stored, with no rounding or padding.
    column->addWidget(_buildDetailRow(MaterialIcon::receipt, translated("Models.InventorySystem.Shipping"),
                                      QStringLiteral("$") + textOr(delivery, "shipping", QStringLiteral("0.00"))));
    column->addWidget(_buildDetailRow(MaterialIcon::schedule, translated("Resources.Labels.scheduled"),
                                      _formatDate(delivery.if_contains("delivered_date"))));
    // Without this check a delivery with no such date would get a row reading "Not Scheduled".
    if (holdsValue(delivery, "actual_delivered_date"))
        column->addWidget(_buildDetailRow(MaterialIcon::checkCircle, translated("Resources.Selects.delivered"),
                                          _formatDate(delivery.if_contains("actual_delivered_date")), green));

    // Shows the other side of the delivery: the sender when the customer receives it, otherwise
    // the receiver.
    auto *party = new QFrame(card);
    party->setObjectName(QStringLiteral("otherParty"));
    party->setStyleSheet(QStringLiteral("#otherParty { background: %1; border-radius: 8px; }").arg(lightGrey.name()));
    auto *partyColumn = new QVBoxLayout(party);
    partyColumn->setContentsMargins(12, 8, 12, 8);
    partyColumn->setSpacing(2);
    partyColumn->addWidget(plainLabel(translated(received ? "Widgets.Calendar.from" : "Resources.Sections.to"), 12,
                                      QFont::Normal, greyText, party));
    QLabel *name = plainLabel(textOr(delivery, received ? "sender_name" : "receiver_name", QString()), 14,
                              QFont::DemiBold, Qt::black, party);
    name->setObjectName(QStringLiteral("partyName"));
    partyColumn->addWidget(name);
    auto *address = new ClampedLabel(
        textOr(delivery, received ? "sender_address" : "receiver_address", QStringLiteral(" ")), 2, party);
    address->setObjectName(QStringLiteral("partyAddress"));
    address->setStyleSheet(QStringLiteral("color: #616161; font-size: 13px;"));
    partyColumn->addWidget(address);
    column->addWidget(party);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *view = new QPushButton(MaterialIcon::icon(MaterialIcon::visibility, 18, ColorManager::mainColor),
                                 translated("Resources.Actions.view"), card);
    view->setObjectName(QStringLiteral("viewDelivery"));
    view->setFlat(true);
    view->setCursor(Qt::PointingHandCursor);
    view->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 8px; }")
            .arg(ColorManager::mainColor.name()));
    // The button accepts its own mouse events, so a click on it does not also reach the card's
    // release handler and the sheet opens once. With the card as context, the connection ends when
    // the card is deleted.
    connect(view, &QPushButton::clicked, card, open);
    actions->addWidget(view);
    column->addLayout(actions);
    return card;
}

void CustomerDeliveryViewScreen::_showDeliveryDetailsBottomSheet(const Json::Object &delivery)
{
    Navigator *navigator = Navigator::of(this);
    // Checked before the sheet is built: the sheet has no parent, so with no navigator to take it
    // nothing would delete it.
    if (!navigator)
        return;
    navigator->open(_buildBottomSheetContent(delivery), sheetOptions());
}

QWidget *CustomerDeliveryViewScreen::_buildSectionHeader(const QString &title)
{
    // Has no parent yet; the layout it is added to gives it one.
    QLabel *header = plainLabel(title, 15, QFont::Bold, ColorManager::mainColor, nullptr);
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setContentsMargins(0, 12, 0, 4);
    return header;
}

QWidget *CustomerDeliveryViewScreen::_buildBottomSheetDetailRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("sheetRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    QLabel *caption = plainLabel(label, 13, QFont::Medium, greyText, row);
    caption->setObjectName(QStringLiteral("sheetLabel"));
    caption->setWordWrap(true);
    // Caption and value share the width two to three, and both are held at the top so that the
    // caption stays beside the first line of a wrapped value.
    line->addWidget(caption, 2, Qt::AlignTop);
    QLabel *shown = plainLabel(value, 13, QFont::Normal, Qt::black, row);
    shown->setObjectName(QStringLiteral("sheetValue"));
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(shown, 3, Qt::AlignTop);
    return row;
}

// The title block and the close button lie outside the scroll area, so they stay in view while the
// rows between them scroll. The content is fixed when the sheet is built; a later refresh of the
// list does not change an open sheet.
QWidget *CustomerDeliveryViewScreen::_buildBottomSheetContent(const Json::Object &delivery)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("deliverySheet"));
    sheet->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(8);

    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    QLabel *title = plainLabel(titleOf(delivery), 20, QFont::Bold, Qt::black, sheet);
    title->setObjectName(QStringLiteral("sheetTitle"));
    titles->addWidget(title);
    QLabel *created =
        plainLabel(BidiText::labelled(translated("Models.Customer.created_at"),
                                      _formatDate(delivery.if_contains("created_at")), QStringLiteral(" ")),
                   13, QFont::Normal, greyText, sheet);
    created->setObjectName(QStringLiteral("sheetCreated"));
    titles->addWidget(created);
    head->addLayout(titles, 1);
    const QString state = stateOf(delivery);
    head->addWidget(
        pill(translated(QStringLiteral("Resources.Labels.") + state).toUpper(), _getStatusColor(state), sheet), 0,
        Qt::AlignTop);
    column->addLayout(head);

    auto *scroll = new QScrollArea(sheet);
    scroll->setObjectName(QStringLiteral("sheetBody"));
    // Makes the body follow the width of the scroll area, which the wrapping labels need to break
    // their lines at the right place.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QString na = QStringLiteral("N/A");
    rows->addWidget(_buildSectionHeader(translated("Resources.Sections.basic_information")));
    rows->addWidget(
        _buildBottomSheetDetailRow(translated("Models.Delivery.type"), textOr(delivery, "type_delivery", na)));
    rows->addWidget(
        _buildBottomSheetDetailRow(translated("Models.InventorySystem.Shipping"),
                                   QStringLiteral("$") + textOr(delivery, "shipping", QStringLiteral("0.00"))));
    rows->addWidget(_buildBottomSheetDetailRow(translated("Models.Delivery.scheduled_at"),
                                               _formatDate(delivery.if_contains("delivered_date"))));
    if (holdsValue(delivery, "actual_delivered_date"))
        rows->addWidget(_buildBottomSheetDetailRow(translated("Models.Delivery.delivered_at"),
                                                   _formatDate(delivery.if_contains("actual_delivered_date"))));
    const bool repeats = Json::isOn(delivery, "is_recurring");
    rows->addWidget(_buildBottomSheetDetailRow(translated("Models.Delivery.repeat"),
                                               repeats ? QStringLiteral("Yes") : QStringLiteral("No")));
    // holdsValue has already shown that the text exists, so the optional can be dereferenced. The
    // markup is stripped because the value label shows plain text and would print the tags. A note
    // made of tags alone still gets a row, with an empty value.
    if (holdsValue(delivery, "note"))
        rows->addWidget(_buildBottomSheetDetailRow(QStringLiteral("Notes"), _stripHtml(*textOf(delivery, "note"))));

    // This table and contactKeys are read with the same index, so an entry added, removed or moved
    // in one must be changed likewise in the other. The loop takes its length from contactKeys.
    static const char *const contactLabels[] = {
        "Models.Customer.name",    "Models.Customer.phone",  "Models.Customer.email",
        "Models.Customer.address", "Models.Customer.city",   "Models.Customer.prov",
        "Models.Customer.country", "Models.Customer.postal", "Models.Customer.unit"};
    static const char *const contactKeys[] = {"name", "phone",   "email",       "address", "city",
                                              "prov", "country", "postal_code", "unit"};
    // Adds one headed block for a party. The prefix and the field name form the record key, so
    // "sender_" with "postal_code" reads "sender_postal_code"; a missing field shows "N/A", so
    // both blocks have the same rows.
    const auto contact = [&](const char *headerKey, const char *prefix) {
        rows->addWidget(_buildSectionHeader(translated(headerKey)));
        for (std::size_t field = 0; field < std::size(contactKeys); ++field) {
            const std::string key = std::string(prefix) + contactKeys[field];
            rows->addWidget(_buildBottomSheetDetailRow(translated(contactLabels[field]), textOr(delivery, key, na)));
        }
    };
    contact("Resources.Sections.sender_information", "sender_");
    contact("Models.Delivery.receiver", "receiver_");
    // Takes up the spare height, so that the rows stay together at the top when they do not fill
    // the sheet.
    rows->addStretch();
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto *close = new QPushButton(translated("Resources.Actions.close"), sheet);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setCursor(Qt::PointingHandCursor);
    close->setMinimumHeight(44);
    close->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                        " font-weight: bold; }")
                             .arg(blue.name()));
    const QPointer<QWidget> shown(sheet);
    // The navigator is looked up at the click, since the sheet has no parent while it is being
    // built and so none could be found then.
    connect(close, &QPushButton::clicked, sheet, [shown] {
        if (shown) {
            if (Navigator *navigator = Navigator::of(shown))
                navigator->close(shown);
        }
    });
    column->addWidget(close);
    return sheet;
}
