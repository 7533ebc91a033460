/*
 * Shows one timesheet record as a summary, a month calendar with coloured dots and the cards of
 * the chosen day. The constructor lays out the page, starts two server reads for names and
 * colours, and sorts the record's own assignments into days. A newly chosen day, name list or
 * colour map is stored in the screen's fields first and then drawn by _redraw. That method
 * refreshes the dots and creates, updates or deletes the event list, which joins entries to names
 * and colours by employee id. The calendar, the empty-day label and the list slot must exist
 * before the first redraw.
 */
#include "modules/employees/timesheet_details_screen.h"

#include "Api/api_client.h"
#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "modules/employees/timesheet_view_screen.h"
#include "platform/material_icon.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/scroll_column.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/bidi_text.h"
#include "shared/utilities/initials.h"
#include "widgets/calendar/month_calendar.h"
#include "widgets/text/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// A cached value of another type, or none at all, gives the empty text, so the request is still
// sent and its status decides the outcome.
QString storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

// The plain text format shows names from the server literally, even when they contain markup
// characters that QLabel would otherwise interpret.
QLabel *plain(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Whether the record holds a value under the key that is not null.
bool present(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    return value && !value->is_null();
}

QString orNotAvailable(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("N/A") : text;
}

// Both server reads report here. A failure is only logged: the names or colours held so far stay
// in place and nothing is redrawn.
void fetchFailed(const QString &error)
{
    qCDebug(lcTimesheets).noquote() << QStringLiteral("Error fetching employees: ") + error;
}

} // namespace

// The circle of the employee's colour with the initials.
class AssignmentCard::Avatar : public QWidget {
public:
    // The fixed square of 40 by 40 makes the ellipse drawn in rect() a circle.
    explicit Avatar(AssignmentCard *card) : QWidget(card), _card(card) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is read from the card at paint time, so a running fade needs only an update()
        // to show here.
        painter.setBrush(_card->_colour);
        painter.drawEllipse(rect());
        painter.setPen(Qt::white);
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(rect(), Qt::AlignCenter, _card->_initials);
    }

private:
    AssignmentCard *_card;
};

AssignmentCard::AssignmentCard(QWidget *parent) : QWidget(parent), _colour(TimesheetDetailsScreen::noColour)
{
    setObjectName(QStringLiteral("assignmentCard"));
    // Current and target colour start as the same grey. An unknown employee therefore starts no
    // fade, while a first real colour fades in from grey.
    _target = _colour;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    _avatar = new Avatar(this);
    row->addWidget(_avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = plain(QString(), "assignmentName", this);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    texts->addWidget(_title);
    _subtitle = plain(QString(), "assignmentHours", this);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    _warning = MaterialIcon::label(MaterialIcon::warning, 24, ColorManager::red, this);
    _warning->setObjectName(QStringLiteral("overloadWarning"));
    row->addWidget(_warning);

    _fade = new QVariantAnimation(this);
    _fade->setDuration(fadeMs);
    // Each step of the fade stores the blended colour in _colour, from which the avatar's circle
    // and the card's tint and border are painted.
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _colour = value.value<QColor>();
        _avatar->update();
        update();
    });
}

// This overload hides QWidget::show(), so a call without arguments on an AssignmentCard does not
// compile unless it is qualified. It may be called repeatedly on one card: texts change at once,
// the colour gradually.
void AssignmentCard::show(const Json::Object &entry, const QString &name, const QColor &colour)
{
    _initials = AnimatedEventList::getInitials(name);
    _title->setText(name);
    // A missing or null time reads "--", so a start of "08:00" without an end gives "Work: 08:00 -
    // --". An empty string counts as present and stays empty.
    const auto hours = [&entry](std::string_view key) {
        return present(entry, key) ? Timesheet::shown(entry, key) : QStringLiteral("--");
    };
    _subtitle->setText(QStringLiteral("Work: ") + hours("start_time") + QStringLiteral(" - ") + hours("end_time"));
    _warning->setVisible(Json::isOn(entry, "isOverload"));
    // The comparison is with the target and not with the colour on screen. Redraws that bring the
    // same colour during a fade would otherwise restart it each time.
    if (colour != _target) {
        _target = colour;
        _fade->stop();
        // Starting from the blended colour on screen keeps a change of target in mid-fade from
        // jumping.
        _fade->setStartValue(_colour);
        _fade->setEndValue(colour);
        _fade->start();
    }
    _avatar->update();
    update();
}

void AssignmentCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = _colour;
    tint.setAlphaF(0.12f);
    painter.setBrush(tint);
    painter.setPen(QPen(_colour, 1.5));
    // The pen is centred on the outline, so its width of 1.5 reaches 0.75 outwards; the inset of 1
    // keeps the border from being cut off at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

AnimatedEventList::AnimatedEventList(Json::Array events, QHash<QString, QString> colours, Json::Array employees,
                                     QWidget *parent)
    : QWidget(parent), _events(std::move(events)), _colours(std::move(colours)), _employees(std::move(employees))
{
    setObjectName(QStringLiteral("animatedEventList"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(8);
    _show();
}

void AnimatedEventList::setData(Json::Array events, QHash<QString, QString> colours, Json::Array employees)
{
    // Entries are compared by content. When they are equal the cards survive, so a late name or
    // colour reaches them without breaking a running fade. Otherwise the cards are deleted, which
    // also takes them out of the layout, and the list is cleared before _show fills it again.
    if (events != _events) {
        qDeleteAll(_cards);
        _cards.clear();
        _events = std::move(events);
    }
    _colours = std::move(colours);
    _employees = std::move(employees);
    _show();
}

// Fills existing cards and adds the ones still lacking. It never removes a card, so there must not
// be more cards than entries; setData ensures this by clearing the cards whenever the entries
// change.
void AnimatedEventList::_show()
{
    for (qsizetype i = 0; i < qsizetype(_events.size()); ++i) {
        // With three entries and no cards, i equals the card count at 0, 1 and 2, so each pass
        // appends one card. With the cards already there it never does.
        if (i == _cards.size()) {
            auto *card = new AssignmentCard(this);
            _column->addWidget(card);
            _cards.append(card);
        }
        // An element that is no object still gets a card, filled from an empty record, so that
        // card and entry indexes stay aligned.
        const Json::Object *entry = _events[std::size_t(i)].if_object();
        const Json::Object none;
        const QString id = entry ? employeeId(*entry) : QString();
        _cards[i]->show(entry ? *entry : none, employeeName(_employees, id), employeeColour(_colours, id));
    }
}

QString AnimatedEventList::getInitials(const QString &name)
{
    return Initials::of(name, QString());
}

// Both ids are compared as the text that Timesheet::shown gives, so their JSON types need not
// match. The search is linear and runs once per card.
QString AnimatedEventList::employeeName(const Json::Array &employees, const QString &id)
{
    for (const Json::Value &employee : employees) {
        const Json::Object *entry = employee.if_object();
        if (entry && Timesheet::shown(*entry, "id") == id)
            return Timesheet::shown(*entry, "name");
    }
    return QStringLiteral("Unknown");
}

QColor AnimatedEventList::employeeColour(const QHash<QString, QString> &colours, const QString &id)
{
    // Grey is used in two cases: the id has no colour in the map, or its text is not one that
    // QColor can read, which the validity check catches.
    QColor colour(colours.value(id, TimesheetDetailsScreen::noColour));
    if (!colour.isValid())
        colour = QColor(TimesheetDetailsScreen::noColour);
    // Qt reads eight hex digits with the alpha first, so "#80ff0000" arrives as half-transparent
    // red and leaves here as solid red.
    colour.setAlpha(255);
    return colour;
}

QString AnimatedEventList::employeeId(const Json::Object &entry)
{
    return Timesheet::shown(entry, "employee_id");
}

TimesheetDetailsScreen::TimesheetDetailsScreen(Json::Object record, QWidget *parent)
    : TimesheetDetailsScreen(
          std::move(record), [] { return QDateTime::currentDateTime(); }, parent)
{
}

// The clock is passed in so that "today" can be set by the caller; the other constructor passes
// the system time.
TimesheetDetailsScreen::TimesheetDetailsScreen(Json::Object record, Clock now, QWidget *parent)
    : QWidget(parent), _record(std::move(record)), _now(std::move(now)), _states(Timesheet::translatedStates())
{
    setObjectName(QStringLiteral("TimesheetDetailsScreen"));
    setAutoFillBackground(true);

    // The clock is read once, so today and the default last day derive from the same moment.
    const QDateTime current = _now();
    const QDate today = current.date();
    _firstDay = Timesheet::dayOf(_record, "s_date").value_or(today);
    // The 2592000 seconds are 30 days of 86400 seconds. Without a readable end date, a screen
    // opened at noon on 10 March runs to 9 April.
    _lastDay = Timesheet::dayOf(_record, "e_date").value_or(current.addSecs(2592000).date());
    // Today is clamped to the range, so the calendar opens on a day it can show. For 1 to 31 May,
    // opening on 20 April focuses 1 May and opening on 10 June focuses 31 May.
    _focusedDay = today < _firstDay ? _firstDay : today > _lastDay ? _lastDay : today;
    _selectedDay = _focusedDay;

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The title falls back to "Timesheet" only when the name is missing or null; an empty name
    // stays empty.
    page->addWidget(new DetailsAppBar(
        nullptr, [] { return new TimesheetViewScreen; },
        present(_record, "name") ? Timesheet::shown(_record, "name") : QStringLiteral("Timesheet"), false, this));

    const ScrollColumn scroll = scrollColumn(this, 16, 16);
    scroll.column->addWidget(_buildSummary());
    _calendar = new MonthCalendar(_firstDay, _lastDay, _focusedDay, scroll.content);
    _calendar->setOutsideDays(MonthCalendar::OutsideDays::Hidden);
    _calendar->setSelectedDay(_selectedDay);
    // The dots are computed from _events and _colours whenever the calendar asks, so after either
    // changes a refresh is enough.
    _calendar->setMarkerSource([this](QDate day) { return dotsOf(day); });
    connect(_calendar, &MonthCalendar::daySelected, this, &TimesheetDetailsScreen::_daySelected);
    scroll.column->addWidget(_calendar);
    _emptyDay = new PlainLabel(translated("Resources.Sections.empty"), scroll.content);
    _emptyDay->setObjectName(QStringLiteral("emptyDay"));
    _emptyDay->setAlignment(Qt::AlignCenter);
    scroll.column->addWidget(_emptyDay);
    // This empty layout holds the list's place below the calendar, and above the stretch, while
    // the list itself comes and goes.
    _listSlot = new QVBoxLayout;
    _listSlot->setContentsMargins(0, 0, 0, 0);
    scroll.column->addLayout(_listSlot);
    scroll.column->addStretch(1);
    page->addWidget(scroll.area, 1);

    // Not waited for: each redraws when it arrives.
    fetchEmployees();
    getColorEmployees();
    // Works on the record already in memory and ends in the first _redraw, so it has to come after
    // the calendar, the label and the slot are built.
    _loadTimeSheetData();
}

// Built once from the record, which does not change later. The card is made without a parent and
// gets one when the constructor adds it to the column.
QWidget *TimesheetDetailsScreen::_buildSummary()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("timesheetSummary"));
    // The id selector limits the border and background to the frame itself; without it the labels
    // inside would be styled too.
    card->setStyleSheet(
        QStringLiteral("#timesheetSummary { background: white; border: 1px solid #e0e0e0; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    const QString status = Timesheet::shown(_record, "status");
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(plain(translated("Models.Leads.status") + QLatin1Char(':'), "statusLabel", card));
    QLabel *state = plain(getStateName(status), "statusValue", card);
    state->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Timesheet::stateColour(status).name()));
    stateRow->addWidget(state, 1);
    column->addLayout(stateRow);

    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(plain(translated("Models.CustomerService.start_date") + QLatin1Char(':'), "rangeLabel", card));
    // The raw date texts are shown, not the calendar's fallbacks: a record without an end date
    // reads "N/A" here although the calendar runs on for 30 days. Each date is isolated on its own
    // because the translated word between them may run right to left.
    QLabel *range = plain(BidiText::isolated(orNotAvailable(Timesheet::shown(_record, "s_date"))) + QLatin1Char(' ') +
                              translated("Models.Leads.to") + QLatin1Char(' ') +
                              BidiText::isolated(orNotAvailable(Timesheet::shown(_record, "e_date"))),
                          "rangeValue", card);
    range->setWordWrap(true);
    rangeRow->addWidget(range, 1);
    column->addLayout(rangeRow);

    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    column->addWidget(divider);

    auto *createdRow = new QHBoxLayout;
    createdRow->addStretch(1);
    createdRow->addWidget(MaterialIcon::label(MaterialIcon::schedule, 16, QColor(0x75, 0x75, 0x75), card));
    QLabel *created = plain(Timesheet::createdDate(_record), "createdValue", card);
    created->setStyleSheet(QStringLiteral("color: #757575; font-style: italic;"));
    createdRow->addWidget(created);
    column->addLayout(createdRow);
    return card;
}

// The labels were translated when the screen was built, so a later change of language does not
// reach them.
QString TimesheetDetailsScreen::getStateName(const QString &status) const
{
    return Timesheet::stateName(_states, status);
}

// The result is a reference, either into _events or to a shared empty list, and the lookup never
// inserts a day. A reference into _events ends when the map is replaced, which is why
// _selectedEvents holds a copy.
const Json::Array &TimesheetDetailsScreen::_getEventsForDay(QDate day) const
{
    static const Json::Array none;
    const auto found = _events.find(day);
    return found == _events.end() ? none : found->second;
}

// An employee with two entries on the day gets two dots, and an employee without a known colour
// gets a grey one.
DayMarkers TimesheetDetailsScreen::dotsOf(QDate day) const
{
    DayMarkers dots;
    dots.size = dotSize;
    dots.gap = dotGap;
    for (const Json::Value &entry : _getEventsForDay(day)) {
        if (const Json::Object *assignment = entry.if_object())
            dots.dots.append(AnimatedEventList::employeeColour(_colours, AnimatedEventList::employeeId(*assignment)));
    }
    return dots;
}

void TimesheetDetailsScreen::_loadTimeSheetData()
{
    const Json::Value *assignment = _record.if_contains("assignment");
    // A text value is used as it is and any other value is first turned into text, so both forms
    // go through the same parser. A missing or null assignment becomes the empty text, which reads
    // as no days and not as an error.
    const std::string text = assignment && assignment->is_string()  ? std::string(assignment->get_string())
                             : assignment && !assignment->is_null() ? Json::mapText(*assignment)
                                                                    : std::string();
    Timesheet::Assignments read = Timesheet::readAssignments(text);
    // The screen still has to be drawn after a decoding error; with no days read it shows the
    // empty-day label.
    if (!read.days) {
        qCDebug(lcTimesheets).noquote() << QStringLiteral("Error decoding assignment JSON: ") + read.error;
        _redraw();
        return;
    }
    for (const QString &key : read.skipped)
        qCDebug(lcTimesheets).noquote() << QStringLiteral("Failed to parse date: ") + key;
    _events = std::move(*read.days);
    // Must follow the new _events, from which the copy is taken. The constructor has just set the
    // focused and the selected day alike, so this is also the selected day's list.
    _selectedEvents = _getEventsForDay(_focusedDay);
    _redraw();
}

QCoro::Task<> TimesheetDetailsScreen::fetchEmployees()
{
    // The screen may be closed while the request is under way. After the co_await no member may be
    // touched until this guard has been checked.
    const QPointer<TimesheetDetailsScreen> self(this);
    GetListApi::LookupRequest request{QStringLiteral("getEmployees")};
    request.timeout = ApiClient::noTimeout;
    const GetListApi::LookupOutcome outcome = co_await GetListApi::lookup(std::move(request));
    if (!self)
        co_return;
    using Kind = GetListApi::LookupOutcome::Kind;
    // Refused and rate-limited answers share one fixed message; the other failures log their own
    // error text.
    if (outcome.kind != Kind::Read) {
        fetchFailed(outcome.kind == Kind::Refused || outcome.kind == Kind::RateLimited
                        ? QStringLiteral("Failed to load users")
                        : outcome.error);
        co_return;
    }
    _employees = outcome.items;
    _redraw();
}

QCoro::Task<> TimesheetDetailsScreen::getColorEmployees()
{
    // The same guard as in fetchEmployees, needed because this read can also outlive the screen.
    const QPointer<TimesheetDetailsScreen> self(this);
    const HttpHeaders headers{ApiHeaders::authorization(storedToken()), ApiHeaders::acceptJson};
    const ApiResponse response = co_await ApiClient::get(ApiClient::endpoint(QStringLiteral("getColorEmployees")),
                                                         headers, ApiClient::noTimeout);
    if (!self)
        co_return;
    if (!response.answered()) {
        fetchFailed(response.error);
        co_return;
    }
    if (response.status != 200) {
        fetchFailed(QStringLiteral("Failed to load users"));
        co_return;
    }
    // The list below points into this value, so it must stay alive until the loop is done. A body
    // that is not JSON and one that is not a list end in the same message.
    const std::optional<Json::Value> answer = response.json();
    const Json::Array *list = answer ? answer->if_array() : nullptr;
    if (!list) {
        fetchFailed(QStringLiteral("the colours are not a list"));
        co_return;
    }
    // The map is filled aside and then replaces the old one as a whole, so colours absent from the
    // new answer do not linger. Items that are not objects are passed over.
    QHash<QString, QString> colours;
    for (const Json::Value &item : *list) {
        if (const Json::Object *entry = item.if_object())
            colours.insert(Timesheet::shown(*entry, "employee_id"), Timesheet::shown(*entry, "color"));
    }
    _colours = std::move(colours);
    _redraw();
}

// The day's entries are copied before _redraw, which looks only at _selectedEvents and not at the
// selected day.
void TimesheetDetailsScreen::_daySelected(QDate day, QDate focusedDay)
{
    _selectedDay = day;
    _focusedDay = focusedDay;
    _selectedEvents = _getEventsForDay(day);
    _calendar->setSelectedDay(day);
    _redraw();
}

// Brings the view in line with the fields and may be called at any time after construction. Either
// the empty-day label is visible or an event list exists, not both.
void TimesheetDetailsScreen::_redraw()
{
    _calendar->refresh();
    const bool none = _selectedEvents.empty();
    _emptyDay->setVisible(none);
    if (none) {
        // Deleting also covers the case of no list, as deleting null does nothing. The pointer
        // must be reset, since the next day with entries tests it to decide whether to build a
        // list.
        delete _eventList;
        _eventList = nullptr;
        return;
    }
    // An existing list is updated in place so that it can keep its cards when the entries are the
    // same.
    if (_eventList) {
        _eventList->setData(_selectedEvents, _colours, _employees);
        return;
    }
    _eventList = new AnimatedEventList(_selectedEvents, _colours, _employees, _emptyDay->parentWidget());
    _listSlot->addWidget(_eventList);
}
