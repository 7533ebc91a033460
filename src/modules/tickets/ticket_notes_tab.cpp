/*
 * Lays out a ticket's notes as a header row above a stack of three pages, of which one shows at a
 * time: spinner, server-busy block and scrolling column of cards. The show methods switch the
 * stack, and showNotes also replaces the cards first. view() reads the state back from the stack,
 * so no separate flag has to be kept in step. A press on the plus only emits addRequested; opening
 * a form is left to whoever is connected.
 */
#include "modules/tickets/ticket_notes_tab.h"

#include "core/translations/app_translations.h"
#include "modules/tickets/ticket_display.h"
#include "platform/leading_edge.h"
#include "platform/progress_circle.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/dialogs.h"
#include "shared/components/html_view.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor secondaryText = QColor::fromRgba(0xFF616161);

QLabel *plain(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Without this QLabel guesses the format, and a value that looks like markup would be drawn as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(secondaryText.name()));
    return label;
}

} // namespace

TicketNoteCard::TicketNoteCard(const Json::Object &note, QWidget *parent)
    : QWidget(parent), _text(new HtmlView(TicketDisplay::text(note, "notes"), this)),
      _date(plain(TicketDisplay::noteDate(note), "noteDate", this)),
      _time(plain(TicketDisplay::time12(TicketDisplay::text(note, "created_at")), "noteTime", this))
{
    setObjectName(QStringLiteral("noteCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    column->addWidget(_text);
    auto *when = new QHBoxLayout;
    when->setSpacing(12);
    when->addWidget(_date);
    when->addWidget(_time);
    when->addStretch();
    column->addLayout(when);
}

void TicketNoteCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ColorManager::gray, 1));
    painter.setBrush(ColorManager::secondColor);
    // A one pixel pen is centred on the outline, so the half pixel inset keeps the whole stroke
    // inside the widget. On a card 200 wide the outline runs from 0.5 to 199.5 and the stroke
    // covers 0 to 200.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

QString TicketNoteCard::dateText() const
{
    return _date->text();
}

QString TicketNoteCard::timeText() const
{
    return _time->text();
}

TicketNotesTab::TicketNotesTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notesTab"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(16, 16, 16, 0);
    page->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *title = new PlainLabel(AppTranslations::tr(QStringLiteral("Resources.Labels.notes")), this);
    title->setObjectName(QStringLiteral("notesTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);
    alignToLeadingEdge(title);
    header->addWidget(title, 1);
    _add = AppBarParts::iconButton(QStringLiteral("addNote"),
                                   QStringLiteral("assets/icons/duotone-icons/navigation/plus.svg"), 24, {32, 32},
                                   ColorManager::mainColor);
    connect(_add, &QToolButton::clicked, this, &TicketNotesTab::addRequested);
    header->addWidget(_add);
    // Adding the header to the page's layout also makes this tab the parent of the plus button,
    // which was created without one.
    page->addLayout(header);

    _stack = new QStackedWidget(this);
    _spinner = new QWidget(_stack);
    auto *centred = new QVBoxLayout(_spinner);
    centred->addWidget(new ProgressCircle(36, 4, ColorManager::mainColor, _spinner), 0, Qt::AlignCenter);
    _stack->addWidget(_spinner);
    _busy = rateLimitDialog(this);
    _stack->addWidget(_busy);

    auto *scroll = new QScrollArea(_stack);
    scroll->setObjectName(QStringLiteral("notesList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list = new QWidget;
    _column = new QVBoxLayout(_list);
    _column->setContentsMargins(0, 0, 0, 16);
    _column->setSpacing(12);
    _column->addStretch();
    scroll->setWidget(_list);
    // The scroll area must stay the third page added, since showNotes selects it by index 2.
    _stack->addWidget(scroll);
    page->addWidget(_stack, 1);
    // The tab starts on the spinner and stays there until showNotes or showBusy is called.
    showSpinner();
}

void TicketNotesTab::showSpinner()
{
    _stack->setCurrentWidget(_spinner);
}

void TicketNotesTab::showBusy()
{
    _stack->setCurrentWidget(_busy);
}

// Replaces all cards; pointers taken earlier from cards() are dangling afterwards. An empty array
// leaves an empty list on view, not the spinner.
void TicketNotesTab::showNotes(const Json::Array &notes)
{
    // Deleting a card also takes it out of the layout, so only the closing stretch is left in the
    // column.
    qDeleteAll(_cards);
    _cards.clear();
    for (const Json::Value &element : notes) {
        const Json::Object *note = element.if_object();
        // An element that is not an object gets no card, so there can be fewer cards than
        // elements.
        if (!note)
            continue;
        auto *card = new TicketNoteCard(*note, _list);
        // Inserts just ahead of the stretch, which keeps the cards at the top in the array's
        // order. With two cards the count is 3, so the third card goes in at index 2.
        _column->insertWidget(_column->count() - 1, card);
        _cards.append(card);
    }
    _stack->setCurrentIndex(2);
}

TicketNotesTab::View TicketNotesTab::view() const
{
    if (_stack->currentWidget() == _spinner)
        return View::Spinner;
    return _stack->currentWidget() == _busy ? View::Busy : View::Notes;
}
