/*
 * Lays out one note as a column: the HTML description on top, and under it a grey line with
 * writer, date and time. The note is read once, in the constructor, and only the labels stay
 * behind, so a changed note or writer name needs a new card.
 */
#include "modules/tasks/task_note_card.h"

#include "core/translations/app_translations.h"
#include "modules/tasks/task_display.h"
#include "platform/leading_edge.h"
#include "shared/components/html_view.h"
#include "shared/network/color_manager.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QLabel *smallText(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Plain text format shows a name that contains markup characters literally, not as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #757575;"));
    return label;
}

} // namespace

TaskNoteCard::TaskNoteCard(const Json::Object &note, const QString &byName, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("noteCard"));
    setStyleSheet(QStringLiteral("#noteCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(ColorManager::secondColor.name(), ColorManager::gray.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    _description = new HtmlView(TaskDisplay::text(note, "description"), this);
    _description->setObjectName(QStringLiteral("noteDescription"));
    column->addWidget(_description);

    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    _by = smallText(AppTranslations::tr(QStringLiteral("Models.Task.by")) + QLatin1Char(' ') + byName, "noteBy", this);
    // With the width hint ignored, a long name gives way instead of widening the card, and the
    // date and time keep their room.
    _by->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    alignToLeadingEdge(_by);
    line->addWidget(_by, 1);
    // One text feeds both labels, the date cut from it and the time formatted from it.
    const QString createdAt = TaskDisplay::text(note, "created_at");
    _date = smallText(TaskDisplay::datePart(createdAt), "noteDate", this);
    _time = smallText(TaskDisplay::_formatTime(createdAt), "noteTime", this);
    line->addWidget(_date);
    line->addWidget(_time);
    column->addLayout(line);
}
