/*
 * Turns members of a task record into the text and numbers that task views show. Most readers go
 * through text(), so a missing or null member reaches them as an empty string and needs no check
 * of its own. Dates are parsed and written by DateText, and owner lines are numbered by position.
 * Nothing here keeps state: functions that depend on the current time take it from the caller.
 */
#include "modules/tasks/task_display.h"

#include "core/translations/app_translations.h"
#include "shared/utilities/bidi_text.h"
#include "shared/utilities/date_text.h"

namespace {

// "1. Ann Keller" as one run, so a right-to-left layout keeps the number in front.
QString numbered(qsizetype number, const QString &name)
{
    return BidiText::isolated(QString::number(number) + QStringLiteral(". ") + name);
}

} // namespace

QString TaskDisplay::text(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || value->is_null())
        return {};
    // A string is taken directly and other kinds go through mapText, so the number 10 and the
    // string "10" both read as "10".
    if (const boost::json::string *string = value->if_string())
        return Json::toQString(*string);
    return QString::fromStdString(Json::mapText(*value));
}

QString TaskDisplay::capitalized(const QString &text)
{
    if (text.isEmpty())
        return text;
    // A character outside the basic plane takes two UTF-16 units, and cutting between them would
    // break it. "in_progress" has first = 1 and becomes "I" + "n_progress".
    const qsizetype first = text.front().isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

QStringList TaskDisplay::ownerLines(const Json::Object &task)
{
    QStringList lines;
    const Json::Array *owners = Json::array(task, "employees");
    if (!owners)
        return lines;
    for (const Json::Value &owner : *owners) {
        // An entry that is not an object still gets its line, with an empty name, so each number
        // matches the entry's place in the array.
        const Json::Object *entry = owner.if_object();
        const QString name = entry ? text(*entry, "name") : QString();
        lines.append(numbered(lines.size() + 1, capitalized(name)));
    }
    return lines;
}

QString TaskDisplay::ownersText(const Json::Object &task, const QString &missingName)
{
    const Json::Array *owners = Json::array(task, "employees");
    if (!owners || owners->empty())
        return QStringLiteral("N/A");
    QStringList lines;
    for (const Json::Value &owner : *owners) {
        const Json::Object *entry = owner.if_object();
        const Json::Value *name = entry ? entry->if_contains("name") : nullptr;
        // The replacement stands in for an absent or null name only; a name sent as an empty
        // string stays empty.
        const QString shown = name && !name->is_null() ? text(*entry, "name") : missingName;
        lines.append(numbered(lines.size() + 1, shown));
    }
    return lines.join(QLatin1Char('\n'));
}

QString TaskDisplay::firstLine(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0);
}

bool TaskDisplay::isProject(const Json::Object &task)
{
    const Json::Value *type = task.if_contains("task_type");
    // The kind is checked first because to_number throws on a value that is not a number.
    // Comparing as double accepts 100 and 100.0 alike.
    return type && type->is_number() && type->to_number<double>() == 100;
}

qint64 TaskDisplay::daysSinceUpdate(const Json::Object &task, const QDateTime &now)
{
    // An update 36 hours before now is 129600 seconds and gives 1; one 30 hours after now gives
    // -1.
    const std::optional<DateTimeValue> updated = DateText::parse(text(task, "updated_at"));
    // Integer division rounds toward zero.
    return updated ? updated->dateTime.secsTo(now) / (24 * 3600) : 0;
}

QString TaskDisplay::updatedOrNow(const Json::Object &task, const QDateTime &now)
{
    const Json::Value *updated = task.if_contains("updated_at");
    if (!updated || updated->is_null())
        return DateText::format(now, u"yyyy-MM-dd hh:mm a");
    const QString shown = lastUpdated(task);
    return shown.isEmpty() ? text(task, "updated_at") : shown;
}

QString TaskDisplay::typeText(const Json::Object &task)
{
    // The forms send the type as its id text, the server lists it as a number.
    const QString type = text(task, "task_type");
    if (type == QLatin1String("10"))
        return AppTranslations::tr(QStringLiteral("Resources.Selects.task"));
    if (type == QLatin1String("100"))
        return AppTranslations::tr(QStringLiteral("Resources.Selects.project"));
    return {};
}

QString TaskDisplay::lastUpdated(const Json::Object &task)
{
    return DateText::reformat(text(task, "updated_at"), u"yyyy-MM-dd hh:mm a");
}

QString TaskDisplay::_formatTime(const QString &dateTime)
{
    return DateText::reformat(dateTime, u"hh:mm a");
}

QString TaskDisplay::datePart(const QString &dateTime)
{
    // "2024-05-01T10:00" gives "2024-05-01".
    const qsizetype t = dateTime.indexOf(QLatin1Char('T'));
    return t < 0 ? dateTime : dateTime.left(t);
}
