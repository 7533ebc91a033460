// The image gallery against the stand-in backend: the title and the strip,
// the addresses of the entries, a picture that does not load, paging by keys
// and drags, and the download into the documents folder.
#include "modules/chatV2/image_viewer_screen.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "support/api_fixture.h"
#include "widgets/image_viewer/zoomable_image_view.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>

using namespace std::chrono_literals;

// Lets a Json::Value travel inside a QVariant, which the "entry" column of addressesOfEntries and
// its QFETCH depend on.
Q_DECLARE_METATYPE(Json::Value)

namespace {

// Encodes a solid 40 by 30 picture in memory. The colour is what tells answers apart: the fixture
// pictures are red, so a test that scripts a blue one can prove from the bytes which answer it
// received.
QByteArray png(QColor color)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Json::Array entries(std::initializer_list<const char *> paths)
{
    Json::Array list;
    for (const char *path : paths)
        list.push_back(Json::Value(path));
    return list;
}

} // namespace

// Qt Test calls init and cleanup around each test and around each data row, so a row starts with a
// new server script and a new navigator. A test opens its viewer with open(), which remembers it
// in _viewer, and then waits with settled() or waitFor() before it looks at pages.
class TestImageViewer : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(_api.setUp());
        for (const char *name : {"a", "b", "c"})
            _api.server->script("GET", QStringLiteral("/storage/chat/%1.png").arg(QLatin1String(name)),
                                ScriptedAnswer::text(200, png(Qt::red), "image/png"));
        // The one address that fails; brokenPictureLeavesTheOthers places it between two pictures
        // that load.
        _api.server->script("GET", QStringLiteral("/storage/chat/missing.png"), ScriptedAnswer::text(404, "no"));
        _navigator = std::make_unique<Navigator>();
        _navigator->resize(800, 600);
        // An empty bottom route, so that the viewer is opened over another screen.
        _navigator->open(new QWidget);
        _navigator->show();
    }
    void cleanup()
    {
        // The reverse order of init: the navigator goes while the server and the messenger of the
        // fixture still exist.
        _navigator.reset();
        _api.tearDown();
    }

    void titleAndStrip_data();
    void titleAndStrip();
    void addressesOfEntries_data();
    void addressesOfEntries();
    void brokenPictureLeavesTheOthers();
    void keysAndDragsTurnPages();
    void downloadOutcomes_data();
    void downloadOutcomes();
    void secondTapWhileDownloadingSendsNothing();

private:
    // Keeps the event loop running until the condition holds, for at most five seconds. A timeout
    // only returns false, so the call has to stand inside QVERIFY to fail the test.
    bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 5000); }
    // The base address has to end in a slash, as "storage/" is simply appended; "chat/a.png" is
    // then requested as /storage/chat/a.png.
    QString storage() const { return _api.server->baseUrl().toString() + QStringLiteral("storage/"); }
    // The navigator takes the raw pointer. _viewer is a QPointer, so it turns null if the screen
    // is destroyed, and a further call makes it follow the new screen.
    ImageViewerScreen *open(Json::Array images, int index = 0)
    {
        _viewer = new ImageViewerScreen(std::move(images), index, storage());
        _navigator->open(_viewer);
        return _viewer;
    }
    // The position is a fraction while a page is being turned, so the exact comparison of doubles
    // is intended: it holds only when the page has come to rest. The index is checked too, since
    // both have to agree.
    bool settled(int index)
    {
        return waitFor([&] { return _viewer->pagePosition() == double(index) && _viewer->currentIndex() == index; });
    }
    // Without a bar this gives an empty string, so a comparison fails normally instead of reading
    // the end of an empty list.
    QString lastBar() const { return _api.messenger->bars.isEmpty() ? QString() : _api.messenger->bars.last().text; }

    ApiFixture _api;
    std::unique_ptr<Navigator> _navigator;
    QPointer<ImageViewerScreen> _viewer;
};

void TestImageViewer::titleAndStrip_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::newRow("one entry") << 1 << 0 << "1 of 1";
    QTest::newRow("three, the second tapped") << 3 << 1 << "2 of 3";
}

void TestImageViewer::titleAndStrip()
{
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QString, title);
    Json::Array images = entries({"chat/a.png", "chat/b.png", "chat/c.png"});
    // Cuts the three entries down to the row's count, so count must not exceed three.
    images.resize(std::size_t(count));
    QVERIFY(open(images, index));
    QCOMPARE(_viewer->titleLabel()->text(), title);
    // The tag counts from zero while the title counts from one: index 1 gives "image_1" and "2 of
    // 3".
    QCOMPARE(_viewer->page(index)->property("heroTag").toString(), QStringLiteral("image_%1").arg(index));
    // A single picture has no strip, so the thumbnail checks below would have nothing to work on.
    if (count == 1) {
        QVERIFY(!_viewer->thumbnailStrip());
        return;
    }
    QVERIFY(_viewer->thumbnailStrip());
    QCOMPARE(_viewer->thumbnailStrip()->height(), 80);
    // Collecting all the states shows that exactly one thumbnail is framed, not just that the
    // right one is. The expected list fits the row that opens three entries at index 1.
    QList<bool> framed;
    for (int i = 0; i < count; ++i)
        framed.append(_viewer->thumbnail(i)->isChecked());
    QCOMPARE(framed, (QList<bool>{false, true, false}));
    QTest::mouseClick(_viewer->thumbnail(2), Qt::LeftButton);
    QVERIFY(settled(2));
    QCOMPARE(_viewer->titleLabel()->text(), QStringLiteral("3 of 3"));
    QVERIFY(_viewer->thumbnail(2)->isChecked());
    QVERIFY(!_viewer->thumbnail(1)->isChecked());
}

void TestImageViewer::addressesOfEntries_data()
{
    // An entry is either a string or a map with imageUrl, and both forms come once with a stored
    // path and once with a full address. Only the stored path gets the storage address put in
    // front.
    QTest::addColumn<Json::Value>("entry");
    QTest::addColumn<QString>("address"); // after the storage address when relative
    QTest::addColumn<bool>("relative");
    QTest::newRow("stored path") << Json::Value("chat/a.png") << "chat/a.png" << true;
    QTest::newRow("full address") << Json::Value("https://cdn.example/p.png") << "https://cdn.example/p.png" << false;
    QTest::newRow("map with imageUrl") << parsed(R"({"imageUrl":"chat/c.png"})") << "chat/c.png" << true;
    QTest::newRow("map with a full imageUrl")
        << parsed(R"({"imageUrl":"http://x.example/q.jpg"})") << "http://x.example/q.jpg" << false;
}

void TestImageViewer::addressesOfEntries()
{
    QFETCH(Json::Value, entry);
    QFETCH(QString, address);
    QFETCH(bool, relative);
    QVERIFY(open(Json::Array{entry}));
    QCOMPARE(_viewer->_getImageUrl(entry), relative ? storage() + address : address);
    if (relative) {
        // The page fetches it from there.
        QVERIFY(waitFor([&] { return _viewer->page(0)->state() == ZoomableImageView::State::Shown; }));
        QVERIFY(!_api.server->requestsTo(QStringLiteral("/storage/") + address).isEmpty());
    }
}

void TestImageViewer::brokenPictureLeavesTheOthers()
{
    // Opens on the broken middle entry. Both neighbours must load although nobody turns to them.
    QVERIFY(open(entries({"chat/a.png", "chat/missing.png", "chat/c.png"}), 1));
    QVERIFY(waitFor([&] { return _viewer->page(1)->state() == ZoomableImageView::State::Broken; }));
    QVERIFY(waitFor([&] {
        return _viewer->page(0)->state() == ZoomableImageView::State::Shown &&
               _viewer->page(2)->state() == ZoomableImageView::State::Shown;
    }));
    // The thumbnail reports its failure through a property of its own, so it is awaited separately
    // from the state of the page.
    QVERIFY(waitFor([&] { return _viewer->thumbnail(1)->property("broken").toBool(); }));
    QVERIFY(!_viewer->thumbnail(0)->property("broken").toBool());
}

void TestImageViewer::keysAndDragsTurnPages()
{
    QVERIFY(open(entries({"chat/a.png", "chat/b.png", "chat/c.png"})));
    QVERIFY(waitFor([&] { return _viewer->page(0)->state() == ZoomableImageView::State::Shown; }));
    // Keys go to the page, not to the viewer. Each turn is awaited before the next key, because
    // the next page has to be at rest to take it.
    QTest::keyClick(_viewer->page(0), Qt::Key_Right);
    QVERIFY(settled(1));
    QTest::keyClick(_viewer->page(1), Qt::Key_Left);
    QVERIFY(settled(0));

    // A drag to the left over a third of the width turns to the next page.
    ZoomableImageView *view = _viewer->page(0);
    const QPoint middle = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, {}, middle);
    QTest::mouseMove(view, middle - QPoint(view->width() / 6, 0));
    QTest::mouseMove(view, middle - QPoint(view->width() / 3, 0));
    // Read while the button is still down. The pointer has moved a third of the width, about 0.33
    // of a page, so the bound of 0.2 does not demand that the page follows it exactly.
    QVERIFY(_viewer->pagePosition() > 0.2);
    QTest::mouseRelease(view, Qt::LeftButton, {}, middle - QPoint(view->width() / 3, 0));
    QVERIFY(settled(1));

    // Past the last page the gallery gives way and springs back.
    QTest::keyClick(_viewer->page(1), Qt::Key_Right);
    QVERIFY(settled(2));
    view = _viewer->page(2);
    QTest::mousePress(view, Qt::LeftButton, {}, middle);
    QTest::mouseMove(view, middle - QPoint(20, 0));
    QTest::mouseMove(view, middle - QPoint(view->width() / 2, 0));
    // The pointer has moved half a page, which would give 2.5 if the page followed it fully. A
    // position strictly between 2.0 and 2.5 shows that the last page moves, but less than the
    // pointer.
    QVERIFY(_viewer->pagePosition() > 2.0);
    QVERIFY(_viewer->pagePosition() < 2.5);
    QTest::mouseRelease(view, Qt::LeftButton, {}, middle - QPoint(view->width() / 2, 0));
    QVERIFY(settled(2));
}

void TestImageViewer::downloadOutcomes_data()
{
    // The bar column holds only the beginning of the text, since the success message goes on with
    // the path of the file.
    QTest::addColumn<int>("status"); // 0: the connection is reset
    QTest::addColumn<QString>("bar");
    QTest::newRow("saved") << 200 << "Image saved\n";
    QTest::newRow("refused") << 404 << "Download failed";
    QTest::newRow("reset") << 0 << "Download error";
}

void TestImageViewer::downloadOutcomes()
{
    QFETCH(int, status);
    QFETCH(QString, bar);
    const QByteArray bytes = png(Qt::blue);
    // A token is stored on purpose: without one, the check below for a missing Authorization
    // header would pass whatever the download did.
    run(CacheHelper::saveData(QStringLiteral("token"), Json::Value("secret-token")));
    QVERIFY(open(entries({"chat/a.png", "chat/b.png"}), 1));
    QVERIFY(waitFor([&] { return _viewer->page(1)->state() == ZoomableImageView::State::Shown; }));
    const QString path = QStringLiteral("/storage/chat/b.png");
    // The address gets its new answer only after the page has shown the red picture; otherwise the
    // page itself could use up the blue picture or the failure. Clearing the requests then leaves
    // only those of the download.
    if (status == 0)
        _api.server->script("GET", path, ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    else
        _api.server->script("GET", path, ScriptedAnswer::text(status, bytes, "image/png"));
    _api.server->clearRequests();
    QTest::mouseClick(_viewer->downloadButton(), Qt::LeftButton);
    // The download flag is set during the click itself, as the last test checks, so this wait
    // cannot end before the download has begun.
    QVERIFY(waitFor([&] { return !_viewer->isDownloading(); }));
    QVERIFY(lastBar().startsWith(bar));
    const SnackBar shown = _api.messenger->bars.last();
    QCOMPARE(shown.background, QColor::fromRgba(0xFF424242));
    QVERIFY(!_viewer->downloadButton()->isHidden());
    const QList<RecordedRequest> sent = _api.server->requestsTo(path);
    QVERIFY(!sent.isEmpty());
    QVERIFY(sent.first().header("Authorization").isEmpty());

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Guards the developer's own documents: the folder has to lie inside the temporary home before
    // its files are listed and counted.
    QVERIFY(documents.startsWith(_api.home->path()));
    const QStringList saved = QDir(documents).entryList({QStringLiteral("image_*")}, QDir::Files);
    if (status != 200) {
        QVERIFY(saved.isEmpty());
        QVERIFY(shown.errorIcon);
        return;
    }
    QCOMPARE(saved.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^image_\\d+\\.jpg$")).match(saved.first()).hasMatch());
    const QString file = documents + QLatin1Char('/') + saved.first();
    QCOMPARE(shown.text, QStringLiteral("Image saved\n") + file);
    QVERIFY(shown.duration == 4000ms);
    // The page showed the red picture, so blue bytes prove that the file holds the answer to the
    // download request, unchanged.
    QCOMPARE(readFile(file), bytes);
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The mask keeps only the group and other bits. A file with mode 0600 leaves nothing, while
    // 0644 would leave both read bits and fail.
    QCOMPARE(QFile::permissions(file) & others, QFileDevice::Permissions());

    // A second download of the same picture is a second file.
    QTest::mouseClick(_viewer->downloadButton(), Qt::LeftButton);
    QVERIFY(waitFor([&] { return !_viewer->isDownloading(); }));
    QCOMPARE(QDir(documents).entryList({QStringLiteral("image_*")}, QDir::Files).size(), 2);
}

void TestImageViewer::secondTapWhileDownloadingSendsNothing()
{
    QVERIFY(open(entries({"chat/a.png"})));
    QVERIFY(waitFor([&] { return _viewer->page(0)->state() == ZoomableImageView::State::Shown; }));
    const QString path = QStringLiteral("/storage/chat/a.png");
    // The delay keeps the first download open long enough for the second attempt to fall into it.
    _api.server->script("GET", path, ScriptedAnswer::text(200, png(Qt::green), "image/png").after(300ms));
    _api.server->clearRequests();
    _viewer->downloadButton()->click();
    QVERIFY(_viewer->isDownloading());
    QVERIFY(_viewer->downloadButton()->isHidden());
    QVERIFY(!_viewer->downloadSpinner()->isHidden());
    // Calls the method directly, past the hidden button, so it is the method that has to turn the
    // second attempt away.
    run(_viewer->_downloadImage());
    QVERIFY(waitFor([&] { return !_viewer->isDownloading(); }));
    QCOMPARE(_api.server->requestsTo(path).size(), 1);
    QVERIFY(lastBar().startsWith(QStringLiteral("Image saved\n")));
}

QTEST_MAIN(TestImageViewer)
#include "test_image_viewer.moc"
