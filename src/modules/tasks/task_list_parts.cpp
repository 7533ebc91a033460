/*
 * Provides two presentations of a task list: headings, badge settings and cell values for a table,
 * and a card widget for a single task. Both take their values from the record through TaskDisplay
 * and get the current time from the caller. columns(), tableOptions() and tableCells() are linked
 * by position alone, so adding or moving a column means changing all three together. The card
 * fills its labels once, in the constructor, and passes its record to the tap action when clicked.
 */
#include "modules/tasks/task_list_parts.h"

#include "core/translations/app_translations.h"
#include "modules/tasks/task_display.h"
#include "modules/tasks/task_screen_parts.h"
#include "shared/network/color_manager.h"
#include "widgets/formFields/text_custom_field.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const QColor purple = QColor::fromRgba(0xFF9C27B0);
const QColor green = QColor::fromRgba(0xFF4CAF50);
const QColor blue = QColor::fromRgba(0xFF2196F3);

QString css(const QColor &color)
{
    // The alpha has to be part of the text, or the tints made by tint() would turn solid in the
    // style sheets.
    return color.name(QColor::HexArgb);
}

// The colour is taken by value, so the shared constant passed in keeps its own alpha.
QColor tint(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// A member as text; "N/A" when it is missing or null.
QString orNotAvailable(const Json::Object &task, std::string_view key)
{
    const Json::Value *value = task.if_contains(key);
    // Only an absent or null member is replaced; an empty string is shown as empty.
    return value && !value->is_null() ? TaskDisplay::text(task, key) : QStringLiteral("N/A");
}

// A pill of fixed width, its text cut with an ellipsis.
ElidedLabel *pill(const QString &content, const QColor &background, const QColor &color, const char *name,
                  QWidget *parent)
{
    auto *label = new ElidedLabel(content, parent);
    label->setObjectName(QLatin1String(name));
    // The content comes from the record, so it is shown literally: a state containing "<b>" must
    // not be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(TaskListParts::pillWidth);
    // The tooltip carries the whole text, since the fixed width may cut what the pill shows.
    label->setToolTip(content);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px; padding: 4px 8px; }")
                             .arg(css(background), css(color)));
    return label;
}

} // namespace

namespace TaskListParts {

QStringList columns()
{
    // The order is the contract with tableCells(): the first heading belongs to the number of
    // days, the last to the owners.
    return {AppTranslations::tr(QStringLiteral("Resources.Selects.days")),
            AppTranslations::tr(QStringLiteral("Models.Task.title")),
            AppTranslations::tr(QStringLiteral("Models.Task.type")),
            AppTranslations::tr(QStringLiteral("Models.Task.state")),
            AppTranslations::tr(QStringLiteral("Models.Task.priority")),
            AppTranslations::tr(QStringLiteral("Models.Task.due_date")),
            AppTranslations::tr(QStringLiteral("Models.Task.owners"))};
}

GenericTableOptions tableOptions()
{
    GenericTableOptions options;
    // Positions count from zero: 2 is the type, 3 the state and 4 the priority. Each badge column
    // needs its entry in both settings.
    options.badgeColumns = {2, 3, 4};
    options.badgeColors = {{2, purple}, {3, green}, {4, blue}};
    return options;
}

QVariantList tableCells(const Json::Object &task, const QDateTime &now)
{
    // Follows the same rule as orNotAvailable() with the text in capitals, so "in_progress"
    // becomes "IN_PROGRESS".
    const auto upper = [&task](std::string_view key) {
        const Json::Value *value = task.if_contains(key);
        return value && !value->is_null() ? TaskDisplay::text(task, key).toUpper() : QStringLiteral("N/A");
    };
    // The values must follow the order of columns(). The days stay a number in their QVariant
    // while the other cells are text. The owners cell can hold several lines: Ann and an entry
    // without a name give "1. Ann" and "2. Unknown".
    return {TaskDisplay::daysSinceUpdate(task, now),
            orNotAvailable(task, "title"),
            TaskDisplay::isProject(task) ? QStringLiteral("Project") : QStringLiteral("Task"),
            upper("state"),
            upper("priority"),
            orNotAvailable(task, "due_date"),
            TaskDisplay::ownersText(task, QStringLiteral("Unknown"))};
}

// Lays out a full-width band on top and the padded details below it. The index only selects the
// card's background and plays no part in its content.
TaskCard::TaskCard(const Json::Object &task, int index, const QDateTime &now, TaskAction onTap, QWidget *parent)
    : QFrame(parent), _task(task), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("taskCard"));
    setCursor(Qt::PointingHandCursor);
    // Even positions get a tinted fill without a border, odd ones a pale fill with an outline, so
    // neighbours in a list differ. The #taskCard selector keeps the border off the labels inside.
    setStyleSheet(index % 2 == 0
                      ? QStringLiteral("#taskCard { background: %1; border: none; border-radius: 16px; }")
                            .arg(css(tint(ColorManager::mainColor, 0.15f)))
                      : QStringLiteral("#taskCard { background: #FAFAFA; border: 1px solid %1; border-radius: 16px; }")
                            .arg(css(tint(ColorManager::mainColor, 0.4f))));
    auto *column = new QVBoxLayout(this);
    // The sides have no margin so that the band reaches both edges; the details get their 16
    // pixels from the inner layout instead.
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(10);

    // One flag picks both the band's text and its colour, so the two cannot disagree. Anything
    // that isProject() does not accept is shown as a task.
    const bool project = TaskDisplay::isProject(task);
    const QColor bandColor = project ? blue : green;
    auto *band = new QLabel(AppTranslations::tr(project ? QStringLiteral("Resources.Selects.project")
                                                        : QStringLiteral("Resources.Selects.task")),
                            this);
    band->setObjectName(QStringLiteral("band"));
    band->setTextFormat(Qt::PlainText);
    band->setAlignment(Qt::AlignCenter);
    QFont bandFont = band->font();
    bandFont.setPixelSize(13);
    bandFont.setBold(true);
    bandFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    band->setFont(bandFont);
    // The upper corners repeat the card's radius of 16 pixels; with square ones the band would
    // stick out past the rounded card.
    band->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-top-left-radius: 16px; "
                                       "border-top-right-radius: 16px; padding: 6px; }")
                            .arg(css(tint(bandColor, 0.15f)), css(bandColor)));
    column->addWidget(band);

    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(16, 0, 16, 0);
    inner->setSpacing(10);
    auto *title = new ElidedLabel(TaskDisplay::text(task, "title"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setToolTip(title->fullText());
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(css(ColorManager::mainColorDark)));
    inner->addWidget(title);

    auto *pills = new QHBoxLayout;
    pills->addWidget(pill(TaskDisplay::capitalized(TaskDisplay::text(task, "state")), QColor::fromRgba(0xFFFFE8B3),
                          ColorManager::mainColorDark, "statePill", this));
    pills->addStretch();
    // Absent, null and empty priorities all arrive here as an empty text, so each of them gives
    // "N/A".
    const QString priority = TaskDisplay::capitalized(TaskDisplay::text(task, "priority"));
    pills->addWidget(pill(priority.isEmpty() ? QStringLiteral("N/A") : priority, ColorManager::mainColor,
                          ColorManager::white, "priorityPill", this));
    inner->addLayout(pills);

    auto *dates = new QHBoxLayout;
    dates->setSpacing(12);
    // The due date is shown as the record writes it, while the last update beside it goes through
    // DateText.
    const QString due = TaskDisplay::text(task, "due_date");
    QWidget *dueDate =
        TaskScreenParts::_buildMobileAttributes(AppTranslations::tr(QStringLiteral("Models.Task.due_date")),
                                                due.isEmpty() ? QStringLiteral("N/A") : due, ColorManager::black);
    dueDate->setObjectName(QStringLiteral("dueDate"));
    dates->addWidget(dueDate, 1);
    QWidget *updated = TaskScreenParts::_buildMobileAttributes(
        AppTranslations::tr(QStringLiteral("Models.ChatConfigurations.last_updated")),
        TaskDisplay::updatedOrNow(task, now), ColorManager::black);
    updated->setObjectName(QStringLiteral("lastUpdated"));
    dates->addWidget(updated, 1);
    inner->addLayout(dates);

    // The card has room for one owner line: Ann and Bob give "1. Ann", and a task without owners
    // gives "N/A".
    QWidget *owners = TaskScreenParts::_buildMobileAttributes(AppTranslations::tr(QStringLiteral("Models.Task.owners")),
                                                              TaskDisplay::firstLine(TaskDisplay::ownersText(task)),
                                                              ColorManager::black);
    owners->setObjectName(QStringLiteral("owners"));
    inner->addWidget(owners);
    // Spare height collects below the details, which keeps them together under the band when the
    // card is stretched.
    inner->addStretch();
    column->addLayout(inner, 1);
}

void TaskCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A click counts only if the left button is released over the card, and a card without an
    // action ignores it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap(_task);
}

} // namespace TaskListParts
