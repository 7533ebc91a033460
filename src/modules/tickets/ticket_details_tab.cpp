/*
 * Builds a ticket's details tab once, in the constructor, from the ticket map; after that just the
 * look-up texts and the widths change. _buildSide() and, for staff, _buildStaffPanel() create the
 * widgets and keep pointers to them in members. showNames() later writes the priority, owner and
 * updater names into those widgets, so the tab can stand before the look-ups have answered. A
 * resize runs _fitWidths(), which needs both columns and both chips to exist already. For a
 * customer the staff pointers stay null, and showNames() and ownerNames() check for that.
 */
#include "modules/tickets/ticket_details_tab.h"

#include "core/translations/app_translations.h"
#include "modules/tickets/ticket_display.h"
#include "platform/leading_edge.h"
#include "shared/components/html_view.h"
#include "shared/network/color_manager.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/text_custom_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Without this Qt would guess the format, and a text that looks like markup would be rendered
    // instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(16);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::mainColorDark.name()));
    alignToLeadingEdge(label);
    return label;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: #616161;"));
    alignToLeadingEdge(label);
    return label;
}

QLabel *chip(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QColor tint = ColorManager::mainColor;
    // The background is the text's own colour at 15 percent, so the alpha must reach the style
    // sheet. HexArgb writes it as the leading pair, here 26 (38 of 255); the default name() drops
    // it, and the text would vanish into a solid background of the same colour.
    tint.setAlphaF(0.15f);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 14px; padding: 5px 12px; }")
                             .arg(ColorManager::mainColor.name(), tint.name(QColor::HexArgb)));
    return label;
}

QFrame *verticalRule(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    // Only the width is fixed; the height comes from the row the rule stands in.
    rule->setFixedWidth(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(ColorManager::gray.name()));
    return rule;
}

} // namespace

TicketDetailsTab::TicketDetailsTab(const Json::Object &ticket, const QString &storageBase, bool staff,
                                   TicketAttachmentsPanel::Handlers handlers, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("detailsTab"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The tab scrolls up and down only. The staff row, which can be wider than the tab, therefore
    // brings a horizontal scroll of its own.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *area = new QWidget;
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    _subject = new QLabel(TicketDisplay::text(ticket, "subject"), area);
    _subject->setObjectName(QStringLiteral("subject"));
    _subject->setTextFormat(Qt::PlainText);
    _subject->setWordWrap(true);
    QFont bold = _subject->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    _subject->setFont(bold);
    // The selector must match the object name set above; renaming one without the other loses the
    // border and the padding.
    _subject->setStyleSheet(QStringLiteral("#subject { border: 1px solid %1; border-radius: 12px; padding: 12px; }")
                                .arg(ColorManager::gray.name()));
    alignToLeadingEdge(_subject);
    column->addWidget(_subject);

    column->addWidget(heading(translated("Models.FaxGroup.details"), area));
    // A missing or null content leaves _content null, and the box below is then drawn empty. An
    // empty text still gets its view, so content() is null only when the ticket has no content at
    // all.
    if (ticket.contains("content") && !ticket.at("content").is_null()) {
        _content = new HtmlView(TicketDisplay::text(ticket, "content"));
        _content->setObjectName(QStringLiteral("content"));
    }
    // Painted, not styled: a style sheet would also reach the HTML view.
    auto *contentBox = new CustomContainerBorder(ColorManager::gray, CrossAxisAlignment::stretch, std::nullopt,
                                                 _content, std::nullopt, area);
    contentBox->setObjectName(QStringLiteral("contentBox"));
    contentBox->setMinimumHeight(300);
    // The stretch takes the spare height of the 300 pixel minimum, so short content stays at the
    // top. The cast is unchecked: it relies on the container using a QVBoxLayout.
    static_cast<QVBoxLayout *>(contentBox->layout())->addStretch();
    column->addWidget(contentBox);

    auto *halves = new QHBoxLayout;
    halves->setSpacing(0);
    _files = new QWidget(area);
    auto *filesColumn = new QVBoxLayout(_files);
    filesColumn->setContentsMargins(0, 0, 0, 0);
    filesColumn->setSpacing(8);
    filesColumn->addWidget(heading(translated("Models.Ticket.files"), _files));
    _attachments = new TicketAttachmentsPanel(ticket, storageBase, std::move(handlers), _files);
    filesColumn->addWidget(_attachments);
    filesColumn->addStretch();
    halves->addWidget(_files, 0, Qt::AlignTop);
    // The two columns get fixed widths in _fitWidths(); this stretch takes whatever the area has
    // left between them.
    halves->addStretch();
    // The side is built without a parent and is adopted by the area when halves is added to the
    // column below.
    _side = _buildSide(ticket);
    halves->addWidget(_side, 0, Qt::AlignTop);
    column->addLayout(halves);

    if (staff) {
        _staff = _buildStaffPanel(ticket);
        column->addWidget(_staff);
    }
    column->addStretch();
    setWidget(area);
}

QWidget *TicketDetailsTab::_buildSide(const Json::Object &ticket)
{
    auto *side = new QWidget;
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(caption(translated("Models.Ticket.status"), side));
    _status = chip(TicketDisplay::status(ticket), "statusChip", side);
    column->addWidget(_status);
    column->addWidget(caption(translated("Models.Ticket.priority"), side));
    // Starts empty: the ticket holds just a key for its priority, and showNames() writes the name
    // once it is known.
    _priority = chip(QString(), "priorityChip", side);
    column->addWidget(_priority);
    // The order here is the order on screen and also the order of fields(): type, created, last
    // updated. A new entry belongs at the end if callers go by position.
    const QList<QPair<const char *, QString>> pairs = {
        {"Models.Ticket.type", TicketDisplay::text(ticket, "list_ticket_types")},
        {"Models.CustomerNote.created_at", TicketDisplay::dateTime(ticket, "created_at")},
        {"Models.FaxGroup.last_updated", TicketDisplay::dateTime(ticket, "updated_at")},
    };
    for (const auto &[key, value] : pairs) {
        auto *field = new TextCustomfield(translated(key), value, side);
        _fields.append(field);
        column->addWidget(field);
    }
    return side;
}

QWidget *TicketDetailsTab::_buildStaffPanel(const Json::Object &ticket)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("staffPanel"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The row is never scrolled vertically, so its height has to fit: AdjustToContents makes the
    // size hint follow the row, and the Maximum policy keeps the column from stretching the panel
    // beyond that hint.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *row = new QWidget;
    auto *groups = new QHBoxLayout(row);
    groups->setContentsMargins(0, 8, 0, 8);
    groups->setSpacing(24);

    // The column has no parent until groups->addLayout() takes it, which is why the labels put
    // into it name the row as their parent themselves.
    const auto group = [row] {
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        return column;
    };
    QVBoxLayout *created = group();
    created->addWidget(caption(translated("Resources.Actions.create"), row));
    _creator = new QLabel(TicketDisplay::text(ticket, "creator_name"), row);
    _creator->setObjectName(QStringLiteral("creator"));
    _creator->setTextFormat(Qt::PlainText);
    created->addWidget(_creator);
    created->addStretch();
    groups->addLayout(created);
    groups->addWidget(verticalRule(row));

    QVBoxLayout *owners = group();
    owners->addWidget(caption(translated("Models.Task.owners"), row));
    // Both owner labels are created without text; showNames() fills them or hides the one the
    // ticket has no owner for.
    _employee = new QLabel(row);
    _employee->setObjectName(QStringLiteral("ownerEmployee"));
    _employee->setTextFormat(Qt::PlainText);
    owners->addWidget(_employee);
    _team = new QLabel(row);
    _team->setObjectName(QStringLiteral("ownerTeam"));
    _team->setTextFormat(Qt::PlainText);
    owners->addWidget(_team);
    owners->addStretch();
    groups->addLayout(owners);
    groups->addWidget(verticalRule(row));

    _updater = new TextCustomfield(translated("Resources.Actions.edit"), QString(), row);
    _updater->setObjectName(QStringLiteral("updater"));
    groups->addWidget(_updater, 0, Qt::AlignTop);
    groups->addStretch();
    scroll->setWidget(row);
    return scroll;
}

// Can be called again whenever a look-up answers: it overwrites all the texts it is responsible
// for and adds no widgets.
void TicketDetailsTab::showNames(const Names &names)
{
    // Set before the staff check, because a customer sees the priority too.
    _priority->setText(TicketDisplay::capitalize(names.priority));
    if (!_staff)
        return;
    // An absent name hides the label, so it takes no room in the column; a name that is present
    // but empty keeps the label shown.
    _employee->setVisible(names.employee.has_value());
    _employee->setText(names.employee.value_or(QString()));
    _team->setVisible(names.team.has_value());
    _team->setText(names.team.value_or(QString()));
    _updater->value()->setFullText(names.updater);
    // Room for the whole name: the row scrolls rather than cut it.
    const int label = _updater->label()->fontMetrics().horizontalAdvance(_updater->label()->fullText());
    const int value = _updater->value()->fontMetrics().horizontalAdvance(names.updater);
    _updater->setMinimumWidth(std::max(label, value) + 4);
}

QStringList TicketDetailsTab::ownerNames() const
{
    QStringList names;
    // Employee first, then team, as on screen. Both pointers are null for a customer, which gives
    // an empty list.
    for (const QLabel *label : {_employee, _team}) {
        // isHidden() reports the label's own state as showNames() left it. isVisible() would also
        // be false while the tab itself is not on screen, and the names would be missing.
        if (label && !label->isHidden())
            names.append(label->text());
    }
    return names;
}

void TicketDetailsTab::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    _fitWidths();
}

void TicketDetailsTab::_fitWidths()
{
    // Measured on the top-level window, not on the tab. A window of 900 gives a third of 300:
    // files 510, side 300, chips 210. The columns take 810, and the other 90 hold the area's two
    // 16 pixel margins and the stretch.
    const double third = window()->width() / 3.0;
    _files->setFixedWidth(int(std::lround(1.7 * third)));
    _side->setFixedWidth(int(std::lround(third)));
    _status->setFixedWidth(int(std::lround(0.7 * third)));
    _priority->setFixedWidth(int(std::lround(0.7 * third)));
}
