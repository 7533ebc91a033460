/*
 * Shows the loaded deliveries as a board of cards with search, filters, a paging footer and
 * placeholder, empty and busy pages. Each report of the page model runs _applyFilters(), which
 * picks the rows to show; _redraw() then chooses the page, and _buildDeliveryGrid() turns the rows
 * into cards, reusing those it has by id. Typing reaches the same pass through a short timer,
 * while the filter chip and sheet change the held filter values. Filtering works only on rows the
 * loader already holds and asks the server for nothing. A long press on a card opens its quick
 * actions.
 */
#include "modules/deliveries/delivery_control_view_screen.h"

#include "core/translations/app_translations.h"
#include "modules/deliveries/delivery_control_form_screen.h"
#include "modules/deliveries/widgets/delivery_card.h"
#include "modules/deliveries/widgets/delivery_card_parts.h"
#include "modules/deliveries/widgets/delivery_card_sheets.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/app_session.h"
#include "platform/device_feedback.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/list_frame.h"
#include "shared/components/screen_drawers.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/list_page_model.h"
#include "shared/utilities/timer_source.h"
#include "widgets/text/plain_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The one definition of this category. Rows that cannot be parsed are reported here at debug
// level, so enable it when a card seems to be missing.
Q_LOGGING_CATEGORY(lcDeliveryBoard, "orvane.deliveries.board")

using namespace std::chrono_literals;

namespace {

// Applies to cards in two or three columns; in a single column a card takes the height it needs.
constexpr int cellHeight = 450;
constexpr int gap = 16;
const QString iconAsset = QStringLiteral("assets/icons/delivery-control.svg");
const QString emptyIcon = QStringLiteral("assets/icons/duotone-icons/communication/clipboard-list.svg");

// Grey placeholder cards that pulse between two light greys.
class PulsingSkeleton : public QWidget {
public:
    // The two phases differ in length, so the timer is single-shot and restarted with the next
    // phase's time: 750 ms for the light one, 450 ms for the other.
    PulsingSkeleton(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("boardSkeleton"));
        _timer.setSingleShot(true);
        connect(&_timer, &QTimer::timeout, this, [this] {
            _light = !_light;
            _timer.start(_light ? 750 : 450);
            update();
        });
        _timer.start(750);
    }

    bool hasHeightForWidth() const override { return true; }
    // Must match the layout drawn in paintEvent(). At 932 px there are 3 columns of (932 - 32) / 3
    // = 300 px and the six cards need 2 rows, so the height is 2 * 200 + 16 = 416. A single column
    // has three bars of 120 px with two gaps of 12, which makes 384.
    int heightForWidth(int width) const override
    {
        const int columns = DeliveryControlViewScreen::columnsFor(width);
        if (columns == 1)
            return 3 * 120 + 2 * 12;
        const int cell = (width - (columns - 1) * gap) / columns;
        const int rows = (6 + columns - 1) / columns;
        return rows * int(cell / 1.5) + (rows - 1) * gap;
    }
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Both colours swap with the phase, so neighbouring cards pulse in opposite directions.
        const QColor first = QColor::fromRgba(_light ? 0xFFEEEEEE : 0xFFE0E0E0);
        const QColor second = QColor::fromRgba(_light ? 0xFFE0E0E0 : 0xFFEEEEEE);
        const int columns = DeliveryControlViewScreen::columnsFor(width());
        if (columns == 1) {
            // The step of 132 is a 120 px bar plus its 12 px gap.
            for (int index = 0; index < 3; ++index) {
                painter.setBrush(index % 2 ? second : first);
                painter.drawRoundedRect(QRectF(0, index * 132, width(), 120), 16, 16);
            }
            return;
        }
        const int cell = (width() - (columns - 1) * gap) / columns;
        // Only the drawn height is capped. The row step still uses the full cell / 1.5, so a 400
        // px cell is drawn 200 px high while the next row starts 266 + 16 px further down.
        const int high = std::min(200, int(cell / 1.5));
        for (int index = 0; index < 6; ++index) {
            painter.setBrush(index % 2 ? second : first);
            painter.drawRoundedRect(
                QRectF((index % columns) * (cell + gap), (index / columns) * (int(cell / 1.5) + gap), cell, high), 16,
                16);
        }
    }

private:
    QTimer _timer;
    bool _light = true;
};

// Handed over as a function, so a fresh form is made for each call and none exists before it is
// needed.
QWidget *newDeliveryForm()
{
    return new DeliveryControlFormScreen(true);
}

} // namespace

// A null timer source falls back to the system one; passing another lets the caller control the
// search delay. The source is kept by reference in the board's use, so it should outlive the
// board.
DeliveryControlViewScreen::DeliveryControlViewScreen(QWidget *parent, TimerSource *timers)
    : QWidget(parent), _timers(timers ? *timers : TimerSource::system())
{
    setObjectName(QStringLiteral("DeliveryControlViewScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Shared by the callbacks given to the bar and the footer, which test it before touching the
    // board.
    const QPointer<DeliveryControlViewScreen> self(this);
    _appBar = new CustomScreenBar(
        iconAsset, Json::Value(), newDeliveryForm, true,
        [self] {
            // Back from the new-delivery form: the page as the server has it now.
            if (self)
                self->dataFetcher().refreshData(true);
        },
        AppSession::instance().notificationCount(), this);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    auto *body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 12, 16, 0);
    bodyColumn->setSpacing(8);
    bodyColumn->addWidget(_buildSearchBar());

    auto *header = new QHBoxLayout;
    _count = new PlainLabel(body);
    _count->setObjectName(QStringLiteral("countLine"));
    _count->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: #0F172A;"));
    header->addWidget(_count, 1);
    auto *chip = new QToolButton(body);
    chip->setObjectName(QStringLiteral("filterChip"));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Used only to put the close icon after the text instead of before it.
    chip->setLayoutDirection(Qt::RightToLeft);
    chip->setText(deliveryText("Resources.Actions.confirm"));
    chip->setIcon(MaterialIcon::icon(MaterialIcon::close, 16, ColorManager::mainColor));
    chip->setStyleSheet(QStringLiteral("QToolButton { background: #EDEBFD; color: #6758EA; border: none;"
                                       " border-radius: 14px; padding: 4px 10px; }"));
    // Both filters are reset before the one pass, so no list filtered by just one of them is drawn
    // in between. The search text is left as it is.
    connect(chip, &QToolButton::clicked, this, [this] {
        _statusTab = QStringLiteral("all");
        _typeFilter = QStringLiteral("all");
        _applyFilters();
    });
    _chip = chip;
    header->addWidget(_chip);
    bodyColumn->addLayout(header);

    _scroll = new QScrollArea(body);
    _scroll->setObjectName(QStringLiteral("boardList"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *areas = new QWidget;
    // Shows one page at a time: grid, placeholders or empty panel. The busy page joins on the
    // first failed load.
    _areas = new QStackedLayout(areas);
    _grid = new QWidget;
    _grid->setObjectName(QStringLiteral("boardGrid"));
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(0, 4, 0, 16);
    _gridLayout->setSpacing(gap);
    _areas->addWidget(_grid);
    _skeleton = _buildLoadingSkeleton();
    _areas->addWidget(_skeleton);
    _empty = new MessageNoDataScreen(emptyIcon, newDeliveryForm, QStringLiteral("Delivery"), true);
    _areas->addWidget(_empty);
    _scroll->setWidget(areas);
    // The columns follow the list area's own width.
    _scroll->viewport()->installEventFilter(this);
    bodyColumn->addWidget(_scroll, 1);
    column->addWidget(body, 1);

    ListFooter::Options footer;
    footer.pageOfLast = true;
    // The desktop's pull-to-refresh: page 1 as the server has it now.
    footer.onRefresh = [self] {
        if (self)
            self->dataFetcher().refreshData();
    };
    // The order matters from here on. This call creates the page model, which the footer and the
    // first redraw both use, and it also connects the model's reports to _applyFilters(). Those
    // passes touch the grid, the count, the chip and the dot, so all of them have to exist before
    // loading starts.
    _initDataFetcher();
    _footer = new ListFooter(_pages, footer, this);
    _footer->setObjectName(QStringLiteral("boardFooter"));
    column->addWidget(_footer);
    // Draws the starting state before the loader is started, so the board has a page and a count
    // line from the beginning.
    _redraw();
    dataFetcher().initialize();
}

DeliveryControlViewScreen::~DeliveryControlViewScreen()
{
    // The pending search pass is dropped first, then the loader is disposed of. Both happen while
    // the page model still exists, as child objects are only deleted later by the base destructor.
    _searchTimer.reset();
    dataFetcher().dispose();
}

void DeliveryControlViewScreen::_initDataFetcher()
{
    // The model is a child of the board and is deleted with it.
    _pages = new ListPageModel(this, QStringLiteral("DeliveryControl"));
    // Every report of the loader runs a pass at once.
    connect(_pages, &ListPageModel::stateChanged, this, [this] { _applyFilters(); });
}

// Usable only after _initDataFetcher(), because it goes through the page model without a null
// check.
GenericDataFetcher &DeliveryControlViewScreen::dataFetcher() const
{
    return _pages->loader();
}

// The limits belong to the wider layout: 599 gives 1 column, 600 gives 2 and 900 gives 3. The
// placeholders use the same rule, so they stand where the cards will appear. The grid's stretch
// loop assumes no more than 3.
int DeliveryControlViewScreen::columnsFor(int width)
{
    return width >= 900 ? 3 : width >= 600 ? 2 : 1;
}

QWidget *DeliveryControlViewScreen::_buildSearchBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(2);
    _search = new QLineEdit(bar);
    _search->setObjectName(QStringLiteral("boardSearch"));
    _search->setPlaceholderText(deliveryText("Models.Ticket.text_search"));
    _search->addAction(MaterialIcon::icon(MaterialIcon::search, 20, QColor::fromRgba(0xFF757575)),
                       QLineEdit::LeadingPosition);
    _search->setMinimumHeight(44);
    _search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #E0E0E0; border-radius: 12px;"
                                          " padding: 0 8px; background: white; font-size: 14px; }"));
    _clear = new QToolButton(_search);
    _clear->setObjectName(QStringLiteral("clearSearch"));
    _clear->setCursor(Qt::PointingHandCursor);
    _clear->setAutoRaise(true);
    _clear->setIcon(MaterialIcon::icon(MaterialIcon::close, 18, QColor::fromRgba(0xFF757575)));
    // Hidden explicitly so that it stays hidden when the bar is first shown; the text handler
    // brings it back once something is typed.
    _clear->hide();
    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(4);
    fieldRow->addWidget(_search, 1);
    fieldRow->addWidget(_clear);
    fieldColumn->addLayout(fieldRow);
    auto *help = new PlainLabel(deliveryText("Models.Delivery.name") + QStringLiteral(" - ") +
                                    deliveryText("Models.Delivery.phone") + QStringLiteral(" - ") +
                                    deliveryText("Models.Delivery.address"),
                                bar);
    help->setObjectName(QStringLiteral("searchHelp"));
    help->setStyleSheet(QStringLiteral("color: #757575; font-size: 11px; padding-left: 12px;"));
    fieldColumn->addWidget(help);
    row->addLayout(fieldColumn, 1);

    // The text and the clear button change at once, and only the pass is delayed. A pass started
    // by a loader report during the delay therefore already uses the new text.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _searchText = text;
        _clear->setVisible(!text.isEmpty());
        _applyFilters(true);
    });
    connect(_clear, &QToolButton::clicked, this, [this] {
        // Without the blocker clear() would emit textChanged and start a delayed pass. With it the
        // handler does not run, so its steps are repeated here and the full list comes back at
        // once.
        const QSignalBlocker quiet(_search);
        _search->clear();
        _searchText.clear();
        _clear->hide();
        _applyFilters();
    });

    _filterButton = new QToolButton(bar);
    _filterButton->setObjectName(QStringLiteral("filterButton"));
    _filterButton->setCursor(Qt::PointingHandCursor);
    _filterButton->setFixedSize(44, 44);
    _filterButton->setIcon(MaterialIcon::icon(MaterialIcon::filterList, 22, ColorManager::mainColor));
    _filterButton->setIconSize(QSize(22, 22));
    _filterButton->setStyleSheet(
        QStringLiteral("QToolButton { background: #EDEBFD; border: none; border-radius: 12px; }"));
    _dot = new QWidget(_filterButton);
    _dot->setObjectName(QStringLiteral("filterDot"));
    _dot->setFixedSize(10, 10);
    // Leaves 4 px at the top and right: the dot starts at 44 - 14 = 30 and is 10 wide, so it ends
    // at 40 inside the 44 px button.
    _dot->move(44 - 14, 4);
    _dot->setStyleSheet(QStringLiteral("background: #F44336; border-radius: 5px;"));
    _dot->hide();
    // The task is not awaited; it runs on by itself while the sheet is up.
    connect(_filterButton, &QToolButton::clicked, this, [this] { _showFilterBottomSheet(); });
    row->addWidget(_filterButton, 0, Qt::AlignTop);
    return bar;
}

// With debounce set this only starts a timer and returns; the timer calls it again without the
// flag to do the work. The new timer takes the place of the held one. Every test below is a reason
// to skip a row, so a row has to pass all of them to be shown.
void DeliveryControlViewScreen::_applyFilters(bool debounce)
{
    if (debounce) {
        const QPointer<DeliveryControlViewScreen> self(this);
        _searchTimer = _timers.startSingleShot(300ms, [self] {
            if (self)
                self->_applyFilters();
        });
        return;
    }
    // Counts real passes only, since a delayed call returns before this line.
    ++_passes;
    QList<Json::Object> kept;
    // Both sides of the comparison are lowered, once here and per row below, so case does not
    // matter in search or type.
    const QString search = _searchText.toLower();
    const QString type = _typeFilter.toLower();
    for (const Json::Value &value : dataFetcher().rows()) {
        const Json::Object *row = value.if_object();
        if (!row)
            continue;
        // Occurrences of a plan never show on the board.
        if (const Json::Value *parent = row->if_contains("parent_delivery_id"); parent && !parent->is_null())
            continue;
        // States are compared exactly, capital letter included, unlike types. A tab value with no
        // test here, such as "all", lets every state through.
        const QString state = deliveryRowText(*row, "state_delivery");
        if (_statusTab == QLatin1String("active") && state != QLatin1String("Ready") &&
            state != QLatin1String("Scheduled"))
            continue;
        if (_statusTab == QLatin1String("recurring") && !Json::isOn(*row, "is_recurring"))
            continue;
        if (_statusTab == QLatin1String("completed") && state != QLatin1String("Delivered"))
            continue;
        if (_typeFilter != QLatin1String("all") && deliveryRowText(*row, "type_delivery").toLower() != type)
            continue;
        // One matching field is enough, and a match may start anywhere: "ANN" finds a receiver
        // called Joanna. An empty search skips the test.
        if (!search.isEmpty()) {
            bool found = false;
            for (std::string_view key : {"receiver_name", "receiver_phone", "delivery_code", "receiver_address"})
                found = found || deliveryRowText(*row, key).toLower().contains(search);
            if (!found)
                continue;
        }
        kept.append(*row);
    }
    // Replaced in one step after the loop, so a redraw never sees a half-filled list.
    _shownRows = std::move(kept);
    _redraw();
}

// The order of the tests decides which page wins: an error comes before loading, and loading
// before an empty result. The empty panel therefore never appears while the first rows are still
// on their way. Cards are built only when there are rows and neither of the other states holds.
void DeliveryControlViewScreen::_redraw()
{
    AppSession::instance().setCurrentPage(routeName);
    const GenericDataFetcher &loader = dataFetcher();
    if (loader.error()) {
        // A failed load: the server-busy block, not an empty list.
        if (!_busy) {
            // Made on the first failure and kept for later ones, so repeated failures do not pile
            // up pages.
            _busy = rateLimitDialog(this);
            _areas->addWidget(_busy);
        }
        _areas->setCurrentWidget(_busy);
    } else if (loader.loading()) {
        _areas->setCurrentWidget(_skeleton);
    } else if (_shownRows.isEmpty()) {
        _areas->setCurrentWidget(_empty);
    } else {
        _buildDeliveryGrid();
        _areas->setCurrentWidget(_grid);
    }
    _redrawHeader();
}

void DeliveryControlViewScreen::_redrawHeader()
{
    // Counts the rows that passed the last filter pass, not all those the loader holds.
    _count->setText(deliveryText("Resources.NavigationGroups.deliveries") + QStringLiteral(" - ") +
                    QString::number(_shownRows.size()));
    _chip->setVisible(_filtered());
    _dot->setVisible(_filtered());
}

// Goes through the shown rows in order and finds or makes a card for each, then lays them out only
// if something moved. Reusing cards by id keeps their widgets across the many passes that loader
// reports cause.
void DeliveryControlViewScreen::_buildDeliveryGrid()
{
    const int columns = columnsFor(_scroll->viewport()->width());
    QList<DeliveryCard *> order;
    for (const Json::Object &row : std::as_const(_shownRows)) {
        Result<Delivery> delivery = Delivery::fromJson(row);
        // A row that cannot be parsed is logged and left out, so one bad row does not stop the
        // rest.
        if (!delivery) {
            qCDebug(lcDeliveryBoard).noquote() << "Skipping a delivery row: " << delivery.error();
            continue;
        }
        const QString id = delivery.value().id;
        DeliveryCard *card = _cards.reuse(id);
        if (card) {
            // An unchanged row leaves its card untouched, which spares a rebuild of its contents
            // on each pass.
            if (card->deliveryMap() != row)
                card->setDelivery(std::move(delivery).value(), row, true);
        } else {
            const QPointer<DeliveryControlViewScreen> self(this);
            auto *made = new DeliveryCard(std::move(delivery).value(), row, true, nullptr, _grid);
            // The card stores this callback itself, so it gets a weak pointer to the card. The row
            // is read at the moment of the press, which gives the current one even after the card
            // was reused with new data.
            const QPointer<DeliveryCard> weak(made);
            made->setOnLongPress([self, weak] {
                if (self && weak)
                    _showQuickActions(self, weak->deliveryMap());
            });
            // The card wrote the plan's new state into its row: the loader keeps it.
            connect(made, &DeliveryCard::rowChanged, this, [this](const Json::Object &changed) {
                // A change without an id cannot be matched to a loader row and is ignored. The
                // card must have put recurring_state into the row, since at() throws when the key
                // is absent.
                if (const Json::Value *id = changed.if_contains("id"))
                    dataFetcher().setRowField(*id, "recurring_state", changed.at("recurring_state"));
            });
            card = made;
        }
        // Each card used in this draw is registered before finishDraw() is called after the loop;
        // a card left out here would not count as part of the draw.
        _cards.keep(id, card);
        order.append(card);
    }
    _cards.finishDraw();

    // Lay the kept cards out again only when their order or the columns changed.
    QList<DeliveryCard *> laid;
    // Reads back the cards in the order in which they were added, which is what makes the
    // comparison with the new order possible.
    for (int index = 0; index < _gridLayout->count(); ++index) {
        if (auto *card = qobject_cast<DeliveryCard *>(_gridLayout->itemAt(index)->widget()))
            laid.append(card);
    }
    // New contents were already set on the cards above, so with the same order and columns nothing
    // is left to do.
    if (laid == order && columns == _columns)
        return;
    // takeAt() hands over the layout item, which has to be deleted here. The card inside it is not
    // deleted with it and is added again below.
    while (QLayoutItem *item = _gridLayout->takeAt(0))
        delete item;
    _columns = columns;
    for (int index = 0; index < order.size(); ++index) {
        DeliveryCard *card = order[index];
        // setFixedHeight() sets both the minimum and the maximum. For one column that lifts the
        // old 450 px limit but also raises the minimum to the largest size, so the minimum is put
        // back to 0 straight after.
        card->setFixedHeight(columns == 1 ? QWIDGETSIZE_MAX : cellHeight);
        if (columns == 1)
            card->setMinimumHeight(0);
        // Fills row by row: with 3 columns, card 4 goes to row 1, column 1.
        _gridLayout->addWidget(card, index / columns, index % columns);
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
    }
    // Covers all three possible columns, because a layout remembers stretch. After a change from 3
    // columns to 1, the two unused ones would otherwise still claim width.
    for (int column = 0; column < 3; ++column)
        _gridLayout->setColumnStretch(column, column < columns ? 1 : 0);
    _gridLayout->setVerticalSpacing(columns == 1 ? 12 : gap);
    // The row after the last card takes the spare height, so the cards stay at the top. Seven
    // cards in 3 columns fill rows 0 to 2, and (7 + 2) / 3 = 3 is the row that stretches.
    _gridLayout->setRowStretch(int(order.size() + columns - 1) / columns, 1);
}

QWidget *DeliveryControlViewScreen::_buildLoadingSkeleton()
{
    return new PulsingSkeleton;
}

DeliveryCard *DeliveryControlViewScreen::card(const QString &id) const
{
    return _cards.first(id);
}

// Reads the layout rather than the card store, so it gives the cards as last laid out, even while
// another page covers the grid.
QList<DeliveryCard *> DeliveryControlViewScreen::shownCards() const
{
    QList<DeliveryCard *> cards;
    for (int index = 0; index < _gridLayout->count(); ++index) {
        if (auto *card = qobject_cast<DeliveryCard *>(_gridLayout->itemAt(index)->widget()))
            cards.append(card);
    }
    return cards;
}

bool DeliveryControlViewScreen::showsSkeleton() const
{
    return _areas->currentWidget() == _skeleton;
}

bool DeliveryControlViewScreen::showsEmptyPanel() const
{
    return _areas->currentWidget() == _empty;
}

bool DeliveryControlViewScreen::showsServerBusy() const
{
    // The busy page is null until the first failure, so it is tested before the comparison.
    return _busy && _areas->currentWidget() == _busy;
}

// The board can be resized before the list area gets its new width; the event filter below catches
// that later change. Both compare with the columns last laid out, so the second one does nothing
// when the first was enough.
void DeliveryControlViewScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!_shownRows.isEmpty() && columnsFor(_scroll->viewport()->width()) != _columns)
        _buildDeliveryGrid();
}

// Acts only while the grid is the visible page; other pages need no cards, and _redraw() builds
// the grid before showing it. The event is passed on, so the scroll area still handles its own
// resize.
bool DeliveryControlViewScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize && !_shownRows.isEmpty() &&
        _areas->currentWidget() == _grid && columnsFor(_scroll->viewport()->width()) != _columns)
        _buildDeliveryGrid();
    return QWidget::eventFilter(watched, event);
}

// Returns a tile without a parent, which the caller has to place. The callback is called without a
// check, so it must not be empty.
QWidget *DeliveryControlViewScreen::_buildFilterOption(const QString &label, bool selected,
                                                       std::optional<MaterialIcon::Glyph> icon,
                                                       std::function<void()> onTap)
{
    auto *tile = new QPushButton(label);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setCheckable(true);
    // A click also flips the button's own checked state, and the colours are fixed when the tile
    // is made. The caller therefore has to redraw the tiles after a tap to match the held value.
    tile->setChecked(selected);
    tile->setMinimumHeight(40);
    if (icon)
        tile->setIcon(MaterialIcon::icon(*icon, 18, selected ? ColorManager::mainColor : QColor(0x75, 0x75, 0x75)));
    tile->setStyleSheet(selected
                            ? QStringLiteral("QPushButton { background: #EDEBFD; color: #6758EA; font-weight: bold;"
                                             " border: 1.5px solid #6758EA; border-radius: 10px; padding: 0 12px; }")
                            : QStringLiteral("QPushButton { background: #FAFAFA; color: #616161;"
                                             " border: 1px solid #E0E0E0; border-radius: 10px; padding: 0 12px; }"));
    connect(tile, &QPushButton::clicked, tile, [onTap = std::move(onTap)] {
        DeviceFeedback::lightImpact();
        onTap();
    });
    return tile;
}

QWidget *DeliveryControlViewScreen::_buildTypeOption(const QString &label, bool selected, std::function<void()> onTap)
{
    return _buildFilterOption(label, selected, std::nullopt, std::move(onTap));
}

// Builds the sheet, fills its option tiles through a function that can run again, and then waits
// on the push. The tiles work on the board's own filter values, so the sheet keeps no second copy
// that could differ.
QCoro::Task<> DeliveryControlViewScreen::_showFilterBottomSheet()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The sheet's callbacks may run after the board is gone, so they test this pointer instead of
    // using this.
    const QPointer<DeliveryControlViewScreen> self(this);
    auto *sheet = new DeliverySheetFrame;
    sheet->setObjectName(QStringLiteral("boardFilterSheet"));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 28, 20, 20);
    column->setSpacing(12);
    QToolButton *close = addFilterSheetHeader(sheet, column);

    auto *options = new QWidget(sheet);
    auto *optionsColumn = new QVBoxLayout(options);
    optionsColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(options);
    // Drawn again after every tap, with the board's values at that moment.
    std::shared_ptr<std::function<void()>> fill = std::make_shared<std::function<void()>>();
    *fill = [self, options, optionsColumn, weakFill = std::weak_ptr<std::function<void()>>(fill)] {
        // The function refers to itself only weakly. A strong pointer in its own captures would
        // form a cycle and neither would be freed.
        if (!self)
            return;
        // Each item is removed from the layout at once, but its widget is deleted later by the
        // event loop, as events for it may still be pending.
        while (QLayoutItem *item = optionsColumn->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        // Adds a title and a grid of two tiles per row, so tile 3 lands in row 1, column 1.
        // setParent() gives the parentless tiles their owner.
        const auto section = [&](const char *titleKey, const QList<QWidget *> &tiles) {
            auto *label = new PlainLabel(deliveryText(titleKey), options);
            label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #424242;"));
            optionsColumn->addWidget(label);
            auto *grid = new QWidget(options);
            auto *gridLayout = new QGridLayout(grid);
            gridLayout->setContentsMargins(0, 0, 0, 0);
            gridLayout->setSpacing(8);
            for (int index = 0; index < tiles.size(); ++index) {
                tiles[index]->setParent(grid);
                gridLayout->addWidget(tiles[index], index / 2, index % 2);
            }
            optionsColumn->addWidget(grid);
        };
        // Later, as the tapped tile goes with the redraw; never after the sheet.
        const auto redraw = [weakFill, options] {
            // The timer is tied to the options widget and is dropped with it. The strong pointer
            // taken here keeps the function alive until the timer fires; if it is already gone, no
            // redraw is planned.
            if (auto again = weakFill.lock())
                QTimer::singleShot(0, options, [again] { (*again)(); });
        };
        // The third entry is the value _applyFilters() compares with. A new tab needs its own test
        // there, or it would show the same rows as "all".
        QList<QWidget *> status;
        const QList<std::tuple<const char *, MaterialIcon::Glyph, QString>> tabs{
            {"Resources.Tabs.all", MaterialIcon::allInclusive, QStringLiteral("all")},
            {"Resources.Tabs.active", MaterialIcon::playArrow, QStringLiteral("active")},
            {"Models.Delivery.repeats", MaterialIcon::repeat, QStringLiteral("recurring")},
            {"Resources.Tabs.completed", MaterialIcon::checkCircle, QStringLiteral("completed")}};
        // Each callback copies its value, because this list ends with the call while the tiles
        // live on.
        for (const auto &[key, glyph, value] : tabs) {
            QWidget *tile =
                self->_buildFilterOption(deliveryText(key), self->_statusTab == value, glyph, [self, value, redraw] {
                    if (self)
                        self->setStatusTab(value);
                    redraw();
                });
            tile->setObjectName(QStringLiteral("status_") + value);
            status.append(tile);
        }
        section("Models.Delivery.delivery_status", status);
        // Apart from "all", which switches the type test off, these are compared with
        // type_delivery without regard to case.
        QList<QWidget *> types;
        const QList<std::pair<const char *, QString>> kinds{
            {"Resources.Tabs.all", QStringLiteral("all")},
            {"Resources.Selects.express", QStringLiteral("Express")},
            {"Resources.Selects.standard", QStringLiteral("Standard")},
            {"Resources.Selects.scheduled", QStringLiteral("Scheduled")}};
        for (const auto &[key, value] : kinds) {
            QWidget *tile =
                self->_buildTypeOption(deliveryText(key), self->_typeFilter == value, [self, value, redraw] {
                    if (self)
                        self->setTypeFilter(value);
                    redraw();
                });
            tile->setObjectName(QStringLiteral("type_") + value);
            types.append(tile);
        }
        section("Models.Delivery.delivery_type", types);
    };
    (*fill)();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *reset = new QPushButton(deliveryText("Resources.Actions.reset"), sheet);
    reset->setObjectName(QStringLiteral("resetFilters"));
    reset->setMinimumHeight(44);
    reset->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #6758EA; border: 1px solid #6758EA;"
                                        " border-radius: 10px; font-weight: 600; }"));
    auto *confirm = new QPushButton(deliveryText("Resources.Actions.confirm"), sheet);
    confirm->setObjectName(QStringLiteral("confirmFilters"));
    confirm->setMinimumHeight(44);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #6758EA; color: white; border: none;"
                                          " border-radius: 10px; font-weight: 600; }"));
    buttons->addWidget(reset, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);

    // Looks the navigator up at the time of the click. The raw sheet pointer is fine here because
    // each connection below has the sheet as its context and ends with it.
    const auto closeSheet = [sheet] {
        if (Navigator *at = Navigator::of(sheet))
            at->close(sheet);
    };
    connect(close, &QToolButton::clicked, sheet, closeSheet);
    // Puts both filters back, runs one pass and closes the sheet; the search text is kept. The
    // sheet closes even when the board is gone.
    connect(reset, &QPushButton::clicked, sheet, [self, closeSheet] {
        DeviceFeedback::lightImpact();
        if (self) {
            self->_statusTab = QStringLiteral("all");
            self->_typeFilter = QStringLiteral("all");
            self->_applyFilters();
        }
        closeSheet();
    });
    // Runs a pass with the values the tiles have already set on the board, so nothing has to be
    // copied from the sheet.
    connect(confirm, &QPushButton::clicked, sheet, [self, closeSheet] {
        DeviceFeedback::lightImpact();
        if (self)
            self->_applyFilters();
        closeSheet();
    });
    RouteOptions route;
    route.kind = RouteKind::BottomSheet;
    route.scrollControlled = true;
    route.sheet.dragToClose = true;
    // Waiting here keeps the frame alive, and with it the only lasting strong pointer to the fill
    // function. If the coroutine ended earlier, the weak pointers would be empty and taps would no
    // longer redraw the tiles.
    co_await navigator->push(sheet, route);
}
