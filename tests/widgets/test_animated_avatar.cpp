// The avatar: initials, the picture from the server's storage, and the press.
#include "support/api_fixture.h"
#include "widgets/avatars/animated_avatar.h"

#include <QBuffer>
#include <QSignalSpy>

// Checks what the avatar draws in each state: initials when there is no image path, the fetched
// picture when there is one, and neither when the fetch fails. Pictures come from a test server
// that init() starts anew for each test and data row; the answer is scripted before the avatar is
// built, and pictureSettled marks the end of a load, good or bad. The remaining tests cover the
// size change on a press and fitting into a given box, partly by reading drawn pixels. The
// metatype declarations let QTest carry these types in its data tables.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestAnimatedAvatar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void initials_data();
    void initials();
    void imagePathIsFetchedFromTheStorageAddress();
    void emptyImageDrawsInitialsWithoutARequest();
    void failedPictureLeavesTheCircleEmpty_data();
    void failedPictureLeavesTheCircleEmpty();
    void pressHoldsTheLargerSizeUntilRelease();
    void fittedAvatarKeepsItsDiscInItsBox();

private:
    ApiFixture _api;
};

void TestAnimatedAvatar::init()
{
    QVERIFY(_api.setUp());
}

void TestAnimatedAvatar::cleanup()
{
    _api.tearDown();
}

void TestAnimatedAvatar::initials_data()
{
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<QString>("initials");
    // The first letters of at most two words, in upper case. Extra blanks don't count as words,
    // and a name without any word gives "-".
    QTest::newRow("one word") << std::optional<QString>("ada") << "A";
    QTest::newRow("blanks around and between") << std::optional<QString>("  mary   ann ") << "MA";
    QTest::newRow("first two of three") << std::optional<QString>("Jane Doe Smith") << "JD";
    QTest::newRow("absent") << std::optional<QString>() << "-";
    QTest::newRow("only blanks") << std::optional<QString>("    ") << "-";
    QTest::newRow("empty") << std::optional<QString>("") << "-";
}

void TestAnimatedAvatar::initials()
{
    QFETCH(std::optional<QString>, name);
    // QTEST compares with the "initials" column of the current row. The static function and the
    // widget built from the same name must agree.
    QTEST(AnimatedAvatar::buildAvatarByName(name), "initials");
    AnimatedAvatar avatar(name, std::nullopt);
    QVERIFY(avatar.showsInitials());
    QTEST(avatar.initials(), "initials");
}

void TestAnimatedAvatar::imagePathIsFetchedFromTheStorageAddress()
{
    // A small picture that isn't square, so the size check below would notice scaling or cropping
    // of the stored picture.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    _api.server->script("GET", QStringLiteral("/storage/users/7.png"), ScriptedAnswer::text(200, png, "image/png"));

    AnimatedAvatar avatar(QStringLiteral("Bo Li"), QStringLiteral("users/7.png"));
    // The relative path "users/7.png" is joined to this base, which gives the scripted address
    // /storage/users/7.png.
    QCOMPARE(avatar.storageBase(), _api.server->baseUrl().toString() + QStringLiteral("storage/"));
    // Initials are not used as a placeholder: with an image path they are off even before the
    // picture arrives.
    QVERIFY(!avatar.showsInitials());
    QSignalSpy settled(&avatar, &AnimatedAvatar::pictureSettled);
    QVERIFY(settled.wait(5000));
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/storage/users/7.png")).size(), 1);
    QCOMPARE(avatar.picture().size(), QSize(20, 10));
    QVERIFY(!avatar.loadFailed());
}

void TestAnimatedAvatar::emptyImageDrawsInitialsWithoutARequest()
{
    // The image is given but empty, which must act the same as no image at all.
    AnimatedAvatar avatar(QStringLiteral("Bo Li"), QString());
    QVERIFY(avatar.showsInitials());
    QCOMPARE(avatar.initials(), QStringLiteral("BL"));
    // Gives a mistaken request time to show up before the server's record is checked.
    QTest::qWait(50);
    QVERIFY(_api.server->requests().isEmpty());
}

void TestAnimatedAvatar::failedPictureLeavesTheCircleEmpty_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    // Three ways to fail: an error status, a good status with a body that can't be decoded, and a
    // broken connection. All must end in the same state.
    QTest::newRow("not found") << ScriptedAnswer::text(404, "missing");
    QTest::newRow("not an image") << ScriptedAnswer::text(200, "<html>", "text/html");
    QTest::newRow("connection reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset);
}

void TestAnimatedAvatar::failedPictureLeavesTheCircleEmpty()
{
    QFETCH(ScriptedAnswer, answer);
    _api.server->script("GET", QStringLiteral("/storage/users/8.png"), answer);
    AnimatedAvatar avatar(QStringLiteral("Ada"), QStringLiteral("users/8.png"));
    QSignalSpy settled(&avatar, &AnimatedAvatar::pictureSettled);
    // The signal also comes after a failure, so the test doesn't have to wait for a timeout.
    QVERIFY(settled.wait(5000));
    QVERIFY(avatar.loadFailed());
    QVERIFY(!avatar.showsInitials());
    // Nothing but the shadow: the middle of the circle is not the pink of the initials.
    const QImage shot = avatar.grab().toImage();
    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    // Passes if the middle is mostly transparent or has any colour other than the initials' pink.
    QVERIFY(middle.alpha() < 128 || middle.rgb() != QColor::fromRgba(0xFFE91E63).rgb());
}

void TestAnimatedAvatar::pressHoldsTheLargerSizeUntilRelease()
{
    AnimatedAvatar avatar(QStringLiteral("Ada"), std::nullopt);
    avatar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&avatar));
    const QPoint middle = avatar.rect().center();
    QTest::mousePress(&avatar, Qt::LeftButton, {}, middle);
    // Holds the button long enough for growth to finish, and shows that the avatar doesn't shrink
    // back before the release.
    QTest::qWait(400);
    QCOMPARE(avatar.scale(), 1.1);
    QTest::mouseRelease(&avatar, Qt::LeftButton, {}, middle);
    // Polls, because the return to normal size may take a while after the release.
    QTRY_COMPARE(avatar.scale(), 1.0);
}

void TestAnimatedAvatar::fittedAvatarKeepsItsDiscInItsBox()
{
    AnimatedAvatar avatar(QStringLiteral("Ann Keller"), std::nullopt);
    QCOMPARE(avatar.diameter(), AnimatedAvatar::defaultDiameter);
    // By default the widget is wider than its disc, while fitTo() makes the given size the whole
    // widget.
    QVERIFY(avatar.width() > AnimatedAvatar::defaultDiameter);
    avatar.fitTo(40);
    QCOMPARE(avatar.size(), QSize(40, 40));
    QCOMPARE(avatar.sizeHint(), QSize(40, 40));
    // Grown by a tenth while pressed, the disc still fits the box.
    QVERIFY(avatar.diameter() * 1.1 <= 40);
    QVERIFY(avatar.diameter() >= 34);
    QImage drawn(avatar.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    avatar.render(&drawn);
    // The disc's pink above the initials.
    QCOMPARE(drawn.pixelColor(20, 7), QColor::fromRgba(0xFFE91E63));
}

QTEST_MAIN(TestAnimatedAvatar)
#include "test_animated_avatar.moc"
