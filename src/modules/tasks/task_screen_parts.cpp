/*
 * Makes the labels, boxes and rows from which the task screens and cards are put together. The
 * text helper sets the common label style, and the captions, headings, title box and attribute
 * values build on it. Most widgets and layouts are returned without a parent, so the caller has to
 * add them to a layout or widget that takes them over. Where a caller needs a widget from inside a
 * finished row, it comes back through a pointer argument that must not be null.
 */
#include "modules/tasks/task_screen_parts.h"

#include "core/translations/app_translations.h"
#include "modules/tasks/task_display.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "shared/components/html_view.h"
#include "shared/network/color_manager.h"
#include "widgets/formFields/text_custom_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace TaskScreenParts {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// The size is in pixels. The plain text format keeps markup in task data from being rendered, and
// wrapping lets long values grow downwards instead of widening the page. The name is the object
// name by which stylesheets and searches find the label.
QLabel *text(const QString &content, int size, QFont::Weight weight, const char *name)
{
    auto *label = new QLabel(content);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(size);
    font.setWeight(weight);
    label->setFont(font);
    alignToLeadingEdge(label);
    return label;
}

// All captions share the object name "caption"; a caller that must find a particular one renames
// it, as attributeColumns() does for the creator's.
QLabel *caption(const char *key)
{
    QLabel *label = text(translated(key), 13, QFont::DemiBold, "caption");
    label->setStyleSheet(QStringLiteral("color: #757575;"));
    return label;
}

QLabel *badge(const QString &content, const char *name)
{
    auto *label = new QLabel(content);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 4px 12px; }")
                             .arg(ColorManager::mainColorWhite.name(), ColorManager::mainColorDark.name()));
    return label;
}

QScrollArea *scrolling(QWidget *content, const char *name)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QLatin1String(name));
    // The content follows the viewport's width, which makes wrapping labels break anew on a
    // resize. That matters because the horizontal bar is off, so there is no bar for reaching text
    // beyond the edge.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the content.
    scroll->setWidget(content);
    return scroll;
}

QLabel *titleBox(const Json::Object &task)
{
    QLabel *title = text(TaskDisplay::text(task, "title"), 20, QFont::Bold, "titleBox");
    title->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 10px; padding: 12px; }")
                             .arg(ColorManager::primaryBTNColorYellowCard.name()));
    return title;
}

QLabel *detailsHeading()
{
    QLabel *heading = text(translated("Models.FaxGroup.details"), 18, QFont::Bold, "detailsHeading");
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::mainColorDark.name()));
    return heading;
}

QFrame *descriptionBox(const Json::Object &task)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("descriptionBox"));
    box->setMinimumHeight(300);
    // The name selector keeps the border on the box; a bare rule would also frame the HTML view
    // inside.
    box->setStyleSheet(QStringLiteral("#descriptionBox { border: 1px solid %1; border-radius: 12px; }")
                           .arg(ColorManager::gray.name()));
    auto *inBox = new QVBoxLayout(box);
    inBox->setContentsMargins(12, 12, 12, 12);
    auto *description = new HtmlView(TaskDisplay::text(task, "description"), box);
    description->setObjectName(QStringLiteral("description"));
    inBox->addWidget(description);
    // The stretch takes up the rest of the minimum height, so a short description stays at the
    // top.
    inBox->addStretch();
    return box;
}

// The caller passes in the last-updated and owners texts because the screens get them in different
// ways; the rest is read from the task here. byValue is written on every call, so a pointer from
// an earlier call is replaced.
QHBoxLayout *attributeColumns(const Json::Object &task, const char *typeLabelKey, const QString &lastUpdated,
                              const QString &owners, QLabel **byValue)
{
    auto *columns = new QHBoxLayout;
    columns->setSpacing(24);
    // Each column gets stretch 1, so the three share the width evenly. The lambda copies the
    // layout pointer, and the outer layout owns the columns.
    const auto addColumn = [columns] {
        auto *one = new QVBoxLayout;
        one->setSpacing(6);
        columns->addLayout(one, 1);
        return one;
    };
    QVBoxLayout *first = addColumn();
    first->addWidget(caption("Models.Task.state"));
    // Given an alignment, the badge keeps the width of its text; without one the pill would
    // stretch across the column.
    first->addWidget(badge(TaskDisplay::capitalized(TaskDisplay::text(task, "state")), "stateValue"), 0, Qt::AlignLeft);
    first->addWidget(caption("Models.Task.priority"));
    first->addWidget(
        text(TaskDisplay::capitalized(TaskDisplay::text(task, "priority")), 14, QFont::Normal, "priorityValue"));
    first->addWidget(caption(typeLabelKey));
    first->addWidget(text(TaskDisplay::typeText(task), 14, QFont::Normal, "typeValue"));
    // The stretch at the foot of each column keeps its entries packed at the top when a neighbour
    // is taller.
    first->addStretch();

    QVBoxLayout *second = addColumn();
    second->addWidget(caption("Models.Task.due_date"));
    second->addWidget(text(TaskDisplay::text(task, "due_date"), 14, QFont::Normal, "dueDateValue"));
    second->addWidget(caption("Models.FaxGroup.last_updated"));
    second->addWidget(text(lastUpdated, 14, QFont::Normal, "lastUpdatedValue"));
    second->addStretch();

    QVBoxLayout *third = addColumn();
    QLabel *byCaption = caption("Models.Task.by");
    byCaption->setObjectName(QStringLiteral("byCaption"));
    third->addWidget(byCaption);
    *byValue = nullptr;
    // With "by" missing or null, the caption stands alone and the caller gets null. With "by": 7
    // an empty label is added and handed back, and the caller turns the 7 into a name once the
    // employees are loaded.
    const Json::Value *by = task.if_contains("by");
    if (by && !by->is_null()) {
        *byValue = text(QString(), 14, QFont::Normal, "byValue");
        third->addWidget(*byValue);
    }
    third->addWidget(caption("Models.Task.owners"));
    third->addWidget(text(owners, 14, QFont::Normal, "ownersValue"));
    third->addStretch();
    return columns;
}

// The heading has the only stretch, which pushes the button to the far end. The button has no
// action yet: the caller connects it through the pointer written here.
QHBoxLayout *sectionHeader(const QString &title, const char *headingName, const char *buttonName, QToolButton **button)
{
    auto *header = new QHBoxLayout;
    header->addWidget(text(title, 18, QFont::Bold, headingName), 1);
    *button = new QToolButton;
    (*button)->setObjectName(QLatin1String(buttonName));
    (*button)->setAutoRaise(true);
    (*button)->setCursor(Qt::PointingHandCursor);
    (*button)->setIcon(MaterialIcon::icon(MaterialIcon::add, 28, ColorManager::mainColorDark));
    (*button)->setIconSize(QSize(28, 28));
    header->addWidget(*button);
    return header;
}

QWidget *_buildMobileAttributes(const QString &label, const QString &value, const QColor &color)
{
    auto *pair = new QWidget;
    pair->setObjectName(QStringLiteral("attribute"));
    auto *column = new QVBoxLayout(pair);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Both labels share this style. The transparent background and missing border let the card
    // behind show through and keep an outer style from framing each label.
    const QString css = QStringLiteral("color: %1; background: transparent; border: none;").arg(color.name());
    QLabel *small = text(label, 10, QFont::Normal, "attributeLabel");
    // Undoes the wrapping that text() switches on, so the label stays on one line.
    small->setWordWrap(false);
    small->setStyleSheet(css);
    column->addWidget(small);
    auto *shown = new ElidedLabel(value, pair);
    shown->setObjectName(QStringLiteral("attributeValue"));
    shown->setTextFormat(Qt::PlainText);
    QFont font = shown->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    shown->setFont(font);
    shown->setStyleSheet(css);
    // The tooltip holds the full value, so a text cut short on the card can still be read.
    shown->setToolTip(value);
    shown->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    alignToLeadingEdge(shown);
    column->addWidget(shown);
    return pair;
}

} // namespace TaskScreenParts
