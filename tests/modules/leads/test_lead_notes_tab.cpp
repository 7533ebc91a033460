// The notes tab of the lead details against the stand-in backend: the note
// date on a fixed clock, initials and colours, the avatar row and its dialog,
// the change line, the panels and the pager, and the note's details sheet
// with its voice note.
#include "Api/sync_stream_manager.h"
#include "core/translations/app_translations.h"
#include "modules/leads/leads_details_screen.h"
#include "modules/leads/leads_notes_create_screen.h"
#include "platform/navigator.h"
#include "shared/components/html_view.h"
#include "shared/components/list_frame.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "widgets/chat/windows_audio_player.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QString fetchPath = QStringLiteral("/api/fetchData");
const QString employeesPath = QStringLiteral("/api/getEmployees");
// The ages in this test are measured from this moment: a note of 10:30 UTC on the same day is 90
// minutes old on any machine.
const QDateTime fixedNow(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC);
const char *lead = R"({"id":57,"name":"Ann Lee","assign_type":"0","assign_to":[]})";

// Expected texts go through the same translation lookup as the screen, so the tests do not fix the
// words of one language.
QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, 2));
}

// Builds the answer to a notes request. A negative total means the number of rows, so two rows
// give 2; a total of 0 is kept as 0. The page numbers are passed on unchecked, which lets a test
// claim pages that it does not supply.
QByteArray page(const char *data, int current = 1, int last = 1, int total = -1)
{
    const Json::Value rows = parsed(data);
    return written(Json::Object{{"data", rows},
                                {"current_page", current},
                                {"last_page", last},
                                {"total", total < 0 ? std::int64_t(rows.as_array().size()) : total}})
        .toUtf8();
}

QStringList avatarNames(QWidget *in)
{
    QStringList names;
    for (QWidget *avatar : in->findChildren<QWidget *>(QStringLiteral("avatar")))
        names.append(avatar->property("name").toString());
    return names;
}

} // namespace

// A test hands open() the notes the server is to answer with, gets the lead details screen with
// its notes tab chosen, and finds the widgets there by object name and the cards by note id.
// Dialogs and sheets are read from the top of the navigator, which is also how a test sees that
// one has opened or closed. The initials and colours need no screen, as they are called on the
// class.
class TestLeadNotesTab : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void formatDate_data();
    void formatDate();
    void initials_data();
    void initials();
    void colours();
    void avatarRow();
    void changeLine_data();
    void changeLine();
    void emptyPanelAndFooter();
    void pagerInTheMiddle();
    void errorPanelRetries();
    void voiceNote();
    void addOpensTheForm();

private:
    LeadsDetailsScreen *open(const QByteArray &notes);
    QWidget *card(int id) const;

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    // A child of _window, which deletes it; the pointer is stale once cleanup() has reset the
    // window.
    Navigator *_navigator = nullptr;
    // Turns null by itself when the screen is deleted, which open() relies on while it waits.
    QPointer<LeadsDetailsScreen> _screen;
};

// Runs before each test function and each data row, so scripted answers and recorded requests do
// not carry over. The window is built last, when the server, the logger and the sync manager it
// may need are in place.
void TestLeadNotesTab::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    for (const char *path : {"/api/getLeadsStatus", "/api/getTeamNames", "/api/getCountries"})
        _api.server->script("GET", QLatin1String(path), ScriptedAnswer::jsonText(200, "{}"));
    // Employee 15 has no name, for the case of a notified person who cannot be shown. The list's
    // order matters as well: the avatars follow it.
    _api.server->script("GET", employeesPath,
                        ScriptedAnswer::jsonText(200, R"({"3":"Ann Keller","7":"Bob Tremblay","9":"Lina Sato",)"
                                                      R"("11":"Omar Haddad","13":"Sam Ortega","15":null})"));
    _window = std::make_unique<QWidget>();
    _window->resize(1280, 900);
    _navigator = new Navigator(_window.get());
    _navigator->resize(1280, 900);
    // Makes this navigator the one reached through the static key. cleanup() has to clear it
    // before the window is deleted, or the key would point at a dead widget.
    Navigator::setNavigatorKey(_navigator);
    _navigator->open(new QWidget);
    _window->show();
}

// The order counts: the key is cleared before the window takes the navigator with it, then the
// event loop settles so that pending work ends while the sync manager and the server still exist.
// The logger goes last, so the other steps can still write to it.
void TestLeadNotesTab::cleanup()
{
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

// The answer is scripted before the screen is built, so its first request already finds it.
// Returns nullptr if the lead or its notes are still loading after ten seconds, which is why
// callers wrap the call in QVERIFY.
LeadsDetailsScreen *TestLeadNotesTab::open(const QByteArray &notes)
{
    _api.server->script("POST", fetchPath, ScriptedAnswer::jsonText(200, notes.constData()));
    // The last argument is the screen's clock; with it fixed, the age of a note does not depend on
    // the day the test runs.
    _screen = new LeadsDetailsScreen(
        parsed(lead).as_object(), [] {}, nullptr, [] { return fixedNow; });
    _navigator->open(_screen);
    // The pointer is tested first because the screen could be deleted while the event loop runs.
    if (!QTest::qWaitFor([this] { return _screen && !_screen->isLoading() && !_screen->dataFetcher().loading(); },
                         10000))
        return nullptr;
    _screen->tabs()->setCurrentIndex(1);
    return _screen;
}

// Compares ids as text, so it does not matter whether the property holds a number or a string.
// Gives nullptr while the card is not built, so tests wait for a card before they look inside it.
QWidget *TestLeadNotesTab::card(int id) const
{
    for (QWidget *card : _screen->notesTab()->findChildren<QWidget *>(QStringLiteral("noteCard"))) {
        if (card->property("noteId").toString() == QString::number(id))
            return card;
    }
    return nullptr;
}

void TestLeadNotesTab::formatDate_data()
{
    QTest::addColumn<QVariant>("createdAt"); // null: absent
    QTest::addColumn<QString>("shown");
    // 10:30 to 12:00 is an hour and a half, and only whole hours are counted.
    QTest::newRow("90 minutes") << QVariant(QStringLiteral("2024-03-15T10:30:00Z"))
                                << QStringLiteral("1 ") + translated("Resources.Selects.hours");
    // Under a minute gives 0 minutes. The row also covers a time with fractions of a second.
    QTest::newRow("30 seconds") << QVariant(QStringLiteral("2024-03-15T11:59:30.000000Z"))
                                << QStringLiteral("0 ") + translated("Resources.Selects.minutes");
    // Three days and one hour counts as 3. The date and time are parted by a blank instead of a T,
    // and the expected text has two blanks after the number.
    QTest::newRow("3 days") << QVariant(QStringLiteral("2024-03-12 11:00:00Z"))
                            << QStringLiteral("3  ") + translated("Resources.Selects.days");
    // Ten days back is shown as a date and not as an age: day, month, year, without leading zeros.
    QTest::newRow("10 days, UTC") << QVariant(QStringLiteral("2024-03-05T12:00:00Z")) << QStringLiteral("5/3/2024");
    // 23:30 at -05:00 is already the 6th in UTC.
    QTest::newRow("offset taken in UTC") << QVariant(QStringLiteral("2024-03-05T23:30:00-05:00"))
                                         << QStringLiteral("6/3/2024");
    // A time without a zone is taken as local and keeps its local date. Converting it to UTC would
    // give the 4th on a machine at +13:00, where local noon is 23:00 the day before.
    const QDateTime localNoon(QDate(2024, 3, 5), QTime(12, 0), Qt::LocalTime);
    QTest::newRow("no zone, local") << QVariant(QStringLiteral("2024-03-05T12:00:00"))
                                    << QStringLiteral("%1/%2/%3")
                                           .arg(localNoon.date().day())
                                           .arg(localNoon.date().month())
                                           .arg(localNoon.date().year());
    // Text that is not a date is shown as it came.
    QTest::newRow("unreadable") << QVariant(QStringLiteral("soon")) << QStringLiteral("soon");
    QTest::newRow("absent") << QVariant() << QString();
}

void TestLeadNotesTab::formatDate()
{
    QFETCH(QVariant, createdAt);
    QVERIFY(open(page("[]")));
    // A null variant becomes nullopt, so an absent date stays distinct from an empty text.
    const std::optional<QString> text = createdAt.isNull() ? std::nullopt : std::optional(createdAt.toString());
    QTEST(_screen->_formatDate(text), "shown");
}

void TestLeadNotesTab::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::newRow("two words") << "John Smith"
                               << "JS";
    // Only the first two words count.
    QTest::newRow("three words") << "Mary Ann Lee"
                                 << "MA";
    // A single word gives its first two letters in capitals, or just the one if there is no
    // second.
    QTest::newRow("one word") << "john"
                              << "JO";
    QTest::newRow("one letter") << "J"
                                << "J";
    QTest::newRow("blanks") << "   "
                            << "?";
    QTest::newRow("empty") << ""
                           << "?";
    // Splitting at each blank leaves an empty piece between the two; it must be skipped, or the
    // second initial would be lost.
    QTest::newRow("two blanks between") << "Ann  Lee"
                                        << "AL";
}

void TestLeadNotesTab::initials()
{
    QFETCH(QString, name);
    QTEST(LeadsDetailsScreen::_getInitials(name), "initials");
}

void TestLeadNotesTab::colours()
{
    // Fixes the colour of one name, so a change in how colours are picked shows up here.
    QCOMPARE(LeadsDetailsScreen::_getColorFromName(QStringLiteral("abc")).rgba(), 0xFF3F51B5u);
    // "ad" and "bc" both add up to 197.
    QCOMPARE(LeadsDetailsScreen::_getColorFromName(QStringLiteral("ad")),
             LeadsDetailsScreen::_getColorFromName(QStringLiteral("bc")));
    const QColor darker = LeadsDetailsScreen::_darken(QColor::fromRgba(0xFF3F51B5));
    // Darkening takes 0.2 off the HSL lightness. The margin allows for rounding when the colour is
    // converted.
    QVERIFY(qAbs(darker.toHsl().lightnessF() - (QColor::fromRgba(0xFF3F51B5).toHsl().lightnessF() - 0.2)) < 0.01);
    // Black has no lightness left to take, so the result stops at 0 and does not go negative.
    QCOMPARE(LeadsDetailsScreen::_darken(QColor(Qt::black)).toHsl().lightnessF(), 0.0f);
}

void TestLeadNotesTab::avatarRow()
{
    // The first note names its people as 13, 3, 11, 7, 9, to show that the row does not follow the
    // note's own order. The third mixes an unknown id, the nameless employee, and ids given as
    // number and as text.
    QVERIFY(open(page(R"([{"id":1,"notes":"a","notify":["13","3","11","7","9"]},)"
                      R"({"id":2,"notes":"b","notify":["3","7","9"]},)"
                      R"({"id":3,"notes":"c","notify":["99","15",9,"3"]},)"
                      R"({"id":4,"notes":"d","notify":[]}])")));
    QTRY_VERIFY(card(1));

    QWidget *five = card(1)->findChild<QWidget *>(QStringLiteral("employeesAvatar"));
    QVERIFY(five);
    QCOMPARE(avatarNames(five), (QStringList{"Ann Keller", "Bob Tremblay", "Lina Sato"}));
    // Five people less the three shown leaves 2 for the counter.
    QCOMPARE(five->findChild<QLabel *>(QStringLiteral("remainingCounter"))->text(), QStringLiteral("+2"));
    click(five);
    QTRY_COMPARE(_navigator->top()->objectName(), QStringLiteral("allEmployeesDialog"));
    QWidget *dialog = _navigator->top();
    QStringList listed;
    for (QLabel *name : dialog->findChildren<QLabel *>(QStringLiteral("employeeName")))
        listed.append(name->text());
    // The dialog lists all five, including the three already in the row, in the order of the
    // employee list.
    QCOMPARE(listed, (QStringList{"Ann Keller", "Bob Tremblay", "Lina Sato", "Omar Haddad", "Sam Ortega"}));
    // Inside the dialog the avatars carry no tooltip, unlike those in the row, since each name is
    // written out.
    for (QWidget *avatar : dialog->findChildren<QWidget *>(QStringLiteral("avatar")))
        QVERIFY(avatar->toolTip().isEmpty());
    click(dialog->findChild<QPushButton *>(QStringLiteral("closeDialog")));
    QTRY_COMPARE(_navigator->top(), _screen.data());

    QWidget *three = card(2)->findChild<QWidget *>(QStringLiteral("employeesAvatar"));
    QCOMPARE(avatarNames(three).size(), 3);
    // Exactly three people fit, so there is no counter, and the click below must open nothing.
    QVERIFY(!three->findChild<QLabel *>(QStringLiteral("remainingCounter")));
    click(three);
    // There is no signal for something that does not happen, so a dialog gets 50 ms to appear.
    QTest::qWait(50);
    QCOMPARE(_navigator->top(), _screen.data());

    // Unknown ids and the blank name are skipped; the employee list's order, ids as text.
    QWidget *mixed = card(3)->findChild<QWidget *>(QStringLiteral("employeesAvatar"));
    QCOMPARE(avatarNames(mixed), (QStringList{"Ann Keller", "Lina Sato"}));
    QCOMPARE(mixed->findChild<QWidget *>(QStringLiteral("avatar"))->toolTip(), QStringLiteral("Ann Keller"));
    // A note that notifies nobody has no avatar row at all, not an empty one.
    QVERIFY(!card(4)->findChild<QWidget *>(QStringLiteral("employeesAvatar")));
}

// The line is the label's rich text: the attribute, then the old value struck through if there is
// one, then the new value. The comparison is exact, so styles and blanks count too.
void TestLeadNotesTab::changeLine_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("line"); // empty: no change line
    QTest::newRow("new value only") << R"({"id":1,"change_attribute":"status","new_value":"Won"})"
                                    << R"(<b>status: </b><b style="color:#1976d2">Won</b>)";
    QTest::newRow("old and new")
        << R"({"id":1,"change_attribute":"status","old_value":"New","new_value":"Won"})"
        << R"(<b>status: </b><s style="color:#9e9e9e">New → </s><b style="color:#1976d2">Won</b>)";
    // An old value given as a number is shown as text, and a missing new value leaves an empty
    // bold part.
    QTest::newRow("no new value") << R"({"id":1,"change_attribute":"stage","old_value":3})"
                                  << R"(<b>stage: </b><s style="color:#9e9e9e">3 → </s><b style="color:#1976d2"></b>)";
    // Both the attribute and the value are escaped before the tags are put round them, so markup
    // in a note shows as plain characters.
    QTest::newRow("markup escaped") << R"({"id":1,"change_attribute":"<i>x</i>","new_value":"a&b"})"
                                    << R"(<b>&lt;i&gt;x&lt;/i&gt;: </b><b style="color:#1976d2">a&amp;b</b>)";
    // Without an attribute there is no line, even though a new value is present.
    QTest::newRow("no attribute") << R"({"id":1,"new_value":"Won"})" << QString();
}

void TestLeadNotesTab::changeLine()
{
    QFETCH(QString, note);
    QVERIFY(open(page(("[" + note + "]").toUtf8().constData())));
    QTRY_VERIFY(card(1));
    auto *shown = card(1)->findChild<QLabel *>(QStringLiteral("changeLine"));
    QFETCH(QString, line);
    // An empty expectation means that the label is not built. In the other case a missing label is
    // read as empty text, so the comparison fails instead of reaching through a null pointer.
    if (line.isEmpty())
        QVERIFY(!shown);
    else
        QCOMPARE(shown ? shown->text() : QString(), line);
}

void TestLeadNotesTab::emptyPanelAndFooter()
{
    QVERIFY(open(page("[]", 1, 1, 0)));
    QWidget *tab = _screen->notesTab();
    QVERIFY(tab->findChild<QWidget *>(QStringLiteral("notesEmpty")));
    auto *footer = tab->findChild<ListFooter *>(QStringLiteral("notesFooter"));
    QCOMPARE(footer->label()->text(), QStringLiteral("Showing 1-1 of 0 results"));
    QCOMPARE(footer->pageLabel()->text(), QStringLiteral("1 / 1"));
    // Page 1 is both first and last, so neither button has anywhere to go.
    QVERIFY(!footer->previousButton()->isEnabled());
    QVERIFY(!footer->nextButton()->isEnabled());
}

void TestLeadNotesTab::pagerInTheMiddle()
{
    QVERIFY(open(page(R"([{"id":1,"notes":"<p>One</p>"},{"id":2,"notes":"<p>Two</p>"}])", 2, 3, 6)));
    auto *footer = _screen->notesTab()->findChild<ListFooter *>(QStringLiteral("notesFooter"));
    QTRY_COMPARE(footer->label()->text(), QStringLiteral("Showing 2-3 of 6 results"));
    // Page 2 of 3 has a page on either side, so both buttons work.
    QVERIFY(footer->previousButton()->isEnabled());
    QVERIFY(footer->nextButton()->isEnabled());
    QVERIFY(card(1) && card(2));
    QVERIFY(!_screen->notesTab()->findChild<QWidget *>(QStringLiteral("notesEmpty")));
}

void TestLeadNotesTab::errorPanelRetries()
{
    QVERIFY(open(page("[]")));
    // The error is set on the fetcher itself, so no failing answer is needed to bring up the
    // panel.
    _screen->dataFetcher().setError();
    QWidget *tab = _screen->notesTab();
    QTRY_VERIFY(tab->findChild<QWidget *>(QStringLiteral("notesError")));
    // Counted once the panel is up, so only requests made after this point can raise the number.
    // The check below asks for more, not for exactly one more.
    const qsizetype asked = _api.server->requestsTo(fetchPath).size();
    // Replaces the empty page before the click; card 5 can therefore come only from the retry.
    _api.server->script("POST", fetchPath,
                        ScriptedAnswer::jsonText(200, page(R"([{"id":5,"notes":"x"}])").constData()));
    click(tab->findChild<QPushButton *>(QStringLiteral("retry")));
    QTRY_VERIFY(card(5));
    QVERIFY(_api.server->requestsTo(fetchPath).size() > asked);
    QTRY_VERIFY(!tab->findChild<QWidget *>(QStringLiteral("notesError")));
}

void TestLeadNotesTab::voiceNote()
{
    const QString voicePath = QStringLiteral("/api/lead-notes/8/voice-note");
    // The 404 is enough: the test wants to see the player's request, not to hear a sound.
    _api.server->script("GET", voicePath, ScriptedAnswer::jsonText(404, "{}"));
    QVERIFY(open(page(R"([{"id":7,"notes":"<p>a</p>","voice_note":""},)"
                      R"({"id":8,"notes":"<script>x()</script><p>b</p>","voice_note":"v/8.m4a","notify":["3"],)"
                      R"("created_at":"2024-03-15T11:00:00Z"}])")));
    QTRY_VERIFY(card(8));
    // An empty "voice_note" counts as no recording: neither the mark on the card nor the player in
    // the sheet appears.
    QVERIFY(!card(7)->findChild<QLabel *>(QStringLiteral("voiceMark")));
    QVERIFY(card(8)->findChild<QLabel *>(QStringLiteral("voiceMark")));
    QVERIFY(card(8)->findChild<HtmlView *>(QStringLiteral("noteHtml")));

    click(card(7));
    QTRY_COMPARE(_navigator->top()->objectName(), QStringLiteral("noteDetailsSheet"));
    QVERIFY(!_navigator->top()->findChild<WindowsAudioPlayerWidget *>());
    click(_navigator->top()->findChild<QToolButton *>(QStringLiteral("closeSheet")));
    // The first sheet must be gone before the next card is clicked, or the check for a details
    // sheet on top would pass with the old one.
    QTRY_COMPARE(_navigator->top(), _screen.data());

    click(card(8));
    QTRY_COMPARE(_navigator->top()->objectName(), QStringLiteral("noteDetailsSheet"));
    QWidget *sheet = _navigator->top();
    auto *player = sheet->findChild<WindowsAudioPlayerWidget *>();
    QVERIFY(player);
    // The address is built from the note's id and not from the stored "v/8.m4a". The base address
    // ends in a slash, so the rest is added without one.
    QCOMPARE(player->address(), _api.server->baseUrl().toString() + QStringLiteral("api/lead-notes/8/voice-note"));
    QTRY_COMPARE(_api.server->requestsTo(voicePath).size(), 1);
    // The player fetches the recording itself and has to send the login token with the request.
    QCOMPARE(_api.server->requestsTo(voicePath).front().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(avatarNames(sheet->findChild<QWidget *>(QStringLiteral("avatarStrip"))),
             QStringList{QStringLiteral("Ann Keller")});
    // Created at 11:00, one hour before the fixed noon, so the sheet shows the same kind of age as
    // formatDate() expects.
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("detailValue"))->text(),
             QStringLiteral("1 ") + translated("Resources.Selects.hours"));
    // The script is shown as nothing.
    QVERIFY(!sheet->findChild<HtmlView *>(QStringLiteral("noteHtml"))->toPlainText().contains(QStringLiteral("x()")));
}

void TestLeadNotesTab::addOpensTheForm()
{
    QVERIFY(open(page("[]")));
    click(_screen->notesTab()->findChild<QToolButton *>(QStringLiteral("addNote")));
    // The form has to be on top as soon as the click returns. The cast gives null for any other
    // page, which the next line catches.
    auto *form = qobject_cast<LeadsNotesCreateScreen *>(_navigator->top());
    QVERIFY(form);
    // The whole lead is handed on, not just its id; the form takes its header from the name in it.
    QCOMPARE(form->lead(), parsed(lead).as_object());
    QCOMPARE(form->header()->text(), QStringLiteral("Ann Lee"));
}

QTEST_MAIN(TestLeadNotesTab)
#include "test_lead_notes_tab.moc"
