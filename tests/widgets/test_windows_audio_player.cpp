// The voice-note card: time texts, the slider and the button on a scripted
// player, the lead-note answers and their temporary file, the chat fetch,
// and one real playback where the machine has a media backend.
#include "demo_backend.h"
#include "support/api_fixture.h"
#include "support/fake_audio_playback.h"
#include "wave_file.h"
#include "widgets/chat/windows_audio_player.h"

#include <QApplication>
#include <QAudioOutput>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>

using namespace std::chrono_literals;

// Lets whole scripted answers and player states stand as columns in the data tables.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(AudioPlayback::State)

namespace {

// Upper limit for a card to finish loading. It has to stay above the client's own time-out,
// because the row with the hanging answer waits for that to run out.
constexpr int loadWaitMs = 15000;
const QString leadNotePath = QStringLiteral("/api/lead-notes/7/voice-note");
const QString chatAudioPath = QStringLiteral("/storage/chat/audio/note.wav");

// The headers Qt's HTTP client adds to every request by itself.
const QStringList transportHeaders = {QStringLiteral("host"),
                                      QStringLiteral("connection"),
                                      QStringLiteral("content-length"),
                                      QStringLiteral("accept-encoding"),
                                      QStringLiteral("accept-language"),
                                      QStringLiteral("user-agent")};

// Returns the names in lower case and sorted, so a comparison depends neither on the spelling nor
// on the order in which the client sent them.
QStringList applicationHeaders(const RecordedRequest &request)
{
    QStringList names;
    for (const auto &[name, value] : request.headers) {
        const QString lower = QString::fromLatin1(name).toLower();
        if (!transportHeaders.contains(lower))
            names.append(lower);
    }
    names.sort();
    return names;
}

// Run as a child: can this machine make a media player at all? A backend
// without its plugins may crash in the player's constructor, so the test
// asks a separate process first.
int mediaProbe(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QMediaPlayer player;
    QAudioOutput output;
    player.setAudioOutput(&output);
    // The reason goes to standard output and the exit code says that there is one;
    // missingMediaBackend() reads both in the parent process.
    if (!player.isAvailable()) {
        std::puts("Qt Multimedia has no media backend here");
        return 1;
    }
    return 0;
}

// Why the real player cannot be tried here; empty when it can.
QString missingMediaBackend()
{
    // A static local: the probe runs once, at the first call, and later rows reuse its answer.
    static const QString reason = [] {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Added behind the options already set, so those stay in force. A leak report at the
        // child's exit would change its exit code and look like a missing backend.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        probe.setProcessEnvironment(environment);
        // Starts this same program again; main() recognises the argument and runs mediaProbe() in
        // place of the tests.
        probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--media-probe")});
        // Also false when the child could not be started at all.
        if (!probe.waitForFinished(120000))
            return QStringLiteral("the media backend probe did not finish");
        // Asked before the exit code, which means something only after a normal exit.
        if (probe.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("Qt Multimedia's backend crashes on making a player "
                                  "(GStreamer without gstreamer1.0-plugins-base?)");
        if (probe.exitCode() != 0)
            return QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
        return QString();
    }();
    return reason;
}

} // namespace

// Each test scripts the server's answer, shows a card, waits until it has stopped loading and then
// reads the card and the calls its scripted player noted. init() sets up a server, a temporary
// folder and the fake players for each row, and cleanup() takes them down again. Loading itself
// leaves calls behind, an open followed by play and pause, so tests that look at later calls clear
// the list first or skip its beginning.
class TestWindowsAudioPlayer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void formatDuration_data();
    void formatDuration();
    void sliderHoldsTheWholeSecondsInRange_data();
    void sliderHoldsTheWholeSecondsInRange();
    void dragSeeksAtOnceToTheWholeSecond();
    void playPauseIsIgnoredWhileLoading();
    void playPauseByPlayerState_data();
    void playPauseByPlayerState();
    void leadNoteAnswers_data();
    void leadNoteAnswers();
    void leadNoteRequestCarriesTokenAndAcceptOnly();
    void answerAfterClosingWritesNothing();
    void chatAudioIsFetchedWithoutApplicationHeaders();
    void chatAudioNotFoundShowsAudioError();
    void playerFailureShowsItsDescription_data();
    void playerFailureShowsItsDescription();
    void demoVoiceNoteIsAWaveFile();
    void realPlayerShowsTheLength_data();
    void realPlayerShowsTheLength();

private:
    // Plain joining of texts: mid(1) drops the leading slash, so "/storage/x" is added as
    // "storage/x" and the base address has to bring the slash.
    QString address(const QString &path) const { return _api.server->baseUrl().toString() + path.mid(1); }
    // A shown card; its loading has started.
    std::unique_ptr<WindowsAudioPlayerWidget> shownCard(const QString &path, bool leadNote);
    // A chat card whose audio loaded, on a scripted player.
    std::unique_ptr<WindowsAudioPlayerWidget> readyCard();
    QStringList voiceNoteFiles() const;

    ApiFixture _api;
    std::unique_ptr<QTemporaryDir> _temp;
    // The value of TMPDIR from before the test; null means that it was not set.
    QByteArray _savedTemp;
    // While this object lives, cards get scripted players. The real playback test lets go of it to
    // get the real one.
    std::unique_ptr<FakeAudioPlayers> _players;
};

void TestWindowsAudioPlayer::init()
{
    QVERIFY(_api.setUp());
    // The temporary folder of the test, so the written notes can be counted.
    _temp = std::make_unique<QTemporaryDir>();
    _savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", _temp->path().toLocal8Bit());
    // Fails at once where the variable does not move Qt's temporary folder. Otherwise the file
    // counts would look in an empty folder and pass without reason.
    QCOMPARE(QDir::tempPath(), QDir(_temp->path()).canonicalPath());
    _players = std::make_unique<FakeAudioPlayers>();
}

void TestWindowsAudioPlayer::cleanup()
{
    // Work still under way gets the chance to end while the server and the players are there; the
    // second call does the same for what the teardown leaves behind.
    settleEventLoop();
    _players.reset();
    _api.tearDown();
    settleEventLoop();
    // Null and empty differ here: a variable that was not set is removed again, not left behind as
    // an empty one.
    if (_savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", _savedTemp);
    // Last, because this deletes the folder together with the notes in it, and the environment
    // must no longer point there.
    _temp.reset();
}

// Does not wait for the loading, so the route has to be scripted before the call. The card has no
// parent: the returned pointer owns it, and resetting that pointer destroys the card.
std::unique_ptr<WindowsAudioPlayerWidget> TestWindowsAudioPlayer::shownCard(const QString &path, bool leadNote)
{
    auto card = std::make_unique<WindowsAudioPlayerWidget>(address(path), leadNote);
    card->show();
    return card;
}

// Gives null when the loading takes too long or ends in an error. QVERIFY cannot be used in a
// function that returns a value, so the callers check the pointer.
std::unique_ptr<WindowsAudioPlayerWidget> TestWindowsAudioPlayer::readyCard()
{
    _api.server->script("GET", chatAudioPath, ScriptedAnswer::text(200, toneWave(100ms), "audio/wav"));
    std::unique_ptr<WindowsAudioPlayerWidget> card = shownCard(chatAudioPath, false);
    if (!QTest::qWaitFor([&] { return !card->isLoading(); }, loadWaitMs) || card->errorText())
        return nullptr;
    return card;
}

QStringList TestWindowsAudioPlayer::voiceNoteFiles() const
{
    return QDir(_temp->path()).entryList({QStringLiteral("voice_note_*")}, QDir::Files);
}

void TestWindowsAudioPlayer::formatDuration_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0:00";
    // Cut, not rounded: 59900 ms are 59 whole seconds, and rounding would give "1:00".
    QTest::newRow("just under a minute") << qint64(59900) << "0:59";
    QTest::newRow("one minute") << qint64(60000) << "1:00";
    QTest::newRow("seconds padded") << qint64(65000) << "1:05";
    QTest::newRow("ten minutes, minutes not padded") << qint64(600000) << "10:00";
    // 750000 ms are 750 s, which is 12 times 60 and 30 more.
    QTest::newRow("twelve and a half") << qint64(750000) << "12:30";
}

void TestWindowsAudioPlayer::formatDuration()
{
    QFETCH(qint64, milliseconds);
    QTEST(WindowsAudioPlayerWidget::_formatDuration(milliseconds), "text");
}

void TestWindowsAudioPlayer::sliderHoldsTheWholeSecondsInRange_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("positionText");
    QTest::addColumn<QString>("lengthText");
    // 800 ms hold no whole second, so the slider has no range and both texts stay at zero.
    QTest::newRow("under one second") << qint64(800) << qint64(500) << 0 << 0 << "0:00"
                                      << "0:00";
    // Only the slider is held at the end, at 42; the text still shows the 50 seconds the player
    // reported.
    QTest::newRow("position past the end") << qint64(42000) << qint64(50000) << 42 << 42 << "0:50"
                                           << "0:42";
    QTest::newRow("inside, cut to the second") << qint64(42900) << qint64(12700) << 42 << 12 << "0:12"
                                               << "0:42";
}

void TestWindowsAudioPlayer::sliderHoldsTheWholeSecondsInRange()
{
    QFETCH(qint64, length);
    QFETCH(qint64, position);
    std::unique_ptr<WindowsAudioPlayerWidget> card = readyCard();
    QVERIFY(card);
    // Before the player has reported a length there is no range. This also shows that the values
    // below come from the reports.
    QCOMPARE(card->sliderMaximum(), 0);
    QCOMPARE(card->lengthText(), QStringLiteral("0:00"));
    FakeAudioPlayback *player = _players->last();
    player->reportDuration(length);
    player->reportPosition(position);
    QTEST(card->sliderMaximum(), "maximum");
    QTEST(card->sliderValue(), "value");
    QTEST(card->positionText(), "positionText");
    QTEST(card->lengthText(), "lengthText");
    // A report that moves the slider must not come back to the player as a seek, or playback would
    // keep jumping to its own position.
    QVERIFY(!player->calls.join(u' ').contains(QLatin1String("seek")));
}

void TestWindowsAudioPlayer::dragSeeksAtOnceToTheWholeSecond()
{
    std::unique_ptr<WindowsAudioPlayerWidget> card = readyCard();
    QVERIFY(card);
    FakeAudioPlayback *player = _players->last();
    player->reportDuration(42000);
    // Removes the calls that loading made, so the list compared below holds the drag alone.
    player->calls.clear();
    auto *slider = card->findChild<QSlider *>(QStringLiteral("audioSlider"));
    QVERIFY(slider);
    // Marks the slider as held, as a mouse drag would, so the next move counts as the user's.
    slider->setSliderDown(true);
    // The slider itself works in milliseconds and keeps 12700 as its position, while the seek it
    // causes is cut to 12000.
    slider->setSliderPosition(12700);
    QCOMPARE(player->calls, QStringList{QStringLiteral("seek 12000")});
    // The player's own reports do not move the slider under the user's hand.
    player->reportPosition(3000);
    // The report of 3000 neither moves the held slider nor causes another seek.
    QCOMPARE(slider->sliderPosition(), 12700);
    QCOMPARE(player->calls, QStringList{QStringLiteral("seek 12000")});
    slider->setSliderDown(false);
}

void TestWindowsAudioPlayer::playPauseIsIgnoredWhileLoading()
{
    // The delay keeps the card loading while the presses below are made.
    _api.server->script("GET", leadNotePath, ScriptedAnswer::jsonText(200, R"("AAEC")").after(400ms));
    std::unique_ptr<WindowsAudioPlayerWidget> card = shownCard(leadNotePath, true);
    QVERIFY(card->isLoading());
    FakeAudioPlayback *player = _players->last();
    QVERIFY(player);
    // The two calls cover both directions: the first would start playing, and the second, after
    // the Playing report, would pause.
    card->_togglePlayPause();
    player->reportState(AudioPlayback::State::Playing);
    card->_togglePlayPause();
    QVERIFY(player->calls.isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return !card->isLoading(); }, loadWaitMs));
    // The first entry is the opening of the file. The play and pause after it belong to loading,
    // so the ignored presses were not stored up and carried out later.
    QCOMPARE(player->calls.mid(1), (QStringList{QStringLiteral("play"), QStringLiteral("pause")}));
}

void TestWindowsAudioPlayer::playPauseByPlayerState_data()
{
    QTest::addColumn<AudioPlayback::State>("state");
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("showsPause");
    QTest::newRow("playing: pause") << AudioPlayback::State::Playing << "pause" << true;
    QTest::newRow("paused: resume") << AudioPlayback::State::Paused << "play" << false;
    QTest::newRow("stopped: resume") << AudioPlayback::State::Stopped << "play" << false;
    // At the end of the audio the card shows the play icon, and a press starts it with the same
    // call as after a pause.
    QTest::newRow("completed: resume, play icon") << AudioPlayback::State::Completed << "play" << false;
}

void TestWindowsAudioPlayer::playPauseByPlayerState()
{
    QFETCH(AudioPlayback::State, state);
    std::unique_ptr<WindowsAudioPlayerWidget> card = readyCard();
    QVERIFY(card);
    FakeAudioPlayback *player = _players->last();
    // Playing is reported first so that the icon has to change back. A card that never reacted to
    // reports would otherwise pass the rows that expect the play icon.
    player->reportState(AudioPlayback::State::Playing);
    QVERIFY(card->showsPause());
    player->reportState(state);
    QTEST(card->showsPause(), "showsPause");
    player->calls.clear();
    // Goes through the real button, which also checks that its click is connected.
    card->findChild<QToolButton *>(QStringLiteral("audioPlayPause"))->click();
    QTEST(player->calls.join(u' '), "call");
}

void TestWindowsAudioPlayer::leadNoteAnswers_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QByteArray>("bytes"); // the file written; null for none
    QTest::addColumn<QString>("error");    // the card's text; one ending in ": " is its start
    // The length is needed because the first byte is zero, where a plain C string would end.
    // "AAEC" stands for the 6-bit values 0, 0, 4 and 2, which join to the bytes 00 01 02.
    const QByteArray threeBytes("\x00\x01\x02", 3);
    QTest::newRow("JSON text") << ScriptedAnswer::jsonText(200, R"("AAEC")") << threeBytes << QString();
    QTest::newRow("JSON text, data URI") << ScriptedAnswer::jsonText(200, R"("data:audio/webm;base64,AAEC")")
                                         << threeBytes << QString();
    QTest::newRow("bare data URI") << ScriptedAnswer::text(200, "data:audio/webm;base64,AAEC") << threeBytes
                                   << QString();
    // The body is not JSON, so the backslashes and quotes arrive as they stand here and have to be
    // removed before decoding.
    QTest::newRow("bare, quoted and escaped")
        << ScriptedAnswer::text(200, R"(data:audio/webm;base64,\"AAEC\")") << threeBytes << QString();
    // In the raw string, \n is a JSON escape: parsing turns it into a line break, which has to go
    // along with the blanks.
    QTest::newRow("JSON text with blanks") << ScriptedAnswer::jsonText(200, R"("  AAEC\n")") << threeBytes << QString();
    QTest::newRow("data member") << ScriptedAnswer::jsonText(200, R"({"data":"AAEC"})") << threeBytes << QString();
    QTest::newRow("null data") << ScriptedAnswer::jsonText(200, R"({"data":null})") << QByteArray()
                               << "Voice note not available";
    QTest::newRow("object without data") << ScriptedAnswer::jsonText(200, R"({"voice":"AAEC"})") << QByteArray()
                                         << "Voice note not available";
    QTest::newRow("JSON number") << ScriptedAnswer::jsonText(200, "5") << QByteArray() << "Voice note not available";
    // A number under "data" ends as a decoding error, unlike null or absent data, which count as
    // no voice note.
    QTest::newRow("number data: the whole body")
        << ScriptedAnswer::jsonText(200, R"({"data":5})") << QByteArray() << "Invalid voice note data: ";
    QTest::newRow("JSON text not Base64")
        << ScriptedAnswer::jsonText(200, R"("!!!")") << QByteArray() << "Invalid voice note data: ";
    QTest::newRow("not found") << ScriptedAnswer::jsonText(404, R"({"message":"Not found"})") << QByteArray()
                               << "Voice note not available";
    // The body holds a usable note, but the status decides.
    QTest::newRow("server error") << ScriptedAnswer::jsonText(500, R"({"data":"AAEC"})") << QByteArray()
                                  << "Voice note not available";
    // No answer comes, so this row lasts until the client gives up.
    QTest::newRow("hang past the time-out")
        << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang) << QByteArray() << "Voice note not available";
    QTest::newRow("connection reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << QByteArray()
                                      << "Voice note not available";
}

// Runs the rows of both outcomes. A row with an error text expects no file and no call to the
// player; a row without one expects exactly one file, which is then opened.
void TestWindowsAudioPlayer::leadNoteAnswers()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    _api.server->script("GET", leadNotePath, answer);
    std::unique_ptr<WindowsAudioPlayerWidget> card = shownCard(leadNotePath, true);
    QVERIFY(QTest::qWaitFor([&] { return !card->isLoading(); }, loadWaitMs));
    // The player is there even when the note fails to load, so its empty call list can be checked
    // in both cases.
    FakeAudioPlayback *player = _players->last();
    QVERIFY(player);
    const QStringList files = voiceNoteFiles();

    if (!error.isEmpty()) {
        QVERIFY(card->errorText());
        // The text after the colon is not fixed by the table. The card must show the given start
        // and at least one more character.
        if (error.endsWith(QLatin1String(": ")))
            QVERIFY2(card->errorText()->startsWith(error) && card->errorText()->size() > error.size(),
                     qPrintable(*card->errorText()));
        else
            QCOMPARE(*card->errorText(), error);
        // The label on the card has to carry the same text that errorText() returns.
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("audioError"))->text(), *card->errorText());
        QVERIFY(files.isEmpty());
        QVERIFY(player->calls.isEmpty());
        return;
    }

    QVERIFY2(!card->errorText(), qPrintable(card->errorText().value_or(QString())));
    QCOMPARE(files.size(), 1);
    // The varying part of the name is digits only, and the ending is .webm also for answers that
    // name no media type.
    QVERIFY2(QRegularExpression(QStringLiteral("^voice_note_\\d+\\.webm$")).match(files.first()).hasMatch(),
             qPrintable(files.first()));
    const QString path = QDir(QDir::tempPath()).filePath(files.first());
    QCOMPARE(readFile(path), bytes);
    // Owner-only: nobody else on the machine reads a lead's voice note.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The mask leaves the group and other bits, all of which must be off. The owner's right to
    // read is checked apart, since the player needs it.
    QCOMPARE(QFileInfo(path).permissions() & others, QFileDevice::Permissions());
    QVERIFY(QFileInfo(path).permissions().testFlag(QFileDevice::ReadOwner));
    // The written file is opened by its full path. Loading then plays and pauses at once, so the
    // note is ready but does not sound.
    QCOMPARE(player->calls,
             (QStringList{QStringLiteral("openFile ") + path, QStringLiteral("play"), QStringLiteral("pause")}));
}

void TestWindowsAudioPlayer::leadNoteRequestCarriesTokenAndAcceptOnly()
{
    _api.server->script("GET", leadNotePath, ScriptedAnswer::jsonText(200, R"({"data":"AAEC"})"));
    std::unique_ptr<WindowsAudioPlayerWidget> card = shownCard(leadNotePath, true);
    QVERIFY(QTest::qWaitFor([&] { return !card->isLoading(); }, loadWaitMs));
    const QList<RecordedRequest> sent = _api.server->requestsTo(leadNotePath);
    // One request exactly: loading must not ask twice.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("GET"));
    // The full list is compared, so an additional header would fail as well as a missing one.
    QCOMPARE(applicationHeaders(sent.first()),
             (QStringList{QStringLiteral("accept"), QStringLiteral("authorization")}));
    QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent.first().header("Accept"), QByteArray("application/json"));
}

void TestWindowsAudioPlayer::answerAfterClosingWritesNothing()
{
    ConsoleRecorder console;
    // The delay leaves time to destroy the card between the request and its answer.
    _api.server->script("GET", leadNotePath, ScriptedAnswer::jsonText(200, R"("AAEC")").after(300ms));
    std::unique_ptr<WindowsAudioPlayerWidget> card = shownCard(leadNotePath, true);
    // Waits until the server has the request. Closing the card earlier could mean that nothing was
    // sent and there was no late answer to test.
    QTRY_COMPARE(_api.server->requestsTo(leadNotePath).size(), 1);
    card.reset();
    // The one player made is gone too: its entry in the list has turned null with the card.
    QVERIFY(_players->made.size() == 1 && !_players->made.first());
    // The client's own line for the answer; the card's coroutine ran on from it.
    QVERIFY(QTest::qWaitFor([&] { return console.containsText(QStringLiteral("voice-note -> 200")); }, loadWaitMs));
    // The console line appears before the rest of the work on the answer is done, so the loop runs
    // on before the folder is checked.
    settleEventLoop();
    QVERIFY(voiceNoteFiles().isEmpty());
    QVERIFY(!console.containsText(QStringLiteral("written to")));
}

void TestWindowsAudioPlayer::chatAudioIsFetchedWithoutApplicationHeaders()
{
    const QByteArray wave = toneWave(200ms);
    _api.server->script("GET", chatAudioPath, ScriptedAnswer::text(200, wave, "audio/wav"));
    std::unique_ptr<WindowsAudioPlayerWidget> card = shownCard(chatAudioPath, false);
    QVERIFY(QTest::qWaitFor([&] { return !card->isLoading(); }, loadWaitMs));
    QVERIFY(!card->errorText());
    const QList<RecordedRequest> sent = _api.server->requestsTo(chatAudioPath);
    QCOMPARE(sent.size(), 1);
    // An empty list: the login token, which the lead-note request carries, must not go to the
    // storage address.
    QCOMPARE(applicationHeaders(sent.first()), QStringList());
    FakeAudioPlayback *player = _players->last();
    // The bytes reach the player unchanged and from memory, so this path writes no temporary file.
    QCOMPARE(player->openedData, wave);
    QCOMPARE(player->calls, (QStringList{QStringLiteral("openData %1 bytes").arg(wave.size()), QStringLiteral("play"),
                                         QStringLiteral("pause")}));
    QVERIFY(voiceNoteFiles().isEmpty());
}

void TestWindowsAudioPlayer::chatAudioNotFoundShowsAudioError()
{
    _api.server->script("GET", chatAudioPath, ScriptedAnswer::jsonText(404, R"({"message":"Not found"})"));
    std::unique_ptr<WindowsAudioPlayerWidget> card = shownCard(chatAudioPath, false);
    QVERIFY(QTest::qWaitFor([&] { return !card->isLoading(); }, loadWaitMs));
    QVERIFY(card->errorText());
    // Checks the fixed start and the status code only, leaving the wording between them free.
    QVERIFY2(card->errorText()->startsWith(QLatin1String("Audio error: ")) &&
                 card->errorText()->contains(QLatin1String("404")),
             qPrintable(*card->errorText()));
    QVERIFY(_players->last()->calls.isEmpty());
    QCOMPARE(applicationHeaders(_api.server->requestsTo(chatAudioPath).first()), QStringList());
}

void TestWindowsAudioPlayer::playerFailureShowsItsDescription_data()
{
    QTest::addColumn<bool>("leadNote");
    QTest::addColumn<QString>("error");
    QTest::newRow("chat audio") << false << "Audio error: Could not decode";
    // The same player failure gets a different start, depending on the kind of card.
    QTest::newRow("lead note") << true << "Invalid voice note data: Could not decode";
}

void TestWindowsAudioPlayer::playerFailureShowsItsDescription()
{
    QFETCH(bool, leadNote);
    // Both routes are scripted for either row; the card asks for just one of them.
    _api.server->script("GET", leadNotePath, ScriptedAnswer::jsonText(200, R"("AAEC")"));
    _api.server->script("GET", chatAudioPath, ScriptedAnswer::text(200, "not audio", "audio/wav"));
    std::unique_ptr<WindowsAudioPlayerWidget> card = shownCard(leadNote ? leadNotePath : chatAudioPath, leadNote);
    QVERIFY(QTest::qWaitFor([&] { return !card->isLoading(); }, loadWaitMs));
    // The scripted player takes any bytes, so loading succeeds with "not audio" too. The error has
    // to come from the report that follows.
    QVERIFY(!card->errorText());
    _players->last()->reportFailure(QStringLiteral("Could not decode"));
    // A missing error becomes an empty text here, which fails the comparison without reading an
    // empty optional.
    QTEST(card->errorText().value_or(QString()), "error");
}

void TestWindowsAudioPlayer::demoVoiceNoteIsAWaveFile()
{
    // Sets up its answers on the test's own server, so it has to be made before the card asks.
    DemoBackend demo(*_api.server);
    std::unique_ptr<WindowsAudioPlayerWidget> card =
        shownCard(QStringLiteral("/storage/chat/audio/handover.wav"), false);
    QVERIFY(QTest::qWaitFor([&] { return !card->isLoading(); }, loadWaitMs));
    QVERIFY(!card->errorText());
    const QByteArray wave = _players->last()->openedData;
    // Bytes 0 to 3 and 8 to 15 of a wave file are fixed; the four between them hold a size and are
    // skipped.
    QVERIFY(wave.startsWith("RIFF") && wave.mid(8, 8) == "WAVEfmt ");
    // Some seconds of 16-bit mono at 8 kHz.
    QVERIFY(wave.size() > 2 * 8000 * 2);
}

void TestWindowsAudioPlayer::realPlayerShowsTheLength_data()
{
    QTest::addColumn<bool>("leadNote");
    QTest::newRow("lead note from its file") << true;
    QTest::newRow("chat audio from memory") << false;
}

void TestWindowsAudioPlayer::realPlayerShowsTheLength()
{
    QFETCH(bool, leadNote);
    // Asked before the fake players are released. Where there is no backend the test is skipped,
    // not failed.
    if (const QString reason = missingMediaBackend(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    // From here on a new card makes a real player. cleanup() can reset the empty pointer again
    // without harm.
    _players.reset();
    // One and a half seconds tell cutting from rounding: the text has to be "0:01" and the
    // slider's maximum 1, not 2.
    const QByteArray wave = toneWave(1500ms);
    _api.server->script(
        "GET", leadNotePath,
        ScriptedAnswer::json(200, Json::Object{{"data", Json::fromQString(QString::fromLatin1(wave.toBase64()))}}));
    _api.server->script("GET", chatAudioPath, ScriptedAnswer::text(200, wave, "audio/wav"));
    std::unique_ptr<WindowsAudioPlayerWidget> card = shownCard(leadNote ? leadNotePath : chatAudioPath, leadNote);
    // A real player reports the length some time after the card has loaded, so the wait is for the
    // text itself, with a longer limit than elsewhere.
    QTRY_COMPARE_WITH_TIMEOUT(card->lengthText(), QStringLiteral("0:01"), 30000);
    QVERIFY2(!card->errorText(), qPrintable(card->errorText().value_or(QString())));
    QCOMPARE(card->sliderMaximum(), 1);
}

// Written out in place of QTEST_MAIN because the probe must branch off before an application
// object exists: mediaProbe() makes its own, and a process can have only one. With other arguments
// the tests run as usual, and the result of qExec() becomes the exit code.
int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], "--media-probe") == 0)
        return mediaProbe(argc, argv);
    QApplication app(argc, argv);
    TestWindowsAudioPlayer test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_windows_audio_player.moc"
