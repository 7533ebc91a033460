// The screens of one conversation and one fax: the conversation details with
// the state names and every fax, the message details, the note screen with
// its warning and the outcomes of its edit, and the document preview with a
// recording launcher.
#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "modules/fax_sms/fax_details_screen.h"
#include "modules/fax_sms/fax_message_details_screen.h"
#include "modules/fax_sms/fax_message_tile.h"
#include "modules/fax_sms/pdf_viewer_fax_screen.h"
#include "platform/navigator.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/manager_queue.h"
#include "shared/utilities/bidi_text.h"
#include "support/api_fixture.h"
#include "support/recording_url_launcher.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/text_custom_field.h"

#include <QAbstractButton>

// This lets a scripted answer be the type of a data column, so that a row can hold the server's
// reply itself.
Q_DECLARE_METATYPE(ScriptedAnswer)

using namespace std::chrono_literals;

namespace {

const QString editRoute = QStringLiteral("/api/edit");

// The fax used when a test names none. Its id 31 is expected in the query of the edit, and its
// note "Filed." must still show after a new one was saved.
const char *message = R"({"id":31,"faxgroups_id":5,"direction":1,"sending_status":20,
    "preview":"https://files.example/fax-31.pdf","latest_note":"Filed.","created_at":"2024-03-05T14:07:00Z"})";

Json::Object record(const char *text)
{
    return parsed(text).as_object();
}

// A conversation with the faxes given, in the state 20, owned by Ann Keller.
Json::Object conversation(const char *extra = "{}")
{
    Json::Object row = record(R"({"id":5,"local":"+1 416 555 0100","remote":"5551234","status":20,
        "remote_fax_source":"customers","assigned_to":12,"owner":{"id":12,"name":"Ann Keller"},
        "client":{"name":"North Side Clinic"}})");
    // Extra keys replace whole values, not parts of them: {"owner":{"id":12}} leaves an owner
    // without a name. A null given here stays in the record as null.
    for (const auto &entry : record(extra))
        row[entry.key()] = entry.value();
    return row;
}

QStringList labelTextsOf(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

// An elided label may show a shortened text depending on its width, so its full text is taken; a
// plain label gives what it shows.
QString elidedText(QLabel *label)
{
    const auto *elided = qobject_cast<ElidedLabel *>(label);
    return elided ? elided->fullText() : label->text();
}

} // namespace

// The tests drive real screens on a navigator whose lowest page is an empty widget. Most note
// tests go from openNote() to type() to the save button, then look at the requests, the message
// bars, the queue and the page on top.
class TestFaxMessageScreens : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void detailsShowTheConversation_data();
    void detailsShowTheConversation();
    void detailsListEveryFaxInOrderUntinted();
    void detailsBoxesCarryTheirTitles_data();
    void detailsBoxesCarryTheirTitles();
    void messageDetails_data();
    void messageDetails();

    void emptySaveWarnsAndSendsNothing();
    void warningFollowsTheTrimmedText();
    void noteIsSentAsTyped_data();
    void noteIsSentAsTyped();
    void refusedOrRateLimitedNoteStays_data();
    void refusedOrRateLimitedNoteStays();
    void unreachableServerQueuesTheNoteAndCloses();
    void noTokenKeepsTheScreen();
    void secondSaveDuringASaveIsIgnored();
    void cancelDiscardsTheText();

    void previewOpensOnlyWebAddresses_data();
    void previewOpensOnlyWebAddresses();
    void previewCloseIconLaunchesNothing();

private:
    template <typename Screen> Screen *push(Screen *screen)
    {
        _navigator->open(screen);
        return screen;
    }
    NoteScreen *openNote(const char *fax = message);
    void type(NoteScreen *screen, const QString &text);
    // The requests to the edit route only, so that other traffic, such as the check for updates,
    // does not disturb the counts.
    QList<RecordedRequest> edits() const { return _api.server->requestsTo(editRoute); }

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    // The page at the bottom of the stack. It is what remains once a pushed screen closes, and it
    // counts towards the navigator's depth.
    QWidget *_first = nullptr;
};

void TestFaxMessageScreens::init()
{
    QVERIFY(_api.setUp());
    // The queue is emptied before and after each test, because a note queued by one would break
    // the counts in the next.
    run(QueueSystem::resetForTesting());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    _api.server->script("POST", editRoute, ScriptedAnswer::jsonText(200, R"({"status":true})"));
    _api.server->script("POST", QStringLiteral("/api/checkUpdatesSince"),
                        ScriptedAnswer::jsonText(200, R"({"has_changes":false})"));
    _window = std::make_unique<QWidget>();
    _window->resize(900, 800);
    _navigator = new Navigator(_window.get());
    _navigator->resize(900, 800);
    _first = new QWidget;
    _navigator->open(_first);
    _window->show();
    // The clicks and the focus check need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestFaxMessageScreens::cleanup()
{
    _window.reset();
    settleEventLoop();
    run(QueueSystem::resetForTesting());
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

// The note screen is opened the way a user does it, through the button on the message details, so
// closing it must lead back there. The result is null if the click did not bring up a note screen.
NoteScreen *TestFaxMessageScreens::openNote(const char *fax)
{
    auto *details = push(new FaxMessageDetailsScreen(conversation(), record(fax)));
    QTest::mouseClick(details->addNoteButton(), Qt::LeftButton);
    auto *note = qobject_cast<NoteScreen *>(_navigator->top());
    return note;
}

// The keys are added to what the field already holds; calling this with "  " and then "a" leaves "
// a".
void TestFaxMessageScreens::type(NoteScreen *screen, const QString &text)
{
    QTest::keyClicks(screen->field(), text);
}

void TestFaxMessageScreens::detailsShowTheConversation_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("local");

    QTest::newRow("20") << "{}"
                        << "Active"
                        << "Customers"
                        << "North Side Clinic"
                        << "Ann Keller"
                        << "+1 416 555 0100";
    // The state may be text as well as a number, and the source is written with capitals at the
    // start of its words, so "MANUAL" becomes "Manual".
    QTest::newRow("text 30") << R"({"status":"30","remote_fax_source":"MANUAL"})"
                             << "Finished"
                             << "Manual"
                             << "North Side Clinic"
                             << "Ann Keller"
                             << "+1 416 555 0100";
    // A number that is no known state falls back to "All". The two blanks in the source are kept.
    QTest::newRow("25") << R"({"status":25,"remote_fax_source":"service  contacts"})"
                        << "All"
                        << "Service  Contacts"
                        << "North Side Clinic"
                        << "Ann Keller"
                        << "+1 416 555 0100";
    // A client without a name gives way to the remote number, which then stands in both the
    // contact and the fax number box.
    QTest::newRow("0, client without name") << R"({"status":0,"client":{}})"
                                            << "All"
                                            << "Customers"
                                            << "5551234"
                                            << "Ann Keller"
                                            << "+1 416 555 0100";
    // Missing values show "N/A", except the state, which falls back to "All" as an unknown one
    // does.
    QTest::newRow("absent values") << R"({"status":null,"remote_fax_source":null,"owner":null,"local":null})"
                                   << "All"
                                   << "N/A"
                                   << "North Side Clinic"
                                   << "N/A"
                                   << "N/A";
}

void TestFaxMessageScreens::detailsShowTheConversation()
{
    QFETCH(QString, extra);
    QFETCH(QString, state);
    QFETCH(QString, source);
    QFETCH(QString, contact);
    QFETCH(QString, owner);
    QFETCH(QString, local);
    Json::Object shown = conversation(extra.toUtf8().constData());
    // JSON text in the row cannot say that a key is missing from the base record. A null state is
    // therefore removed here, while the other nulls stay, so absent and null are both tried.
    if (shown.at("status").is_null())
        shown.erase("status");
    auto *details = push(new FaxDetailsScreen(shown));
    QCOMPARE(details->shownValue(QStringLiteral("stateName")), state);
    QCOMPARE(details->shownValue(QStringLiteral("sourceKind")), source);
    QCOMPARE(details->shownValue(QStringLiteral("contactName")), contact);
    QCOMPARE(details->shownValue(QStringLiteral("faxNumber")), contact);
    QCOMPARE(details->shownValue(QStringLiteral("ownerName")), owner);
    QCOMPARE(details->shownValue(QStringLiteral("localNumber")), local);
    QVERIFY(details->messageTiles().isEmpty());
    // No server call: the record as handed over.
    QVERIFY(_api.server->requests().isEmpty());
}

void TestFaxMessageScreens::detailsBoxesCarryTheirTitles_data()
{
    QTest::addColumn<QString>("value"); // the shown value's name
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    // The demo's labels. The fax-number boxes hold the contact, the
    // organisation's number box the conversation's own "local" number.
    QTest::newRow("header") << "contactName"
                            << "Fax Number"
                            << "North Side Clinic";
    QTest::newRow("organisation's number") << "localNumber"
                                           << "Organization Number"
                                           << "+1 416 555 0100";
    QTest::newRow("state") << "stateName"
                           << "State"
                           << "Active";
    QTest::newRow("kind of contact") << "sourceKind"
                                     << "Type"
                                     << "Customers";
    QTest::newRow("contact's fax number box") << "faxNumber"
                                              << "Fax Number"
                                              << "North Side Clinic";
    QTest::newRow("owner") << "ownerName"
                           << "Owner"
                           << "Ann Keller";
}

void TestFaxMessageScreens::detailsBoxesCarryTheirTitles()
{
    QFETCH(QString, value);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    // The titles come from the demo's translations. They are loaded before the screen is built,
    // because it takes its titles then, and unloaded right after, since the loaded language is
    // shared by the whole process.
    DemoBackend demo(*_api.server);
    run(AppTranslations::load(QStringLiteral("en")));
    auto *details = push(new FaxDetailsScreen(conversation()));
    run(AppTranslations::load(QStringLiteral("none")));

    QWidget *box = details->findChild<QLabel *>(value);
    QVERIFY(box);
    // The search starts at the value's label and climbs through its parents to the bordered box
    // around it, or ends with null if there is none. The cast further down relies on this loop
    // having found the right type.
    while (box && !qobject_cast<CustomContainerBorder *>(box))
        box = box->parentWidget();
    QVERIFY(box);
    QCOMPARE(static_cast<CustomContainerBorder *>(box)->title()->text(), title);
    QCOMPARE(details->shownValue(value), shown);
}

// The tiles must come in the order of the record, newest id first, with none left out. The fax
// without a note shows an empty one and still has its tile.
void TestFaxMessageScreens::detailsListEveryFaxInOrderUntinted()
{
    const Json::Object shown = conversation(R"({"messages":[
        {"id":5,"direction":1,"sending_status":100,"latest_note":"Line busy.","created_at":"2024-03-05T14:07:00Z"},
        {"id":4,"direction":"1","sending_status":20,"latest_note":"Sent again.","preview":"https://f.example/4.pdf"},
        {"id":3,"direction":2,"latest_note":"Third."},
        {"id":2,"direction":2,"sending_status":5},
        {"id":1,"direction":2,"sending_status":0,"latest_note":"First."}]})");
    auto *details = push(new FaxDetailsScreen(shown));
    const QList<FaxMessageTile *> tiles = details->messageTiles();
    QCOMPARE(tiles.size(), 5);
    QStringList notes;
    for (FaxMessageTile *tile : tiles)
        notes.append(tile->noteLabel()->text());
    QCOMPARE(notes, (QStringList{"Line busy.", "Sent again.", "Third.", "", "First."}));
    // The date is a run of its own, so that it keeps its order under Arabic.
    QCOMPARE(tiles[0]->titleLabel()->text(),
             QStringLiteral("Incoming Date ") + BidiText::isolated(QStringLiteral("2024-03-05 02:07 PM")));
    // A missing date shows none; the text "1" is a sent fax.
    QCOMPARE(tiles[1]->titleLabel()->text(), QStringLiteral("Outgoing Date "));
    // The failure picture in its own colours.
    QCOMPARE(tiles[0]->icon().asset, QStringLiteral("assets/icons/fax/fail.png"));
    // An invalid colour means that no tint is laid over the picture.
    QVERIFY(!tiles[0]->icon().tint.isValid());

    // The preview button lies inside the tile but must open the document, not the details. The
    // page is popped before the next click, so that the conversation is on top again when the tile
    // itself is tried.
    QTest::mouseClick(tiles[1]->previewButton(), Qt::LeftButton);
    QCOMPARE(qobject_cast<PdfViewerFaxScreen *>(_navigator->top())->address(),
             QStringLiteral("https://f.example/4.pdf"));
    _navigator->pop();
    QTest::mouseClick(tiles[2], Qt::LeftButton);
    auto *opened = qobject_cast<FaxMessageDetailsScreen *>(_navigator->top());
    QVERIFY(opened);
    // The third tile has to hand over its own fax, id 3, together with the full conversation.
    QCOMPARE(Json::integer(opened->message(), "id"), 3);
    QCOMPARE(opened->conversation(), shown);
}

void TestFaxMessageScreens::messageDetails_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("fax");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("preview");

    // The contact line joins the client's name and the remote number with " : ". The state and the
    // owner come from the conversation, the note and the address from the fax.
    QTest::newRow("client and owner") << "{}" << message << "North Side Clinic : 5551234"
                                      << "Active"
                                      << "Ann Keller"
                                      << "Filed."
                                      << "https://files.example/fax-31.pdf";
    // A client without a name still counts as a client, so the separator stays and the line starts
    // with it. Compare the next row, where there is no client and only the number is left.
    QTest::newRow("client without a name, no owner") << R"({"client":{},"owner":{"id":12},"status":"10"})"
                                                     << R"({"id":31})"
                                                     << " : 5551234"
                                                     << "New"
                                                     << "N/A"
                                                     << ""
                                                     << "";
    QTest::newRow("no client") << R"({"client":null,"status":40})"
                               << R"({"id":31,"latest_note":null})"
                               << "5551234"
                               << "Spam"
                               << "Ann Keller"
                               << ""
                               << "";
}

void TestFaxMessageScreens::messageDetails()
{
    QFETCH(QString, extra);
    QFETCH(QString, fax);
    QFETCH(QString, contact);
    QFETCH(QString, state);
    QFETCH(QString, owner);
    QFETCH(QString, note);
    QFETCH(QString, preview);
    auto *details =
        push(new FaxMessageDetailsScreen(conversation(extra.toUtf8().constData()), record(fax.toUtf8().constData())));
    QCOMPARE(elidedText(details->contactLine()), contact);
    QCOMPARE(elidedText(details->stateText()), state);
    QCOMPARE(elidedText(details->ownerText()), owner);
    QCOMPARE(details->noteText()->text(), note);
    QCOMPARE(details->documentButton()->text(), QStringLiteral("Pdf Viewer"));
    // The viewer opens even when the fax has no address; it is the viewer's own button that deals
    // with an empty one.
    details->documentButton()->click();
    auto *page = qobject_cast<PdfViewerFaxScreen *>(_navigator->top());
    QVERIFY(page);
    QCOMPARE(page->address(), preview);
}

void TestFaxMessageScreens::emptySaveWarnsAndSendsNothing()
{
    NoteScreen *note = openNote();
    QVERIFY(note);
    // The field takes the focus without a click, but only after the screen has opened, hence the
    // wait.
    QTRY_COMPARE(note->focusWidget(), note->field());
    QVERIFY(!note->warningShown());
    QCOMPARE(note->field()->placeholderText(), QStringLiteral("Enter your note here..."));
    note->saveButton()->click();
    QTRY_VERIFY(note->warningShown());
    QVERIFY(note->warningRow()->isVisible());
    QVERIFY(labelTextsOf(note->warningRow()).contains(NoteScreen::requiredText));
    // A request sent by mistake would need a moment to arrive, so the count is taken after a short
    // pause.
    QTest::qWait(50);
    QVERIFY(edits().isEmpty());
    QCOMPARE(_navigator->top(), note);
}

// The warning is raised only by a failed save and lowered only by text that is more than blanks.
// The steps below walk through that in order, so moving one changes what the next one proves.
void TestFaxMessageScreens::warningFollowsTheTrimmedText()
{
    NoteScreen *note = openNote();
    // Typing before a save attempt leaves the flag alone.
    type(note, QStringLiteral("x"));
    note->field()->clear();
    QVERIFY(!note->warningShown());

    note->saveButton()->click();
    QVERIFY(note->warningShown());
    // Two blanks trim to nothing, so the warning stays. It goes with the "a", when the field holds
    // "  a".
    type(note, QStringLiteral("  "));
    QVERIFY(note->warningShown());
    type(note, QStringLiteral("a"));
    QVERIFY(!note->warningShown());
    // Deleting the letter again does not bring the warning back.
    note->field()->clear();
    QVERIFY(!note->warningShown());
    QVERIFY(edits().isEmpty());
}

void TestFaxMessageScreens::noteIsSentAsTyped_data()
{
    QTest::addColumn<QString>("fax");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("body");
    // Only a truly empty field is refused on saving. Three blanks pass and are sent untrimmed,
    // although the same blanks would not lift a warning already shown.
    QTest::newRow("three blanks") << message << "   "
                                  << R"({"latest_note":"   "})";
    QTest::newRow("text with blanks around") << message << " Call back Monday "
                                             << R"({"latest_note":" Call back Monday "})";
    // The id is text here and must reach the query as 31 all the same.
    QTest::newRow("message without a note") << R"({"id":"31"})"
                                            << "First note"
                                            << R"({"latest_note":"First note"})";
}

void TestFaxMessageScreens::noteIsSentAsTyped()
{
    QFETCH(QString, fax);
    QFETCH(QString, typed);
    QFETCH(QString, body);
    NoteScreen *note = openNote(fax.toUtf8().constData());
    type(note, typed);
    note->saveButton()->click();
    QTRY_COMPARE(edits().size(), 1);
    // The record is named in the query, and the body holds nothing but the note. The exact
    // comparison would fail if another field were sent along.
    QCOMPARE(edits().first().query.queryItemValue(QStringLiteral("model")), QStringLiteral("FaxMsg"));
    QCOMPARE(edits().first().query.queryItemValue(QStringLiteral("id")), QStringLiteral("31"));
    QCOMPARE(QString::fromUtf8(edits().first().body), body);
    QCOMPARE(edits().first().header("Authorization"), QByteArray("Bearer tok"));
    // Back on the message details, which still show the note they were opened with.
    QTRY_VERIFY(qobject_cast<FaxMessageDetailsScreen *>(_navigator->top()));
    auto *details = qobject_cast<FaxMessageDetailsScreen *>(_navigator->top());
    // The details keep the record they were built with, so they show "Filed.", or nothing for the
    // fax without a note, and not the text just saved.
    QCOMPARE(details->noteText()->text(), Json::text(record(fax.toUtf8().constData()), "latest_note"));
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("Updated successfully"));
}

void TestFaxMessageScreens::refusedOrRateLimitedNoteStays_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("bar");
    QTest::newRow("422") << ScriptedAnswer::jsonText(422, R"({"message":"The latest note is invalid."})")
                         << "Something went wrong. Please try again.";
    QTest::newRow("429") << ScriptedAnswer::jsonText(429, R"({"message":"Too Many Attempts."})")
                         << "Too many attempts. Please wait one minute before trying again.";
}

// The server did answer in both rows, so the note is not put in the queue. The screen stays open
// with the text, ready for another try.
void TestFaxMessageScreens::refusedOrRateLimitedNoteStays()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, bar);
    _api.server->script("POST", editRoute, answer);
    NoteScreen *note = openNote();
    type(note, QStringLiteral("Keep me"));
    note->saveButton()->click();
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars.first().text, bar);
    // The screen must still be there after a pause; a late close would be missed if this were
    // checked at once.
    QTest::qWait(50);
    QCOMPARE(_navigator->top(), note);
    QCOMPARE(note->field()->toPlainText(), QStringLiteral("Keep me"));
    QVERIFY(!note->saving());
    QVERIFY(run(QueueSystem::getAllItems()).value().isEmpty());
    // The red background is compared for the general error only, so the row for too many attempts
    // does not fix its colour.
    if (bar.startsWith(u"Something"))
        QCOMPARE(_api.messenger->bars.first().background.rgba(), QRgb(0xFFF44336));
}

void TestFaxMessageScreens::unreachableServerQueuesTheNoteAndCloses()
{
    // The connection is reset without an answer. Unlike a refusal, this puts the edit in the queue
    // and closes the screen as if it had been saved.
    _api.server->script("POST", editRoute, ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    NoteScreen *note = openNote();
    const QPointer<NoteScreen> watched(note);
    type(note, QStringLiteral("Resend at noon"));
    note->saveButton()->click();
    QTRY_VERIFY(qobject_cast<FaxMessageDetailsScreen *>(_navigator->top()));
    // The guarded pointer turns null once the note screen is deleted, so it is gone and not merely
    // covered.
    QTRY_VERIFY(!watched);
    const QList<QueueItem> queued = run(QueueSystem::getAllItems()).value();
    QCOMPARE(queued.size(), 1);
    // The queued item holds what the request would have: the model, the record id and the same
    // body, so nothing is needed from the closed screen to send it later.
    QCOMPARE(queued.first().model, QStringLiteral("FaxMsg"));
    QCOMPARE(QueueItem::recordIdText(queued.first().recordId), QStringLiteral("31"));
    QCOMPARE(written(queued.first().requestBody), QStringLiteral(R"({"latest_note":"Resend at noon"})"));
}

void TestFaxMessageScreens::noTokenKeepsTheScreen()
{
    // Without a stored token the save ends with the general error before any request is made, and
    // nothing the user typed is lost.
    QVERIFY(run(CacheHelper::removeData(QStringLiteral("token"))));
    NoteScreen *note = openNote();
    type(note, QStringLiteral("No token"));
    note->saveButton()->click();
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars.first().text, QStringLiteral("Something went wrong. Please try again."));
    QCOMPARE(_api.messenger->bars.first().background.rgba(), QRgb(0xFFF44336));
    QCOMPARE(_navigator->top(), note);
    QCOMPARE(note->field()->toPlainText(), QStringLiteral("No token"));
    QVERIFY(edits().isEmpty());
}

void TestFaxMessageScreens::secondSaveDuringASaveIsIgnored()
{
    // The answer takes 300 ms, which leaves the first save running while the button is clicked a
    // second time.
    _api.server->script("POST", editRoute, ScriptedAnswer::jsonText(200, R"({"status":true})").after(300ms));
    NoteScreen *note = openNote();
    type(note, QStringLiteral("Once"));
    note->saveButton()->click();
    QTRY_VERIFY(note->saving());
    note->saveButton()->click();
    QTRY_VERIFY(qobject_cast<FaxMessageDetailsScreen *>(_navigator->top()));
    // The wait is longer than the delay of the answer, so a second request or a second close would
    // have shown itself by now.
    QTest::qWait(400);
    QCOMPARE(edits().size(), 1);
    // The note screen closed, and nothing else with it.
    QCOMPARE(_navigator->depth(), 2);
}

void TestFaxMessageScreens::cancelDiscardsTheText()
{
    NoteScreen *note = openNote();
    type(note, QStringLiteral("Draft"));
    note->cancelButton()->click();
    QTRY_VERIFY(qobject_cast<FaxMessageDetailsScreen *>(_navigator->top()));
    auto *details = qobject_cast<FaxMessageDetailsScreen *>(_navigator->top());
    // Opening the note again gives a new screen. It starts empty and without a warning, so the
    // draft was kept nowhere.
    QTest::mouseClick(details->addNoteButton(), Qt::LeftButton);
    auto *again = qobject_cast<NoteScreen *>(_navigator->top());
    QVERIFY(again);
    QCOMPARE(again->field()->toPlainText(), QString());
    QVERIFY(!again->warningShown());
    QVERIFY(edits().isEmpty());
}

// Only complete http and https addresses may reach the launcher. Other schemes, an address without
// a scheme and one that does not parse are all turned down.
void TestFaxMessageScreens::previewOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("relative") << "fax/documents/a.pdf" << false;
    QTest::newRow("mailto") << "mailto:ann@example.com" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("not an address") << "https://exa mple.com/%zz" << false;
    QTest::newRow("https") << "https://files.example/fax-31.pdf" << true;
    QTest::newRow("http") << "http://127.0.0.1:8765/storage/fax/a.pdf" << true;
}

void TestFaxMessageScreens::previewOpensOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    RecordingUrlLauncher launcher;
    auto *page = push(new PdfViewerFaxScreen(address));
    QCOMPARE(page->title(), QStringLiteral("PDF Viewer"));
    QVERIFY(labelTextsOf(page).contains(QStringLiteral("The file will be saved to Downloads.")));
    // Two clicks show that each is handled anew: a good address is launched twice, a bad one
    // brings up two message bars.
    page->previewButton()->click();
    page->previewButton()->click();
    if (opens) {
        QCOMPARE(launcher.opened, (QList<QUrl>{QUrl(address), QUrl(address)}));
        QVERIFY(_api.messenger->bars.isEmpty());
    } else {
        QVERIFY(launcher.opened.isEmpty());
        QCOMPARE(_api.messenger->bars.size(), 2);
        QCOMPARE(_api.messenger->bars.first().text, QStringLiteral("Could not open the link."));
        QCOMPARE(_api.messenger->bars.first().duration, 4000ms);
    }
    // Neither outcome closes the page.
    QCOMPARE(_navigator->top(), page);
}

void TestFaxMessageScreens::previewCloseIconLaunchesNothing()
{
    RecordingUrlLauncher launcher;
    auto *page = push(new PdfViewerFaxScreen(QStringLiteral("https://files.example/fax-31.pdf")));
    // The key changes when a button gets a different icon, so equal keys before and after the turn
    // to right-to-left show that it was left alone. An arrow would have to be mirrored there.
    QTRY_VERIFY(page->backButton()->isVisible());
    // The close icon stays a close icon when the direction turns.
    const qint64 closeIcon = page->backButton()->icon().cacheKey();
    page->setLayoutDirection(Qt::RightToLeft);
    QCOMPARE(page->backButton()->icon().cacheKey(), closeIcon);
    QCOMPARE(page->backButton()->property("backArrow"), QVariant(false));
    page->backButton()->click();
    QTRY_COMPARE(_navigator->top(), _first);
    // The launcher records what it was asked about as well as what it opened; closing the page
    // must not even ask.
    QVERIFY(launcher.asked.isEmpty());
    QVERIFY(launcher.opened.isEmpty());
}

QTEST_MAIN(TestFaxMessageScreens)
#include "test_fax_message_screens.moc"
