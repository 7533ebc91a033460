// The document page: its name, the copy into the downloads folder under a
// free name and "Open".
#include "modules/customer_portal/pdf_viewer_screen.h"
#include "platform/navigator.h"
#include "shared/utilities/document_download.h"
#include "support/api_fixture.h"
#include "support/recording_url_launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

namespace {

const QByteArray document = "%PDF-1.4 test";

} // namespace

// Each test gets a temporary folder holding the document, with an empty downloads folder inside
// it, and a page already open on the document. Saves are checked by the files on disk and by the
// bars the fixture's messenger records, and opened files by the recording launcher, so nothing is
// really launched.
class TestPdfViewerScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(_api.setUp());
        _temp = std::make_unique<QTemporaryDir>();
        _downloads = _temp->path() + QStringLiteral("/Downloads");
        QVERIFY(QDir().mkpath(_downloads));
        // The first folder takes what write() stores, the second is the target of "Save to
        // Downloads". Keeping them apart leaves the downloads folder empty until a test saves.
        // They must be set before write() is called.
        DocumentDownload::setFoldersForTesting(DocumentDownload::Folders{_temp->path(), _downloads});
        const Result<QString> written = DocumentDownload::write(QStringLiteral("q-17.pdf"), document);
        QVERIFY(written);
        _file = written.value();
        _launcher = std::make_unique<RecordingUrlLauncher>();
        _window = std::make_unique<QWidget>();
        _window->resize(1000, 700);
        _navigator = new Navigator(_window.get());
        _navigator->resize(1000, 700);
        // The blank page below the viewer is what remains when it is closed, hence the depth of 1
        // in the back button's test.
        _navigator->open(new QWidget);
        _page = new PdfViewerScreen(_file);
        _navigator->open(_page);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    void cleanup()
    {
        // The window goes first, with the page in it, and pending deleteLater() calls are carried
        // out at once, as no event loop runs here to do it. Only then do the launcher, the folders
        // and the fixture go, so the page never outlives what it uses.
        _window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _launcher.reset();
        // Unset before the temporary folder is deleted, so the paths don't point to a folder that
        // is gone.
        DocumentDownload::setFoldersForTesting(std::nullopt);
        _temp.reset();
        _api.tearDown();
    }

    void namesTheFileUnderItsTitle()
    {
        QCOMPARE(_page->title(), QStringLiteral("Invoice PDF"));
        // Only the file name is shown, not the path it was opened with.
        QCOMPARE(_page->findChild<QLabel *>(QStringLiteral("fileName"))->text(), QStringLiteral("File: q-17.pdf"));
        QCOMPARE(_page->findChild<QLabel *>(QStringLiteral("heading"))->text(), QStringLiteral("PDF Viewer"));
        QCOMPARE(_page->saveAction()->toolTip(), QStringLiteral("Save to Downloads"));
        QCOMPARE(_page->shareAction()->toolTip(), QStringLiteral("Share"));
        QCOMPARE(_page->saveButton()->text(), QStringLiteral("Save to Downloads"));
        QVERIFY(_page->backButton()->isVisible());
    }

    // The bar's button and the body's button save alike; the second save takes a free name.
    void twoSavesWriteTwoFilesAndOpenTheirOwn()
    {
        // The copy is read right after the click, so the save has to be finished when click()
        // returns.
        _page->saveAction()->click();
        const QString first = _downloads + QStringLiteral("/q-17.pdf");
        QCOMPARE(readFile(first), document);
        // Neither the group nor other users may read the copy.
        QCOMPARE(QFileInfo(first).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        // The quote downloaded again, changed meanwhile.
        QVERIFY(DocumentDownload::write(QStringLiteral("q-17.pdf"), "%PDF-1.4 changed"));
        // The page reads the document when it saves, not when it opens, so this copy holds the
        // changed bytes.
        _page->saveButton()->click();

        const QString second = _downloads + QStringLiteral("/q-17 (1).pdf");
        // Sorted by name, "q-17 (1).pdf" comes first because a space sorts before a dot.
        QCOMPARE(QDir(_downloads).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("q-17 (1).pdf"), QStringLiteral("q-17.pdf")}));
        QCOMPARE(readFile(first), document);
        QCOMPARE(readFile(second), QByteArray("%PDF-1.4 changed"));
        QCOMPARE(_api.messenger->bars.size(), 2);
        QCOMPARE(_api.messenger->bars.at(0).text, QStringLiteral("File saved to Downloads"));
        // The bar names the file only when the name had to change.
        QCOMPARE(_api.messenger->bars.at(1).text, QStringLiteral("File saved to Downloads as q-17 (1).pdf"));
        for (const SnackBar &bar : std::as_const(_api.messenger->bars)) {
            QVERIFY(bar.action);
            QCOMPARE(bar.action->label, QStringLiteral("Open"));
            // It stays on screen until dismissed or used, past the usual 4 s.
            QVERIFY(bar.staysUntilClosed());
        }
        QVERIFY(_launcher->files.isEmpty());
        // Used in reverse order, so that a bar which merely opened the latest file would be
        // caught: each must open the copy it announced.
        _api.messenger->bars.at(1).action->onPressed();
        _api.messenger->bars.at(0).action->onPressed();
        QCOMPARE(_launcher->files, (QStringList{second, first}));
    }

    void freeNames_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("free");
        QTest::newRow("nothing there") << QStringList{} << "q-17.pdf"
                                       << "q-17.pdf";
        QTest::newRow("taken") << QStringList{"q-17.pdf"} << "q-17.pdf"
                               << "q-17 (1).pdf";
        // The number counts up until a name is free: q-17.pdf and q-17 (1).pdf are taken, so 2 is
        // the first that fits.
        QTest::newRow("first number taken") << QStringList{"q-17.pdf", "q-17 (1).pdf"} << "q-17.pdf"
                                            << "q-17 (2).pdf";
        QTest::newRow("no suffix") << QStringList{"report"} << "report"
                                   << "report (1)";
        // A dot at the very start does not begin a suffix, so the number goes to the end and not
        // before the dot.
        QTest::newRow("only a suffix") << QStringList{".pdf"} << ".pdf"
                                       << ".pdf (1)";
        // Only the last suffix is split off, so the number lands between .tar and .gz.
        QTest::newRow("two dots") << QStringList{"a.tar.gz"} << "a.tar.gz"
                                  << "a.tar (1).gz";
    }

    void freeNames()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, name);
        QFETCH(QString, free);
        for (const QString &taken : std::as_const(present)) {
            // Opening for writing creates the empty file, and it is closed at the end of each
            // pass. Only its existence matters.
            QFile file(_downloads + QLatin1Char('/') + taken);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(DocumentDownload::freeFileName(_downloads, name), free);
    }

    // A fresh account without a downloads folder: it is made and the file saved.
    void aMissingDownloadsFolderIsMadeForTheSave()
    {
        // Removes the folder made by init(), while the path stays set as the target.
        QVERIFY(QDir(_downloads).removeRecursively());
        run(_page->_saveToDownloads());
        QCOMPARE(QDir(_downloads).entryList(QDir::Files), QStringList{QStringLiteral("q-17.pdf")});
        QCOMPARE(_api.messenger->bars.size(), 1);
        QCOMPARE(_api.messenger->bars.first().text, QStringLiteral("File saved to Downloads"));
    }

    void saveFailuresSayWhy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason"); // a part of the bar's text after its prefix
        QTest::newRow("no downloads folder") << "none"
                                             << "no downloads folder";
        // The folder's name is taken by a plain file, so the folder can't be made and no copy can
        // be written.
        QTest::newRow("a file where the downloads folder goes") << "blocked"
                                                                << "cannot write";
        QTest::newRow("document gone") << "gone"
                                       << "cannot read";
    }

    void saveFailuresSayWhy()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        if (fault == QLatin1String("none"))
            DocumentDownload::setFoldersForTesting(DocumentDownload::Folders{_temp->path(), std::nullopt});
        else if (fault == QLatin1String("blocked")) {
            QVERIFY(QDir(_downloads).removeRecursively());
            QVERIFY(QFile(_downloads).open(QIODevice::WriteOnly));
        } else
            QVERIFY(QFile::remove(_file));
        // Calls the save directly and runs it to its end, so the bar is there to be checked.
        run(_page->_saveToDownloads());
        QCOMPARE(_api.messenger->bars.size(), 1);
        const SnackBar &bar = _api.messenger->bars.first();
        QVERIFY2(bar.text.startsWith(QStringLiteral("Error saving file: ")), qPrintable(bar.text));
        QVERIFY2(bar.text.contains(reason), qPrintable(bar.text));
        // A failure uses the bar's default colour, goes away after the usual 4 seconds and offers
        // no "Open", since there is no copy to open. The bar after a successful save stays until
        // closed.
        QVERIFY(!bar.background.isValid());
        QCOMPARE(bar.duration, std::chrono::milliseconds(4000));
        QVERIFY(!bar.action);
        QVERIFY(_launcher->files.isEmpty());
    }

    void shareOnlyShowsItsMessage()
    {
        _page->shareAction()->click();
        QCOMPARE(_api.messenger->bars.size(), 1);
        QCOMPARE(_api.messenger->bars.first().text, QStringLiteral("Share functionality would open here"));
        QCOMPARE(_api.messenger->bars.first().duration, std::chrono::milliseconds(4000));
        QVERIFY(!_api.messenger->bars.first().staysUntilClosed());
        // Sharing neither saves a copy nor opens anything; the message is its only effect.
        QVERIFY(QDir(_downloads).isEmpty());
        QVERIFY(_launcher->files.isEmpty() && _launcher->opened.isEmpty());
    }

    void backClosesThePageAndLeavesTheDocument()
    {
        QTest::mouseClick(_page->backButton(), Qt::LeftButton);
        QCOMPARE(_navigator->depth(), 1);
        // Closing the page must not delete the document it was showing.
        QCOMPARE(readFile(_file), document);
    }

private:
    ApiFixture _api;
    std::unique_ptr<QTemporaryDir> _temp;
    std::unique_ptr<RecordingUrlLauncher> _launcher;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    // Like the navigator, owned through the window. After the back button's test closes the page,
    // this pointer must not be used again.
    PdfViewerScreen *_page = nullptr;
    QString _downloads;
    QString _file;
};

QTEST_MAIN(TestPdfViewerScreen)
#include "test_pdf_viewer_screen.moc"
