// The notes, tickets and services tabs of the customer details: the notes as
// formatted text with the way to add one, the tickets the customer's user
// opened as cards, and the subscribed services under their catalogue names.
#include "core/translations/app_translations.h"
#include "layout/cubit/cubit_app.h"
#include "modules/customers/customer_details_screen.h"
#include "modules/customers/customer_details_views.h"
#include "modules/customers/customer_note_create_screen.h"
#include "modules/customers/customer_service_create_screen.h"
#include "modules/customers/customer_service_edit_screen.h"
#include "modules/employees/employee_form_widgets.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/tickets/ticket_details_screen.h"
#include "modules/tickets/ticket_display.h"
#include "modules/tickets/ticket_list_parts.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/dialogs.h"
#include "shared/components/html_view.h"
#include "shared/components/list_frame.h"
#include "shared/components/scroll_column.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/formFields/text_custom_field.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

using CustomerDetailsView::text;
using CustomerDetailsView::translated;

namespace {

const QColor greyText(0x75, 0x75, 0x75);
// These are red 156, green 39 and blue 176, the same numbers that the status chip of the ticket
// card writes out for its background. A new colour has to be set in both places.
const QColor purple = QColor::fromRgba(0xFF9C27B0);
const QColor green = QColor::fromRgba(0xFF4CAF50);

// A redraw may come from a press on a button of the tab: the old widgets go
// once that press is over.
void clear(QVBoxLayout *slot)
{
    // takeAt(0) removes the first item and moves the rest up, so index 0 is the next one until the
    // layout is empty and gives null. The item then belongs to this loop, which is why it is
    // deleted below.
    while (QLayoutItem *item = slot->takeAt(0)) {
        // A stretch has no widget, so only its item goes. A nested layout would be deleted without
        // the widgets it arranges, so a slot should be given widgets and stretches only.
        if (QWidget *widget = item->widget()) {
            // deleteLater() waits for the event loop. Hidden at once, the old widget is not drawn
            // among the new ones meanwhile, and ticketColumns() can tell an old grid from the new
            // one.
            widget->hide();
            widget->deleteLater();
        }
        // Deleting the layout item leaves its widget alone, which deleteLater() takes care of.
        delete item;
    }
}

// The header line of a tab: its title and an outlined button at the end.
QWidget *tabHeader(const QString &title, int size, MaterialIcon::Glyph icon, const QString &action,
                   const char *buttonName, std::function<void()> pressed)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    // The title has the only stretch in the row, so it takes the spare width and pushes the button
    // to the end.
    row->addWidget(CustomerDetailsView::label(title, size, QFont::Bold, "tabTitle", ColorManager::mainColorDark), 1);
    auto *button = new QPushButton(MaterialIcon::icon(icon, 18, ColorManager::mainColor), action);
    button->setObjectName(QLatin1String(buttonName));
    button->setCursor(Qt::PointingHandCursor);
    // One arg() fills both places of %1, so the text and the border share a colour.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %1;"
                                         " border-radius: 8px; padding: 6px 12px; }")
                              .arg(ColorManager::mainColor.name()));
    // The header line is the context object: a redraw that deletes the line also ends the
    // connection, together with whatever the handler captured.
    QObject::connect(button, &QPushButton::clicked, line, std::move(pressed));
    row->addWidget(button);
    return line;
}

} // namespace

// The ticket cards in as many columns as the width gives, 350 px each.
class CustomerTicketGrid : public QWidget {
public:
    // Takes over the cards and sets them out in one column, so that the grid is filled before the
    // first resize tells the real width. The order of the list is the reading order, row by row.
    explicit CustomerTicketGrid(QList<QWidget *> cards) : _cards(std::move(cards))
    {
        setObjectName(QStringLiteral("ticketGrid"));
        _grid = new QGridLayout(this);
        _grid->setContentsMargins(0, 0, 0, 0);
        _grid->setSpacing(CustomerDetailsScreen::ticketCardGap);
        _grid->setAlignment(Qt::AlignTop);
        for (QWidget *card : _cards) {
            // The grid becomes the parent here, so the cards are deleted with it and stay alive
            // while _place() has them out of the layout.
            card->setParent(this);
            // With one fixed height the cards of a row line up however long their texts are.
            card->setFixedHeight(CustomerDetailsScreen::ticketCardHeight);
        }
        // _columns is still 0 at this point, so the call does not end at the check for an
        // unchanged count.
        _place(1);
    }

    int columns() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The grid's own width counts, not the window's, and QWidget has already stored the new
        // size when this event arrives.
        _place(ListFrame::cardColumns(width(), 0));
    }

private:
    // Sets the cards out anew for a changed number of columns. With 3 columns, card 5 goes to row
    // 5 / 3 = 1 and column 5 % 3 = 2, and card 6 opens row 2 at column 0. columns must be at least
    // 1, as it is a divisor.
    void _place(int columns)
    {
        // Placing the cards can itself bring on another resize. With the count unchanged that one
        // ends here, so resizing and placing do not chase each other.
        if (columns == _columns)
            return;
        // This takes a card out of the layout only; it remains a child of the grid and is added
        // again below.
        for (QWidget *card : _cards)
            _grid->removeWidget(card);
        // QGridLayout does not lower its column count when cells become empty. After going from 3
        // columns to 2, the third would keep its stretch and leave a blank strip, so all the old
        // stretches are reset first.
        for (int column = 0; column < _grid->columnCount(); ++column)
            _grid->setColumnStretch(column, 0);
        _columns = columns;
        for (qsizetype index = 0; index < _cards.size(); ++index)
            _grid->addWidget(_cards[index], int(index / columns), int(index % columns));
        // Equal stretches share the width evenly among the columns in use.
        for (int column = 0; column < columns; ++column)
            _grid->setColumnStretch(column, 1);
        // Another number of columns means another number of rows, so the layouts around the grid
        // have to ask for its height again.
        updateGeometry();
    }

    // Plain pointers in display order; the cards are owned through their parent, not through this
    // list.
    QList<QWidget *> _cards;
    QGridLayout *_grid;
    // 0 means not placed yet, a count that _place() is not called with.
    int _columns = 0;
};

// ---- the three tab bodies ----

QWidget *CustomerDetailsScreen::_buildRecordTab(const char *name, QVBoxLayout **slot)
{
    // Makes only the frame of a tab. The inner column goes out through slot, so its contents can
    // be cleared and refilled while the returned scroll area stays in place.
    const ScrollColumn tab = scrollColumn(nullptr, 16, 10);
    tab.area->setObjectName(QLatin1String(name));
    // Without a horizontal bar, contents that are too wide cannot be scrolled to, so whatever goes
    // into a tab has to wrap, clip or shrink to its width.
    tab.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    *slot = tab.column;
    return tab.area;
}

// ---- notes ----

void CustomerDetailsScreen::_openNoteForm()
{
    // The form may finish after this screen and its loader are gone. The guarded pointer is then
    // null and the refresh is left out.
    const QPointer<GenericDataFetcher> loader(&_notes->loader());
    auto *form = new CustomerNotesCreateScreen(_customer, [loader]() -> QCoro::Task<> {
        if (loader)
            co_await loader->refreshData();
    });
    new CubitApp(form);
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(form);
}

QWidget *CustomerDetailsScreen::_buildNoteRow(const Json::Object &note)
{
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("noteRow"));
    // The selector names this frame, so the bottom line is not drawn again under the text and the
    // date inside it.
    row->setStyleSheet(QStringLiteral("#noteRow { background: white; border: none;"
                                      " border-bottom: 1px solid #E0E0E0; }"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(12);
    // Only the note's text has a stretch; the date beside it keeps to the width of its single
    // line.
    auto *html = new HtmlView(text(note, "notes"), row);
    html->setObjectName(QStringLiteral("noteText"));
    line->addWidget(html, 1);
    QLabel *date = CustomerDetailsView::label(noteDate(note), 12, QFont::Normal, "noteDate", greyText);
    date->setWordWrap(false);
    line->addWidget(date, 0, Qt::AlignTop);
    return row;
}

QString CustomerDetailsScreen::noteDate(const Json::Object &note)
{
    return TicketDisplay::noteDate(note);
}

// Rebuilds the whole tab from the present state of the loader, so it can be called after any
// change. The header comes first and stays during loading, which keeps the button for a new note
// in reach.
void CustomerDetailsScreen::_showNotes()
{
    // Without a slot the body of the tab has not been built, and there is nothing to draw into.
    if (!_notesSlot)
        return;
    clear(_notesSlot);
    _notesSlot->addWidget(tabHeader(translated("Models.CustomerNote.notes"), 20, MaterialIcon::miscellaneousServices,
                                    translated("Resources.Actions.add_note"), "addNote", [this] { _openNoteForm(); }));
    const GenericDataFetcher &loader = _notes->loader();
    // Loading is tested before the rows, so during a reload the circle also replaces notes that
    // were already shown.
    if (loader.loading()) {
        _notesSlot->addWidget(new ProgressCircle, 0, Qt::AlignHCenter | Qt::AlignTop);
        _notesSlot->addStretch();
        return;
    }
    if (loader.rows().empty())
        _notesSlot->addWidget(new NotFoundDataScreen);
    if (loader.error()) {
        _notesSlot->addWidget(rateLimitDialogForCustomerDetails());
    } else {
        for (const Json::Value &row : loader.rows()) {
            // if_object() gives null for an entry of another kind, which is left out. The pointer
            // leads into the loader's own rows and is used only during this pass.
            if (const Json::Object *note = row.if_object())
                _notesSlot->addWidget(_buildNoteRow(*note));
        }
    }
    // The stretch takes the height left over, so a short list stays at the top.
    _notesSlot->addStretch();
}

// ---- tickets ----

QLabel *CustomerDetailsScreen::_buildTypeText(const QString &type)
{
    auto *label = new ClampedLabel(TicketDisplay::capitalize(type), 2);
    label->setObjectName(QStringLiteral("type"));
    label->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(green.name()));
    return label;
}

// Tests whether there is a number, not whether it is above zero: 0 days still reads "0" with the
// translated word, while a ticket without a known age gives an empty text.
QString CustomerDetailsScreen::ticketAge(const Json::Object &ticket, const QDateTime &now)
{
    const std::optional<qint64> days = TicketDisplay::daysOpen(ticket, now);
    return days ? QString::number(*days) + QLatin1Char(' ') + translated("Resources.Selects.days") : QString();
}

// Builds one card from the ticket's row. now comes from the caller, so that every card of a redraw
// measures its age from the same moment.
QWidget *CustomerDetailsScreen::_buildTicketCard(const Json::Object &ticket, const QDateTime &now)
{
    const QPointer<CustomerDetailsScreen> self(this);
    // The handler holds its own copy of the ticket, because a refresh may replace the loader's
    // rows while the card is still on the screen.
    auto *card = new PressableFrame(QStringLiteral("ticketCard"), [self, ticket] {
        if (self)
            self->_openTicket(ticket);
    });
    card->setProperty("ticketId", text(ticket, "id"));
    QColor tint = ColorManager::mainColor;
    tint.setAlphaF(0.15f);
    // QColor::name() would drop the alpha, so the translucent colour is written out channel by
    // channel.
    card->setStyleSheet(QStringLiteral("#ticketCard { background: rgba(%1, %2, %3, %4); border-radius: 12px; }")
                            .arg(tint.red())
                            .arg(tint.green())
                            .arg(tint.blue())
                            .arg(tint.alphaF()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    const auto orNA = [](const QString &value) { return value.isEmpty() ? QStringLiteral("N/A") : value; };

    column->addWidget(TicketListParts::subjectText(ticket, card));
    column->addWidget(CustomerDetailsView::label(orNA(TicketDisplay::text(ticket, "ticket_number")), 13, QFont::Medium,
                                                 "ticketNumber", ColorManager::mainColor));

    auto *facts = new QHBoxLayout;
    facts->setSpacing(12);
    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    QLabel *status =
        CustomerDetailsView::label(TicketDisplay::status(ticket), 12, QFont::DemiBold, "statusChip", purple);
    // A chip should stay on one line; the size policy below depends on this, as a wrapping label
    // has no fixed natural width.
    status->setWordWrap(false);
    status->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: rgba(156, 39, 176, 0.2);"
                       " border-radius: 10px; padding: 3px 10px; min-width: 24px; min-height: 14px; }")
            .arg(purple.name()));
    // Maximum makes the size hint the upper limit, so the coloured background ends with the text
    // instead of filling half the card.
    status->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    left->addWidget(status, 0, Qt::AlignLeading);
    left->addWidget(CustomerDetailsView::label(ticketAge(ticket, now), 12, QFont::Normal, "ticketAge"));
    left->addStretch();
    // Both halves have stretch 1, so the status side and the type side get an equal share of the
    // width.
    facts->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(_buildTypeText(TicketDisplay::text(ticket, "list_ticket_types")));
    right->addStretch();
    facts->addLayout(right, 1);
    // The card's height is fixed, and this row alone has a vertical stretch. It takes the spare
    // height and keeps the owner strip at the bottom edge.
    column->addLayout(facts, 1);
    column->addWidget(TicketListParts::ownerStrip(ticket, card));
    return card;
}

void CustomerDetailsScreen::_openTicket(const Json::Object &ticket)
{
    auto *details = new TicketDetailsScreen(ticket);
    new CubitApp(details);
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(details);
}

// Redraws the tab from the loader's state. Empty rows are tested first, so the error dialog
// appears only when there are rows, and the refresh button only when there are rows and no error.
void CustomerDetailsScreen::_showTickets()
{
    if (!_ticketsSlot)
        return;
    clear(_ticketsSlot);
    const GenericDataFetcher &loader = _tickets->loader();
    if (loader.rows().empty()) {
        _ticketsSlot->addWidget(new NotFoundDataScreen);
    } else if (loader.error()) {
        _ticketsSlot->addWidget(rateLimitDialogForCustomerDetails());
    } else {
        // The desktop's pull-to-refresh.
        auto *refresh = new QToolButton;
        refresh->setObjectName(QStringLiteral("refreshTickets"));
        refresh->setAutoRaise(true);
        refresh->setCursor(Qt::PointingHandCursor);
        refresh->setIcon(MaterialIcon::icon(MaterialIcon::refresh, 22, ColorManager::mainColor));
        // The press needs the loader alone, so that is what it guards, while this as the context
        // object ends the connection with the screen.
        const QPointer<GenericDataFetcher> pages(&_tickets->loader());
        // The returned task is dropped on purpose: a QCoro task starts when it is called and runs
        // on without being awaited.
        connect(refresh, &QToolButton::clicked, this, [pages] {
            if (pages)
                pages->refreshData();
        });
        _ticketsSlot->addWidget(refresh, 0, Qt::AlignTrailing);
        // Read once before the loop, so two tickets of the same age cannot show different days
        // when midnight passes in between.
        const QDateTime now = QDateTime::currentDateTime();
        QList<QWidget *> cards;
        for (const Json::Value &row : loader.rows()) {
            if (const Json::Object *ticket = row.if_object())
                cards.append(_buildTicketCard(*ticket, now));
        }
        _ticketsSlot->addWidget(new CustomerTicketGrid(std::move(cards)));
    }
    _ticketsSlot->addStretch();
}

// Tells how many columns the shown grid has, or 0 when the tab holds no cards.
int CustomerDetailsScreen::ticketColumns() const
{
    // Just after a redraw the previous grid may still exist under the same name, hidden and
    // waiting for deletion, so hidden ones are passed over. The class has no Q_OBJECT, hence
    // dynamic_cast and not qobject_cast.
    for (QWidget *place : _ticketsTab->findChildren<QWidget *>(QStringLiteral("ticketGrid"))) {
        if (const auto *grid = dynamic_cast<const CustomerTicketGrid *>(place); grid && !grid->isHidden())
            return grid->columns();
    }
    return 0;
}

// ---- services ----

QString CustomerDetailsScreen::serviceName(const Json::Array &catalogue, const Json::Object &service)
{
    const QString id = text(service, "service_id");
    for (const Json::Value &entry : catalogue) {
        const Json::Object *row = entry.if_object();
        if (!row || text(*row, "id") != id)
            continue;
        const Json::Value *name = row->if_contains("name");
        if (name && !name->is_null())
            return text(*row, "name");
        // Ids are taken as unique: a matching entry without a name ends the search.
        break;
    }
    return QStringLiteral("Service ") + id + QStringLiteral(" Not Found");
}

// The code is the position in the list, compared as text: "3" gives Monthly, while "", "03" and
// "5" give Unknown. The order has to match CustomerServiceForm::repeatItems(), which offers the
// same codes.
QString CustomerDetailsScreen::repeatText(const Json::Object &service)
{
    static const char *const texts[] = {"Once", "Daily", "Weekly", "Monthly", "Yearly"};
    const QString code = text(service, "repeat");
    for (int index = 0; index < 5; ++index) {
        if (code == QString::number(index))
            return QLatin1String(texts[index]);
    }
    return QStringLiteral("Unknown");
}

// The dollar sign stays in either case: 20 gives "$20", a missing or null amount "$N/A".
QString CustomerDetailsScreen::amountText(const Json::Object &service)
{
    const Json::Value *amount = service.if_contains("amount");
    return QStringLiteral("$") + (amount && !amount->is_null() ? text(service, "amount") : QStringLiteral("N/A"));
}

QWidget *CustomerDetailsScreen::_infoColumn(const QString &label, const QString &value)
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("infoColumn"));
    // With the width hint ignored, the columns share the card by their stretch alone, so a long
    // value does not take room from its neighbours.
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    QLabel *top = CustomerDetailsView::label(label, 12, QFont::Normal, "label", greyText);
    top->setAlignment(Qt::AlignCenter);
    lines->addWidget(top);
    QLabel *shown = CustomerDetailsView::label(value, 14, QFont::DemiBold, "value");
    shown->setWordWrap(false);
    shown->setAlignment(Qt::AlignCenter);
    lines->addWidget(shown);
    return column;
}

// index is the place among the cards built and decides only the look: 0, 2, 4 are tinted, 1, 3, 5
// white with a border.
QWidget *CustomerDetailsScreen::_buildServiceCard(const Json::Object &service, int index)
{
    const QPointer<CustomerDetailsScreen> self(this);
    // As with the tickets, the handler keeps a copy of the row and checks that the screen still
    // exists.
    auto *card = new PressableFrame(QStringLiteral("serviceCard"), [self, service] {
        if (self)
            self->_openServiceEdit(service);
    });
    QColor tint = ColorManager::mainColor;
    tint.setAlphaF(0.08f);
    card->setStyleSheet(index % 2 == 0 ? QStringLiteral("#serviceCard { background: rgba(%1, %2, %3, %4);"
                                                        " border-radius: 12px; }")
                                             .arg(tint.red())
                                             .arg(tint.green())
                                             .arg(tint.blue())
                                             .arg(tint.alphaF())
                                       : QStringLiteral("#serviceCard { background: white; border-radius: 12px;"
                                                        " border: 1px solid #EEEEEE; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    column->addWidget(
        CustomerDetailsView::label(translated("Models.Service.name"), 12, QFont::Normal, "nameLabel", greyText));
    // The name comes from _serviceRows, so while that catalogue is empty every card reads as not
    // found until the tab is drawn again.
    column->addWidget(CustomerDetailsView::label(serviceName(_serviceRows, service), 16, QFont::Bold, "serviceName",
                                                 ColorManager::mainColorDark));
    auto *row = new QHBoxLayout;
    const QString quantity = text(service, "quantity");
    row->addWidget(_infoColumn(translated("Models.CustomerService.quantity"),
                               quantity.isEmpty() ? QStringLiteral("N/A") : quantity),
                   1);
    row->addWidget(_infoColumn(translated("Models.CustomerService.repeat"), repeatText(service)), 1);
    row->addWidget(_infoColumn(translated("Models.CustomerService.amount"), amountText(service)), 1);
    column->addLayout(row);
    // Each date falls back on its own, so a service without an end reads like "2024-01-01 : N/A".
    const auto orNA = [&service](const char *key) {
        const QString value = text(service, key);
        return value.isEmpty() ? QStringLiteral("N/A") : value;
    };
    column->addWidget(CustomerDetailsView::label(orNA("start_date") + QStringLiteral(" : ") + orNA("end_date"), 13,
                                                 QFont::Normal, "period", greyText));
    return card;
}

void CustomerDetailsScreen::_openServiceCreate()
{
    const QPointer<GenericDataFetcher> loader(&_services->loader());
    // A coroutine lambda keeps its captures in the function object, not in the coroutine it
    // starts, so that object must outlive the run. syncThenComplete() sees to this by holding its
    // own copy of the completion.
    auto *form = new CustomerServiceCreateScreen(text(_customer, "id"), [loader]() -> QCoro::Task<> {
        if (loader)
            co_await loader->refreshData();
    });
    new CubitApp(form);
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(form);
}

void CustomerDetailsScreen::_openServiceEdit(const Json::Object &service)
{
    // The customer's id is taken from the service's row, not from _customer; the form sends it
    // back as "customer_id".
    auto *form = new CustomerServiceEditScreen(text(service, "customer_id"), service);
    new CubitApp(form);
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(form);
}

// Redraws the tab from the loader's state. The header is added before any case is chosen, so a
// first service can be added from an empty tab too.
void CustomerDetailsScreen::_showServices()
{
    if (!_servicesSlot)
        return;
    clear(_servicesSlot);
    _servicesSlot->addWidget(tabHeader(translated("Resources.Labels.services"), 16, MaterialIcon::add,
                                       translated("Resources.Actions.add_service"), "addService",
                                       [this] { _openServiceCreate(); }));
    const GenericDataFetcher &loader = _services->loader();
    if (loader.rows().empty()) {
        QLabel *empty =
            CustomerDetailsView::label(translated("Resources.Sections.empty"), 12, QFont::Normal, "empty", greyText);
        empty->setAlignment(Qt::AlignCenter);
        _servicesSlot->addWidget(empty);
    } else if (loader.error()) {
        _servicesSlot->addWidget(rateLimitDialogForCustomerDetails());
    } else {
        int index = 0;
        for (const Json::Value &row : loader.rows()) {
            // index moves on only for a card that is built. Rows of object, null, object get 0 and
            // 1, so the two looks still alternate.
            if (const Json::Object *service = row.if_object())
                _servicesSlot->addWidget(_buildServiceCard(*service, index++));
        }
    }
    _servicesSlot->addStretch();
}
