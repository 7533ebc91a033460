/*
 * Sets up the lead list, the lead details with their notes and the note form for screenshots.
 * Screens are opened at once, but states that depend on loaded data are reached later: a timer on
 * the screen polls until loading has ended and then runs one step, such as setting an error or
 * opening a sheet. The caller must therefore keep the event loop running for a while before taking
 * the picture. Pointers to screens are borrowed from the returned app and are not valid after it.
 */
#include "leads_gallery.h"

#include "demo_backend.h"
#include "modules/leads/leads_details_screen.h"
#include "modules/leads/leads_notes_create_screen.h"
#include "modules/leads/leads_view_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "shared/components/saved_filter_bar.h"
#include "shared/local/cache_helper.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "shown_over_home.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// The business lead with two other addresses and two documents, and a person.
constexpr std::int64_t businessLead = 56;
constexpr std::int64_t personLead = 47;

// The lead with notes of every age, avatars, change lines and a voice note; one without.
constexpr std::int64_t notedLead = 9;
constexpr std::int64_t notelessLead = 47;

// Falls back to an object that holds only the id, so the caller still gets a lead it can look
// things up by.
Json::Object demoLead(ScreenshotContext &context, std::int64_t id)
{
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Leads"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    return Json::Object{{"id", id}};
}

// Runs the step on the screen once its look-ups and its notes page have ended.
template <typename Screen, typename Ready> void onceReady(Screen *screen, Ready ready, std::function<void()> step)
{
    // The timer is a child of the screen, so the polling ends with the screen if that goes before
    // it is ready.
    auto *poll = new QTimer(screen);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, screen, [screen, poll, ready, step = std::move(step)] {
        if (!ready(screen))
            return;
        // The timer is inside its own timeout signal here, so it is deleted later and not at once.
        // No second timeout is wanted, because the step is to run a single time.
        poll->deleteLater();
        step();
    });
    poll->start();
}

// The lead's details over the lead list, for a user who may see SMS and faxes.
std::unique_ptr<QWidget> details(ScreenshotContext &context, std::int64_t id, LeadsDetailsScreen **shown = nullptr)
{
    std::unique_ptr<MyApp> app = listWithPermissions(
        context, [] { return new LeadsViewScreen; }, Json::Array{21010, 32010});
    // Starts as a lead with only its id and is replaced by the full demo row when there is one.
    // The loop does not stop at a match, so with duplicate ids the last row counts, whereas
    // demoLead() takes the first.
    Json::Object lead{{"id", id}};
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Leads"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            lead = row.get_object();
    }
    auto *screen = new LeadsDetailsScreen(lead, [] {});
    app->navigator()->open(screen);
    // The out pointer is optional; builders that only need the picture leave it out.
    if (shown)
        *shown = screen;
    return app;
}

} // namespace

std::unique_ptr<QWidget> leadListSearching(ScreenshotContext &context)
{
    LeadsViewScreen *screen = nullptr;
    // signedInOverHome() calls this lambda before it returns, so screen is set by the time the
    // timer below uses it.
    std::unique_ptr<MyApp> app = signedInOverHome(context, [&screen] {
        screen = new LeadsViewScreen;
        return screen;
    });
    // The search opened and "an" typed once the page stands.
    QTimer::singleShot(500, screen, [screen] {
        // The cast gives null when the search box is of another type, and the list is then shown
        // with its search closed.
        auto *box = qobject_cast<SearchFieldWithFilter *>(screen->filterBar()->searchBox());
        if (!box)
            return;
        box->searchButton()->click();
        // Sends a key event for each character, so the field reacts as it does to a user's typing.
        QTest::keyClicks(box->searchField(), QStringLiteral("an"));
    });
    return app;
}

std::unique_ptr<QWidget> leadDetailsBusiness(ScreenshotContext &context)
{
    return details(context, businessLead);
}

std::unique_ptr<QWidget> leadDetailsPerson(ScreenshotContext &context)
{
    return details(context, personLead);
}

std::unique_ptr<QWidget> leadNotesGallery(ScreenshotContext &context, LeadNotesShot shot)
{
    LeadsDetailsScreen *screen = nullptr;
    // Only the empty shot uses the lead without notes; the others need notes to show or to fail
    // over.
    std::unique_ptr<QWidget> app = details(context, shot == LeadNotesShot::empty ? notelessLead : notedLead, &screen);
    screen->tabs()->setCurrentIndex(1);
    // Both have to be finished: the screen's own look-ups and the fetcher that loads the notes.
    const auto ready = [](LeadsDetailsScreen *details) {
        return !details->isLoading() && !details->dataFetcher().loading();
    };
    // Set after loading has ended, so that the running load does not finish on top of the error
    // state.
    if (shot == LeadNotesShot::error)
        onceReady(screen, ready, [screen] { screen->dataFetcher().setError(); });
    if (shot == LeadNotesShot::sheet) {
        // The voice note is fetched with the signed-in user's token.
        const QString tokenKey = QStringLiteral("token");
        // A token that is already there is used and left alone. One stored here is removed when
        // the app is destroyed.
        if (!CacheHelper::getData(tokenKey).is_string()) {
            QCoro::waitFor(CacheHelper::saveData(tokenKey, Json::Value("demo-gallery-token")));
            QObject::connect(app.get(), &QObject::destroyed, [tokenKey] { CacheHelper::removeData(tokenKey); });
        }
        onceReady(screen, ready, [screen] {
            // Opens the sheet for the first note with a voice note and stops. If no loaded note
            // has one, the picture shows the plain notes tab.
            for (const Json::Value &row : screen->dataFetcher().rows()) {
                if (row.is_object() && !Json::text(row.get_object(), "voice_note").isEmpty()) {
                    screen->_showNoteDetails(row.get_object());
                    return;
                }
            }
        });
    }
    return app;
}

std::unique_ptr<QWidget> leadNoteFormGallery(ScreenshotContext &context, bool dialogOpen)
{
    std::unique_ptr<MyApp> app = listWithPermissions(
        context, [] { return new LeadsViewScreen; }, Json::Array{21010});
    auto *form = new LeadsNotesCreateScreen(demoLead(context, notedLead));
    Navigator *navigator = app->navigator();
    navigator->open(form);
    const auto loaded = [](LeadsNotesCreateScreen *page) { return !page->isLoading(); };
    onceReady(form, loaded, [form, navigator, dialogOpen] {
        // Emits the signal the field gives when it is opened, in place of a click. The dialog is
        // then looked for on top of the navigator, and without a list named "rows" in it the step
        // ends here.
        emit form->notifyField()->opened();
        QWidget *dialog = navigator->top();
        auto *rows = dialog ? dialog->findChild<QListWidget *>(QStringLiteral("rows")) : nullptr;
        if (!rows)
            return;
        // Ticks the rows out of order, so the order of choosing differs from the order in the
        // list. Rows past the end are skipped: with two rows, 0 and 1 are ticked and 2 is left
        // out.
        for (const int index : {0, 2, 1}) {
            if (index < rows->count())
                rows->item(index)->setCheckState(Qt::Checked);
        }
        // Stops with the dialog still up and its ticks set; the other variant confirms it and goes
        // on to the form.
        if (dialogOpen)
            return;
        dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        form->noteField()->setPlainText(QStringLiteral("Site visit booked for Thursday; bring the handset samples."));
    });
    return app;
}
