/*
 * Builds the card that shows one queued outbox request. The constructor lays out everything once
 * from the item it receives: a head row with a menu, chips, optional notices, a folded request
 * body and a footer with ages. The state string decides the colour and the glyph, and also whether
 * a play button appears. Nothing here refreshes the labels later, so a changed item needs a new
 * card. The card does not run or delete anything itself: the menu entries and the play button emit
 * signals without arguments, and the receiver can read item() to know which request is meant.
 */
#include "modules/queue_control_panel/queue_item_card.h"

#include "core/translations/app_translations.h"
#include "platform/material_icon.h"
#include "shared/components/queue_views.h"
#include "shared/local/queue_alert_service.h"
#include "shared/utilities/bidi_text.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tests the same three states as _getStateColor, so a state added to one belongs in the other too,
// or glyph and colour disagree. An unknown state ends at the question mark instead of failing.
MaterialIcon::Glyph stateGlyph(const QString &state)
{
    if (state == QueueStates::pending)
        return MaterialIcon::pendingActions;
    if (state == QueueStates::done)
        return MaterialIcon::checkCircle;
    if (state == QueueStates::failed)
        return MaterialIcon::errorOutline;
    return MaterialIcon::questionMark;
}

// Writes a colour for a style sheet with a separate opacity from 0 to 1; the alpha of the colour
// itself is ignored. The green 0xFF4CAF50 with 0.1 becomes "rgba(76, 175, 80, 0.1)".
QString rgba(const QColor &color, double opacity)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(opacity);
}

// One colour serves twice: at 10 % as the background and in full as the text. The label has no
// parent yet; it passes to the card when the row of chips is added to the card's column.
QLabel *chip(const QString &text, const QColor &color, const QString &name)
{
    auto *chip = new PlainLabel(text);
    chip->setObjectName(name);
    chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 3px 10px;")
                            .arg(rgba(color, 0.1), color.name()));
    return chip;
}

} // namespace

// The values are 0xAARRGGBB, so the leading FF makes each colour opaque. The constructor uses the
// result for the border, the state square, the state chip and the play button.
QColor QueueItemCard::_getStateColor(const QString &state)
{
    if (state == QueueStates::pending)
        return QColor::fromRgba(0xFFFFA726);
    if (state == QueueStates::done)
        return QColor::fromRgba(0xFF4CAF50);
    if (state == QueueStates::failed)
        return QColor::fromRgba(0xFFF44336);
    return QColor::fromRgba(0xFF9E9E9E);
}

// QueueAge chooses the unit and the count, and this adds the translated unit name: a count of 3 in
// hours gives "3" followed by the hours label. The switch has no default branch, so a compiler can
// warn when a unit is added; Unit::none leaves it for the last return.
QString QueueItemCard::_formatTimeAgo(const QueueTime &time, const QueueTime &now)
{
    const QueueAge age = QueueAge::between(time, now);
    switch (age.unit) {
    case QueueAge::Unit::days:
        return QStringLiteral("%1 %2").arg(age.count).arg(
            AppTranslations::tr(QStringLiteral("Resources.Selects.days")));
    case QueueAge::Unit::hours:
        return QStringLiteral("%1 %2").arg(age.count).arg(
            AppTranslations::tr(QStringLiteral("Resources.Selects.hours")));
    case QueueAge::Unit::minutes:
        return QStringLiteral("%1 %2").arg(age.count).arg(
            AppTranslations::tr(QStringLiteral("Resources.Selects.minutes")));
    case QueueAge::Unit::none: break;
    }
    return QStringLiteral("Just now");
}

// The time is used during construction and not kept, so both ages in the footer are measured from
// the same moment and stay as they were when the card was made.
QueueItemCard::QueueItemCard(const QueueItem &item, const QueueTime &now, QWidget *parent) : QFrame(parent), _item(item)
{
    setObjectName(QStringLiteral("queueItemCard"));
    const QColor color = _getStateColor(item.state);
    // The selector names this object on purpose: labels are frames too, so a rule for QFrame would
    // draw the border around each label inside the card. It has to match the object name set
    // above.
    setStyleSheet(QStringLiteral("#queueItemCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                      .arg(rgba(color, 0.3)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);

    // Head: state square, title and id, menu.
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *square = new PlainLabel(this);
    square->setFixedSize(36, 36);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(MaterialIcon::pixmap(stateGlyph(item.state), 20, Qt::white));
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(color.name()));
    head->addWidget(square);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new PlainLabel(QStringLiteral("%1 • %2").arg(item.model, item.action.toUpper()), this);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setPixelSize(15);
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    titles->addWidget(title);
    // Shows the first eight characters and adds the dots whatever the length: "a1b2c3d4e5" is
    // shown as "a1b2c3d4...".
    auto *id = new PlainLabel(BidiText::labelled(AppTranslations::tr(QStringLiteral("Models.Customer.id")),
                                                 item.id.left(8) + QStringLiteral("...")),
                              this);
    id->setObjectName(QStringLiteral("id"));
    id->setStyleSheet(QStringLiteral("color: #757575;"));
    titles->addWidget(id);
    head->addLayout(titles, 1);

    auto *menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("itemMenu"));
    menuButton->setIcon(MaterialIcon::icon(MaterialIcon::moreVert, 20, Qt::black));
    menuButton->setAutoRaise(true);
    // The menu opens on the press itself, so the button needs no click handler.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // setMenu does not take ownership, so the button is made the menu's parent and frees it along
    // with itself.
    auto *menu = new QMenu(menuButton);
    QAction *execute = menu->addAction(MaterialIcon::icon(MaterialIcon::refresh, 18, Qt::black),
                                       AppTranslations::tr(QStringLiteral("Resources.Actions.reset")));
    execute->setObjectName(QStringLiteral("execute"));
    QAction *remove = menu->addAction(MaterialIcon::icon(MaterialIcon::deleteIcon, 18, QueueViews::red),
                                      AppTranslations::tr(QStringLiteral("Resources.Actions.delete")));
    remove->setObjectName(QStringLiteral("delete"));
    menu->setStyleSheet(QStringLiteral("QMenu::item:last { color: %1; }").arg(QueueViews::red.name()));
    // Signals are connected straight to signals. The checked flag of triggered is dropped, since
    // the card's own signals take no arguments.
    connect(execute, &QAction::triggered, this, &QueueItemCard::executeRequested);
    connect(remove, &QAction::triggered, this, &QueueItemCard::deleteRequested);
    menuButton->setMenu(menu);
    head->addWidget(menuButton, 0, Qt::AlignTop);
    column->addLayout(head);

    // Chips: state, retries, record id.
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(chip(item.state.toUpper(), color, QStringLiteral("stateChip")));
    chips->addWidget(chip(BidiText::labelled(AppTranslations::tr(QStringLiteral("Models.Delivery.repeats")),
                                             QString::number(item.retryCount)),
                          QueueViews::grey, QStringLiteral("retryChip")));
    // A request without a record id gets no chip rather than an empty one.
    if (!item.recordId.is_null()) {
        chips->addWidget(
            chip(BidiText::labelled(AppTranslations::tr(QStringLiteral("Models.CustomerInvoiceTemplate.item")),
                                    QueueItem::recordIdText(item.recordId) + QStringLiteral("...")),
                 QueueViews::blue, QStringLiteral("recordChip")));
    }
    chips->addStretch();
    column->addLayout(chips);

    // This notice and the one about the password are tested separately, so a card can show both.
    if (item.isParked()) {
        auto *parked = new QLabel(QueueAlertService::parkedText(), this);
        parked->setObjectName(QStringLiteral("parked"));
        parked->setWordWrap(true);
        parked->setStyleSheet(QStringLiteral("color: %1;").arg(QueueViews::orange.name()));
        column->addWidget(parked);
    }

    if (item.passwordLost) {
        auto *lost =
            new PlainLabel(QStringLiteral("The password in this request can no longer be read on this computer, "
                                          "so it is not sent. Delete the request and enter it again."),
                           this);
        lost->setObjectName(QStringLiteral("passwordLost"));
        lost->setWordWrap(true);
        lost->setStyleSheet(QStringLiteral("color: %1;").arg(QueueViews::red.name()));
        column->addWidget(lost);
    }

    // The request body, folded.
    auto *details = new QToolButton(this);
    details->setObjectName(QStringLiteral("details"));
    details->setText(AppTranslations::tr(QStringLiteral("Models.FaxGroup.details")));
    details->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    details->setIcon(MaterialIcon::icon(MaterialIcon::expandMore, 18, Qt::black));
    details->setCheckable(true);
    details->setAutoRaise(true);
    column->addWidget(details, 0, Qt::AlignLeft);
    // The text is filled in now and merely hidden; unfolding changes its visibility and the arrow,
    // and reads nothing again. It can be selected with the mouse for copying.
    auto *body = new PlainLabel(item.shownBody(), this);
    body->setObjectName(QStringLiteral("body"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono(QStringLiteral("monospace"));
    // Where no family called "monospace" is installed, the hint makes Qt look for a fixed-width
    // substitute.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    body->setFont(mono);
    body->setStyleSheet(QStringLiteral("background: #F5F5F5; border-radius: 6px; padding: 8px;"));
    body->hide();
    column->addWidget(body);
    // The two captured pointers are children of the card, and the card as context ends the
    // connection with it, so the handler does not run after they are gone.
    connect(details, &QToolButton::toggled, this, [details, body](bool open) {
        body->setVisible(open);
        details->setIcon(MaterialIcon::icon(open ? MaterialIcon::expandLess : MaterialIcon::expandMore, 18, Qt::black));
    });

    // Footer: ages, and the play button for what is still to be delivered.
    auto *footer = new QHBoxLayout;
    auto *created = new PlainLabel(
        BidiText::labelled(AppTranslations::tr(QStringLiteral("Models.CustomerInvoiceTemplate.created_date")),
                           _formatTimeAgo(item.createdAt, now)),
        this);
    created->setObjectName(QStringLiteral("created"));
    created->setStyleSheet(QStringLiteral("color: #757575;"));
    footer->addWidget(created);
    footer->addStretch();
    // The time of execution is optional and has to be tested before it is dereferenced below.
    if (item.executedAt) {
        auto *executed =
            new PlainLabel(BidiText::labelled(AppTranslations::tr(QStringLiteral("Resources.Selects.completed")),
                                              _formatTimeAgo(*item.executedAt, now)),
                           this);
        executed->setObjectName(QStringLiteral("executed"));
        executed->setStyleSheet(QStringLiteral("color: #757575;"));
        footer->addWidget(executed);
    }
    // A delivered request or one in an unknown state gets no play button, while the menu entry
    // that emits the same signal is there in every state.
    if (item.state == QueueStates::pending || item.state == QueueStates::failed) {
        auto *play = new QToolButton(this);
        play->setObjectName(QStringLiteral("play"));
        play->setIcon(MaterialIcon::icon(MaterialIcon::playArrow, 22, Qt::white));
        play->setIconSize(QSize(22, 22));
        // The 22 pixel icon and 5 pixels of padding on each side make 32, and the radius is half
        // of that, which rounds the button to a circle. Change the three numbers together.
        play->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border-radius: 16px; padding: 5px; }").arg(color.name()));
        connect(play, &QToolButton::clicked, this, &QueueItemCard::executeRequested);
        footer->addWidget(play);
    }
    column->addLayout(footer);
}
