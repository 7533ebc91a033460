// The chat avatar: the one initials rule, the stored picture fetched once
// per address, and the initials in place of a picture that cannot be had.
#include "demo_backend.h"
#include "support/api_fixture.h"
#include "widgets/chat/initials_avatar.h"

#include <QSignalSpy>

// Lets the failure table hold a whole scripted answer in each row.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

QByteArray picturePng(QColor colour)
{
    // One flat colour, so a single pixel is enough to recognise the picture later. It is wider
    // than high, unlike the avatar it is drawn into.
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    return pngBytes(image);
}

InitialsAvatar::Look look()
{
    InitialsAvatar::Look look;
    look.diameter = 44;
    look.background = QColor(0xE0, 0xF2, 0xFE);
    look.foreground = QColor(0x1E, 0x3A, 0x8A);
    look.fontSize = 18;
    return look;
}

// Waits until each avatar has sent pictureSettled exactly once, and gives up after ten seconds.
// Call it before the event loop has run since the avatars were made: a signal sent before its spy
// exists is not counted.
bool settle(const QList<InitialsAvatar *> &avatars)
{
    // Held by pointer because a QSignalSpy cannot be copied, which a QList needs of its elements.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (InitialsAvatar *avatar : avatars)
        spies.append(std::make_shared<QSignalSpy>(avatar, &InitialsAvatar::pictureSettled));
    return QTest::qWaitFor(
        [&] { return std::all_of(spies.cbegin(), spies.cend(), [](const auto &spy) { return spy->size() == 1; }); },
        10000);
}

} // namespace

// The picture tests script an answer on a local server, build avatars, let them settle, and then
// compare pixels or count the requests the server saw. The initials table needs no answer, since
// its avatars have no picture.
class TestInitialsAvatar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void initials_data();
    void initials();
    void onePathIsFetchedOnceForEveryAvatar();
    void failedPictureShowsTheInitials_data();
    void failedPictureShowsTheInitials();
    void webAddressIsUsedAsItStands();

private:
    // Set up and torn down around each row, so the request counts concern one row's avatars.
    ApiFixture _api;
};

void TestInitialsAvatar::init()
{
    QVERIFY(_api.setUp());
}

void TestInitialsAvatar::cleanup()
{
    _api.tearDown();
}

void TestInitialsAvatar::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("initials");
    QTest::newRow("two words") << "Ann Smith"
                               << "?"
                               << "AS";
    QTest::newRow("blanks around one word") << " Ann "
                                            << "?"
                                            << "A";
    // The first and last words count; those between are skipped.
    QTest::newRow("first and last of three") << "Ann Marie Smith"
                                             << "?"
                                             << "AS";
    // A dot does not separate words, so this is one word with one initial.
    QTest::newRow("no blank, one word") << "ann.smith"
                                        << "?"
                                        << "A";
    QTest::newRow("lower case, runs of white space") << "ann \t\n smith"
                                                     << "?"
                                                     << "AS";
    // Upper-casing has to follow Unicode: "é" becomes "É".
    QTest::newRow("letters beyond ASCII") << "élodie durand"
                                          << "?"
                                          << "ÉD";
    QTest::newRow("Arabic") << "ليلى حداد"
                            << "?"
                            << "لح";
    // The emoji takes two QChars. Taking just the first would leave half a character.
    QTest::newRow("surrogate pair kept whole") << "😀 smile"
                                               << "?"
                                               << "😀S";
    QTest::newRow("empty, a person") << ""
                                     << "?"
                                     << "?";
    // A fallback other than "?" shows that the caller's text is used and not a fixed one.
    QTest::newRow("only blanks, a room") << "   "
                                         << "R"
                                         << "R";
}

void TestInitialsAvatar::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, fallback);
    // The rule is checked twice, as the static function and through an avatar, so that the two
    // cannot drift apart.
    QTEST(InitialsAvatar::initials(name, fallback), "initials");
    InitialsAvatar avatar(name, QString(), look(), fallback);
    QTEST(avatar.initials(), "initials");
    QVERIFY(!avatar.showsPicture());
    // The diameter from look() gives both sides of the widget.
    QCOMPARE(avatar.size(), QSize(44, 44));
}

void TestInitialsAvatar::onePathIsFetchedOnceForEveryAvatar()
{
    // A stored path is relative: "people/ann.png" is requested below "/storage/".
    _api.server->script("GET", QStringLiteral("/storage/people/ann.png"),
                        ScriptedAnswer::text(200, picturePng(Qt::darkCyan), "image/png"));
    QWidget room;
    // Senders without a picture fetch nothing.
    for (int i = 0; i < 5; ++i)
        new InitialsAvatar(QStringLiteral("Bo Li"), QString(), look(), QStringLiteral("?"), &room);
    QList<InitialsAvatar *> messages;
    for (int i = 0; i < 20; ++i)
        messages.append(
            new InitialsAvatar(QStringLiteral("Ann Smith"), QStringLiteral("people/ann.png"), look(), "?", &room));
    QVERIFY(settle(messages));
    // The base address ends in a slash, so the rest is added without one.
    QCOMPARE(messages.first()->pictureAddress().toString(),
             _api.server->baseUrl().toString() + QStringLiteral("storage/people/ann.png"));
    for (InitialsAvatar *avatar : messages)
        QVERIFY(avatar->showsPicture());
    // A message that comes later takes the picture already fetched.
    auto *later = new InitialsAvatar(QStringLiteral("Ann Smith"), QStringLiteral("people/ann.png"), look(), "?", &room);
    // The signal has to come even when no request is needed, and after the constructor has
    // returned, or this spy would wait in vain.
    QVERIFY(settle({later}));
    QVERIFY(later->showsPicture());
    const QImage shot = later->grab().toImage();
    // The centre would show background or lettering if the initials were still drawn; with the
    // picture it has the picture's colour.
    QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2).rgb(), QColor(Qt::darkCyan).rgb());

    // One request for all of them, and none to anywhere else.
    const QList<RecordedRequest> sent = _api.server->requests();
    // Twenty-one avatars share the address and five have none, which makes one request in total.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().path, QStringLiteral("/storage/people/ann.png"));
}

void TestInitialsAvatar::failedPictureShowsTheInitials_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::newRow("not found") << ScriptedAnswer::text(404, "missing");
    // The request itself succeeds here. The avatar must also cope with bytes that do not decode as
    // a picture.
    QTest::newRow("not a picture") << ScriptedAnswer::text(200, "<html>", "text/html");
    QTest::newRow("connection reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset);
}

void TestInitialsAvatar::failedPictureShowsTheInitials()
{
    QFETCH(ScriptedAnswer, answer);
    _api.server->script("GET", QStringLiteral("/storage/people/gone.png"), answer);
    InitialsAvatar failed(QStringLiteral("Ann Smith"), QStringLiteral("people/gone.png"), look(), "?");
    // What shows while it loads is what stays.
    const QImage loading = failed.grab().toImage();
    // pictureSettled is sent after a failure as well, so waiting for it does not mean that a
    // picture arrived.
    QVERIFY(settle({&failed}));
    QVERIFY(!failed.showsPicture());
    InitialsAvatar plain(QStringLiteral("Ann Smith"), QString(), look(), "?");
    // Compared pixel by pixel with an avatar that had no picture to fetch, so a failure leaves no
    // trace such as a broken-image sign.
    QCOMPARE(failed.grab().toImage(), plain.grab().toImage());
    QCOMPARE(loading, plain.grab().toImage());
}

void TestInitialsAvatar::webAddressIsUsedAsItStands()
{
    // A full address must not get the "storage/" prefix, and its query must survive.
    const QString elsewhere = _api.server->baseUrl().toString() + QStringLiteral("cdn/ann.png?size=64");
    // Answers are scripted by path without the query, and the requests are counted the same way
    // below.
    _api.server->script("GET", QStringLiteral("/cdn/ann.png"),
                        ScriptedAnswer::text(200, picturePng(Qt::darkRed), "image/png"));
    InitialsAvatar avatar(QStringLiteral("Ann Smith"), elsewhere, look(), "?");
    QVERIFY(settle({&avatar}));
    QCOMPARE(avatar.pictureAddress().toString(), elsewhere);
    QVERIFY(avatar.showsPicture());
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/cdn/ann.png")).size(), 1);
}

QTEST_MAIN(TestInitialsAvatar)
#include "test_initials_avatar.moc"
