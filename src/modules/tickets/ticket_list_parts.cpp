/*
 * Turns a ticket's JSON into what a list draws, either a row of table cells or a card. listLayout
 * packs both as callbacks into the frame's layout, together with the taps and the loading and
 * empty panels. The callbacks read the priority names through a pointer and ask for the time
 * whenever they run, so applyPriorities can replace the names and rebuild the list without a new
 * layout. The look travels with each callback and decides how missing values and the card's
 * heading and priority appear.
 */
#include "modules/tickets/ticket_list_parts.h"

#include "core/translations/app_translations.h"
#include "modules/tickets/ticket_display.h"
#include "platform/material_icon.h"
#include "shared/components/shimmer_card.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "widgets/avatars/animated_avatar.h"
#include "widgets/formFields/text_custom_field.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The table's badges and the card share these three: purple for the status, green for the type,
// blue for the priority. A change here reaches both views.
const QColor purple = QColor::fromRgba(0xFF9C27B0);
const QColor green = QColor::fromRgba(0xFF4CAF50);
const QColor blue = QColor::fromRgba(0xFF2196F3);

QString css(const QColor &color)
{
    // HexArgb keeps the alpha, which the tints depend on: purple at 20 % becomes #339c27b0, while
    // the plain name() would drop the alpha and paint a solid ground.
    return color.name(QColor::HexArgb);
}

QString textOr(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

QLabel *text(const QString &content, int pixels, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    // Ticket texts come from data. Plain format shows a subject such as "<b>x</b>" literally,
    // where the label's automatic detection could take it for markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(css(color)));
    return label;
}

QString chipStyle(const QColor &color, const QColor &ground)
{
    return QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 3px 10px; }")
        .arg(css(color), css(ground));
}

// A rounded chip of the colour's text on a 20 % tint of it.
QLabel *chip(const QString &content, const QColor &color, const QString &name, QWidget *parent)
{
    QLabel *label = text(content, 12, QFont::DemiBold, color, parent);
    label->setObjectName(name);
    // Only this copy becomes translucent; the text keeps the full colour, so it stays readable on
    // its own tint.
    QColor tint = color;
    tint.setAlphaF(0.2f);
    // A widget holds one style sheet, so this replaces the one text() has just set, and chipStyle
    // has to name the text colour again.
    label->setStyleSheet(chipStyle(color, tint));
    // Maximum keeps the layout from stretching the chip beyond its text, though it may still be
    // squeezed.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

// The customer's priority chip: the warm yellow on the main colour, cut after two lines.
QLabel *yellowChip(const QString &content, QWidget *parent)
{
    auto *label = new ClampedLabel(content, 2, parent);
    label->setObjectName(QStringLiteral("priorityChip"));
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(chipStyle(ColorManager::primaryBTNColorYellowCard, ColorManager::mainColor));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QString missingText(TicketListParts::Look look)
{
    // The one place that decides what a missing value looks like; the table cells and the card's
    // priority both take it from here.
    return look == TicketListParts::Look::Customer ? QStringLiteral("N/A") : QString();
}

// The outlined "Edit" of a table row, painted by itself: a row's button is
// made for every row of a page.
class EditButton : public QAbstractButton {
public:
    EditButton()
    {
        setObjectName(QStringLiteral("editTicket"));
        setText(QStringLiteral("Edit"));
        setCursor(Qt::PointingHandCursor);
        QFont label = font();
        label.setPixelSize(14);
        label.setWeight(QFont::Medium);
        setFont(label);
    }

    QSize sizeHint() const override
    {
        // Must add up the same parts that paintEvent lays out, or the label is cut off. A label 30
        // px wide gives 12 + 16 + 6 + 30 + 12 = 76 px.
        return {padding + iconSize + spacing + fontMetrics().horizontalAdvance(text()) + padding, 32};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The brush is set only while the button is hovered or pressed; otherwise the painter's
        // default of no brush leaves the inside unfilled.
        if (isDown() || underMouse())
            painter.setBrush(ColorManager::secondColor);
        painter.setPen(QPen(ColorManager::mainColor, 1));
        // The half pixel inset puts the centre line of the 1 px pen on pixel centres, so the
        // outline stays within the widget and its straight sides stay sharp.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const bool mirrored = layoutDirection() == Qt::RightToLeft;
        const QRect inner = rect().adjusted(padding, 0, -padding, 0);
        // alignedRect places the icon on the leading side for the layout direction: left normally,
        // right when mirrored.
        const QRect icon = QStyle::alignedRect(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter,
                                               QSize(iconSize, iconSize), inner);
        painter.drawPixmap(icon, MaterialIcon::pixmap(MaterialIcon::edit, iconSize, ColorManager::mainColor));
        painter.setPen(ColorManager::mainColor);
        // The label gives up 16 + 6 = 22 px on the side where the icon sits, so the two never
        // overlap in either direction.
        const QRect label =
            mirrored ? inner.adjusted(0, 0, -(iconSize + spacing), 0) : inner.adjusted(iconSize + spacing, 0, 0, 0);
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeading, text());
    }

    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        // paintEvent reads underMouse(), so entering and leaving each schedule a repaint to bring
        // the hover fill up to date.
        update();
    }

    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    static constexpr int padding = 12;
    static constexpr int iconSize = 16;
    static constexpr int spacing = 6;
};

QAbstractButton *editButton(const Json::Object &ticket, const TicketListParts::TicketAction &onEdit)
{
    // Made without a parent: whoever receives the pointer has to give it a parent or delete it.
    auto *button = new EditButton;
    // The ticket and the action are captured by value, so a click still works after the caller's
    // row data is gone. An empty action makes the click do nothing.
    QObject::connect(button, &QAbstractButton::clicked, button, [ticket, onEdit] {
        if (onEdit)
            onEdit(ticket);
    });
    return button;
}

} // namespace

namespace TicketListParts {

QStringList columns()
{
    // The position of each header is a contract: tableCells returns its values in this order and
    // tableOptions refers to the badge columns by index. Adding or moving a column means changing
    // all three together.
    return {AppTranslations::tr(QStringLiteral("Resources.Selects.days")),
            AppTranslations::tr(QStringLiteral("Resources.Selects.ticket_number")),
            AppTranslations::tr(QStringLiteral("Models.Ticket.subject")),
            AppTranslations::tr(QStringLiteral("Models.Ticket.status")),
            AppTranslations::tr(QStringLiteral("Models.Ticket.type")),
            AppTranslations::tr(QStringLiteral("Models.Ticket.priority")),
            AppTranslations::tr(QStringLiteral("Models.Ticket.owners")),
            AppTranslations::tr(QStringLiteral("Models.Task.by")),
            QStringLiteral("Actions")};
}

GenericTableOptions tableOptions()
{
    GenericTableOptions options;
    // Needed because the owners and "Actions" cells can carry widget pointers instead of text.
    options.allowWidgets = true;
    // Counted from 0, so 3, 4 and 5 are the status, the type and the priority.
    options.badgeColumns = {3, 4, 5};
    options.badgeColors = {{3, purple}, {4, green}, {5, blue}};
    return options;
}

ListFrameLayout listLayout(Look look, ListActions actions)
{
    ListFrameLayout layout;
    layout.columns = columns();
    // The callbacks copy this pointer and not the names. The object must therefore outlive the
    // layout, and the pointer must not be null, since both callbacks dereference it without a
    // check.
    const Json::Object *priorities = actions.priorities;
    // now is called for every ticket drawn and is not tested first, so it has to be set. The
    // actions are copied into the callbacks because the parameter they come from ends with this
    // function.
    layout.cells = [look, priorities, now = actions.now, onEdit = actions.onEdit](const Json::Object &ticket) {
        return tableCells(ticket, *priorities, now(), onEdit, look);
    };
    layout.cardAt = [look, priorities, now = actions.now, onOpen = actions.onOpen](const Json::Object &ticket,
                                                                                   int index) {
        return new TicketCard(ticket, index, *priorities, now(), onOpen, look);
    };
    // The same action serves twice: here for the frame, and in the card callback for the card's
    // own mouse handling.
    layout.onTap = actions.onOpen;
    layout.tableOptions = tableOptions();
    layout.maxCardColumns = 0;
    // Moving is fine for the empty panel and the refresh action, as no callback above uses them.
    layout.emptyPanel = std::move(actions.emptyPanel);
    layout.footerAlways = true;
    layout.emptyFromLoader = true;
    layout.footerPageOfLast = true;
    layout.cardHeight = cardHeight;
    layout.cardGap = cardGap;
    // Every call builds a new shimmer without a parent and leaves its ownership to the caller.
    layout.loadingPanel = [] {
        auto *shimmer = new ShimmerCard(1, shimmerHeight);
        shimmer->setContentsMargins(16, 16, 16, 16);
        return shimmer;
    };
    // The desktop's pull-to-refresh.
    layout.onRefresh = std::move(actions.onRefresh);
    return layout;
}

void applyPriorities(const TicketLookups::Outcome &outcome, Json::Object &names, ListFrame *list,
                     GenericDataFetcher &loader, const QLoggingCategory &(*category)())
{
    switch (outcome.kind) {
    case TicketLookups::Outcome::Kind::Read:
        // The names are assigned in place, so a pointer handed to listLayout stays valid. This has
        // to come before the rebuild, because the callbacks read the names while the list is
        // redrawn.
        names = TicketLookups::priorityMap(outcome);
        list->rebuild();
        break;
    case TicketLookups::Outcome::Kind::Refused:
    case TicketLookups::Outcome::Kind::RateLimited:
        // The list gives way to the server-busy block until a page loads.
        qCWarning(category).noquote() << "Failed to load priorities: status" << outcome.status;
        loader.setError();
        break;
    case TicketLookups::Outcome::Kind::Failed:
    case TicketLookups::Outcome::Kind::WrongShape:
        // The earlier names stay and the list is not redrawn, so tickets remain visible even if
        // their priorities lack a name.
        qCDebug(category).noquote() << QStringLiteral("The priorities could not be read: ") +
                                           TicketLookups::whyNotRead(outcome);
        break;
    }
}

QWidget *ownerAvatars(const Json::Object &ticket, int limit)
{
    const QList<TicketDisplay::Owner> owners = TicketDisplay::owners(ticket);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("owners"));
    // A press on an avatar is the row's or the card's tap.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(avatarGap);
    // A limit of zero or below means no limit: five owners with a limit of 3 give three avatars,
    // with 0 all five.
    for (qsizetype index = 0; index < owners.size() && (limit <= 0 || index < limit); ++index) {
        auto *avatar = new AnimatedAvatar(owners[index].name, owners[index].image, row);
        avatar->fitTo(avatarSide);
        avatar->setToolTip(owners[index].name);
        line->addWidget(avatar);
    }
    // The stretch takes up the spare width, so the avatars gather at the leading edge instead of
    // spreading out.
    line->addStretch();
    return row;
}

QLabel *subjectText(const Json::Object &ticket, QWidget *parent)
{
    auto *subject = new ClampedLabel(textOr(TicketDisplay::text(ticket, "subject"), QStringLiteral("N/A")), 2, parent);
    subject->setObjectName(QStringLiteral("subject"));
    QFont bold = subject->font();
    bold.setPixelSize(16);
    bold.setWeight(QFont::DemiBold);
    subject->setFont(bold);
    subject->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(css(ColorManager::mainColorDark)));
    return subject;
}

QScrollArea *ownerStrip(const Json::Object &ticket, QWidget *parent)
{
    auto *owners = new QScrollArea(parent);
    owners->setObjectName(QStringLiteral("ownerScroll"));
    owners->setFrameShape(QFrame::NoFrame);
    // Lets the row fill the strip when the avatars are few; when their minimum width exceeds it,
    // the row stays wider and scrolls.
    owners->setWidgetResizable(true);
    owners->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    owners->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // 52 px in all: the 12 px beyond an avatar's height leave some room for the horizontal scroll
    // bar.
    owners->setFixedHeight(avatarSide + 12);
    owners->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    owners->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the row, and setWidget switches on the row's background
    // filling. That is why the flag is cleared afterwards; clearing it earlier would have no
    // effect.
    owners->setWidget(ownerAvatars(ticket, 0));
    // The card's own ground shows through.
    owners->widget()->setAutoFillBackground(false);
    return owners;
}

QVariantList tableCells(const Json::Object &ticket, const Json::Object &priorities, const QDateTime &now,
                        const TicketAction &onEdit, Look look)
{
    const QString missing = missingText(look);
    const auto shown = [&missing](const QString &value) { return value.isEmpty() ? missing : value; };
    const std::optional<qint64> days = TicketDisplay::daysOpen(ticket, now);
    // Starts as the missing text and becomes a widget only if there are owners, so a customer's
    // ticket without owners shows "N/A" and not an empty row.
    QVariant owners = missing;
    // The variant is given the type QWidget * explicitly, as for the edit button below, so that
    // both kinds of widget cell can be read back in the same way.
    if (!TicketDisplay::owners(ticket).isEmpty())
        owners = QVariant::fromValue<QWidget *>(ownerAvatars(ticket, tableOwners));
    // The day count skips the missing text: without one the cell is empty in both looks. An
    // existing count stays a number in the variant and is not turned into text.
    return {days ? QVariant(*days) : QVariant(QString()),
            shown(TicketDisplay::text(ticket, "ticket_number")),
            shown(TicketDisplay::text(ticket, "subject")),
            shown(TicketDisplay::tableStatus(ticket)),
            shown(TicketDisplay::text(ticket, "list_ticket_types")),
            TicketDisplay::priorityName(priorities, ticket).value_or(missing),
            owners,
            shown(TicketDisplay::text(ticket, "creator_name")),
            QVariant::fromValue<QWidget *>(editButton(ticket, onEdit))};
}

TicketCard::TicketCard(const Json::Object &ticket, int index, const Json::Object &priorities, const QDateTime &now,
                       TicketAction onTap, Look look, QWidget *parent)
    : QFrame(parent), _ticket(ticket), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("ticketCard"));
    setCursor(Qt::PointingHandCursor);
    QColor tint = ColorManager::mainColor;
    tint.setAlphaF(0.2f);
    // The #ticketCard selector confines the ground and border to the card itself; rules without a
    // selector would also apply to the widgets inside it.
    setStyleSheet(
        index % 2 == 0
            ? QStringLiteral("#ticketCard { background: %1; border: none; border-radius: 12px; }").arg(css(tint))
            : QStringLiteral("#ticketCard { background: #FAFAFA; border: 1px solid %1; border-radius: 12px; }")
                  .arg(css(tint)));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);

    const bool customer = look == Look::Customer;
    QLabel *subject = subjectText(ticket, this);
    QLabel *number = text(textOr(TicketDisplay::text(ticket, "ticket_number"), QStringLiteral("N/A")), 13,
                          QFont::Medium, ColorManager::mainColor, this);
    number->setObjectName(QStringLiteral("ticketNumber"));
    if (customer) {
        subject->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        number->setAlignment(Qt::AlignHCenter);
    }
    column->addWidget(subject);
    column->addWidget(number);

    // Two halves of equal stretch: status and age on the leading side, priority and type on the
    // trailing side. The stretch that ends each one pushes its content to the top.
    auto *facts = new QHBoxLayout;
    facts->setSpacing(12);
    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(chip(TicketDisplay::status(ticket), purple, QStringLiteral("statusChip"), this), 0,
                    Qt::AlignLeading);
    const std::optional<qint64> days = TicketDisplay::daysOpen(ticket, now);
    // With a count of 12 the label reads "12", a space and the translated word for days. Without a
    // count it is empty but still present.
    QLabel *open = text(days ? QString::number(*days) + QLatin1Char(' ') +
                                   AppTranslations::tr(QStringLiteral("Resources.Selects.days"))
                             : QString(),
                        12, QFont::Normal, ColorManager::black, this);
    open->setObjectName(QStringLiteral("daysOpen"));
    left->addWidget(open);
    left->addStretch();
    facts->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    // The fallback is chosen before capitalizing, so an absent name gives "N/A" for a customer and
    // an empty chip for staff.
    const QString priority =
        TicketDisplay::capitalize(TicketDisplay::priorityName(priorities, ticket).value_or(missingText(look)));
    // Both variants carry the object name priorityChip, so a search by name finds the chip in
    // either look.
    QLabel *priorityChip =
        customer ? yellowChip(priority, this) : chip(priority, blue, QStringLiteral("priorityChip"), this);
    right->addWidget(priorityChip, 0, Qt::AlignTrailing);
    auto *type = new ClampedLabel(TicketDisplay::capitalize(TicketDisplay::text(ticket, "list_ticket_types")), 2, this);
    type->setObjectName(QStringLiteral("type"));
    type->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
    type->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(css(green)));
    right->addWidget(type);
    right->addStretch();
    facts->addLayout(right, 1);
    // The facts are the only part with a stretch factor, so they absorb the card's spare height
    // and the owner strip stays at the bottom.
    column->addLayout(facts, 1);

    column->addWidget(ownerStrip(ticket, this));
}

void TicketCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A press that is dragged off the card and released outside does not count as a tap, nor does
    // any button but the left. The action receives the card's own copy of the ticket.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap(_ticket);
}

} // namespace TicketListParts
