/*
 * Shows the bookings of the signed-in customer as a searchable, filterable list of cards that open
 * for details and offer a status change. Two separate reads fill _bookings and _services; both
 * then go through _applyFilters, which combines them with the filter fields and the search text
 * into _filteredBookings and ends in _redraw. _redraw rebuilds the filter tags, counters and cards
 * from that state, so handlers change the fields and redraw instead of editing widgets.
 * BookingsFilterSheet writes straight into the screen's filter fields and runs _applyFilters when
 * its confirm button is pressed. Coroutines that use the screen or the sheet after a wait hold a
 * QPointer and check it first, because the widget may be gone by then.
 */
#include "modules/marketplace/market_place_bookings_screen.h"

#include "Api/crud_api.h"
#include "core/translations/app_translations.h"
#include "modules/marketplace/market_place_picture.h"
#include "modules/marketplace/market_place_view_model.h"
#include "platform/app_session.h"
#include "platform/date_dialogs.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/shimmer_card.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/messenger.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace std::chrono_literals;

// Glyphs of the Material Icons font that only these screens draw.
namespace glyph {
constexpr auto accessTime = MaterialIcon::Glyph(0xe192);
constexpr auto attachMoney = MaterialIcon::Glyph(0xe227);
constexpr auto circle = MaterialIcon::Glyph(0xe061);
constexpr auto eventAvailable = MaterialIcon::Glyph(0xe614);
constexpr auto inventory2 = MaterialIcon::Glyph(0xe1a1);
constexpr auto personOutline = MaterialIcon::Glyph(0xe7ff);
constexpr auto shoppingBag = MaterialIcon::Glyph(0xf1cc);
} // namespace glyph

namespace {

QString translated(const QString &key)
{
    return AppTranslations::tr(key);
}

// Gives an empty text for anything that is not stored as a string, so callers test isEmpty() and
// need no check of the type.
QString storedText(const char *key)
{
    const Json::Value value = CacheHelper::getData(QString::fromLatin1(key));
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// The value's text form; empty when it is absent or null.
QString textOf(const Json::Object &row, std::string_view key)
{
    const Json::Value *value = row.if_contains(key);
    if (!value || value->is_null())
        return {};
    // Strings are taken as they are and other values go through mapText, so an id can be compared
    // as text whether it was sent as a number or as a string.
    return value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
}

// The record maps among the rows of a page answer.
Json::Array recordRows(const Json::Object &answer)
{
    Json::Array rows;
    if (const Json::Array *list = MarketPlaceViewModel::answerRows(answer)) {
        for (const Json::Value &row : *list) {
            // Rows that are not objects are dropped here because the filters, the sort and the
            // cards later call get_object() on each row without checking its type.
            if (row.is_object())
                rows.push_back(row);
        }
    }
    return rows;
}

// An absent, non-string or unreadable date gives nullopt in each case. The date filter, the sort
// and the card each decide for themselves what an undated booking means.
std::optional<QDateTime> bookingMoment(const Json::Object &booking)
{
    const Json::Value *value = booking.if_contains("booking_date");
    if (!value || !value->is_string())
        return std::nullopt;
    const std::optional<DateTimeValue> read = DateText::parse(Json::toQString(value->get_string()));
    if (!read)
        return std::nullopt;
    return read->dateTime;
}

// QColor ignores the alpha byte when it is built from a packed value, so these colours are opaque.
// Paler fills are made from them with tint().
const QColor main = QColor(0xFF6758EAu);
const QColor green = QColor(0xFF4CAF50u);
const QColor red = QColor(0xFFF44336u);
const QColor orange = QColor(0xFFFF9800u);
const QColor greyText = QColor(0xFF757575u);

// Size and weight go into the font while the colour goes into the style sheet. A later
// setStyleSheet() on the label replaces the colour given here, so callers that set their own sheet
// must name the colour again.
QLabel *label(const QString &text, int size, int weight, const QColor &color)
{
    auto *shown = new PlainLabel(text);
    QFont font = shown->font();
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    shown->setFont(font);
    shown->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return shown;
}

// The result has the form #AARRGGBB, with the opacity first, which Qt style sheets read as a
// colour. The share runs from 0 for invisible to 1 for opaque.
QString tint(const QColor &color, double share)
{
    QColor tinted = color;
    tinted.setAlphaF(share);
    return tinted.name(QColor::HexArgb);
}

// A stable merge sort that tolerates an order in which some pairs compare as equal to everything.
void mergeSort(std::vector<Json::Value> &items,
               const std::function<bool(const Json::Value &, const Json::Value &)> &before)
{
    // Lists of no or one item are already in order, and this is also what ends the recursion.
    if (items.size() < 2)
        return;
    // Three items split into one on the left and two on the right, since 3 / 2 is 1. Both halves
    // are copies, so the merge below can write over items while it reads from them.
    std::vector<Json::Value> left(items.begin(), items.begin() + std::ptrdiff_t(items.size() / 2));
    std::vector<Json::Value> right(items.begin() + std::ptrdiff_t(items.size() / 2), items.end());
    mergeSort(left, before);
    mergeSort(right, before);
    std::size_t l = 0;
    std::size_t r = 0;
    std::size_t out = 0;
    // The right item goes first only when it is strictly before the left one, so equal items keep
    // their order. With latest first, the days 1, 3, 2 become left [1] and right [3, 2]; 3 and
    // then 2 beat 1, and the loop below adds the 1 at the end, giving 3, 2, 1.
    while (l < left.size() && r < right.size())
        items[out++] = before(right[r], left[l]) ? std::move(right[r++]) : std::move(left[l++]);
    while (l < left.size())
        items[out++] = std::move(left[l++]);
    while (r < right.size())
        items[out++] = std::move(right[r++]);
}

// Takes a widget off the screen now and deletes it once the event that asked
// for it, which may be its own press, has been handled.
void retire(QLayoutItem *item)
{
    // Spacers have no widget, so for them only the layout item is freed.
    if (QWidget *widget = item->widget()) {
        widget->hide();
        // With its name cleared, a widget that still waits for deletion is no longer found by the
        // searches by object name in tags() and cards(), which would otherwise return old and new
        // widgets together.
        widget->setObjectName(QString());
        widget->deleteLater();
    }
    // Deleting the layout item does not delete the widget it wraps; that is left to deleteLater()
    // above.
    delete item;
}

// A card that opens and closes on a press anywhere on it.
class BookingCard : public QFrame {
public:
    BookingCard(std::function<void()> onTap) : _onTap(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    // Accepting the press keeps it from travelling on to the parent widgets. Only the left button
    // arms the card for a tap.
    void mousePressEvent(QMouseEvent *event) override
    {
        _pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    // A tap needs a left press on the card and a release inside it, so dragging off the card
    // before letting go cancels it.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const bool tapped = _pressed && rect().contains(event->position().toPoint());
        _pressed = false;
        event->accept();
        // This comes last because the tap may rebuild the list and retire this very card. The card
        // still exists when the call returns, since retire() only schedules the deletion.
        if (tapped && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
    bool _pressed = false;
};

// A Latin text kept in its own order inside a right-to-left line.
QString leftToRight(const QString &text)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Without them a date such as 12
    // May 2024 could have its parts reordered inside an Arabic line.
    return QChar(0x2066) + text + QChar(0x2069);
}

// A button drawn as its text alone.
QString textButtonStyle(const QColor &color)
{
    return QStringLiteral("QPushButton { background: transparent; border: none; color: %1; font-weight: 600; "
                          "padding: 6px 8px; }")
        .arg(color.name());
}

// The chosen state is fixed when the chip is made: it goes into the colours and the "selected"
// property. Showing another choice means building the chips again.
QPushButton *chipButton(const QString &text, bool chosen)
{
    auto *chip = new QPushButton(text);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setProperty("selected", chosen);
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px; "
                                       "padding: 6px 14px; }")
                            .arg(chosen ? main.name() : QStringLiteral("#F3F4F6"),
                                 chosen ? QStringLiteral("white") : QStringLiteral("#374151")));
    return chip;
}

} // namespace

// ---- the filter sheet ----

BookingsFilterSheet::BookingsFilterSheet(MarketPlaceBookingsScreen *screen, QWidget *parent)
    : QWidget(parent), _screen(screen)
{
    setObjectName(QStringLiteral("BookingsFilterSheet"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#BookingsFilterSheet { background: white; border-top-left-radius: 20px; "
                                 "border-top-right-radius: 20px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout has to exist before this call, because redraw() adds the body to it.
    redraw();
}

// Finds a chip by the group and value properties that redraw() gave it, or returns null. The
// pointer is good until the next redraw(), which deletes the chips.
QPushButton *BookingsFilterSheet::chip(const QString &group, const QString &value) const
{
    for (QPushButton *chip : _chips) {
        if (chip->property("group").toString() == group && chip->property("value").toString() == value)
            return chip;
    }
    return nullptr;
}

// A direct redraw() would delete the pressed button while its own clicked signal is still running.
// The queued call is dropped by Qt if the sheet is destroyed first.
void BookingsFilterSheet::_later()
{
    // Drawn again once the press that asked for it has been handled.
    QMetaObject::invokeMethod(this, &BookingsFilterSheet::redraw, Qt::QueuedConnection);
}

// Builds the whole body again from the screen's filter fields, so the chips, date boxes and clear
// button cannot drift from them. Buttons inside the body must ask for this through _later(); the
// constructor and _pickDate() call it directly.
void BookingsFilterSheet::redraw()
{
    if (!_screen)
        return;
    // Deleting the body also deletes the buttons inside it. The list of chips is emptied and the
    // button members are set again below, so that none of them keeps pointing at a deleted widget.
    delete _body;
    _chips.clear();
    _body = new QWidget(this);
    layout()->addWidget(_body);
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    const QColor dark(0xFF1B1642u);

    auto *heading = new QHBoxLayout;
    heading->addWidget(label(translated(QStringLiteral("Models.ListPolicies.filters")), 18, QFont::Bold, dark));
    heading->addStretch(1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setAutoRaise(true);
    close->setIcon(MaterialIcon::icon(MaterialIcon::close, 22, dark));
    connect(close, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
    });
    heading->addWidget(close);
    column->addLayout(heading);

    // Builds one row of exclusive choices. Each pair holds the value stored in the screen and the
    // text shown for it, and the chip whose value equals the current one is drawn as chosen.
    const auto chipRow = [this, column](const QString &group, const QList<std::pair<QString, QString>> &choices,
                                        const QString &current) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        for (const auto &[value, text] : choices) {
            QPushButton *chip = chipButton(text, value == current);
            chip->setObjectName(QStringLiteral("filterChip"));
            chip->setProperty("group", group);
            chip->setProperty("value", value);
            // The handler runs long after the list of choices is gone, so it keeps its own copy of
            // the value.
            const QString chosen = value;
            connect(chip, &QPushButton::clicked, this, [this, group, chosen] {
                // The choice goes into the screen's field at once, but the list is not filtered
                // again here. That waits for the confirm button or for another run of
                // _applyFilters().
                if (!_screen)
                    return;
                (group == QLatin1String("status") ? _screen->_selectedStatus : _screen->_selectedType) = chosen;
                _later();
            });
            row->addWidget(chip);
            _chips.push_back(chip);
        }
        row->addStretch(1);
        column->addLayout(row);
    };
    column->addWidget(label(translated(QStringLiteral("Models.Ticket.status")), 14, QFont::DemiBold, greyText));
    chipRow(QStringLiteral("status"),
            {{QStringLiteral("all"), translated(QStringLiteral("Resources.Tabs.all"))},
             {QStringLiteral("pending"), translated(QStringLiteral("Resources.Selects.pending"))},
             {QStringLiteral("confirmed"), translated(QStringLiteral("Resources.Selects.confirmed"))},
             {QStringLiteral("cancelled"), translated(QStringLiteral("Resources.Tabs.cancelled"))}},
            _screen->_selectedStatus);

    column->addWidget(label(translated(QStringLiteral("Resources.Selects.Date")), 14, QFont::DemiBold, greyText));
    auto *dates = new QHBoxLayout;
    // The flag tells _pickDate() which of the two dates the box stands for: true for the start,
    // false for the end.
    const auto dateBox = [this, dates](const std::optional<QDate> &date, const char *placeholder, const char *name,
                                       bool start) {
        // A chosen date is shown inside a left-to-right isolate, while an empty box shows its
        // translated placeholder in grey.
        auto *box = new QPushButton(MaterialIcon::icon(MaterialIcon::calendarToday, 16, main),
                                    date ? leftToRight(DateText::format(*date, u"dd MMM yyyy"))
                                         : translated(QLatin1String(placeholder)));
        box->setObjectName(QLatin1String(name));
        box->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: 1px solid #E5E7EB; border-radius: "
                                          "10px; padding: 10px; background: #F9FAFB; color: %1; }")
                               .arg(date ? QStringLiteral("#111827") : greyText.name()));
        connect(box, &QPushButton::clicked, this, [this, start] { _pickDate(start); });
        dates->addWidget(box, 1);
        return box;
    };
    _start = dateBox(_screen->_startDate, "Models.ActualTimeSheet.start_date", "startDate", true);
    _end = dateBox(_screen->_endDate, "Models.ActualTimeSheet.end_date", "endDate", false);
    column->addLayout(dates);

    column->addWidget(label(translated(QStringLiteral("Models.Service.type")), 14, QFont::DemiBold, greyText));
    chipRow(QStringLiteral("type"),
            {{QStringLiteral("all"), translated(QStringLiteral("Resources.Tabs.all"))},
             {QStringLiteral("product"), translated(QStringLiteral("Models.Service.product"))},
             {QStringLiteral("service"), translated(QStringLiteral("Resources.Labels.services"))}},
            _screen->_selectedType);

    // The button exists only while at least one date is set, so the pointer is reset first and
    // stays null otherwise.
    _clearDates = nullptr;
    if (_screen->_startDate || _screen->_endDate) {
        _clearDates = new QPushButton(MaterialIcon::icon(MaterialIcon::close, 16, red),
                                      translated(QStringLiteral("Resources.Actions.clear")));
        _clearDates->setObjectName(QStringLiteral("clearDates"));
        _clearDates->setStyleSheet(textButtonStyle(red));
        connect(_clearDates, &QPushButton::clicked, this, [this] {
            if (!_screen)
                return;
            // Clears the two dates and leaves the status and type as chosen, unlike the wider
            // clear button below.
            _screen->_startDate.reset();
            _screen->_endDate.reset();
            _later();
        });
        column->addWidget(_clearDates, 0, Qt::AlignLeading);
    }
    auto *buttons = new QHBoxLayout;
    _clear = new QPushButton(translated(QStringLiteral("Resources.Actions.clear")));
    _clear->setObjectName(QStringLiteral("clearSheet"));
    _clear->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; color: %1; border-radius: 10px; "
                                         "padding: 10px; background: white; }")
                              .arg(main.name()));
    connect(_clear, &QPushButton::clicked, this, [this] {
        if (!_screen)
            return;
        // Puts the status, type and both dates back to their neutral values. The search text
        // belongs to the screen's own field and is not touched.
        _screen->_selectedStatus = QStringLiteral("all");
        _screen->_selectedType = QStringLiteral("all");
        _screen->_startDate.reset();
        _screen->_endDate.reset();
        _later();
    });
    _confirm = new QPushButton(translated(QStringLiteral("Resources.Actions.confirm")));
    _confirm->setObjectName(QStringLiteral("confirmSheet"));
    _confirm->setStyleSheet(QStringLiteral("QPushButton { border: none; color: white; border-radius: 10px; padding: "
                                           "10px; background: %1; }")
                                .arg(main.name()));
    connect(_confirm, &QPushButton::clicked, this, [this] {
        // The pointer is copied before the sheet is closed, so the filtering step below does not
        // have to read a member of a closed sheet.
        const QPointer<MarketPlaceBookingsScreen> screen = _screen;
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
        if (screen)
            screen->_applyFilters();
    });
    buttons->addWidget(_clear, 1);
    buttons->addWidget(_confirm, 1);
    column->addLayout(buttons);
    _body->show();
    adjustSize();
}

// Opens the date dialog for one end of the range and stores the answer in the screen. The other
// end is left as it is, and the list itself is filtered later, on confirm.
QCoro::Task<> BookingsFilterSheet::_pickDate(bool start)
{
    // Taken before the wait, because afterwards this pointer is the way to learn whether the sheet
    // still exists.
    const QPointer<BookingsFilterSheet> self(this);
    if (!_screen)
        co_return;
    const std::optional<QDate> current = start ? _screen->_startDate : _screen->_endDate;
    DateDialogOptions options;
    options.firstDate = QDate(2020, 1, 1);
    options.lastDate = QDate(2100, 1, 1);
    // The dialog opens on the date already chosen, or on today when there is none.
    options.initialDate = current.value_or(QDate::currentDate());
    const std::optional<QDate> picked = co_await showDateDialog(this, options);
    // The sheet or the screen may have gone while the dialog was open, and an empty answer means
    // no date was picked. In each case the stored date stays unchanged. The sheet is tested first,
    // since _screen is one of its members.
    if (!self || !_screen || !picked)
        co_return;
    (start ? _screen->_startDate : _screen->_endDate) = *picked;
    redraw();
}

// ---- the screen ----

MarketPlaceBookingsScreen::MarketPlaceBookingsScreen(TimerSource *timers, std::function<QDateTime()> now,
                                                     QWidget *parent)
    : QWidget(parent), _storageBase(storedText("link") + QStringLiteral("storage/")), _timers(timers),
      _clock(std::move(now))
{
    setObjectName(QStringLiteral("MarketPlaceBookingsScreen"));
    AppSession::instance().setCurrentPage(routeName);
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("bookingsBar"));
    bar->setFixedHeight(64);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#bookingsBar { background: #1B1642; }"));
    auto *barRow = new QHBoxLayout(bar);
    auto *menu = new QToolButton;
    menu->setObjectName(QStringLiteral("menu"));
    menu->setAutoRaise(true);
    menu->setIcon(MaterialIcon::icon(MaterialIcon::menu, 24, Qt::white));
    hostDrawers(this, menu, routeName);
    barRow->addWidget(menu);
    barRow->addStretch(1);
    barRow->addWidget(label(QStringLiteral("My Orders"), 20, QFont::Bold, Qt::white));
    barRow->addStretch(1);
    auto *filter = new QToolButton;
    filter->setObjectName(QStringLiteral("openFilters"));
    filter->setAutoRaise(true);
    filter->setIcon(MaterialIcon::icon(MaterialIcon::filterList, 24, Qt::white));
    connect(filter, &QToolButton::clicked, this, [this] { openFilterSheet(); });
    barRow->addWidget(filter);
    column->addWidget(bar);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(16, 16, 16, 80);
    content->setSpacing(12);

    _activeBox = new QWidget;
    _activeBox->setObjectName(QStringLiteral("activeFilters"));
    _activeBox->setAttribute(Qt::WA_StyledBackground);
    _activeBox->setStyleSheet(QStringLiteral("#activeFilters { background: #F5F3FF; border-radius: 12px; }"));
    auto *activeColumn = new QVBoxLayout(_activeBox);
    auto *activeHead = new QHBoxLayout;
    activeHead->addWidget(label(QStringLiteral("Active Filters"), 14, QFont::Bold, QColor(0xFF1B1642u)));
    _results = label({}, 12, QFont::DemiBold, Qt::white);
    _results->setObjectName(QStringLiteral("resultsBadge"));
    // This sheet replaces the one label() set, so the white text colour has to be named here
    // again.
    _results->setStyleSheet(
        QStringLiteral("color: white; background: %1; border-radius: 10px; padding: 2px 8px;").arg(main.name()));
    activeHead->addWidget(_results, 0, Qt::AlignVCenter);
    activeHead->addStretch(1);
    auto *clearAll = new QPushButton(QStringLiteral("Clear All Filters"));
    clearAll->setObjectName(QStringLiteral("clearAllFilters"));
    clearAll->setCursor(Qt::PointingHandCursor);
    clearAll->setStyleSheet(textButtonStyle(red));
    // The box that holds this button is shown by _redrawFilters() only while some filter is
    // active.
    connect(clearAll, &QPushButton::clicked, this, [this] { _clearFilters(); });
    activeHead->addWidget(clearAll);
    activeColumn->addLayout(activeHead);
    _tagRow = new QWidget;
    new QHBoxLayout(_tagRow);
    _tagRow->layout()->setContentsMargins(0, 0, 0, 0);
    activeColumn->addWidget(_tagRow);
    content->addWidget(_activeBox);

    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("bookingsSearch"));
    _search->setPlaceholderText(translated(QStringLiteral("Models.Ticket.text_search")));
    _search->addAction(MaterialIcon::icon(MaterialIcon::search, 20, greyText), QLineEdit::LeadingPosition);
    _search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #E5E7EB; border-radius: 12px; padding: 10px; "
                                          "background: white; }"));
    // Each change of the text starts its own timer, and the filter reads the field when the timer
    // fires. If "a" is typed at 0 ms and "b" at 100 ms, the pass at 500 ms already searches for
    // "ab" and the one at 600 ms repeats it. Clearing the field from code comes through here as
    // well.
    connect(_search, &QLineEdit::textChanged, this, [this] {
        // Every change filters once, 500 ms later; none is cancelled.
        TimerSource &timers = _timers ? *_timers : TimerSource::system();
        // Timers that fired are let go here, outside their own call.
        std::erase_if(_searchTimers, [](const SearchTimer &timer) { return *timer.fired; });
        const QPointer<MarketPlaceBookingsScreen> self(this);
        // The flag is shared between the timer's callback and the stored entry. The callback marks
        // itself as done, and the next change of the text uses that mark to drop the entry.
        auto fired = std::make_shared<bool>(false);
        std::unique_ptr<SingleShotTimer> timer = timers.startSingleShot(500ms, [self, fired] {
            *fired = true;
            if (self)
                self->_applyFilters();
        });
        // The entry owns the timer, so it must be kept until the timer has fired; letting the
        // timer go at the end of this handler would leave nobody holding it.
        _searchTimers.push_back(SearchTimer{std::move(timer), std::move(fired)});
    });
    content->addWidget(_search);

    auto *counters = new QHBoxLayout;
    // Builds one counter tile and returns its number label, which _redraw() fills in later. The
    // name goes to the label, and the tile around it gets the same name with "Box" added.
    const auto counter = [counters](const QString &title, const QColor &color, const QString &name) {
        auto *box = new QWidget;
        box->setObjectName(name + QStringLiteral("Box"));
        box->setAttribute(Qt::WA_StyledBackground);
        // The selector by object name keeps the fill on the tile itself. A bare rule would also be
        // inherited by the labels inside it.
        box->setStyleSheet(
            QStringLiteral("#%1Box { background: %2; border-radius: 12px; }").arg(name, tint(color, 0.1)));
        auto *inner = new QVBoxLayout(box);
        inner->addWidget(label(title, 12, QFont::Medium, greyText));
        QLabel *number = label(QStringLiteral("0"), 22, QFont::Bold, color);
        number->setObjectName(name);
        inner->addWidget(number);
        counters->addWidget(box, 1);
        return number;
    };
    _total = counter(translated(QStringLiteral("Models.Quote.total")), main, QStringLiteral("totalCounter"));
    _pending =
        counter(translated(QStringLiteral("Resources.Selects.pending")), orange, QStringLiteral("pendingCounter"));
    content->addLayout(counters);

    // Holds one panel each for loading, error, empty and list. _redraw() picks the one to show
    // from area(), so no other code should switch pages.
    _area = new QStackedWidget;
    auto *shimmer = new ShimmerCard(5, 140, 12);
    _loadingPanel = shimmer;
    _area->addWidget(_loadingPanel);
    _errorPanel = new QWidget;
    _errorPanel->setObjectName(QStringLiteral("errorPanel"));
    auto *errorColumn = new QVBoxLayout(_errorPanel);
    errorColumn->addWidget(MaterialIcon::label(MaterialIcon::errorOutline, 56, red), 0, Qt::AlignHCenter);
    _errorText = label({}, 14, QFont::Normal, greyText);
    _errorText->setObjectName(QStringLiteral("errorText"));
    _errorText->setWordWrap(true);
    _errorText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(_errorText);
    _tryAgain = new QPushButton(QStringLiteral("Try Again"));
    _tryAgain->setObjectName(QStringLiteral("tryAgain"));
    // Passes true, so a retry takes the reload path in _loadBookings().
    connect(_tryAgain, &QPushButton::clicked, this, [this] { _loadBookings(true); });
    errorColumn->addWidget(_tryAgain, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    _area->addWidget(_errorPanel);
    _emptyPanel = new QWidget;
    _emptyPanel->setObjectName(QStringLiteral("emptyPanel"));
    auto *emptyColumn = new QVBoxLayout(_emptyPanel);
    emptyColumn->addWidget(MaterialIcon::label(MaterialIcon::event, 56, greyText), 0, Qt::AlignHCenter);
    emptyColumn->addWidget(label(translated(QStringLiteral("Resources.Selects.empty")), 14, QFont::Normal, greyText), 0,
                           Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    _area->addWidget(_emptyPanel);
    _listHolder = new QWidget;
    _list = new QVBoxLayout(_listHolder);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(12);
    _area->addWidget(_listHolder);
    content->addWidget(_area);
    content->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // The button is a child of the screen but in no layout, so it floats over the list. The event
    // filter below gives it its place.
    auto *refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("refreshBookings"));
    refresh->setIcon(MaterialIcon::icon(MaterialIcon::refresh, 26, Qt::white));
    refresh->setFixedSize(56, 56);
    refresh->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 28px; }").arg(main.name()));
    connect(refresh, &QToolButton::clicked, this, [this] { _refreshBookings(); });
    // Keeps the refresh button in the bottom corner whenever the screen changes size. It is a
    // child of the screen and is destroyed along with it.
    class Corner : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Resize) {
                auto *screen = static_cast<QWidget *>(watched);
                auto *button = screen->findChild<QToolButton *>(QStringLiteral("refreshBookings"));
                const bool rtl = screen->layoutDirection() == Qt::RightToLeft;
                // The button stays 16 pixels from the edges, on the left in right-to-left layouts.
                // On a screen 400 wide, the 56-pixel button lands at x = 400 - 56 - 16 = 328.
                button->move(rtl ? 16 : screen->width() - button->width() - 16,
                             screen->height() - button->height() - 16);
                // Keeps the button above the scroll area, which fills the same space.
                button->raise();
            }
            // Returning false lets the screen handle the resize as usual.
            return false;
        }
    };
    installEventFilter(new Corner(this));

    // Both calls need the finished widget tree: _redraw() touches the tags, counters, list and
    // panels, and the load started by initState() redraws before its first wait.
    _redraw();
    initState();
}

MarketPlaceBookingsScreen::~MarketPlaceBookingsScreen() = default;

// Uses the clock given to the constructor, or the system clock when none was given. The cards read
// the current time through this method.
QDateTime MarketPlaceBookingsScreen::_now() const
{
    return _clock ? _clock() : QDateTime::currentDateTime();
}

// Neither read is awaited, so they overlap and may finish in either order. For that reason each of
// them ends its successful path in _applyFilters().
void MarketPlaceBookingsScreen::initState()
{
    _loadBookings();
    _loadServices();
}

// Turns the screen to its error panel. The bookings loaded earlier are kept, so the counters go on
// showing them behind the message.
void MarketPlaceBookingsScreen::_fail(const QString &message)
{
    _hasError = true;
    _errorMessage = QStringLiteral("Exception: ") + message;
    _isLoading = false;
    _redraw();
}

// Reads the first page of the customer's bookings and replaces _bookings with it. The token and
// customer id are checked before anything is sent. On failure the old rows stay and _fail() shows
// the reason.
QCoro::Task<> MarketPlaceBookingsScreen::_loadBookings(bool fromServer)
{
    const QPointer<MarketPlaceBookingsScreen> self(this);
    // Resetting the error together with raising the loading flag lets a retry replace the old
    // message with the loading panel straight away.
    _isLoading = true;
    _hasError = false;
    _redraw();
    const QString token = storedText("token");
    if (token.isEmpty()) {
        _fail(QStringLiteral("No authentication token found"));
        co_return;
    }
    // Without the customer's id the request would name no customer at all.
    const Json::Value stored = CacheHelper::getData(QStringLiteral("customer_id"));
    // The id may be stored as a number or as text, and both end up as trimmed text. An id of
    // blanks only becomes empty and is refused below.
    const QString customerId = stored.is_null() ? QString() : QString::fromStdString(Json::mapText(stored)).trimmed();
    if (customerId.isEmpty()) {
        _fail(QStringLiteral("No customer id found"));
        co_return;
    }
    // The customer's id is part of the key, so two customers do not share an entry: for id 42 the
    // key is BookingModelIdCustomer_id42P1.
    const QString key = QStringLiteral("BookingModelIdCustomer_id") + customerId + QStringLiteral("P1");
    const Json::Object body{{"model", "Booking"},
                            {"page", 1},
                            {"filters", Json::Array{Json::Object{{"value", Json::Array{Json::fromQString(customerId)}},
                                                                 {"attribute", "customer_id"}}}},
                            {"sorting", Json::Array()},
                            {"search", Json::Array()},
                            {"period", Json::Array()}};
    // One awaited call per branch: no temporary lives across the suspension.
    Json::Object answer;
    // Counted up just before the wait and down just after it. The early exits above come before
    // the count, so they leave it balanced.
    ++_bookingReadsUnderWay;
    if (fromServer)
        answer = co_await CrudApi::reloadPage(key, body, token);
    else
        answer = co_await CrudApi::getData(key, body, token);
    // If the screen was destroyed during the wait, its members are gone too, so this check must
    // stay ahead of the counter and of anything else that touches them.
    if (!self)
        co_return;
    --_bookingReadsUnderWay;
    // Anything but 200 counts as a failure, and the rows of such an answer are not looked at.
    if (Json::integer(answer, "statusCode") != 200) {
        _fail(QStringLiteral("The bookings could not be loaded."));
        co_return;
    }
    // The answer replaces the earlier rows and is not added to them, so a reload does not produce
    // duplicates.
    _bookings = recordRows(answer);
    _isLoading = false;
    // _filteredBookings still holds the old selection at this point. This call builds the new one
    // and redraws.
    _applyFilters();
}

QCoro::Task<> MarketPlaceBookingsScreen::_refreshBookings()
{
    co_await _loadBookings(true);
}

// Reads the services that bookings refer to by service_id. They supply the card's title, picture
// and type, and are also used by the type filter and the search. A card drawn before they arrive
// falls back to the client's name and an icon.
QCoro::Task<> MarketPlaceBookingsScreen::_loadServices()
{
    const QPointer<MarketPlaceBookingsScreen> self(this);
    const QString token = storedText("token");
    // The bookings read reports the missing token.
    if (token.isEmpty())
        co_return;
    _isLoading = true;
    _redraw();
    // The catalogue's own first page: both screens share the stored entry.
    const QString key = MarketPlaceViewModel::pageKey(1);
    const Json::Object body = MarketPlaceViewModel::pageBody(1);
    const Json::Object answer = co_await CrudApi::getData(key, body, token);
    if (!self)
        co_return;
    _services = recordRows(answer);
    // The bookings' own error stays on screen.
    _isLoading = false;
    // The type filter and the search by title depend on the services, so the selection is worked
    // out again and not merely redrawn.
    _applyFilters();
}

// Returns the first service whose id has the same text form, so a number 7 and the text "7" match.
// The record is copied out, which keeps the result valid even if _services is replaced later.
std::optional<Json::Object> MarketPlaceBookingsScreen::getService(const QString &serviceId) const
{
    for (const Json::Value &row : _services) {
        if (textOf(row.get_object(), "id") == serviceId)
            return row.get_object();
    }
    return std::nullopt;
}

// Decides whether the box with the filter tags is visible. It must cover the same conditions as
// the tags in _redrawFilters(), or the box would show empty or hide a tag.
bool MarketPlaceBookingsScreen::hasActiveFilters() const
{
    return _selectedStatus != QLatin1String("all") || _selectedType != QLatin1String("all") || _startDate || _endDate ||
           !_search->text().isEmpty();
}

// Builds the visible selection from all loaded bookings each time, so loosening a filter brings
// rows back without a new read. A booking has to pass status, type, dates and search; the
// survivors are then sorted and the screen is redrawn. Call it after any change to the filters,
// the bookings or the services.
void MarketPlaceBookingsScreen::_applyFilters()
{
    std::vector<Json::Value> kept;
    const QString search = _search->text().toLower();
    for (const Json::Value &row : _bookings) {
        const Json::Object &booking = row.get_object();
        // Both sides are compared in lower case. A booking without a status has an empty text and
        // is left out as soon as a status is chosen.
        if (_selectedStatus != QLatin1String("all") && textOf(booking, "status").toLower() != _selectedStatus.toLower())
            continue;
        // Looked up before the type filter because the search further down needs the service's
        // title as well.
        const std::optional<Json::Object> item = getService(textOf(booking, "service_id"));
        if (_selectedType != QLatin1String("all")) {
            const Json::Value *mark = item ? item->if_contains("is_product") : nullptr;
            // Only a numeric is_product equal to 1 marks a product. The "service" choice keeps
            // everything else, including bookings whose service is not among those loaded.
            const bool product = mark && mark->is_number() && mark->to_number<double>() == 1;
            if ((_selectedType == QLatin1String("product")) != product)
                continue;
        }
        if (_startDate || _endDate) {
            // A booking whose date cannot be read is not tested against the range, so it stays in
            // the list.
            if (const std::optional<QDateTime> moment = bookingMoment(booking)) {
                if (_startDate && !(*moment > QDateTime(_startDate->addDays(-1), QTime(0, 0))))
                    continue;
                // The limit is midnight after the chosen day. With an end of 12 May the comparison
                // is with 13 May 00:00, so a booking at 23:59 on 12 May is kept.
                if (_endDate && !(*moment < QDateTime(_endDate->addDays(1), QTime(0, 0))))
                    continue;
            }
        }
        if (!search.isEmpty()) {
            const Json::Object *meta = Json::object(booking, "meta");
            // Client name, client email, booking id and service title are searched. A match
            // anywhere in one of them is enough, so "ann" finds "Joanna". Missing parts are empty
            // texts and cannot match, because the search text is not empty here.
            const QStringList texts{meta ? Json::text(*meta, "client_name") : QString(),
                                    meta ? Json::text(*meta, "client_email") : QString(), textOf(booking, "id"),
                                    item ? Json::text(*item, "booking_title") : QString()};
            if (std::none_of(texts.begin(), texts.end(),
                             [&search](const QString &text) { return text.toLower().contains(search); }))
                continue;
        }
        kept.push_back(row);
    }
    // Latest booking date first; an unreadable date is equal to any other.
    mergeSort(kept, [](const Json::Value &a, const Json::Value &b) {
        const std::optional<QDateTime> first = bookingMoment(a.get_object());
        const std::optional<QDateTime> second = bookingMoment(b.get_object());
        return first && second && *first > *second;
    });
    // The selection holds copies of the rows in display order, and _bookings keeps the order in
    // which they were loaded.
    _filteredBookings = Json::Array(kept.begin(), kept.end());
    _redraw();
}

// Resets the sheet's choices and the search together, whereas each tag's close button resets just
// its own filter.
void MarketPlaceBookingsScreen::_clearFilters()
{
    _selectedStatus = QStringLiteral("all");
    _selectedType = QStringLiteral("all");
    _startDate.reset();
    _endDate.reset();
    // Clearing a field that holds text also starts the delayed search timer. The direct call below
    // shows the result at once, and the timer's pass repeats it later.
    _search->clear();
    _applyFilters();
}

QColor MarketPlaceBookingsScreen::_getStatusColor(const QString &status)
{
    const QString lower = status.toLower();
    if (lower == QLatin1String("pending"))
        return orange;
    if (lower == QLatin1String("confirmed"))
        return green;
    if (lower == QLatin1String("cancelled"))
        return red;
    // Any other status is grey. That includes "completed", which the action button on a confirmed
    // booking asks for.
    return QColor(0xFF9E9E9Eu);
}

// With both dates set, the year is written on the end date only, as in "03 May - 09 Jun 2024". A
// single date reads "From" or "Until", and with none the text is empty.
QString MarketPlaceBookingsScreen::_getDateRangeLabel() const
{
    if (_startDate && _endDate)
        return DateText::format(*_startDate, u"dd MMM") + QStringLiteral(" - ") +
               DateText::format(*_endDate, u"dd MMM yyyy");
    if (_startDate)
        return QStringLiteral("From ") + DateText::format(*_startDate, u"dd MMM yyyy");
    if (_endDate)
        return QStringLiteral("Until ") + DateText::format(*_endDate, u"dd MMM yyyy");
    return {};
}

// Only a count of one takes the singular: "1 result", but "0 results" and "2 results".
QString MarketPlaceBookingsScreen::_resultsText(int count)
{
    return QString::number(count) + QStringLiteral(" result") + (count == 1 ? QString() : QStringLiteral("s"));
}

// The order of the tests matters: loading hides an earlier error, and an error hides the list even
// when bookings from an earlier read are still held.
MarketPlaceBookingsScreen::Area MarketPlaceBookingsScreen::area() const
{
    if (_isLoading)
        return Area::loading;
    if (_hasError)
        return Area::error;
    return _filteredBookings.empty() ? Area::empty : Area::list;
}

// Finds the tags by object name among the direct children of the row. Tags that wait for deletion
// have lost their name in retire() and are left out.
QList<QWidget *> MarketPlaceBookingsScreen::tags() const
{
    return _tagRow->findChildren<QWidget *>(QStringLiteral("filterTag"), Qt::FindDirectChildrenOnly);
}

// Works like tags(): cards are direct children of the holder, and retired ones no longer carry the
// name.
QList<QWidget *> MarketPlaceBookingsScreen::cards() const
{
    return _listHolder->findChildren<QWidget *>(QStringLiteral("bookingCard"), Qt::FindDirectChildrenOnly);
}

// Returns null when the booking is filtered out or the list is not being shown. The pointer lasts
// until the next _redraw(), which replaces the cards.
QWidget *MarketPlaceBookingsScreen::cardOf(const QString &id) const
{
    for (QWidget *card : cards()) {
        if (card->property("bookingId").toString() == id)
            return card;
    }
    return nullptr;
}

// Builds the row of tags again from the filter fields, with at most one tag each for status, type,
// dates and search. The badge counts the filtered bookings, not the loaded ones.
void MarketPlaceBookingsScreen::_redrawFilters()
{
    _activeBox->setVisible(hasActiveFilters());
    _results->setText(_resultsText(int(_filteredBookings.size())));
    auto *row = static_cast<QHBoxLayout *>(_tagRow->layout());
    // The tag being removed may be the one whose close button started this redraw, so it is
    // retired and not deleted on the spot.
    while (QLayoutItem *item = row->takeAt(0))
        retire(item);
    // Makes one tag. The reset function clears just the filter this tag stands for; the close
    // button then runs _applyFilters(), which removes the tag by redrawing.
    const auto tag = [this, row](const QString &text, const QColor &color, MaterialIcon::Glyph glyph,
                                 std::function<void()> reset) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("filterTag"));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(
            QStringLiteral("#filterTag { background: %1; border-radius: 14px; }").arg(tint(color, 0.12)));
        auto *inner = new QHBoxLayout(box);
        inner->setContentsMargins(8, 4, 4, 4);
        inner->setSpacing(4);
        inner->addWidget(MaterialIcon::label(glyph, 14, color));
        QLabel *shown = label(text, 12, QFont::DemiBold, color);
        shown->setObjectName(QStringLiteral("tagText"));
        inner->addWidget(shown);
        auto *close = new QToolButton;
        close->setObjectName(QStringLiteral("tagClose"));
        close->setAutoRaise(true);
        close->setIcon(MaterialIcon::icon(MaterialIcon::close, 12, color));
        connect(close, &QToolButton::clicked, this, [this, reset] {
            reset();
            _applyFilters();
        });
        inner->addWidget(close);
        row->addWidget(box);
    };
    if (_selectedStatus != QLatin1String("all"))
        tag(_selectedStatus.toUpper(), _getStatusColor(_selectedStatus), glyph::circle,
            [this] { _selectedStatus = QStringLiteral("all"); });
    if (_selectedType != QLatin1String("all")) {
        const bool service = _selectedType == QLatin1String("service");
        // The stored value becomes a plural in capitals by adding an S, so "product" reads
        // PRODUCTS and "service" reads SERVICES.
        tag(_selectedType.toUpper() + QLatin1Char('S'), service ? QColor(0xFF2196F3u) : green,
            service ? MaterialIcon::miscellaneousServices : glyph::shoppingBag,
            [this] { _selectedType = QStringLiteral("all"); });
    }
    // The two dates share one tag, and closing it clears both.
    if (_startDate || _endDate)
        tag(_getDateRangeLabel(), QColor(0xFF9C27B0u), MaterialIcon::calendarToday, [this] {
            _startDate.reset();
            _endDate.reset();
        });
    if (!_search->text().isEmpty())
        tag(QLatin1Char('"') + _search->text() + QLatin1Char('"'), orange, MaterialIcon::search,
            [this] { _search->clear(); });
    row->addStretch(1);
}

// Brings all visible parts in line with the current fields. The cards are built anew each time, so
// anything that has to survive a redraw, such as which cards are open, must be kept in the screen
// and not in a card.
void MarketPlaceBookingsScreen::_redraw()
{
    _redrawFilters();
    // Both counters cover all loaded bookings, so they do not move when a filter or the search
    // narrows the list.
    _total->setText(QString::number(_bookings.size()));
    const auto pending = std::count_if(_bookings.begin(), _bookings.end(), [](const Json::Value &row) {
        return Json::text(row.get_object(), "status") == QLatin1String("pending");
    });
    _pending->setText(QString::number(pending));
    // Old cards are removed in every state, so none remains in the holder while another panel is
    // shown.
    while (QLayoutItem *item = _list->takeAt(0))
        retire(item);
    switch (area()) {
    case Area::loading: _area->setCurrentWidget(_loadingPanel); break;
    case Area::error:
        _errorText->setText(_errorMessage);
        _area->setCurrentWidget(_errorPanel);
        break;
    case Area::empty: _area->setCurrentWidget(_emptyPanel); break;
    case Area::list:
        // The selection is already filtered and sorted, so the cards are simply added in its
        // order.
        for (const Json::Value &row : _filteredBookings)
            _list->addWidget(_buildBookingCard(row.get_object()));
        _area->setCurrentWidget(_listHolder);
        break;
    }
    // The area is as high as the panel it shows, not as its highest one.
    for (int i = 0; i < _area->count(); ++i) {
        // A stacked layout takes its size from the largest hint among its pages, but leaves out
        // pages whose policy is Ignored. The choice depends on the current page, so this loop has
        // to run after the switch above.
        const QSizePolicy::Policy policy =
            _area->widget(i) == _area->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        _area->widget(i)->setSizePolicy(policy, policy);
    }
}

// Flips the open state of a booking and animates the change of height. The redraw replaces the
// card, so the old height is measured before it and applied to the new card.
void MarketPlaceBookingsScreen::toggleExpanded(const QString &id)
{
    QWidget *before = cardOf(id);
    const int oldHeight = before ? before->height() : 0;
    if (_expandedBookings.contains(id))
        _expandedBookings.remove(id);
    else
        _expandedBookings.insert(id);
    // From here on the old card is retired, and the new one has to be looked up again by its id.
    _redraw();
    QWidget *card = cardOf(id);
    // There is nothing to animate when the booking has no card after the redraw, or had none with
    // a height before it. The new card then simply takes its full size.
    if (!card || oldHeight <= 0)
        return;
    // An opening card grows under a rising cap, a closing one shrinks on a sinking floor.
    const int newHeight = card->sizeHint().height();
    const bool opening = newHeight >= oldHeight;
    // Going from 180 to 420 raises maximumHeight from 180 to 420; going back lowers minimumHeight
    // from 420 to 180. The animation is a child of the card, so another redraw that removes the
    // card ends it too.
    auto *resize = new QPropertyAnimation(card, opening ? "maximumHeight" : "minimumHeight", card);
    resize->setDuration(300);
    resize->setEasingCurve(QEasingCurve::InOutCubic);
    resize->setStartValue(oldHeight);
    resize->setEndValue(newHeight);
    // The limit is lifted once the animation is over. A cap or floor left in place would stop the
    // card from following later changes in its content.
    connect(resize, &QPropertyAnimation::finished, card, [card, opening] {
        if (opening)
            card->setMaximumHeight(QWIDGETSIZE_MAX);
        else
            card->setMinimumHeight(0);
    });
    resize->start(QAbstractAnimation::DeleteWhenStopped);
}

// Turns the loose booking record into the values a card shows, with a fallback for each part that
// may be missing. It only reads, so it can be called without building a card.
MarketPlaceBookingsScreen::CardValues MarketPlaceBookingsScreen::cardValues(const Json::Object &booking) const
{
    CardValues values;
    const Json::Object *meta = Json::object(booking, "meta");
    const Json::Object contact = meta ? *meta : Json::Object();
    // The fallback covers a missing or null entry. An empty text counts as a value and is shown as
    // empty.
    const auto contactText = [&contact](std::string_view key, const char *fallback) {
        const Json::Value *value = contact.if_contains(key);
        if (!value || value->is_null())
            return QString::fromLatin1(fallback);
        return value->is_string() ? Json::toQString(value->get_string())
                                  : QString::fromStdString(Json::mapText(*value));
    };
    values.clientName = contactText("client_name", "Unknown Client");
    values.clientEmail = contactText("client_email", "No email");
    values.clientPhone = contactText("client_phone", "No phone");
    values.unitPrice = MarketPlaceViewModel::amount(contact, "price");
    // Numbers lose their fraction, so 2.9 becomes 2. Texts are trimmed and must be whole numbers:
    // " 3 " gives 3, while "abc" or "2.5" gives 1. Without an entry, or with one of another type,
    // the default of CardValues stays.
    if (const Json::Value *quantity = contact.if_contains("quantity")) {
        if (quantity->is_number())
            values.quantity = qint64(std::trunc(quantity->to_number<double>()));
        else if (quantity->is_string()) {
            bool ok = false;
            const qint64 read = Json::toQString(quantity->get_string()).trimmed().toLongLong(&ok);
            values.quantity = ok ? read : 1;
        }
    }
    // Worked out here from quantity and unit price and not read from the record: 3 at 12.5 each
    // give 37.5.
    values.total = double(values.quantity) * values.unitPrice;
    const std::optional<Json::Object> item = getService(textOf(booking, "service_id"));
    const Json::Value *mark = item ? item->if_contains("is_product") : nullptr;
    const bool product = !item || (mark && mark->is_number() && mark->to_number<double>() == 1);
    values.typeLabel =
        translated(product ? QStringLiteral("Models.Service.product") : QStringLiteral("Resources.Labels.service"));
    // A missing or null status is shown as pending. _buildActionButtons() reads the record itself
    // and does not use this fallback.
    values.status = booking.contains("status") && !booking.at("status").is_null() ? textOf(booking, "status")
                                                                                  : QStringLiteral("pending");
    const QString id = textOf(booking, "id");
    // At most the first eight characters of the id are shown, so 1234567890 becomes #12345678.
    // Without an id the text is #N/A.
    values.idText = QLatin1Char('#') + (booking.contains("id") && !id.isEmpty() ? id.left(8) : QStringLiteral("N/A"));
    return values;
}

// The row is returned without a parent. The layout it is added to takes it over, which
// _buildSection() does for the rows it is given.
QWidget *MarketPlaceBookingsScreen::_buildInfoRow(int glyph, const QString &title, const QString &value)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("infoRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->addWidget(MaterialIcon::label(MaterialIcon::Glyph(glyph), 16, greyText));
    line->addWidget(label(title.toUpper(), 11, QFont::DemiBold, greyText));
    line->addStretch(1);
    QLabel *shown = label(value, 13, QFont::Medium, QColor(0xFF111827u));
    shown->setObjectName(QStringLiteral("infoValue"));
    line->addWidget(shown);
    return row;
}

QWidget *MarketPlaceBookingsScreen::_buildDetailItem(int glyph, const QString &title, const QString &value)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("detailItem"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("#detailItem { border: 1px solid #E5E7EB; border-radius: 8px; background: white; }"));
    auto *column = new QVBoxLayout(box);
    auto *head = new QHBoxLayout;
    head->addWidget(MaterialIcon::label(MaterialIcon::Glyph(glyph), 14, main));
    head->addWidget(label(title, 11, QFont::Medium, greyText));
    head->addStretch(1);
    column->addLayout(head);
    QLabel *shown = label(value, 13, QFont::DemiBold, QColor(0xFF111827u));
    shown->setObjectName(QStringLiteral("detailValue"));
    // The items share one object name, so the title is stored as a property by which a single
    // value can be told from the others.
    shown->setProperty("detail", title);
    column->addWidget(shown);
    return box;
}

// Adding the given rows to the column makes them children of the section, so the caller must not
// delete them or use them in a second place.
QWidget *MarketPlaceBookingsScreen::_buildSection(const QString &title, int glyph, const QList<QWidget *> &rows)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("section"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 0);
    auto *head = new QHBoxLayout;
    head->addWidget(MaterialIcon::label(MaterialIcon::Glyph(glyph), 18, main));
    head->addWidget(label(title, 14, QFont::Bold, QColor(0xFF1B1642u)));
    head->addStretch(1);
    column->addLayout(head);
    for (QWidget *row : rows)
        column->addWidget(row);
    return section;
}

// Offers the one step open from the current status: pending can become cancelled and confirmed can
// become completed. Any other status gives null, and the caller then adds no button.
QWidget *MarketPlaceBookingsScreen::_buildActionButtons(const Json::Object &booking)
{
    const Json::Value *value = booking.if_contains("status");
    // Taken from the record and compared exactly, in lower case. A booking without a status is
    // shown as pending by cardValues(), but gets no button here.
    const QString status = value && value->is_string() ? Json::toQString(value->get_string()) : QString();
    QString text;
    QString next;
    if (status == QLatin1String("pending")) {
        text = QStringLiteral("Cancel Booking");
        next = QStringLiteral("cancelled");
    } else if (status == QLatin1String("confirmed")) {
        text = QStringLiteral("Mark Complete");
        next = QStringLiteral("completed");
    } else {
        return nullptr;
    }
    const bool cancel = next == QLatin1String("cancelled");
    auto *button = new QPushButton(
        MaterialIcon::icon(cancel ? MaterialIcon::close : MaterialIcon::doneAll, 18, cancel ? red : QColor(Qt::white)),
        text);
    button->setObjectName(QStringLiteral("statusAction"));
    button->setStyleSheet(cancel ? QStringLiteral("QPushButton { border: 1px solid %1; color: %1; background: white; "
                                                  "border-radius: 10px; padding: 10px; }")
                                       .arg(red.name())
                                 : QStringLiteral("QPushButton { border: none; color: white; background: %1; "
                                                  "border-radius: 10px; padding: 10px; }")
                                       .arg(green.name()));
    // The id is copied because the record belongs to _filteredBookings, which may have been
    // replaced by the time the button is pressed.
    const QString id = textOf(booking, "id");
    const QPointer<MarketPlaceBookingsScreen> self(this);
    connect(button, &QPushButton::clicked, this, [self, id, next] {
        if (self)
            self->_updateBookingStatus(id, next);
    });
    return button;
}

// Builds a complete card for one booking, with the details included when its id is in
// _expandedBookings. The record is read during this call only; the handlers keep copies of the id,
// not a reference to the record.
QWidget *MarketPlaceBookingsScreen::_buildBookingCard(const Json::Object &booking)
{
    const CardValues values = cardValues(booking);
    const QString id = textOf(booking, "id");
    const bool open = _expandedBookings.contains(id);
    const QColor color = _getStatusColor(values.status);
    const std::optional<Json::Object> item = getService(textOf(booking, "service_id"));
    const QPointer<MarketPlaceBookingsScreen> self(this);
    auto *card = new BookingCard([self, id] {
        if (self)
            self->toggleExpanded(id);
    });
    card->setObjectName(QStringLiteral("bookingCard"));
    card->setProperty("bookingId", id);
    // The id and open state are stored on the card as properties; cardOf() finds a card again by
    // its id.
    card->setProperty("open", open);
    card->setStyleSheet(QStringLiteral("#bookingCard { background: white; border: 1px solid #E5E7EB; border-radius: "
                                       "14px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 8);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    const QString image = item ? Json::text(*item, "main_image") : QString();
    auto *square = new QWidget;
    square->setFixedSize(56, 56);
    square->setObjectName(QStringLiteral("cardPicture"));
    square->setAttribute(Qt::WA_StyledBackground);
    square->setStyleSheet(
        QStringLiteral("#cardPicture { background: %1; border-radius: 10px; }").arg(tint(color, 0.1)));
    auto *fill = new QVBoxLayout(square);
    fill->setContentsMargins(0, 0, 0, 0);
    // The picture path is appended to the storage address as it is. Without a matching service or
    // without a picture, an icon fills the square.
    if (!image.isEmpty())
        fill->addWidget(
            new MarketPlacePicture(_storageBase + image, BoxFit::cover, 10, {}, {glyph::eventAvailable, {}}, square));
    else
        fill->addWidget(MaterialIcon::label(glyph::eventAvailable, 28, color), 0, Qt::AlignCenter);
    header->addWidget(square);
    QString title;
    // The title comes from the service, with a fixed text when the service has none. A booking
    // whose service is not loaded is headed by the client's name instead.
    if (item) {
        title = Json::text(*item, "booking_title");
        if (title.isEmpty())
            title = QStringLiteral("Untitled Service");
    } else {
        title = values.clientName;
    }
    QLabel *titleLabel = label(title, 15, QFont::Bold, QColor(0xFF111827u));
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    titleLabel->setWordWrap(true);
    // Leaves room for two lines of the title plus 2 pixels. The font has to be set by then, as
    // label() does, because the line height is read from it: 18 pixels a line give a limit of 38.
    titleLabel->setMaximumHeight(titleLabel->fontMetrics().lineSpacing() * 2 + 2);
    header->addWidget(titleLabel, 1);
    QLabel *badge =
        label(translated(QStringLiteral("Resources.Selects.") + values.status).toUpper(), 11, QFont::Bold, color);
    badge->setObjectName(QStringLiteral("statusBadge"));
    badge->setProperty("colour", color.name(QColor::HexArgb));
    // Replaces the sheet set by label(), so the text colour is repeated next to the pale
    // background of the same colour.
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 3px 8px;")
                             .arg(color.name(), tint(color, 0.1)));
    header->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(header);

    const bool service = values.typeLabel == QLatin1String("Service");
    QLabel *type = label(values.typeLabel, 11, QFont::DemiBold, service ? QColor(0xFF2196F3u) : green);
    type->setObjectName(QStringLiteral("typeChip"));
    column->addWidget(type, 0, Qt::AlignLeading);

    const std::optional<QDateTime> moment = bookingMoment(booking);
    const QString storedDate = textOf(booking, "booking_date");
    // Used twice, with a short pattern for the header line and a longer one, with the weekday, for
    // the details. The pattern has no effect on a stored date that could not be read.
    const auto dateShown = [&](QStringView pattern) {
        if (moment)
            return DateText::format(*moment, pattern);
        // An unreadable date shows as stored; none shows today.
        return storedDate.isEmpty() ? DateText::format(_now().date(), pattern) : storedDate;
    };
    auto *when = new QHBoxLayout;
    when->addWidget(MaterialIcon::label(MaterialIcon::calendarToday, 14, greyText));
    QLabel *date = label(dateShown(u"dd MMM yyyy"), 12, QFont::Normal, greyText);
    date->setObjectName(QStringLiteral("cardDate"));
    when->addWidget(date);
    const QString startTime = textOf(booking, "start_time");
    // A booking with no start time gets no clock here, while the opened details say "Flexible" for
    // it.
    if (booking.contains("start_time") && !booking.at("start_time").is_null()) {
        QLabel *clock = MaterialIcon::label(glyph::accessTime, 14, greyText);
        clock->setObjectName(QStringLiteral("cardClock"));
        when->addSpacing(8);
        when->addWidget(clock);
        // Five characters keep the hours and minutes, so 14:30:00 is shown as 14:30.
        QLabel *time = label(startTime.left(5), 12, QFont::Normal, greyText);
        time->setObjectName(QStringLiteral("cardTime"));
        when->addWidget(time);
    }
    when->addStretch(1);
    column->addLayout(when);

    auto *strip = new QHBoxLayout;
    auto *idColumn = new QVBoxLayout;
    idColumn->addWidget(label(translated(QStringLiteral("Models.Customer.id")), 11, QFont::Normal, greyText));
    QLabel *idLabel = label(values.idText, 13, QFont::Bold, QColor(0xFF111827u));
    idLabel->setObjectName(QStringLiteral("cardId"));
    idColumn->addWidget(idLabel);
    strip->addLayout(idColumn);
    strip->addStretch(1);
    auto *totalColumn = new QVBoxLayout;
    totalColumn->addWidget(label(translated(QStringLiteral("Models.Quote.total")), 11, QFont::Normal, greyText), 0,
                           Qt::AlignTrailing);
    // Two decimals are always written, so a total of 37.5 reads $37.50.
    QLabel *total = label(QLatin1Char('$') + QString::number(values.total, 'f', 2), 15, QFont::Bold, green);
    total->setObjectName(QStringLiteral("cardTotal"));
    totalColumn->addWidget(total, 0, Qt::AlignTrailing);
    strip->addLayout(totalColumn);
    column->addLayout(strip);

    // The details are created only for an open card and are not hidden inside a closed one. This
    // is why toggleExpanded() redraws the list instead of just showing a widget.
    if (open) {
        column->addWidget(_buildSection(
            translated(QStringLiteral("Resources.Fieldsets.client_details")), glyph::personOutline,
            {_buildInfoRow(MaterialIcon::person, translated(QStringLiteral("Models.Customer.name")), values.clientName),
             _buildInfoRow(MaterialIcon::email, translated(QStringLiteral("Models.Customer.email")),
                           values.clientEmail),
             _buildInfoRow(MaterialIcon::phone, translated(QStringLiteral("Models.Customer.phone")),
                           values.clientPhone)}));
        auto *grid = new QWidget;
        auto *items = new QHBoxLayout(grid);
        items->setContentsMargins(0, 0, 0, 0);
        items->addWidget(
            _buildDetailItem(MaterialIcon::event, QStringLiteral("Date"), dateShown(u"EEEE, dd MMM yyyy")));
        items->addWidget(_buildDetailItem(glyph::accessTime, QStringLiteral("Time"),
                                          booking.contains("start_time") && !booking.at("start_time").is_null()
                                              ? startTime.left(5)
                                              : QStringLiteral("Flexible")));
        items->addWidget(
            _buildDetailItem(glyph::inventory2, QStringLiteral("Quantity"), QString::number(values.quantity) + 'x'));
        items->addWidget(_buildDetailItem(glyph::attachMoney, QStringLiteral("Unit Price"),
                                          QLatin1Char('$') + QString::number(values.unitPrice, 'f', 2)));
        column->addWidget(_buildSection(QStringLiteral("Booking Details"), MaterialIcon::receipt, {grid}));
        if (QWidget *action = _buildActionButtons(booking))
            column->addWidget(action);
        auto *made = new QHBoxLayout;
        made->addWidget(MaterialIcon::label(glyph::accessTime, 14, greyText));
        const QString createdText = textOf(booking, "created_at");
        const std::optional<DateTimeValue> created = DateText::parse(createdText);
        // A readable creation time is formatted, an unreadable one is shown as stored, and a
        // missing one is replaced by the current time from _now().
        QLabel *createdLabel = label(created                 ? DateText::format(*created, u"dd MMM yyyy, HH:mm")
                                     : createdText.isEmpty() ? DateText::format(_now(), u"dd MMM yyyy, HH:mm")
                                                             : createdText,
                                     11, QFont::Normal, greyText);
        createdLabel->setObjectName(QStringLiteral("cardCreated"));
        made->addWidget(createdLabel);
        made->addStretch(1);
        column->addLayout(made);
    }
    column->addWidget(
        MaterialIcon::label(open ? MaterialIcon::keyboardArrowUp : MaterialIcon::keyboardArrowDown, 22, greyText), 0,
        Qt::AlignHCenter);
    return card;
}

// Sends the new status to the server and loads the list again if it was accepted. The texts are
// taken by value because the coroutine goes on using its parameters after the caller has returned.
QCoro::Task<> MarketPlaceBookingsScreen::_updateBookingStatus(QString bookingId, QString newStatus)
{
    const QPointer<MarketPlaceBookingsScreen> self(this);
    const auto failed = [](const QString &why) {
        Messenger::show(nullptr,
                        SnackBar{QStringLiteral("Failed to update booking status: ") + why, red, 4s, false, 12});
    };
    // Without a token nothing is sent, and the user gets the message for a failed update.
    const QString token = storedText("token");
    if (token.isEmpty()) {
        failed(QStringLiteral("Exception: No authentication token found"));
        co_return;
    }
    const QPointer<Messenger> messenger;
    const QString model = QStringLiteral("Booking");
    Json::Object loaded;
    loaded["status"] = "";
    Json::Object changes;
    changes["status"] = Json::fromQString(newStatus);
    const CrudApi::WriteOutcome outcome =
        co_await CrudApi::editWithOutcome(messenger, token, model, bookingId, loaded, changes);
    // The screen may have been closed while the request ran. In that case neither a message nor a
    // reload follows.
    if (!self)
        co_return;
    // An empty body is not parsed. It counts as no answer, just like a body that is not valid
    // JSON.
    const std::optional<Json::Value> answer =
        outcome.body.isEmpty() ? std::nullopt : Json::parse(outcome.body.toUtf8());
    if (outcome.kind == CrudApi::WriteOutcome::Kind::Rejected) {
        // The generic edit shows nothing for a refusal: the server's reason is shown here.
        const Json::Object *reply = answer ? answer->if_object() : nullptr;
        const QString message = reply ? Json::text(*reply, "message") : QString();
        // The server's own message is preferred. When the answer has none, the raw body is shown
        // so that the reason is not lost.
        failed(message.isEmpty() ? outcome.body : message);
        co_return;
    }
    // Past the refusal handled above, only an accepted edit goes on. The other outcomes end here
    // with nothing shown by this method.
    if (outcome.kind != CrudApi::WriteOutcome::Kind::Accepted)
        co_return;
    const Json::Object *reply = answer ? answer->if_object() : nullptr;
    // Being accepted is not enough: the answer must also be an object whose success flag is set,
    // or no success message appears and nothing is reloaded.
    if (!reply || !Json::flag(*reply, "success"))
        co_return;
    Messenger::show(nullptr, SnackBar{QStringLiteral("Booking status updated successfully"), green, 3s, false, 12});
    // The local row is not changed by hand. The reload brings the new status, and with it the
    // filters, counters and cards are worked out afresh.
    co_await _refreshBookings();
}

// Opens the filters as a bottom sheet and returns it. The sheet starts from the screen's current
// choices, because it reads its fields directly.
BookingsFilterSheet *MarketPlaceBookingsScreen::openFilterSheet()
{
    Navigator *navigator = Navigator::of(this);
    // Without a navigator around the screen no sheet is created, so a caller that uses the result
    // has to allow for null.
    if (!navigator)
        return nullptr;
    _sheet = new BookingsFilterSheet(this);
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    options.scrollControlled = true;
    navigator->open(_sheet, options);
    return _sheet;
}
