/*
 * Shows a month calendar with event dots and a colour legend, filled once after opening. The
 * constructor stacks a progress view and the calendar, and _redraw() chooses between them by
 * _isLoading. Unless the user is a customer, getData() then makes two requests in turn, fills
 * _events and redraws. The calendar pulls its dots from _events through the marker source, so new
 * events need a refresh to show. Selecting a day opens a page with the events from that day on.
 */
#include "modules/schedule/schedule_view_screen.h"

#include "Api/crud_api.h"
#include "core/translations/app_translations.h"
#include "modules/login/cubit/role_manager.h"
#include "modules/schedule/day_details_screen.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/app_bars/schedule_app_bar.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/scroll_column.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "widgets/calendar/month_calendar.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>

namespace {

const QDate firstDay(2020, 1, 1);
const QDate lastDay(2030, 1, 1);

// The stored "id" as an integer: a number, or a text of digits; 0 otherwise.
qint64 storedUserId()
{
    const Json::Value id = CacheHelper::getData(QStringLiteral("id"));
    if (id.is_int64() || id.is_uint64())
        return id.to_number<qint64>();
    // The fraction is cut off, so 12.9 gives 12.
    if (id.is_double())
        return qint64(id.get_double());
    // toLongLong() gives 0 for a text that is not entirely a number: "12" is 12, "12a" is 0.
    if (id.is_string())
        return Json::toQString(id.get_string()).toLongLong();
    return 0;
}

QString storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

} // namespace

// The role, id and token are read once here; a later change in the store does not reach an open
// screen.
ScheduleViewScreen::ScheduleViewScreen(QWidget *parent)
    : QWidget(parent), _isCustomer(RoleManager::hasRole(QStringLiteral("Customer"))), _focusedDay(QDate::currentDate()),
      _userId(storedUserId()), _token(storedToken())
{
    setObjectName(QStringLiteral("ScheduleViewScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new ScheduleAppBar(AppTranslations::tr(QStringLiteral("Widgets.Calendar.schedule")), this);
    hostDrawers(this, bar);
    column->addWidget(bar);

    auto *stacked = new QWidget(this);
    _stack = new QStackedLayout(stacked);
    column->addWidget(stacked, 1);

    _loadingView = new QWidget(stacked);
    auto *centred = new QVBoxLayout(_loadingView);
    auto *progress = new ProgressCircle(36, 4, ColorManager::mainColor, _loadingView);
    progress->setObjectName(QStringLiteral("loading"));
    progress->setAccessibleName(QStringLiteral("Loading"));
    centred->addWidget(progress, 0, Qt::AlignCenter);
    _stack->addWidget(_loadingView);

    const ScrollColumn body = scrollColumn(stacked, 16, 16);
    _content = body.area;
    _calendar = new MonthCalendar(firstDay, lastDay, _focusedDay, body.content);
    MonthCalendar::HeaderLook header;
    header.background = ColorManager::mainColorDark;
    header.text = Qt::white;
    _calendar->setHeaderLook(header);
    // The source is asked again on each refresh. Until getData() finishes, _events is empty and no
    // day has dots.
    _calendar->setMarkerSource([this](QDate day) { return ScheduleEvents::markers(_getEventsForDay(day)); });
    connect(_calendar, &MonthCalendar::daySelected, this, &ScheduleViewScreen::_daySelected);
    body.column->addWidget(_calendar);
    for (const ScheduleEvents::Kind &kind : ScheduleEvents::kinds())
        body.column->addWidget(getKeyWidget(AppTranslations::tr(QString::fromLatin1(kind.legendKey)), kind.colour));
    body.column->addStretch(1);
    _stack->addWidget(_content);

    // Cleared before the first _redraw(), so a customer goes straight to the calendar and does not
    // wait on a load that never starts.
    if (_isCustomer)
        _isLoading = false;
    _redraw();
    // The coroutine runs at once up to its first wait, so it is started last, when the widgets it
    // redraws exist.
    if (!_isCustomer)
        getData();
}

QCoro::Task<> ScheduleViewScreen::getData()
{
    // The screen can be closed while a request is pending. The guard then turns null, and it has
    // to be tested after every co_await before a member is touched.
    const QPointer<ScheduleViewScreen> self(this);
    Json::Object query{{"user_id", _userId}};
    QString token = _token;
    const Json::Object schedule = co_await CrudApi::getSchedule(std::move(query), token);
    if (!self)
        co_return;
    QString key = QStringLiteral("TaskF0P1");
    Json::Object tasks{{"model", "Task"}};
    const Json::Object taskPage = co_await CrudApi::getData(std::move(key), std::move(tasks), std::move(token));
    if (!self)
        co_return;
    // Replaced in one step after both answers are in, so the calendar does not show events without
    // the tasks.
    _events = ScheduleEvents::read(schedule, taskPage);
    _isLoading = false;
    _redraw();
}

// The row is returned without a parent; the layout it is added to gives it one.
QWidget *ScheduleViewScreen::getKeyWidget(const QString &label, const QColor &colour)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("legendRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 4, 8, 4);
    auto *text = new QLabel(label, row);
    text->setObjectName(QStringLiteral("legendLabel"));
    text->setTextFormat(Qt::PlainText);
    QFont font = text->font();
    font.setPointSize(12);
    text->setFont(font);
    line->addWidget(text, 1);
    auto *swatch = new PlainLabel(row);
    swatch->setObjectName(QStringLiteral("legendSwatch"));
    // A side of 20 with the corner radius of 10 below makes the swatch a circle.
    swatch->setFixedSize(20, 20);
    swatch->setProperty("swatchColour", colour);
    swatch->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; }").arg(colour.name()));
    line->addWidget(swatch);
    return row;
}

void ScheduleViewScreen::_redraw()
{
    _stack->setCurrentWidget(_isLoading ? _loadingView : _content);
    _calendar->refresh();
}

void ScheduleViewScreen::_daySelected(QDate day, QDate focusedDay)
{
    // The new page gets its own array of events, independent of _events. It opens for a day
    // without events too, and without a navigator only the focused day changes.
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new DayDetailsScreen(day, _getEventsFromSelectedDayOnward(day)));
    _focusedDay = focusedDay;
    _redraw();
}
