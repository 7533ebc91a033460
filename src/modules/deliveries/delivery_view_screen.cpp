/*
 * Shows the deliveries of one type as a searchable, filterable list of cards. The loader reports
 * each change of state; the screen then copies the rows into _allRows, applyFilters() derives
 * _shownRows from them, and _redraw() picks the panel to show and lays out the cards. Search text,
 * filter chips and the filter sheet change only the criteria and go through the same two steps,
 * always filtering before drawing. The sheet edits a draft that replaces the screen's filters on
 * confirm.
 */
#include "modules/deliveries/delivery_view_screen.h"

#include "core/translations/app_translations.h"
#include "modules/deliveries/delivery_control_form_screen.h"
#include "modules/deliveries/widgets/delivery_card.h"
#include "modules/deliveries/widgets/delivery_card_parts.h"
#include "modules/deliveries/widgets/delivery_card_sheets.h"
#include "platform/app_session.h"
#include "platform/date_dialogs.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/screen_drawers.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/list_page_model.h"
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

Q_LOGGING_CATEGORY(lcDeliveryList, "orvane.deliveries.list")

const QStringList DeliveryViewScreen::statusOptions{"All",        "Ready",     "Scheduled",
                                                    "In Transit", "Delivered", "Cancelled"};
// These texts are both the chips' captions and the values keepsDay() compares, so a renamed option
// must be renamed there too; a text unknown to keepsDay() keeps every day.
const QStringList DeliveryViewScreen::dateOptions{"All",       "Today",      "Tomorrow",    "This Week",
                                                  "Next Week", "This Month", "Custom Range"};

namespace {

// The row's delivery day in local time; none when it has no readable date.
std::optional<QDate> localDay(const Json::Object &row)
{
    const Json::Value *value = row.if_contains("delivered_date");
    if (!value || !value->is_string())
        return std::nullopt;
    const std::optional<DateTimeValue> read = DateText::parse(Json::toQString(value->get_string()));
    if (!read)
        return std::nullopt;
    // The calendar day is taken after the change to local time, so that it compares with the
    // user's own "today": 23:30 UTC falls on the next day at UTC+2.
    return read->dateTime.toLocalTime().date();
}

// Tells whether a day falls within a named period around today, with both ends included. "All" is
// dealt with by the caller, though it would pass here as well.
bool keepsDay(const QString &option, QDate day, QDate today, const DeliveryViewScreen::Filters &filters)
{
    // Monday to Sunday.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    if (option == QLatin1String("Today"))
        return day == today;
    if (option == QLatin1String("Tomorrow"))
        return day == today.addDays(1);
    if (option == QLatin1String("This Week"))
        return day >= monday && day <= monday.addDays(6);
    // Days 7 to 13 after this week's Monday, that is the next Monday up to its Sunday.
    if (option == QLatin1String("Next Week"))
        return day >= monday.addDays(7) && day <= monday.addDays(13);
    if (option == QLatin1String("This Month"))
        return day.year() == today.year() && day.month() == today.month();
    if (option == QLatin1String("Custom Range")) {
        // Without both ends there is no range to test against, so no day is ruled out.
        if (!filters.rangeStart || !filters.rangeEnd)
            return true;
        return day >= *filters.rangeStart && day <= *filters.rangeEnd;
    }
    return true;
}

// Looks for the option inside the row's state, ignoring case, so a longer state that contains the
// option's text passes too. "All" must be handled by the caller, since here it would be searched
// for as a word.
bool keepsStatus(const QString &option, const QString &state)
{
    const QString lower = state.toLower();
    // Both spellings: the card's own cancel writes "Canceled".
    if (option == QLatin1String("Cancelled"))
        return lower.contains(QLatin1String("cancelled")) || lower.contains(QLatin1String("canceled"));
    return lower.contains(option.toLower());
}

// One static card outline with grey bars where a card's texts stand.
class StaticSkeleton : public QWidget {
public:
    StaticSkeleton(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("listSkeleton"));
        // The lowest bar starts at 136 and is 64 high, so it ends at 200 and leaves 20 below it; a
        // change to the bars has to fit this height.
        setFixedHeight(220);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(0xFFE0E0E0), 1));
        painter.setBrush(Qt::white);
        // The half-pixel inset puts the one-pixel outline on pixel centres, so it is drawn sharp
        // and is not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(0xFFEEEEEE));
        const int w = width();
        painter.drawRoundedRect(QRectF(16, 16, 90, 22), 8, 8);
        // Measured from the right: 80 wide and starting at w - 96, it ends 16 before the edge. At
        // a width of 360 it runs from 264 to 344.
        painter.drawRoundedRect(QRectF(w - 96, 16, 80, 22), 8, 8);
        painter.drawRoundedRect(QRectF(16, 54, w * 0.5, 18), 6, 6);
        painter.drawRoundedRect(QRectF(16, 84, w * 0.35, 14), 6, 6);
        painter.drawRoundedRect(QRectF(16, 108, w * 0.6, 14), 6, 6);
        painter.drawRoundedRect(QRectF(16, 136, w - 32, 64), 12, 12);
    }
};

QPushButton *chipButton(const QString &text, bool red, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(QStringLiteral("filterChip"));
    chip->setCursor(Qt::PointingHandCursor);
    // Right-to-left layout places the cancel icon after the text instead of before it.
    chip->setLayoutDirection(Qt::RightToLeft);
    chip->setIcon(MaterialIcon::icon(MaterialIcon::cancel, 16, red ? ColorManager::red : ColorManager::mainColor));
    chip->setStyleSheet(red ? QStringLiteral("QPushButton { background: #FDECEC; color: #DC2626; border: none;"
                                             " border-radius: 14px; padding: 4px 10px; }")
                            : QStringLiteral("QPushButton { background: #EDEBFD; color: #1B1642; border: none;"
                                             " border-radius: 14px; padding: 4px 10px; }"));
    return chip;
}

// Asks for a range for the sheet's draft; a dismissed dialog opened by the
// "Custom Range" chip puts the date back to "All".
QCoro::Task<> pickDraftRange(std::shared_ptr<DeliveryViewScreen::Filters> draft,
                             std::weak_ptr<std::function<void()>> redraw, QPointer<QWidget> sheet, bool fromChip)
{
    DateRangeDialogOptions options;
    options.firstDate = QDate(2020, 1, 1);
    options.lastDate = QDate(2030, 1, 1);
    options.accent = ColorManager::mainColor;
    const std::optional<DateRange> range = co_await showDateRangeDialog(sheet, options);
    // The sheet went away during the wait, so nobody is left to use the draft.
    if (!sheet)
        co_return;
    if (range) {
        draft->rangeStart = range->start;
        draft->rangeEnd = range->end;
    } else if (fromChip) {
        draft->date = QStringLiteral("All");
    }
    // Runs after either outcome, so that the chips and the range box match the draft again.
    if (auto again = redraw.lock())
        (*again)();
}

} // namespace

DeliveryViewScreen::DeliveryViewScreen(QString deliveryType, QString title, QWidget *parent)
    : QWidget(parent), _deliveryType(std::move(deliveryType)), _title(std::move(title))
{
    setObjectName(QStringLiteral("DeliveryViewScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The callback for coming back can run when the screen is already gone, so it checks this
    // pointer; the form's builder needs only its own copy of the type.
    const QPointer<DeliveryViewScreen> self(this);
    const QString preset = _deliveryType;
    _appBar = new CustomScreenBar(
        std::nullopt, Json::fromQString(_title), [preset] { return new DeliveryControlFormScreen(true, preset); }, true,
        [self] {
            // Back from the new-delivery form: page 1 as the server has it now.
            if (self)
                self->dataFetcher().refreshData();
        },
        0, this);
    hostDrawers(this, _appBar, routeName());
    column->addWidget(_appBar);

    auto *top = new QWidget(this);
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(16, 12, 16, 4);
    topColumn->setSpacing(8);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(10);
    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(2);
    _search = new QLineEdit(top);
    _search->setObjectName(QStringLiteral("listSearch"));
    _search->setPlaceholderText(deliveryText("Models.Ticket.text_search"));
    _search->addAction(MaterialIcon::icon(MaterialIcon::search, 20, QColor(0x75, 0x75, 0x75)),
                       QLineEdit::LeadingPosition);
    _search->setMinimumHeight(44);
    _search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #E0E0E0; border-radius: 12px;"
                                          " padding: 0 8px; background: white; font-size: 14px; }"));
    fieldColumn->addWidget(_search);
    auto *help = new PlainLabel(deliveryText("Models.Delivery.name") + QStringLiteral(" - ") +
                                    deliveryText("Models.Delivery.phone") + QStringLiteral(" - ") +
                                    deliveryText("Models.Delivery.address"),
                                top);
    help->setStyleSheet(QStringLiteral("color: #757575; font-size: 11px; padding-left: 12px;"));
    fieldColumn->addWidget(help);
    searchRow->addLayout(fieldColumn, 1);
    auto *filter = new QToolButton(top);
    filter->setObjectName(QStringLiteral("filterButton"));
    filter->setCursor(Qt::PointingHandCursor);
    filter->setFixedSize(44, 44);
    filter->setIcon(MaterialIcon::icon(MaterialIcon::filterList, 22, Qt::white));
    filter->setIconSize(QSize(22, 22));
    filter->setStyleSheet(QStringLiteral("QToolButton { background: #6758EA; border: none; border-radius: 12px; }"));
    connect(filter, &QToolButton::clicked, this, [this] { _showFilterBottomSheet(); });
    searchRow->addWidget(filter, 0, Qt::AlignTop);
    topColumn->addLayout(searchRow);
    _chips = new QWidget(top);
    _chips->setObjectName(QStringLiteral("filterChips"));
    auto *chipRow = new QHBoxLayout(_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    topColumn->addWidget(_chips);
    column->addWidget(top);

    // Each edit filters the rows already held; the loader is not asked for anything.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _searchText = text;
        applyFilters();
        _redraw();
    });

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("listBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *areas = new QWidget;
    // Stacks the list and the empty panel, and later the server-busy block, of which one is
    // visible at a time.
    _areas = new QStackedLayout(areas);
    _list = new QWidget;
    _listColumn = new QVBoxLayout(_list);
    _listColumn->setContentsMargins(16, 8, 16, 16);
    _listColumn->setSpacing(12);
    _skeleton = _buildSkeletonLoading();
    // The skeleton stays a child of _list for good: _redraw() takes it out of the layout and puts
    // it back, and only hides it when nothing is loading.
    _skeleton->setParent(_list);
    _listColumn->addWidget(_skeleton);
    _listColumn->addStretch(1);
    _areas->addWidget(_list);

    _empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(_empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(MaterialIcon::label(MaterialIcon::inbox, 72, QColor(0xBD, 0xBD, 0xBD), _empty), 0,
                           Qt::AlignCenter);
    _emptyText = new PlainLabel(_empty);
    _emptyText->setObjectName(QStringLiteral("emptyText"));
    _emptyText->setStyleSheet(QStringLiteral("color: #757575; font-size: 16px;"));
    emptyColumn->addWidget(_emptyText, 0, Qt::AlignCenter);
    // Unlike the red "Clear All" chip, this button empties the search text as well as the filters.
    _clearAll = new QPushButton(QStringLiteral("Clear All Filters"), _empty);
    _clearAll->setObjectName(QStringLiteral("clearAllFilters"));
    _clearAll->setFlat(true);
    _clearAll->setCursor(Qt::PointingHandCursor);
    _clearAll->setStyleSheet(QStringLiteral("QPushButton { color: #6758EA; border: none; font-weight: 600; }"));
    connect(_clearAll, &QPushButton::clicked, this, [this] { _clearEverything(); });
    emptyColumn->addWidget(_clearAll, 0, Qt::AlignCenter);
    emptyColumn->addStretch(2);
    _areas->addWidget(_empty);
    scroll->setWidget(areas);
    column->addWidget(scroll, 1);

    _pages = new ListPageModel(this, QStringLiteral("Delivery"), GenericDataFetcher::Scope{{}, _deliveryType, {}, {}});
    // _allRows is rebuilt from the loader on each change, so edits must go through the loader to
    // last. Entries that are not JSON objects are left out.
    connect(_pages, &ListPageModel::stateChanged, this, [this] {
        _allRows.clear();
        for (const Json::Value &row : dataFetcher().rows()) {
            if (const Json::Object *record = row.if_object())
                _allRows.append(*record);
        }
        applyFilters();
        _redraw();
    });
    // Needs _pages and the widgets above, so it comes after them. The loader starts last, when the
    // connection to stateChanged is already in place to hear it.
    _redraw();
    dataFetcher().initialize();
}

// The body runs before the members and child widgets are torn down, so the loader can still be
// reached through _pages.
DeliveryViewScreen::~DeliveryViewScreen()
{
    dataFetcher().dispose();
}

// Only the type is put in capitals: "inbound" gives "INBOUNDDelivery". The drawers and the
// session's current page both use this name.
QString DeliveryViewScreen::routeName() const
{
    return _deliveryType.toUpper() + QStringLiteral("Delivery");
}

GenericDataFetcher &DeliveryViewScreen::dataFetcher() const
{
    return _pages->loader();
}

// Replaces all the filters at once and leaves the search text as it is; the filter sheet hands in
// its draft here.
void DeliveryViewScreen::setFilters(const Filters &filters)
{
    _filters = filters;
    applyFilters();
    _redraw();
}

// The range ends are not looked at, since they count only while the date is "Custom Range". Search
// text counts although it has no chip, so the empty panel can offer to clear it.
bool DeliveryViewScreen::anyFilter() const
{
    return !_searchText.isEmpty() || !_filters.receiver.isEmpty() || _filters.status != QLatin1String("All") ||
           _filters.date != QLatin1String("All");
}

// Keeps the rows that pass every criterion in use, in their original order. The time is passed in,
// so the same input gives the same result whatever the clock says.
QList<Json::Object> DeliveryViewScreen::filtered(const QList<Json::Object> &rows, const Filters &filters,
                                                 const QString &search, const QDateTime &now)
{
    QList<Json::Object> kept;
    // Worked out once, so all rows are judged against the same day even when midnight passes
    // during the loop.
    const QDate today = now.toLocalTime().date();
    const QString receiver = filters.receiver.toLower();
    const QString lowerSearch = search.toLower();
    for (const Json::Object &row : rows) {
        if (filters.status != QLatin1String("All") &&
            !keepsStatus(filters.status, deliveryRowText(row, "state_delivery")))
            continue;
        // Under a date filter a row without a readable date is dropped, even for a "Custom Range"
        // that has no ends yet.
        if (filters.date != QLatin1String("All")) {
            const std::optional<QDate> day = localDay(row);
            if (!day || !keepsDay(filters.date, *day, today, filters))
                continue;
        }
        if (!receiver.isEmpty() && !deliveryRowText(row, "receiver_name").toLower().contains(receiver))
            continue;
        // One match among name, phone, id and address is enough. The phone is compared with the
        // text as typed, the others in lower case, so "ANN" finds "Joanna" by name.
        if (!search.isEmpty() && !deliveryRowText(row, "receiver_name").toLower().contains(lowerSearch) &&
            !deliveryRowText(row, "receiver_phone").contains(search) &&
            !deliveryRowText(row, "id").toLower().contains(lowerSearch) &&
            !deliveryRowText(row, "receiver_address").toLower().contains(lowerSearch))
            continue;
        kept.append(row);
    }
    return kept;
}

// Only recomputes _shownRows; callers follow it with _redraw(). _now, when set, takes the place of
// the system clock.
void DeliveryViewScreen::applyFilters()
{
    _shownRows = filtered(_allRows, _filters, _searchText, _now.value_or(QDateTime::currentDateTime()));
}

void DeliveryViewScreen::_clearEverything()
{
    {
        // Without the blocker, clear() would fire textChanged and draw the list once with the old
        // filters still in force. As the handler stays silent, _searchText has to be emptied by
        // hand below.
        const QSignalBlocker quiet(_search);
        _search->clear();
    }
    _searchText.clear();
    _filters = Filters();
    applyFilters();
    _redraw();
}

// Chooses between server-busy block, empty panel and list, in that order, and then matches cards
// to rows. It reads _shownRows as it stands, so applyFilters() must have run after a change to
// rows or criteria.
void DeliveryViewScreen::_redraw()
{
    AppSession::instance().setCurrentPage(routeName());
    _buildFilterChips();
    const GenericDataFetcher &loader = dataFetcher();
    if (loader.error()) {
        // A failed load: the server-busy block, not an empty list.
        if (!_busy) {
            _busy = rateLimitDialog(this);
            _areas->addWidget(_busy);
        }
        _areas->setCurrentWidget(_busy);
        return;
    }
    const bool loading = loader.loading();
    // While loading, an empty result is not final: the list with its skeleton is shown instead of
    // "No deliveries found".
    if (!loading && _shownRows.isEmpty()) {
        _emptyText->setText(anyFilter() ? QStringLiteral("No deliveries match your filters")
                                        : QStringLiteral("No deliveries found"));
        _clearAll->setVisible(anyFilter());
        _areas->setCurrentWidget(_empty);
        return;
    }
    _areas->setCurrentWidget(_list);
    _skeleton->setVisible(loading);

    QList<DeliveryCard *> order;
    for (const Json::Object &row : std::as_const(_shownRows)) {
        // A row that cannot be read as a delivery is logged and skipped, so that one bad row does
        // not cost the rest of the list.
        Result<Delivery> delivery = Delivery::fromJson(row);
        if (!delivery) {
            qCDebug(lcDeliveryList).noquote() << "Skipping a delivery row: " << delivery.error();
            continue;
        }
        const Json::Value *parent = row.if_contains("parent_delivery_id");
        // A delivery without a parent, whether the key is absent or null, counts as a master.
        const bool master = !parent || parent->is_null();
        // Copied before the delivery is moved into a card, as the id is needed again for keep().
        const QString id = delivery.value().id;
        DeliveryCard *card = _cards.reuse(id);
        if (card) {
            // A reused card is refilled only when its row or master flag differs, so an unchanged
            // card is left untouched by the redraw.
            if (card->deliveryMap() != row || card->isMaster() != master)
                card->setDelivery(std::move(delivery).value(), row, master);
        } else {
            card = new DeliveryCard(std::move(delivery).value(), row, master, nullptr, _list);
            // Connected once, when the card is made; doing it for reused cards too would add
            // another connection with each redraw. Writing the card's new recurring state into the
            // loader's row keeps the next rebuild of _allRows from bringing back the old one.
            connect(card, &DeliveryCard::rowChanged, this, [this](const Json::Object &changed) {
                if (const Json::Value *rowId = changed.if_contains("id"))
                    dataFetcher().setRowField(*rowId, "recurring_state", changed.at("recurring_state"));
            });
        }
        _cards.keep(id, card);
        order.append(card);
    }
    // Comes after the loop, once every card in use has been passed to keep(), and before the
    // layout is refilled.
    _cards.finishDraw();
    // The skeleton first, the cards in order, then the stretch.
    while (_listColumn->count() > 0)
        delete _listColumn->takeAt(0);
    // The loop above deletes layout items, not the widgets in them, so skeleton and cards survive
    // and can be added again in the new order.
    _listColumn->addWidget(_skeleton);
    for (DeliveryCard *card : std::as_const(order)) {
        _listColumn->addWidget(card);
        card->show();
    }
    _listColumn->addStretch(1);
}

QList<DeliveryCard *> DeliveryViewScreen::shownCards() const
{
    QList<DeliveryCard *> cards;
    // Cards can remain in the layout behind the empty panel or the server-busy block, so they
    // count only while the list is in front.
    if (_areas->currentWidget() != _list)
        return cards;
    for (int index = 0; index < _listColumn->count(); ++index) {
        // The skeleton and the stretch fail the cast and are passed over.
        if (auto *card = qobject_cast<DeliveryCard *>(_listColumn->itemAt(index)->widget()))
            cards.append(card);
    }
    return cards;
}

bool DeliveryViewScreen::showsSkeleton() const
{
    // isVisibleTo() asks whether the skeleton would show if the list did, so the answer also holds
    // before the screen itself is on display.
    return _areas->currentWidget() == _list && _skeleton->isVisibleTo(_list);
}

bool DeliveryViewScreen::showsEmptyPanel() const
{
    return _areas->currentWidget() == _empty;
}

bool DeliveryViewScreen::showsServerBusy() const
{
    // _busy stays null until a load has failed for the first time.
    return _busy && _areas->currentWidget() == _busy;
}

QStringList DeliveryViewScreen::chipTexts() const
{
    QStringList texts;
    for (auto *chip : _chips->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        texts.append(chip->text());
    return texts;
}

// Rebuilds the row from nothing: a chip for each filter in use, then a red one that resets them
// all. The row is hidden when no filter is set.
void DeliveryViewScreen::_buildFilterChips()
{
    auto *row = static_cast<QHBoxLayout *>(_chips->layout());
    while (QLayoutItem *item = row->takeAt(0)) {
        // Deleted at once rather than later, so chipTexts() never sees old chips; this is also why
        // a chip's own click must not come here directly. The stretch has no widget, and deleting
        // null does nothing.
        delete item->widget();
        delete item;
    }
    bool any = false;
    // Makes a chip whose press applies the given change to _filters. The change is moved into the
    // connection, so it lives as long as the chip.
    const auto chip = [&](const QString &text, bool red, std::function<void(Filters &)> clear) {
        QPushButton *made = chipButton(text, red, _chips);
        connect(made, &QPushButton::clicked, this, [this, clear = std::move(clear)] {
            clear(_filters);
            applyFilters();
            // Later: the chip that was pressed goes with the redraw.
            QMetaObject::invokeMethod(this, &DeliveryViewScreen::_redraw, Qt::QueuedConnection);
        });
        row->addWidget(made);
    };
    if (_filters.status != QLatin1String("All")) {
        any = true;
        chip(QStringLiteral("Status: ") + _filters.status, false, [](Filters &f) { f.status = QStringLiteral("All"); });
    }
    if (_filters.date != QLatin1String("All")) {
        any = true;
        QString shown = _filters.date;
        // With both ends known the chip names the range itself instead of the words "Custom
        // Range".
        if (_filters.date == QLatin1String("Custom Range") && _filters.rangeStart && _filters.rangeEnd)
            shown = DateText::format(*_filters.rangeStart, u"MMM dd") + QStringLiteral(" - ") +
                    DateText::format(*_filters.rangeEnd, u"MMM dd");
        // The ends go together with the date, so no old range is left in the filters.
        chip(QStringLiteral("Date: ") + shown, false, [](Filters &f) {
            f.date = QStringLiteral("All");
            f.rangeStart.reset();
            f.rangeEnd.reset();
        });
    }
    if (!_filters.receiver.isEmpty()) {
        any = true;
        chip(QStringLiteral("Receiver: ") + _filters.receiver, false, [](Filters &f) { f.receiver.clear(); });
    }
    if (any)
        chip(QStringLiteral("Clear All"), true, [](Filters &f) { f = Filters(); });
    row->addStretch(1);
    _chips->setVisible(any);
}

// Puts a title above the given widget and takes that widget over as a child of the section.
QWidget *DeliveryViewScreen::_buildFilterSection(const QString &title, QWidget *content)
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *label = new PlainLabel(title, section);
    label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #424242;"));
    column->addWidget(label);
    content->setParent(section);
    column->addWidget(content);
    return section;
}

QWidget *DeliveryViewScreen::_buildSkeletonLoading()
{
    return new StaticSkeleton;
}

// The click handler drops the returned task, and the coroutine carries on by itself until the
// sheet is closed. The widgets share one draft and one redraw function: pressing a chip changes
// the draft and then redraws the sheet from it.
QCoro::Task<> DeliveryViewScreen::_showFilterBottomSheet()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The screen may go away while the sheet is open, so confirm checks this pointer before using
    // it.
    const QPointer<DeliveryViewScreen> self(this);
    // The sheet works on a copy; only confirm hands it back.
    auto draft = std::make_shared<Filters>(_filters);
    auto *sheet = new DeliverySheetFrame;
    sheet->setObjectName(QStringLiteral("listFilterSheet"));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 28, 20, 20);
    column->setSpacing(12);
    auto *clear = new QPushButton(deliveryText("Resources.Actions.clear"), sheet);
    clear->setObjectName(QStringLiteral("clearDraft"));
    clear->setFlat(true);
    clear->setStyleSheet(
        QStringLiteral("QPushButton { color: #DC2626; background: transparent; border: none; font-weight: 600; }"));
    QToolButton *close = addFilterSheetHeader(sheet, column, clear);

    auto *body = new QWidget(sheet);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(14);
    column->addWidget(body);

    const auto chipStyle = [](bool selected) {
        return selected ? QStringLiteral("QPushButton { background: #EDEBFD; color: #6758EA; font-weight: bold;"
                                         " border: 1px solid #6758EA; border-radius: 14px; padding: 4px 12px; }")
                        : QStringLiteral("QPushButton { background: #F5F5F5; color: #424242;"
                                         " border: 1px solid #E0E0E0; border-radius: 14px; padding: 4px 12px; }");
    };
    auto *statusBox = new QWidget;
    auto *statusRow = new QGridLayout(statusBox);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    auto *dateBox = new QWidget;
    auto *dateGrid = new QVBoxLayout(dateBox);
    dateGrid->setContentsMargins(0, 0, 0, 0);
    dateGrid->setSpacing(6);
    auto *dateRows = new QWidget(dateBox);
    auto *dateRow = new QGridLayout(dateRows);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->setSpacing(6);
    dateGrid->addWidget(dateRows);
    auto *rangeBox = new QPushButton(dateBox);
    rangeBox->setObjectName(QStringLiteral("rangeBox"));
    rangeBox->setCursor(Qt::PointingHandCursor);
    rangeBox->setLayoutDirection(Qt::RightToLeft);
    rangeBox->setIcon(MaterialIcon::icon(MaterialIcon::edit, 16, ColorManager::mainColor));
    rangeBox->setStyleSheet(QStringLiteral("QPushButton { background: #F3F2FF; color: #1B1642; border: 1px solid"
                                           " #C7C2FF; border-radius: 10px; padding: 8px 12px; text-align: left; }"));
    dateGrid->addWidget(rangeBox);
    auto *receiver = new QLineEdit(draft->receiver);
    receiver->setObjectName(QStringLiteral("receiverFilter"));
    receiver->setClearButtonEnabled(true);
    receiver->addAction(MaterialIcon::icon(MaterialIcon::person, 20, QColor(0x75, 0x75, 0x75)),
                        QLineEdit::LeadingPosition);
    receiver->setMinimumHeight(42);
    receiver->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #E0E0E0; border-radius: 10px;"
                                           " padding: 0 8px; }"));
    bodyColumn->addWidget(_buildFilterSection(deliveryText("Models.Delivery.delivery_status"), statusBox));
    bodyColumn->addWidget(_buildFilterSection(deliveryText("Models.Delivery.delivered_date"), dateBox));
    bodyColumn->addWidget(_buildFilterSection(deliveryText("Models.Delivery.receiver_name"), receiver));

    // The chips are made inside the function and need to call it again, so they get the weak
    // pointer; a strong one stored in the function would make it own itself and never be freed.
    std::shared_ptr<std::function<void()>> redraw = std::make_shared<std::function<void()>>();
    const std::weak_ptr<std::function<void()>> weakRedraw(redraw);
    const auto pickRange = [draft, weakRedraw, sheet](bool fromChip) {
        pickDraftRange(draft, weakRedraw, sheet, fromChip);
    };
    *redraw = [=] {
        // Three chips a row, so that every label shows whole.
        const auto refill = [&](QGridLayout *row, const QStringList &options, const QString &current, bool dates) {
            // Empties the grid first, as each redraw makes new chips. deleteLater() leaves the old
            // ones alive until control is back in the event loop.
            while (QLayoutItem *item = row->takeAt(0)) {
                if (item->widget())
                    item->widget()->deleteLater();
                delete item;
            }
            int index = 0;
            for (const QString &option : options) {
                auto *chip = new QPushButton(option);
                chip->setObjectName((dates ? QStringLiteral("date_") : QStringLiteral("status_")) + option);
                chip->setCursor(Qt::PointingHandCursor);
                chip->setCheckable(true);
                chip->setChecked(option == current);
                chip->setStyleSheet(chipStyle(option == current));
                // Pressing the selected chip unticks it, which falls back to "All". The captures
                // are copies, since the chip outlives this call and the loop's references.
                connect(chip, &QPushButton::clicked, chip, [=](bool checked) {
                    QString &value = dates ? draft->date : draft->status;
                    value = checked ? option : QStringLiteral("All");
                    // Later, as the tapped chip goes with the redraw.
                    if (auto again = weakRedraw.lock())
                        QTimer::singleShot(0, sheet, [again] { (*again)(); });
                    // The draft already says "Custom Range" here; passing true lets a dismissed
                    // dialog take that back.
                    if (dates && checked && option == QLatin1String("Custom Range"))
                        pickRange(true);
                });
                // Index 4 lands in row 1, column 1. Six statuses fill two rows, and the seventh
                // date option starts a third.
                row->addWidget(chip, index / 3, index % 3);
                ++index;
            }
        };
        refill(statusRow, statusOptions, draft->status, false);
        refill(dateRow, dateOptions, draft->date, true);
        // The box appears only when there is a complete range to show; it then serves to change
        // it.
        const bool range = draft->date == QLatin1String("Custom Range") && draft->rangeStart && draft->rangeEnd;
        rangeBox->setVisible(range);
        if (range)
            rangeBox->setText(DateText::format(*draft->rangeStart, u"MMM dd, yyyy") + QStringLiteral(" - ") +
                              DateText::format(*draft->rangeEnd, u"MMM dd, yyyy"));
        // Writes only when the texts differ, which is the case after a clear; setting the same
        // text again would needlessly move the cursor.
        if (receiver->text() != draft->receiver)
            receiver->setText(draft->receiver);
    };
    (*redraw)();
    // Passing false keeps the present range if the dialog is dismissed.
    connect(rangeBox, &QPushButton::clicked, sheet, [pickRange] { pickRange(false); });
    // Typing goes straight into the draft without a redraw, as no other control depends on it.
    connect(receiver, &QLineEdit::textChanged, sheet, [draft](const QString &text) { draft->receiver = text; });
    // This connection keeps the redraw alive as long as the sheet.
    connect(clear, &QPushButton::clicked, sheet, [draft, redraw] {
        *draft = Filters();
        (*redraw)();
    });

    auto *confirm = new QPushButton(deliveryText("Resources.Actions.confirm"), sheet);
    confirm->setObjectName(QStringLiteral("confirmFilters"));
    confirm->setMinimumHeight(46);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #6758EA; color: white; border: none;"
                                          " border-radius: 10px; font-weight: 600; }"));
    column->addWidget(confirm);
    // Looks the navigator up from the sheet at the moment of closing, so it does not depend on the
    // screen still being there.
    const auto closeSheet = [sheet] {
        if (Navigator *at = Navigator::of(sheet))
            at->close(sheet);
    };
    connect(close, &QToolButton::clicked, sheet, closeSheet);
    // The only way the draft reaches the screen: closing the sheet otherwise discards it. The
    // filters are applied before the sheet is closed.
    connect(confirm, &QPushButton::clicked, sheet, [self, draft, closeSheet] {
        if (self)
            self->setFilters(*draft);
        closeSheet();
    });
    RouteOptions route;
    route.kind = RouteKind::BottomSheet;
    route.scrollControlled = true;
    route.sheet.dragToClose = true;
    // Waits until the sheet is closed; nothing is left to do after that, as confirm has applied
    // the draft itself.
    co_await navigator->push(sheet, route);
}
