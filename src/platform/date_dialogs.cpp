/*
 * Asks for a date, a date range or a time in a dialog and hands back the answer, or nothing when
 * the dialog is cancelled. Each show function builds its content widget, wraps it with card() and
 * awaits ask(), which reads the answer from the content when OK is clicked. CalendarView shows one
 * month at a time; mouse and keyboard choices end in setCurrent(), whose changed() signal makes
 * the dialog refresh its headline and OK button. Painting and hit testing share dayRect(), so both
 * must keep using it.
 */
#include "platform/date_dialogs.h"

#include "platform/alert_dialog.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/utilities/app_theme.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int headerHeight = 48;
constexpr int weekdayHeight = 32;
constexpr int cellSize = 40;
constexpr int sideMargin = 12;
// Six rows fit any month: 31 days starting in the last column take 6 + 31 = 37 cells, more than
// five rows (35) and fewer than six (42).
constexpr int rows = 6;

QColor accentOr(const QColor &accent)
{
    return accent.isValid() ? accent : AppTheme::lightTheme().colorScheme.primary;
}

QDate todayOr(QDate today)
{
    return today.isValid() ? today : QDate::currentDate();
}

// An invalid day becomes the first one. std::clamp needs first <= last, which the CalendarView
// constructor ensures for its own bounds.
QDate clamped(QDate day, QDate first, QDate last)
{
    if (!day.isValid())
        return first;
    return std::clamp(day, first, last);
}

QPushButton *actionButton(const QString &text, const QString &name, const QColor &accent)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setProperty("variant", "text");
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: rgba(0, 0, 0, 97); }")
            .arg(accent.name()));
    return button;
}

// The toolkit's own texts for the two buttons, translated where Qt's catalogue is installed.
QString cancelText()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

QString okText()
{
    return QCoreApplication::translate("QPlatformTheme", "OK");
}

QLabel *caption(const QString &text)
{
    auto *label = new PlainLabel(text);
    label->setObjectName(QStringLiteral("caption"));
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 153);"));
    return label;
}

QLabel *headline()
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("headline"));
    QFont font = label->font();
    font.setPixelSize(28);
    label->setFont(font);
    return label;
}

// The card of a dialog: caption, headline, content and the two buttons.
struct Card {
    AlertDialog *dialog;
    QLabel *headline;
    QPushButton *cancel;
    QPushButton *ok;
};

// The headline starts empty; the caller fills it in or hides it before the dialog is pushed.
Card card(const QString &title, QWidget *content, const QColor &accent, const QString &objectName)
{
    auto *top = new QWidget;
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(caption(title));
    QLabel *line = headline();
    column->addWidget(line);
    auto *cancel = actionButton(cancelText(), QStringLiteral("cancel"), accent);
    auto *ok = actionButton(okText(), QStringLiteral("ok"), accent);
    auto *dialog = new AlertDialog(top, content, {cancel, ok}, {});
    dialog->setObjectName(objectName);
    return {dialog, line, cancel, ok};
}

// Pushes the card as a dialog; a null value when it is cancelled or dismissed.
QCoro::Task<QVariant> ask(QPointer<Navigator> navigator, Card shown, std::function<QVariant()> answer)
{
    // Closing without a value gives the invalid QVariant that the show functions read as a cancel.
    // The dialog is the context of both connections, so they end with it, and the navigator is
    // checked because it may be gone by the time of the click.
    QObject::connect(shown.cancel, &QPushButton::clicked, shown.dialog, [navigator, dialog = shown.dialog] {
        if (navigator)
            navigator->close(dialog);
    });
    // answer() is evaluated before close() runs, while the widgets it reads are still there.
    QObject::connect(shown.ok, &QPushButton::clicked, shown.dialog, [navigator, dialog = shown.dialog, answer] {
        if (navigator)
            navigator->close(dialog, answer());
    });
    RouteOptions route;
    route.kind = RouteKind::Dialog;
    // The navigator must be set here; the show functions return early when they find none.
    co_return co_await navigator->push(shown.dialog, route);
}

// An hour or minute field: two digits, Up and Down wrap around.
class TwoDigitSpinBox : public QSpinBox {
public:
    TwoDigitSpinBox(int maximum, int value, const QColor &accent)
    {
        setRange(0, maximum);
        setWrapping(true);
        setValue(value);
        setAlignment(Qt::AlignCenter);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        setFixedSize(96, 72);
        QColor fill = accent;
        fill.setAlpha(36);
        setStyleSheet(QStringLiteral("QSpinBox { font-size: 44px; border: none; border-radius: 8px; "
                                     "background-color: %1; color: %2; }")
                          .arg(fill.name(QColor::HexArgb), accent.name()));
    }

protected:
    // Pads with a zero, so 7 is shown as "07".
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};

} // namespace

CalendarView::CalendarView(Mode mode, QDate first, QDate last, std::function<bool(QDate)> selectable, QColor accent,
                           QDate today, QWidget *parent)
    : QWidget(parent), _mode(mode), _first(first), _last(last), _selectable(std::move(selectable)),
      _accent(accentOr(accent)), _today(todayOr(today)), _title(new PlainLabel(this)), _previous(new QToolButton(this)),
      _next(new QToolButton(this))
{
    // Swapped bounds are put in order once, so the other methods can rely on _first <= _last.
    if (_last < _first)
        std::swap(_first, _last);
    setFocusPolicy(Qt::StrongFocus);
    _title->setObjectName(QStringLiteral("month"));
    QFont font = _title->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    _title->setFont(font);
    _previous->setObjectName(QStringLiteral("previousMonth"));
    _next->setObjectName(QStringLiteral("nextMonth"));
    for (QToolButton *button : {_previous, _next}) {
        button->setAutoRaise(true);
        button->setFixedSize(cellSize, cellSize);
        button->setIconSize(QSize(18, 18));
        // Clicking a month button leaves the keyboard focus on the calendar, so the arrow keys
        // keep working.
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(_previous, &QToolButton::clicked, this, [this] { showMonth(_month.addMonths(-1)); });
    connect(_next, &QToolButton::clicked, this, [this] { showMonth(_month.addMonths(1)); });
    // Opens on today's month, or on the closest allowed one when today is out of range. No day is
    // chosen by this.
    showMonth(clamped(_today, _first, _last));
}

// Without a predicate each day within the bounds is allowed. The predicate is asked last, so it
// sees only valid days inside the bounds.
bool CalendarView::isSelectable(QDate day) const
{
    return day.isValid() && day >= _first && day <= _last && (!_selectable || _selectable(day));
}

// Searches outwards from the day, after moving it into the bounds, and tries the later day before
// the earlier one at each distance. If the 10th is refused but the 9th and 11th are allowed, the
// result is the 11th.
QDate CalendarView::nearestSelectable(QDate day) const
{
    day = clamped(day, _first, _last);
    // No allowed day can be further away than the whole span, so the loop reaches both ends
    // wherever it starts. Steps past a bound are turned down by isSelectable().
    const qint64 span = _first.daysTo(_last);
    for (qint64 distance = 0; distance <= span; ++distance) {
        if (isSelectable(day.addDays(distance)))
            return day.addDays(distance);
        if (isSelectable(day.addDays(-distance)))
            return day.addDays(-distance);
    }
    // A null day means that the predicate refused the entire range; callers have to handle it.
    return {};
}

void CalendarView::showMonth(QDate day)
{
    const QDate firstMonth(_first.year(), _first.month(), 1);
    const QDate lastMonth(_last.year(), _last.month(), 1);
    // _month is kept at the first day of a month, which _firstShown() and the loops over the month
    // depend on. The bounds are cut to the first day too: with a first date of 15 March, 1 March
    // would otherwise be clamped to the 15th.
    _month = std::clamp(QDate(day.year(), day.month(), 1), firstMonth, lastMonth);
    _updateHeader();
    update();
}

// Does not test the day itself; callers pass one that is already selectable. An invalid day clears
// the current one and leaves the month as it is. In range mode this is only the keyboard cursor,
// since the two ends are set in _pick().
void CalendarView::setCurrent(QDate day)
{
    _current = day;
    if (day.isValid())
        showMonth(day);
    update();
    emit changed();
}

QRect CalendarView::dayRect(QDate day) const
{
    // Days outside the shown month get an empty rectangle, which contains no point.
    if (!day.isValid() || day.year() != _month.year() || day.month() != _month.month())
        return {};
    // Cells are counted from the first one of the grid. Index 9 is column 2 of row 1, so x = 12 +
    // 2 * 40 = 92 and y = 48 + 32 + 40 = 120. Right to left, at a width of 304, x is 304 - 12 - 3
    // * 40 = 172.
    const qint64 index = _firstShown().daysTo(day);
    const int column = int(index % 7);
    const int row = int(index / 7);
    const int x = isRightToLeft() ? width() - sideMargin - (column + 1) * cellSize : sideMargin + column * cellSize;
    return QRect(x, headerHeight + weekdayHeight + row * cellSize, cellSize, cellSize);
}

QSize CalendarView::sizeHint() const
{
    // Comes to 2 * 12 + 7 * 40 = 304 wide and 48 + 32 + 6 * 40 = 320 high, whatever the month, so
    // the dialog need not resize between months.
    return QSize(2 * sideMargin + 7 * cellSize, headerHeight + weekdayHeight + rows * cellSize);
}

QDate CalendarView::_firstShown() const
{
    // Number of blank cells before the 1st. With weeks from Monday (1) and a month starting on
    // Thursday (4) it is (4 - 1 + 7) % 7 = 3. Adding 7 keeps the value from going negative: weeks
    // from Sunday (7) and a Monday start give (1 - 7 + 7) % 7 = 1.
    const int lead = (_month.dayOfWeek() - int(locale().firstDayOfWeek()) + 7) % 7;
    return _month.addDays(-lead);
}

QDate CalendarView::_dayAt(QPoint point) const
{
    // Leaves the loop once the next day falls in another month. A point on the header or a blank
    // cell matches nothing and gives a null day, which _pick() ignores.
    for (QDate day = _month; day.month() == _month.month(); day = day.addDays(1)) {
        if (dayRect(day).contains(point))
            return day;
    }
    return {};
}

void CalendarView::_pick(QDate day)
{
    if (!isSelectable(day))
        return;
    if (_mode == Mode::Range) {
        // The first pick, or one made after a finished range, starts a new range; the next pick
        // closes it. Picking the 20th and then the 12th yields 12 to 20, and picking the 12th
        // twice yields a range of one day.
        if (!_start.isValid() || _end.isValid()) {
            _start = day;
            _end = QDate();
        } else if (day < _start) {
            _end = _start;
            _start = day;
        } else {
            _end = day;
        }
    }
    // Comes after the ends are updated, because it emits changed() and the range dialog reads both
    // ends in response.
    setCurrent(day);
}

void CalendarView::_step(int days)
{
    if (!_current.isValid())
        return;
    // Keeps the same stride while skipping refused days, so Up and Down stay on one weekday: from
    // the 15th, with the 8th refused, Up lands on the 1st. If a bound is passed first, the current
    // day stays.
    for (QDate day = _current.addDays(days); day >= _first && day <= _last; day = day.addDays(days)) {
        if (isSelectable(day)) {
            setCurrent(day);
            return;
        }
    }
}

void CalendarView::_updateHeader()
{
    _title->setText(locale().toString(_month, QStringLiteral("MMMM yyyy")));
    const QColor ink = AppTheme::lightTheme().colorScheme.onSurface;
    // Right to left, _placeHeader() puts the next button to the left of the previous one, so the
    // two arrows trade places to keep pointing outwards in reading order.
    _previous->setIcon(
        MaterialIcon::icon(isRightToLeft() ? MaterialIcon::arrowForwardIos : MaterialIcon::arrowBackIos, 18, ink));
    _next->setIcon(
        MaterialIcon::icon(isRightToLeft() ? MaterialIcon::arrowBackIos : MaterialIcon::arrowForwardIos, 18, ink));
    // Compares with the same first days that showMonth() clamps to, so a button is off where a
    // click would change nothing.
    _previous->setEnabled(_month > QDate(_first.year(), _first.month(), 1));
    _next->setEnabled(_month < QDate(_last.year(), _last.month(), 1));
}

void CalendarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = AppTheme::lightTheme().colorScheme.onSurface;
    QColor faded = ink;
    faded.setAlpha(97);
    QColor band = _accent;
    band.setAlpha(40);

    QFont small = font();
    small.setPixelSize(12);
    painter.setFont(small);
    painter.setPen(faded);
    const QDate firstShown = _firstShown();
    // The names come from the days in the top row of the grid, so they follow the locale's first
    // day of the week.
    for (int column = 0; column < 7; ++column) {
        const QDate day = firstShown.addDays(column);
        const int x = isRightToLeft() ? width() - sideMargin - (column + 1) * cellSize : sideMargin + column * cellSize;
        painter.drawText(QRect(x, headerHeight, cellSize, weekdayHeight), Qt::AlignCenter,
                         locale().standaloneDayName(day.dayOfWeek(), QLocale::NarrowFormat));
    }

    QFont number = font();
    number.setPixelSize(14);
    painter.setFont(number);
    const bool range = _mode == Mode::Range;
    // Within a cell the order is band, circle, cursor ring and number; each later one is drawn
    // over the earlier ones, and the number must stay on top.
    for (QDate day = _month; day.month() == _month.month(); day = day.addDays(1)) {
        const QRect cell = dayRect(day);
        const QRectF dot = QRectF(cell).adjusted(2, 2, -2, -2);
        const bool chosen = range ? (day == _start || day == _end) : day == _current;
        // The band needs two different ends. A one-day range shows its circle alone.
        if (range && _start.isValid() && _end.isValid() && day >= _start && day <= _end && _start != _end) {
            QRectF strip = QRectF(cell).adjusted(0, 2, 0, -2);
            const bool leading = day == _start;
            const bool trailing = day == _end;
            // Each end fills just the half of its cell that faces the range. Left to right, the
            // start covers the right 20 of 40 pixels and the end the left 20; right to left it is
            // the other way round. Days in between fail this test and keep the full width.
            if (leading != trailing) {
                const bool rightHalf = leading != isRightToLeft();
                strip = rightHalf ? strip.adjusted(cell.width() / 2.0, 0, 0, 0)
                                  : strip.adjusted(0, 0, -cell.width() / 2.0, 0);
            }
            painter.fillRect(strip, band);
        }
        if (chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(_accent);
            painter.drawEllipse(dot);
        } else if (day == _today) {
            painter.setPen(QPen(_accent, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(dot);
        }
        // In range mode the cursor may rest on a day that is not an end, so it needs a mark of its
        // own. In single mode the current day already has the filled circle.
        if (range && day == _current && hasFocus() && !chosen) {
            QColor ring = ink;
            ring.setAlpha(60);
            painter.setPen(QPen(ring, 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(dot.adjusted(1, 1, -1, -1));
        }
        // The first match wins: a chosen day is white, a refused day is faded even when it is
        // today, and only then does today get the accent.
        painter.setPen(chosen ? QColor(Qt::white) : !isSelectable(day) ? faded : day == _today ? _accent : ink);
        painter.drawText(cell, Qt::AlignCenter, locale().toString(day.day()));
    }
}

void CalendarView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        _pick(_dayAt(event->position().toPoint()));
    // Accepted even when no day was hit, so the press does not travel on to the parent widget.
    event->accept();
}

void CalendarView::keyPressEvent(QKeyEvent *event)
{
    // Left and Right follow what is seen on screen: right to left, the Left key moves to the next
    // day.
    const int forward = isRightToLeft() ? -1 : 1;
    switch (event->key()) {
    case Qt::Key_Left: _step(-forward); break;
    case Qt::Key_Right: _step(forward); break;
    case Qt::Key_Up: _step(-7); break;
    case Qt::Key_Down: _step(7); break;
    // The page keys change the month but not the current day, so the next arrow key steps from
    // that day and brings its month back.
    case Qt::Key_PageUp: showMonth(_month.addMonths(-1)); break;
    case Qt::Key_PageDown: showMonth(_month.addMonths(1)); break;
    case Qt::Key_Space:
    // Arrow keys in range mode only move the cursor; this is what makes the day under it an end of
    // the range.
    case Qt::Key_Select: _pick(_current); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: emit activated(); break;
    // Returns before accept(), so a key not handled here can still reach the parent widgets.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void CalendarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placeHeader();
}

void CalendarView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The month name and arrows are stored in child widgets and must be set again, while the grid
    // reads locale and direction as it paints and needs only update().
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LocaleChange) {
        _updateHeader();
        _placeHeader();
        update();
    }
}

void CalendarView::_placeHeader()
{
    const int buttons = 2 * cellSize;
    // Takes x as for left to right and mirrors it when needed. At a width of 304 the buttons sit
    // at 212 and 252, or at 52 and 12 when mirrored.
    const auto place = [this](QWidget *widget, int x, int w) {
        widget->setGeometry(isRightToLeft() ? width() - x - w : x, (headerHeight - cellSize) / 2, w, cellSize);
    };
    place(_title, sideMargin + 4, width() - 2 * sideMargin - buttons - 4);
    place(_previous, width() - sideMargin - buttons, cellSize);
    place(_next, width() - sideMargin - cellSize, cellSize);
}

QCoro::Task<std::optional<QDate>> showDateDialog(QObject *context, DateDialogOptions options)
{
    // Held weakly, because the navigator could be destroyed while the dialog waits for an answer.
    const QPointer<Navigator> navigator(Navigator::of(context));
    if (!navigator)
        co_return std::nullopt;
    auto *calendar = new CalendarView(CalendarView::Mode::Single, options.firstDate, options.lastDate,
                                      options.selectable, options.accent, options.today);
    calendar->setObjectName(QStringLiteral("calendar"));
    const QDate initial = calendar->nearestSelectable(options.initialDate);
    // When no day can be chosen, the current day stays null and OK stays disabled, but the
    // requested month is still shown.
    if (initial.isValid())
        calendar->setCurrent(initial);
    else
        calendar->showMonth(options.initialDate.isValid() ? options.initialDate : options.firstDate);

    const Card shown =
        card(QStringLiteral("Select date"), calendar, accentOr(options.accent), QStringLiteral("dateDialog"));
    const auto refresh = [calendar, shown] {
        const QDate day = calendar->current();
        shown.headline->setText(day.isValid() ? calendar->locale().toString(day, QStringLiteral("ddd, MMM d"))
                                              : QStringLiteral("\u2014"));
        shown.ok->setEnabled(day.isValid());
    };
    // Called by hand once, since the first setCurrent() ran before the connection below existed.
    refresh();
    QObject::connect(calendar, &CalendarView::changed, shown.dialog, refresh);
    // click() does nothing on a disabled button, so Enter cannot confirm while no day is chosen.
    QObject::connect(calendar, &CalendarView::activated, shown.ok, &QPushButton::click);
    calendar->setFocus();

    const std::function<QVariant()> chosen = [calendar] { return QVariant(calendar->current()); };
    const QVariant answer = co_await ask(navigator, shown, chosen);
    // Tells a cancel from an answer. A null date inside a variant would still count as valid; the
    // disabled OK button is what keeps one from getting here.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toDate();
}

QCoro::Task<std::optional<DateRange>> showDateRangeDialog(QObject *context, DateRangeDialogOptions options)
{
    const QPointer<Navigator> navigator(Navigator::of(context));
    if (!navigator)
        co_return std::nullopt;
    auto *calendar = new CalendarView(CalendarView::Mode::Range, options.firstDate, options.lastDate, {},
                                      options.accent, options.today);
    calendar->setObjectName(QStringLiteral("calendar"));
    // Places only the keyboard cursor. Both ends are still null, so OK stays disabled until a
    // range has been picked.
    calendar->setCurrent(calendar->nearestSelectable(todayOr(options.today)));

    const Card shown =
        card(QStringLiteral("Select range"), calendar, accentOr(options.accent), QStringLiteral("dateRangeDialog"));
    const auto refresh = [calendar, shown] {
        const auto text = [calendar](QDate day, const QString &none) {
            return day.isValid() ? calendar->locale().toString(day, QStringLiteral("MMM d")) : none;
        };
        // After a first pick of 12 March, an English locale reads "Mar 12 – End date".
        shown.headline->setText(text(calendar->rangeStart(), QStringLiteral("Start date")) +
                                QStringLiteral(" \u2013 ") + text(calendar->rangeEnd(), QStringLiteral("End date")));
        // Testing the end is enough, because _pick() sets it only once a start exists.
        shown.ok->setEnabled(calendar->rangeEnd().isValid());
    };
    refresh();
    QObject::connect(calendar, &CalendarView::changed, shown.dialog, refresh);
    QObject::connect(calendar, &CalendarView::activated, shown.ok, &QPushButton::click);
    calendar->setFocus();

    const std::function<QVariant()> chosen = [calendar] {
        // The start goes first; the code after the wait reads the two dates back by position.
        return QVariant(QVariantList{calendar->rangeStart(), calendar->rangeEnd()});
    };
    const QVariant answer = co_await ask(navigator, shown, chosen);
    if (!answer.isValid())
        co_return std::nullopt;
    const QVariantList days = answer.toList();
    co_return DateRange{days.at(0).toDate(), days.at(1).toDate()};
}

QCoro::Task<std::optional<QTime>> showTimeDialog(QObject *context, TimeDialogOptions options)
{
    const QPointer<Navigator> navigator(Navigator::of(context));
    if (!navigator)
        co_return std::nullopt;
    // An invalid initial time opens the dialog at 00:00.
    const QTime initial = options.initialTime.isValid() ? options.initialTime : QTime(0, 0);
    const QColor accent = accentOr(options.accent);
    auto *hours = new TwoDigitSpinBox(23, initial.hour(), accent);
    hours->setObjectName(QStringLiteral("hour"));
    auto *minutes = new TwoDigitSpinBox(59, initial.minute(), accent);
    minutes->setObjectName(QStringLiteral("minute"));
    auto *clock = new QWidget;
    // Hours before minutes in every language.
    clock->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(clock);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(hours);
    auto *colon = new PlainLabel(QStringLiteral(":"));
    colon->setStyleSheet(QStringLiteral("font-size: 44px;"));
    row->addWidget(colon);
    row->addWidget(minutes);
    row->addStretch();

    const Card shown = card(QStringLiteral("Select time"), clock, accent, QStringLiteral("timeDialog"));
    // The two fields already show the chosen time, so the headline would add nothing.
    shown.headline->hide();
    hours->setFocus();

    const std::function<QVariant()> chosen = [hours, minutes] {
        // Takes in text still being edited, so that value() matches what stands in the field when
        // OK is clicked.
        hours->interpretText();
        minutes->interpretText();
        // The spin box ranges, 0 to 23 and 0 to 59, guarantee a valid time.
        return QVariant(QTime(hours->value(), minutes->value()));
    };
    const QVariant answer = co_await ask(navigator, shown, chosen);
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toTime();
}
