/*
 * Shows one ticket in a details tab and a notes tab and fills in what arrives later. The details
 * are built from the ticket at once; the names behind its ids come from three look-ups, and each
 * one that succeeds stores its result and has _showNames() work out all names again. Notes go
 * through fetchData(), which sets _notes, _error and _loading, and _showNotes() picks the view
 * from these. Both tabs must exist before the first read starts, because the reads write into
 * them. The reads check a QPointer after their wait, as the screen may have closed.
 */
#include "modules/tickets/ticket_details_screen.h"

#include "Api/crud_api.h"
#include "core/translations/app_translations.h"
#include "modules/customer_portal/customer_ticket_view_screen.h"
#include "modules/login/cubit/role_manager.h"
#include "modules/tickets/ticket_details_tab.h"
#include "modules/tickets/ticket_display.h"
#include "modules/tickets/ticket_edit_screen.h"
#include "modules/tickets/ticket_image_page.h"
#include "modules/tickets/ticket_lookups.h"
#include "modules/tickets/ticket_note_create_screen.h"
#include "modules/tickets/ticket_notes_tab.h"
#include "modules/tickets/ticket_view_screen.h"
#include "modules/tickets/video_player_screen.h"
#include "platform/navigator.h"
#include "platform/url_launcher.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/local/cache_helper.h"
#include "shared/local/manager_queue.h"
#include "shared/utilities/messenger.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcTicketDetails, "orvane.tickets.details")

namespace {

const QString customerRole = QStringLiteral("Customer");
const QColor failedRed = QColor::fromRgba(0xFFF44336);

QString storedText(const QString &key)
{
    // A missing entry and one that is not a string both give an empty text.
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// The id a ticket names under the key; none when the key is missing, null or empty.
std::optional<QString> namedId(const Json::Object &ticket, std::string_view key)
{
    const QString id = TicketDisplay::text(ticket, key);
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

// The callbacks given to the forms: nothing once the screen is gone.
QCoro::Task<> reloadNotes(QPointer<TicketDetailsScreen> screen)
{
    // One check before the call is enough here, as fetchData() guards its own wait.
    if (screen)
        co_await screen->fetchData(TicketDetailsScreen::PageRead::Server);
}

QCoro::Task<> redraw(QPointer<TicketDetailsScreen> screen)
{
    if (screen)
        co_await screen->getElement();
}

} // namespace

// The argument is moved into _ticket, so everything below reads the member. The stored link is
// joined to "storage/" as it stands and has to end with a slash.
TicketDetailsScreen::TicketDetailsScreen(Json::Object ticket, QWidget *parent)
    : QWidget(parent), _ticket(std::move(ticket)), _token(storedText(QStringLiteral("token"))),
      _storageAddress(storedText(QStringLiteral("link")) + QStringLiteral("storage/")), _tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("TicketDetailsScreen"));
    setAutoFillBackground(true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    const QPointer<TicketDetailsScreen> self(this);
    // The edit page is given a copy of the ticket taken here, so a later change to _ticket would
    // not reach it. The role, in contrast, is asked when the second callback runs.
    page->addWidget(new DetailsAppBar(
        [self, ticket = _ticket]() -> QWidget * {
            return new TicketEditScreen(ticket, [self] { return redraw(self); });
        },
        []() -> QWidget * {
            if (RoleManager::hasRole(customerRole))
                return new CustomerTicketViewScreen;
            return new TicketViewScreen;
        },
        TicketDisplay::text(_ticket, "ticket_number"), std::nullopt, this));

    _tabs->setObjectName(QStringLiteral("ticketTabs"));
    _tabs->setDocumentMode(true);
    page->addWidget(_tabs, 1);
    // _showNames() writes into the details tab, so that tab comes first. Before the look-ups
    // answer, the priority reads "N/A" and an assigned employee or team "Unknown".
    _buildDetailsTab();
    _buildNotesTab();
    _showNames();

    // A note saved from here reaches the server through the outbox: once it
    // has, the page is read again so the note shows.
    connect(&QueueEvents::instance(), &QueueEvents::delivered, this, [this](const QString &model, bool isCreate) {
        if (isCreate && model == QLatin1String("TicketNote"))
            fetchData(PageRead::Server);
    });

    // Side by side; whichever ends first redraws first.
    fetchData();
    fetchEmployees();
    fetchTeamNames();
    fetchPriorityTicket();
}

QString TicketDetailsScreen::notesKey() const
{
    // Ticket id 42 on page 1 gives "TicketNoteModelIdTicket_id42P1". The "P" keeps id and page
    // apart: without it, id 4 on page 21 and id 42 on page 1 would share a key.
    return QStringLiteral("TicketNoteModelIdTicket_id") + TicketDisplay::text(_ticket, "id") + QLatin1Char('P') +
           QString::number(_page);
}

Json::Object TicketDetailsScreen::notesQuery() const
{
    // A single filter that limits the notes to this ticket; the id goes as text inside a list of
    // one.
    const Json::Array filters{Json::Object{
        {"value", Json::Array{Json::fromQString(TicketDisplay::text(_ticket, "id"))}}, {"attribute", "ticket_id"}}};
    return Json::Object{{"model", "TicketNote"},    {"page", _page},           {"filters", filters},
                        {"sorting", Json::Array()}, {"search", Json::Array()}, {"period", Json::Array()}};
}

QCoro::Task<> TicketDetailsScreen::fetchData(PageRead read)
{
    const QPointer<TicketDetailsScreen> self(this);
    // Copied into the coroutine's frame, so the request does not depend on the screen during the
    // wait.
    const QString key = notesKey();
    const Json::Object query = notesQuery();
    const QString token = _token;
    Json::Object answer;
    if (read == PageRead::Server)
        answer = co_await CrudApi::reloadPage(key, query, token);
    else
        answer = co_await CrudApi::getData(key, query, token);
    if (!self)
        co_return;
    // Emptied first, so an answer without rows leaves no notes from the previous read.
    _notes.clear();
    // The rows come in one of two shapes: {"data": {"data": [a, b]}} and {"data": [a, b]} both
    // give two notes. Any other shape leaves the list empty.
    const Json::Value *data = answer.if_contains("data");
    if (const Json::Object *page = data ? data->if_object() : nullptr) {
        if (const Json::Array *rows = Json::array(*page, "data"))
            _notes = *rows;
    } else if (const Json::Array *rows = data ? data->if_array() : nullptr) {
        _notes = *rows;
    }
    // An answer without a status code counts as failed. Rows that came with a status other than
    // 200 stay in _notes, but _showNotes() puts the busy block in their place.
    _error = !answer.contains("statusCode") || Json::integer(answer, "statusCode", -1) != 200;
    // Must be cleared before _showNotes(), which would otherwise keep the spinner up.
    _loading = false;
    _showNotes();
}

QCoro::Task<> TicketDetailsScreen::fetchEmployees()
{
    const QPointer<TicketDetailsScreen> self(this);
    const TicketLookups::Outcome outcome = co_await TicketLookups::employees();
    if (!self)
        co_return;
    // A failure is only logged; the list stays as it was, and names not found in it stay
    // "Unknown".
    if (outcome.kind != TicketLookups::Outcome::Kind::Read) {
        const QString why = outcome.kind == TicketLookups::Outcome::Kind::Refused ||
                                    outcome.kind == TicketLookups::Outcome::Kind::RateLimited
                                ? QStringLiteral("Failed to load users")
                                : outcome.error;
        qCDebug(lcTicketDetails).noquote() << QStringLiteral("Error fetching employees: ") + why;
        co_return;
    }
    _employees = outcome.items;
    _showNames();
}

QCoro::Task<> TicketDetailsScreen::fetchPriorityTicket()
{
    const QPointer<TicketDetailsScreen> self(this);
    const TicketLookups::Outcome outcome = co_await TicketLookups::priorities();
    if (!self)
        co_return;
    switch (outcome.kind) {
    case TicketLookups::Outcome::Kind::Read:
        _priorityMap = TicketLookups::priorityMap(outcome);
        _showNames();
        break;
    case TicketLookups::Outcome::Kind::Refused:
    case TicketLookups::Outcome::Kind::RateLimited:
        // The notes tab gives way to the server-busy block until a notes read succeeds.
        qCWarning(lcTicketDetails).noquote() << "Failed to load priorities: status" << outcome.status;
        // The flag is shared with fetchData(), so the read that ends last decides. If the
        // priorities are refused while the first notes read is running, that read sets the flag
        // anew from its own answer.
        _error = true;
        _showNotes();
        break;
    case TicketLookups::Outcome::Kind::Failed:
    // Unlike a refusal, this leaves the notes tab alone; the priority keeps reading "N/A".
    case TicketLookups::Outcome::Kind::WrongShape:
        qCDebug(lcTicketDetails).noquote() << "The priorities could not be read:" << outcome.error;
        break;
    }
}

QCoro::Task<> TicketDetailsScreen::fetchTeamNames()
{
    const QPointer<TicketDetailsScreen> self(this);
    const TicketLookups::Outcome outcome = co_await TicketLookups::teamNames();
    // A failure passes without a log line and leaves the team at "Unknown".
    if (!self || outcome.kind != TicketLookups::Outcome::Kind::Read)
        co_return;
    _teams = outcome.items;
    _showNames();
}

QCoro::Task<> TicketDetailsScreen::getElement()
{
    // Only asks for a repaint; nothing is read again. The co_return makes this a coroutine, so the
    // edit form's callback can wait for it as for any task.
    update();
    co_return;
}

QString TicketDetailsScreen::getNameById(const QString &id) const
{
    const Json::Value *name = _priorityMap.if_contains(Json::toJsonString(id));
    if (!name)
        return QStringLiteral("N/A");
    // A name that is not a string, such as a number, is turned into text instead of being dropped.
    return name->is_string() ? Json::toQString(name->get_string()) : QString::fromStdString(Json::mapText(*name));
}

QString TicketDetailsScreen::getEmployeeName(const QString &id) const
{
    return TicketDisplay::lookupName(_employees, id).value_or(QStringLiteral("Unknown"));
}

QString TicketDetailsScreen::getUserNameById(qint64 id) const
{
    // An id that is not found gives an empty text here, where getEmployeeName() says "Unknown".
    return TicketDisplay::lookupName(_employees, QString::number(id)).value_or(QString());
}

QString TicketDetailsScreen::capitalize(const QString &text)
{
    return TicketDisplay::capitalize(text);
}

QString TicketDetailsScreen::_formatTime(const QString &dateTime)
{
    return TicketDisplay::time12(dateTime);
}

void TicketDetailsScreen::_buildDetailsTab()
{
    const QPointer<TicketDetailsScreen> self(this);
    TicketAttachmentsPanel::Handlers handlers;
    handlers.openImage = [self](const QString &address) {
        if (self)
            self->_openImage(address);
    };
    handlers.openVideo = [self](const QString &address) {
        if (self)
            self->_openVideo(address);
    };
    handlers.openDocument = [self](const Json::Object &file) {
        if (self)
            self->_openDocument(file);
    };
    _details =
        new TicketDetailsTab(_ticket, _storageAddress, !RoleManager::hasRole(customerRole), std::move(handlers), _tabs);
    _tabs->addTab(_details, AppTranslations::tr(QStringLiteral("Models.FaxGroup.details")));
}

void TicketDetailsScreen::_buildNotesTab()
{
    _notesTab = new TicketNotesTab(_tabs);
    connect(_notesTab, &TicketNotesTab::addRequested, this, &TicketDetailsScreen::_openNoteForm);
    _tabs->addTab(_notesTab, AppTranslations::tr(QStringLiteral("Resources.Labels.notes")));
}

void TicketDetailsScreen::_showNotes()
{
    // Loading goes before an error: a refused priority look-up during the first read does not take
    // the spinner away.
    if (_loading)
        _notesTab->showSpinner();
    else if (_error)
        _notesTab->showBusy();
    else
        _notesTab->showNotes(_notes);
}

void TicketDetailsScreen::_showNames()
{
    TicketDetailsTab::Names names;
    names.priority = getNameById(TicketDisplay::text(_ticket, "priority"));
    // "Unknown" is for an id the list does not hold. A ticket that names no employee leaves the
    // field at its default, so the two cases stay apart; the team below works the same way.
    if (const std::optional<QString> employee = namedId(_ticket, "employee_id"))
        names.employee = getEmployeeName(*employee);
    if (const std::optional<QString> team = namedId(_ticket, "team_id"))
        names.team = TicketDisplay::lookupName(_teams, *team).value_or(QStringLiteral("Unknown"));
    names.updater = getUserNameById(Json::integer(_ticket, "updator_id"));
    _details->showNames(names);
}

void TicketDetailsScreen::_openImage(const QString &address)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new TicketImagePage(QUrl(address)));
}

void TicketDetailsScreen::_openVideo(const QString &address)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new VideoPlayerScreen(address));
}

void TicketDetailsScreen::_openNoteForm()
{
    const QPointer<TicketDetailsScreen> self(this);
    // The form runs the callback later, when this screen may have closed, so it gets the guarded
    // pointer.
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new TicketNotesCreateScreen(_ticket, [self] { return reloadNotes(self); }));
}

void TicketDetailsScreen::_openDocument(const Json::Object &file)
{
    const QUrl address = TicketDisplay::documentAddress(_storageAddress, TicketDisplay::text(file, "file"));
    UrlLauncher &launcher = UrlLauncher::instance();
    // The checks run from left to right, so open() is tried only on a valid address the launcher
    // says it can open. Whichever step fails, the user sees the same message.
    if (address.isValid() && launcher.canOpen(address) && launcher.open(address))
        return;
    qCWarning(lcTicketDetails).noquote() << "Could not open the file.";
    Messenger::show(nullptr, SnackBar{QStringLiteral("Could not open the file."), failedRed, 4s});
}
