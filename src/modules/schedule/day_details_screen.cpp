/*
 * Builds the cards for a day and the days after it, and the page opened by a reminder that has no
 * record. The constructor groups the events once through sections() and picks a card builder for
 * each by its "type". The builders are static, work from the values handed to them, and share the
 * card() frame and the label() helper. A press on a reminder's button goes through openReminder(),
 * which hands the navigator a task, ticket or link page.
 */
#include "modules/schedule/day_details_screen.h"

#include "modules/schedule/schedule_events.h"
#include "modules/tasks/task_details_screen.h"
#include "modules/tickets/ticket_details_screen.h"
#include "platform/navigator.h"
#include "platform/url_launcher.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/default_button.h"
#include "shared/components/scroll_column.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/messenger.h"
#include "shared/utilities/text_case.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QUrl>

namespace {

// A value as the cards write it: a text as it is, a missing one as "null".
QString written(const Json::Object &data, std::string_view key)
{
    const Json::Value *value = data.if_contains(key);
    if (!value)
        return QStringLiteral("null");
    // A missing key and a JSON null both end as the word "null", so the card titles built from
    // this have no gap where a value is absent.
    return QString::fromStdString(value->is_null() ? std::string("null") : Json::mapText(*value));
}

// A text member, empty when missing.
QString textOr(const Json::Object &data, std::string_view key)
{
    const Json::Value *value = data.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

// The plain format matters because QLabel otherwise detects markup by itself: a title such as
// "<b>x</b>" from the server is shown with its tags.
QLabel *label(const QString &text, bool bold, const QString &name, QWidget *parent)
{
    auto *shown = new QLabel(text, parent);
    shown->setObjectName(name);
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    QFont font = shown->font();
    font.setPointSize(bold ? 12 : 11);
    font.setBold(bold);
    shown->setFont(font);
    return shown;
}

QColor colourOfType(std::string_view type)
{
    for (const ScheduleEvents::Kind &kind : ScheduleEvents::kinds()) {
        if (kind.type == type)
            return kind.colour;
    }
    // The builders here pass types that are all in the table, so the yellow is reached only if a
    // kind is removed there or a new card type lacks an entry.
    return ColorManager::primaryBTNColorYellow;
}

// A white card with a strip of the kind's colour on its start side; the
// title and subtitle at the start, the trailing part at the end.
struct Card {
    // Owns the layouts and everything put in them, so a builder returns this pointer alone. It has
    // no parent until the caller gives it one.
    QFrame *frame;
    QVBoxLayout *texts;
    QHBoxLayout *row;
};

Card card(std::string_view type, const QString &name)
{
    const QColor colour = colourOfType(type);
    auto *frame = new QFrame;
    frame->setObjectName(name);
    frame->setProperty("borderColour", colour);
    // The rule is tied to the object name because QLabel is a QFrame too: without "#name" each
    // label in the card would get the border and white background. A child must therefore not
    // reuse the card's name.
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid #E5E7EB; border-radius: 6px; }").arg(name));
    auto *outer = new QHBoxLayout(frame);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    auto *strip = new QWidget(frame);
    strip->setObjectName(QStringLiteral("cardStrip"));
    strip->setFixedWidth(5);
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
    outer->addWidget(strip);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(12, 11, 15, 11);
    row->setSpacing(12);
    outer->addLayout(row, 1);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The stretch gives the texts the spare width, so whatever a builder appends to the row
    // afterwards sits at the end.
    row->addLayout(texts, 1);
    return {frame, texts, row};
}

} // namespace

DayDetailsScreen::DayDetailsScreen(QDate day, Json::Array events, QWidget *parent)
    : QWidget(parent), _day(day), _events(std::move(events))
{
    setObjectName(QStringLiteral("DayDetailsScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new EditAppBar(QStringLiteral("My Schedule"), this));

    // The grouping is done on the stored copy, since the events argument has been moved from.
    const QList<Section> shown = sections(_day, _events);
    if (shown.isEmpty()) {
        QLabel *none = label(QStringLiteral("No upcoming data from this day."), false, QStringLiteral("noData"), this);
        none->setAlignment(Qt::AlignCenter);
        // The message takes the whole height left under the bar, and the early return means that
        // no scroll area is created.
        column->addWidget(none, 1);
        return;
    }
    const ScrollColumn body = scrollColumn(this, 0, 8);
    column->addWidget(body.area, 1);
    for (const Section &section : shown) {
        QLabel *band = label(heading(section.day), true, QStringLiteral("dayHeading"), body.content);
        band->setAutoFillBackground(true);
        band->setContentsMargins(16, 10, 16, 10);
        band->setStyleSheet(QStringLiteral("QLabel { background: %1; }").arg(ColorManager::secondColor.name()));
        body.column->addWidget(band);
        auto *cards = new QVBoxLayout;
        cards->setContentsMargins(16, 4, 16, 8);
        cards->setSpacing(8);
        for (const Json::Value &entry : section.events) {
            // get_object() requires an object; sections() has already dropped every entry that is
            // not one.
            const Json::Object &event = entry.get_object();
            const Json::Object *found = Json::object(event, "data");
            // An event without "data" still gets a card: the empty object lets the builders look
            // up keys as usual, and a time-off card then reads "Time Off for Null is Null" with an
            // empty reason.
            const Json::Object data = found ? *found : Json::Object();
            const Json::Value *type = event.if_contains("type");
            // A missing or null type counts as a task, as in ScheduleEvents. A type that is no
            // text, such as 5, becomes an empty name and, like an unknown name, falls through to
            // the time sheet card below.
            const std::string_view kind =
                !type || type->is_null() ? "task" : (type->is_string() ? type->get_string() : std::string_view());
            QWidget *shownCard = nullptr;
            if (kind == "time_off")
                shownCard = getCardInfo(reasonFromTimeOff(data), written(data, "status"), written(data, "type"));
            else if (kind == "reminder")
                shownCard = getReminderCart(data);
            else if (kind == "task")
                shownCard = getTaskCard(data);
            else
                shownCard = getTimeSheetCard(data);
            // The builders return widgets without a parent; from here the scroll content owns the
            // card.
            shownCard->setParent(body.content);
            cards->addWidget(shownCard);
        }
        body.column->addLayout(cards);
    }
    // Takes the spare height below the last section, so that a short list stays at the top instead
    // of spreading out.
    body.column->addStretch(1);
}

QList<DayDetailsScreen::Section> DayDetailsScreen::sections(QDate day, const Json::Array &events)
{
    // The map sorts by date, whatever order the events arrive in. With the day March 5 and events
    // dated March 7, 4, 5 and 7, the result is March 5 with one event and March 7 with two.
    QMap<QDate, Json::Array> byDay;
    for (const Json::Value &entry : events) {
        if (!entry.is_object())
            continue;
        // A missing "date" arrives as a null pointer, which dayOf() answers with no date, so
        // undated and unreadable entries are dropped without a message.
        const std::optional<QDate> date = ScheduleEvents::dayOf(entry.get_object().if_contains("date"));
        if (date && *date >= day)
            byDay[*date].push_back(entry);
    }
    QList<Section> shown;
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it)
        shown.append({it.key(), it.value()});
    return shown;
}

QString DayDetailsScreen::heading(QDate day)
{
    return DateText::format(day, u"EEEE, MMMM d");
}

// "availability" is a text that holds JSON itself, hence the second parse.
// {"a":[{"reason":"Dentist"}]} gives "Dentist", {"a":[{}]} gives "No reason", and {"a":[]} gives
// an empty text. Plain words, or an object whose first member is no list, come back unchanged.
QString DayDetailsScreen::reasonFromTimeOff(const Json::Object &data)
{
    const Json::Value *availability = data.if_contains("availability");
    if (!availability || !availability->is_string())
        return {};
    const QString text = Json::toQString(availability->get_string());
    const std::optional<Json::Value> decoded = Json::parse(text.toStdString());
    // The order of the tests matters: begin() may be read only once the value is known to be an
    // object that is not empty.
    if (!decoded || !decoded->is_object() || decoded->get_object().empty() ||
        !decoded->get_object().begin()->value().is_array())
        return text;
    const Json::Array &entries = decoded->get_object().begin()->value().get_array();
    if (entries.empty() || !entries.front().is_object())
        return {};
    const Json::Value *reason = entries.front().get_object().if_contains("reason");
    return reason && !reason->is_null() ? QString::fromStdString(Json::mapText(*reason)) : QStringLiteral("No reason");
}

QString DayDetailsScreen::overloadText(const Json::Object &data)
{
    return TextCase::capitalizeEachWord(written(data, "is_overload"));
}

bool DayDetailsScreen::isOverload(const Json::Object &data)
{
    return Json::isOn(data, "is_overload");
}

// Absent times stay visible as "null", for example "Shift starts from null to 17:00".
QWidget *DayDetailsScreen::getTimeSheetCard(const Json::Object &data)
{
    const Card shown = card("time_sheet", QStringLiteral("timeSheetCard"));
    shown.texts->addWidget(label(QStringLiteral("Shift starts from ") + written(data, "start_time") +
                                     QStringLiteral(" to ") + written(data, "end_time"),
                                 true, QStringLiteral("cardTitle"), shown.frame));
    QLabel *overload =
        label(QStringLiteral("Overload : ") + overloadText(data), true, QStringLiteral("overload"), shown.frame);
    // The label wraps its words, so with a fixed width a longer value grows downwards and leaves
    // the title its room.
    overload->setFixedWidth(100);
    // The colour follows isOverload() and not the text: 1 is green, and a missing value reads
    // "Null" in red.
    const QColor colour = isOverload(data) ? QColor(0xFF4CAF50) : ColorManager::red;
    overload->setProperty("textColour", colour);
    overload->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colour.name()));
    shown.row->addWidget(overload);
    return shown.frame;
}

// Takes finished texts instead of the event data: the caller has already extracted the reason and
// replaced an absent status or type by "null".
QWidget *DayDetailsScreen::getCardInfo(const QString &reason, const QString &status, const QString &type)
{
    const Card shown = card("time_off", QStringLiteral("timeOffCard"));
    shown.texts->addWidget(label(QStringLiteral("Time Off for ") + TextCase::capitalizeEachWord(type) +
                                     QStringLiteral(" is ") + TextCase::capitalizeEachWord(status),
                                 true, QStringLiteral("cardTitle"), shown.frame));
    shown.texts->addWidget(label(reason, false, QStringLiteral("cardSubtitle"), shown.frame));
    return shown.frame;
}

// Absent members are left empty here, so a reminder without a "model" is titled " Reminder" and
// its button reads "To Ticket".
QWidget *DayDetailsScreen::getReminderCart(const Json::Object &data)
{
    const Card shown = card("reminder", QStringLiteral("reminderCard"));
    shown.texts->addWidget(
        label(textOr(data, "model") + QStringLiteral(" Reminder"), true, QStringLiteral("cardTitle"), shown.frame));
    shown.texts->addWidget(label(textOr(data, "description"), false, QStringLiteral("cardSubtitle"), shown.frame));
    auto *end = new QVBoxLayout;
    end->setSpacing(4);
    DefaultButtonOptions look;
    look.isUpperCase = false;
    look.fontSize = 13;
    look.height = 34;
    look.radius = 8;
    look.weight = 110;
    QFrame *frame = shown.frame;
    // The press comes long after this call, so the handler keeps its own copy of data. The frame
    // pointer holds because the button is a child of that frame.
    DefaultButton *open =
        defaultButton([frame, data] { openReminder(frame, data); },
                      textOr(data, "model") == u"Task" ? QStringLiteral("To Task") : QStringLiteral("To Ticket"), look);
    open->setObjectName(QStringLiteral("reminderButton"));
    open->setParent(frame);
    end->addWidget(open, 0, Qt::AlignHCenter);
    QLabel *at =
        label(QStringLiteral("Remind at ") + textOr(data, "remind_at_date"), false, QStringLiteral("remindAt"), frame);
    at->setAlignment(Qt::AlignCenter);
    end->addWidget(at, 0, Qt::AlignHCenter);
    shown.row->addLayout(end);
    return frame;
}

// An absent title or due date leaves an empty line, unlike the shift card, which writes "null".
QWidget *DayDetailsScreen::getTaskCard(const Json::Object &data)
{
    const Card shown = card("task", QStringLiteral("taskCard"));
    shown.texts->addWidget(label(textOr(data, "title"), true, QStringLiteral("cardTitle"), shown.frame));
    shown.texts->addWidget(label(textOr(data, "due_date"), false, QStringLiteral("cardSubtitle"), shown.frame));
    return shown.frame;
}

void DayDetailsScreen::openReminder(QWidget *opener, const Json::Object &data)
{
    // Looked up at the press and not while the card is built, because the card has no parent at
    // that point. Without a navigator the press does nothing.
    Navigator *navigator = Navigator::of(opener);
    if (!navigator)
        return;
    const Json::Object *item = Json::object(data, "item");
    // The item is tested before the model, so a "Task" reminder without an item opens the link
    // page as well.
    if (!item)
        navigator->open(new OpenLinkScreen(textOr(data, "url")));
    else if (textOr(data, "model") == u"Task")
        navigator->open(new TaskDetailsScreen(*item));
    else
        navigator->open(new TicketDetailsScreen(*item));
}

OpenLinkScreen::OpenLinkScreen(QString url, QWidget *parent)
    : TitledPage(QStringLiteral("Open Link"), parent), _url(std::move(url))
{
    setObjectName(QStringLiteral("OpenLinkScreen"));
    DefaultButtonOptions look;
    look.isUpperCase = false;
    look.fontSize = 16;
    look.height = 44;
    look.weight = 200;
    _open = defaultButton([this] { openLink(); }, QStringLiteral("Open Link"), look);
    _open->setObjectName(QStringLiteral("openLink"));
    _open->setParent(this);
    // This stretch and the one after the button share the free height equally, which keeps the
    // button in the middle.
    body()->addStretch();
    body()->addWidget(_open, 0, Qt::AlignHCenter);
    body()->addStretch();
}

void OpenLinkScreen::openLink()
{
    // Strict parsing makes a malformed address an invalid QUrl, where the default mode would try
    // to correct it.
    const QUrl url(_url, QUrl::StrictMode);
    UrlLauncher &launcher = UrlLauncher::instance();
    // The order matters: each test runs only if the one before passed, so open() is not reached
    // for an address that fails the first two. A refusal at any step leads to the same message.
    if (UrlLauncher::isWebAddress(url) && launcher.canOpen(url) && launcher.open(url))
        return;
    SnackBar bar;
    bar.text = QStringLiteral("Could not open the link");
    Messenger::show(nullptr, bar);
}
