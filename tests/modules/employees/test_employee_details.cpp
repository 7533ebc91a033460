// The employee details: the boxes of the details tab from the record and the
// two look-ups, the notes loader's query and cache key, the notes with their
// pictures and what is fetched for them, the image page's zoom, and the note
// form with what it hands to the outbox, a refusing outbox and the demo.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/employees/employee_details_screen.h"
#include "modules/employees/employee_form_screen.h"
#include "modules/employees/employee_note_create_screen.h"
#include "modules/employees/employees_view_screen.h"
#include "modules/employees/image_detail_screen.h"
#include "shared/components/default_button.h"
#include "shared/components/html_view.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "support/outbox_fixture.h"
#include "support/stored_flags.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/image_viewer/zoomable_image_view.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

const QString fetchRoute = QStringLiteral("/api/fetchData");
const QString createRoute = QStringLiteral("/api/create");

const Json::Array adminRole = parsed(R"([{"id":"3","name":"Admin"}])").as_array();
const Json::Array twoEmployees = parsed(R"([{"id":"12","name":"Ann Keller"},{"id":"14","name":"Bob"}])").as_array();

std::optional<EmployeeDetailItem> itemOf(const QList<EmployeeDetailItem> &items, const QString &key)
{
    for (const EmployeeDetailItem &item : items) {
        if (item.labelKey == key)
            return item;
    }
    return std::nullopt;
}

QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return pngBytes(image);
}

} // namespace

class TestEmployeeDetails : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void detailBoxes_data();
    void detailBoxes();
    void screenShowsLoadingUntilTheLookUpsArrive();
    void notesLoaderAsksForTheEmployeesNotes();
    void failedNotesShowTheBusyBlockInTheirTab();
    void notePicturesAreFetchedOnlyFromWebAddresses();
    void tapOnAPictureOpensItsPage();
    void imagePageZoomStopsAtItsBounds();
    void imagePageOfAnAddressThatIsNoPictureIsBroken_data();
    void imagePageOfAnAddressThatIsNoPictureIsBroken();
    void barsOpenTheFormAndTheList();

    void buttonShowsOnlyWhileThereIsText();
    void noteIsQueuedAsACreateThenTheActionRunsAndThePageCloses();
    void sameNoteTwiceIsStoredOnce();
    void refusingOutboxKeepsThePageWithTheText();
    void demoNoteIsListedOnlyAfterTheReplayAndAReload();

private:
    EmployeeDetailsScreen *openDetails(const Json::Object &employee);
    void serveNotes(const Json::Array &rows);
    CreateNoteCreateScreen *openForm(const char *employee);
    // The boxes' values by label key.
    static QString boxValue(QWidget *tab, const QString &key);

    OutboxFixture _fx;
    int _afterSaves = 0;
};

void TestEmployeeDetails::init()
{
    _afterSaves = 0;
    QVERIFY(_fx.setUp());
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    _fx.server->script("POST", QStringLiteral("/api/checkUpdatesSince"),
                       ScriptedAnswer::jsonText(200, R"({"has_changes":false})"));
    _fx.server->script("GET", QStringLiteral("/api/getRoles"), ScriptedAnswer::jsonText(200, R"({"3":"Admin"})"));
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"),
                       ScriptedAnswer::jsonText(200, R"({"12":"Ann Keller","14":"Bob"})"));
    serveNotes(Json::Array());
    QVERIFY(QTest::qWaitForWindowExposed(_fx.window.get()));
}

void TestEmployeeDetails::cleanup()
{
    Navigator::setNavigatorKey(nullptr);
    _fx.window.reset();
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    _fx.tearDown();
}

EmployeeDetailsScreen *TestEmployeeDetails::openDetails(const Json::Object &employee)
{
    auto *screen = new EmployeeDetailsScreen(employee);
    _fx.navigator->open(screen);
    if (!QTest::qWaitFor([screen] { return !screen->dataFetcher().loading() && !screen->employees().empty(); }, 5000))
        qWarning("the details did not load");
    return screen;
}

void TestEmployeeDetails::serveNotes(const Json::Array &rows)
{
    _fx.server->script(
        "POST", fetchRoute,
        ScriptedAnswer::json(
            200,
            Json::Object{{"data", rows}, {"current_page", 1}, {"last_page", 1}, {"total", std::int64_t(rows.size())}}));
}

CreateNoteCreateScreen *TestEmployeeDetails::openForm(const char *employee)
{
    auto *form = new CreateNoteCreateScreen(parsed(employee).as_object(), [this]() -> QCoro::Task<> {
        ++_afterSaves;
        co_return;
    });
    _fx.navigator->open(form);
    return form;
}

QString TestEmployeeDetails::boxValue(QWidget *tab, const QString &key)
{
    for (auto *box : tab->findChildren<CustomContainerBorder *>()) {
        if (box->property("labelKey").toString() != key)
            continue;
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label != box->title())
                return label->text();
        }
    }
    return QStringLiteral("<none>");
}

void TestEmployeeDetails::detailBoxes_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("withLists");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // "ticked"/"unticked" for check boxes, "absent" for no entry

    for (const StoredFlag &flag : storedFlags)
        QTest::addRow("active %s", flag.json) << QStringLiteral(R"({"active":%1})").arg(QLatin1String(flag.json))
                                              << true << "Models.Employee.active" << (flag.on ? "ticked" : "unticked");
    QTest::newRow("remote access \"1\": user name")
        << R"({"remote_access":"1","username":"ann"})" << true << "Models.Employee.username"
        << "ann";
    QTest::newRow("works no more: end date")
        << R"({"Works_no_more":1,"end_date":"2026-08-31","days_off":["Sun"]})" << true << "Models.Employee.end_date"
        << "2026-08-31";
    QTest::newRow("working: no end date")
        << R"({"Works_no_more":0,"end_date":"2026-08-31"})" << true << "Models.Employee.end_date"
        << "absent";
    QTest::newRow("days off list") << R"({"days_off":["Mon","Tue"]})" << true << "Models.Employee.days_off"
                                   << "Mon, Tue";
    QTest::newRow("days off text") << R"({"days_off":"Sun"})" << true << "Models.Employee.days_off"
                                   << "Sun";
    QTest::newRow("language upper-cased") << R"({"language":"en"})" << true << "Models.User.language"
                                          << "EN";
    QTest::newRow("no language") << "{}" << true << "Models.User.language"
                                 << "N/A";
    QTest::newRow("no manager, lists pending") << "{}" << false << "Models.Employee.manager"
                                               << "Loading..";
    QTest::newRow("no manager") << "{}" << true << "Models.Employee.manager"
                                << "N/A";
    QTest::newRow("manager as text") << R"({"manager":"12"})" << true << "Models.Employee.manager"
                                     << "Ann Keller";
    QTest::newRow("supervisor as number") << R"({"supervisor":14})" << true << "Models.Employee.supervisor"
                                          << "Bob";
    QTest::newRow("manager no whole number") << R"({"manager":"twelve"})" << true << "Models.Employee.manager"
                                             << "N/A";
    QTest::newRow("remote access 0: no user name")
        << R"({"remote_access":0,"username":"ann"})" << true << "Models.Employee.username"
        << "absent";
    QTest::newRow("remote access 1: user name")
        << R"({"remote_access":1,"username":"ann"})" << true << "Models.Employee.username"
        << "ann";
    QTest::newRow("roles with an unknown one") << R"({"roles":[3,9]})" << true << "Models.Employee.roles"
                                               << "Admin, N/A";
    QTest::newRow("roles, lists pending") << R"({"roles":[3]})" << false << "Models.Employee.roles"
                                          << "Loading..";
    QTest::newRow("no roles") << "{}" << true << "Models.Employee.roles"
                              << "";
    QTest::newRow("missing address") << "{}" << true << "Models.Employee.address"
                                     << "N/A";
    QTest::newRow("null phone") << R"({"phone":null})" << true << "Models.Customer.phone"
                                << "N/A";
}

void TestEmployeeDetails::detailBoxes()
{
    QFETCH(QString, record);
    QFETCH(bool, withLists);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QList<EmployeeDetailItem> items = EmployeeDetailsScreen::detailItems(
        parsed(record).as_object(), withLists ? adminRole : Json::Array(), withLists ? twoEmployees : Json::Array());
    const std::optional<EmployeeDetailItem> item = itemOf(items, key);
    if (value == QLatin1String("absent")) {
        QVERIFY(!item);
        return;
    }
    QVERIFY(item);
    if (item->kind == EmployeeDetailItem::Kind::Check)
        QCOMPARE(item->ticked ? QStringLiteral("ticked") : QStringLiteral("unticked"), value);
    else
        QCOMPARE(item->value, value);
}

void TestEmployeeDetails::screenShowsLoadingUntilTheLookUpsArrive()
{
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"),
                       ScriptedAnswer::jsonText(200, R"({"12":"Ann Keller"})").after(std::chrono::milliseconds(300)));
    auto *screen = new EmployeeDetailsScreen(parsed(R"({"id":42,"manager":12,"roles":["3"],"active":1})").as_object());
    _fx.navigator->open(screen);
    QCOMPARE(screen->tabs()->currentIndex(), 0);
    QCOMPARE(screen->tabs()->count(), 2);
    QCOMPARE(boxValue(screen->detailsTab(), QStringLiteral("Models.Employee.manager")), QStringLiteral("Loading.."));
    QCOMPARE(boxValue(screen->detailsTab(), QStringLiteral("Models.Employee.roles")), QStringLiteral("Loading.."));
    QTRY_COMPARE(boxValue(screen->detailsTab(), QStringLiteral("Models.Employee.manager")),
                 QStringLiteral("Ann Keller"));
    QCOMPARE(boxValue(screen->detailsTab(), QStringLiteral("Models.Employee.roles")), QStringLiteral("Admin"));
    const QList<QCheckBox *> checks = screen->detailsTab()->findChildren<QCheckBox *>();
    QCOMPARE(checks.size(), 4);
    QVERIFY(checks.front()->isChecked());
    QVERIFY(!checks.front()->isEnabled());
}

void TestEmployeeDetails::notesLoaderAsksForTheEmployeesNotes()
{
    serveNotes(parsed(R"([{"id":1,"notes":"<p>Called back</p>","created_at":"2026-12-14T09:20:00.000000Z"},
                          {"id":2,"notes":null}])")
                   .as_array());
    EmployeeDetailsScreen *screen = openDetails(parsed(R"({"id":42})").as_object());
    const QList<RecordedRequest> fetches = _fx.server->requestsTo(fetchRoute);
    QCOMPARE(fetches.size(), 1);
    const Json::Object body = parsed(QString::fromUtf8(fetches.front().body)).as_object();
    QCOMPARE(QString::fromStdString(Json::write(body.at("filters"))),
             QStringLiteral(R"([{"value":["42"],"attribute":"Employee_id"}])"));
    QCOMPARE(Json::text(body, "model"), QStringLiteral("EmployeeNote"));
    const Json::Value registry = _fx.stored(QStringLiteral("listModules"));
    QVERIFY2(
        QString::fromStdString(Json::write(registry)).contains(QStringLiteral("EmployeeNoteModelIdEmployee_id42P1")),
        Json::write(registry).c_str());

    screen->tabs()->setCurrentIndex(1);
    QCOMPARE(screen->notesView(), 2);
    QCOMPARE(screen->noteCards().size(), 2);
    QCOMPARE(screen->noteCards().at(0)->dateLabel()->text(), QStringLiteral("2026-12-14"));
    QCOMPARE(screen->noteCards().at(0)->text()->toPlainText(), QStringLiteral("Called back"));
    QCOMPARE(screen->noteCards().at(1)->text()->toPlainText(), QStringLiteral("N/A"));
    QCOMPARE(screen->noteCards().at(1)->dateLabel()->text(), QString());

    // No notes: the empty panel.
    serveNotes(Json::Array());
    run(screen->dataFetcher().fetchData(GenericDataFetcher::PageRead::Server));
    QCOMPARE(screen->notesView(), 3);
}

void TestEmployeeDetails::failedNotesShowTheBusyBlockInTheirTab()
{
    _fx.server->script("POST", fetchRoute, ScriptedAnswer::jsonText(500, "{}"));
    EmployeeDetailsScreen *screen = openDetails(parsed(R"({"id":43})").as_object());
    QTRY_COMPARE(screen->notesView(), 1);
    QCOMPARE(screen->tabs()->count(), 2);
}

void TestEmployeeDetails::notePicturesAreFetchedOnlyFromWebAddresses()
{
    _fx.server->script("GET", QStringLiteral("/storage/pic.png"),
                       ScriptedAnswer::text(200, pngOf(QSize(400, 100)), "image/png"));
    const QString web = _fx.server->baseUrl().toString() + QStringLiteral("storage/pic.png");
    QUrl withCredentials(web);
    withCredentials.setUserInfo(QStringLiteral("ann:secret"));
    const QString html = QStringLiteral(R"(<p><img src="%1"></p><img src="file:///etc/hosts"><img src="img/a.png">)"
                                        R"(<img src="%2">)")
                             .arg(web, withCredentials.toString());
    auto *view = new HtmlView(html);
    view->resize(600, 100);
    view->showPictures(200);
    QTRY_COMPARE(_fx.server->requestsTo(QStringLiteral("/storage/pic.png")).size(), 1);
    QTRY_VERIFY(view->document()->resource(QTextDocument::ImageResource, QUrl(web)).value<QImage>().width() == 400);
    settleEventLoop();
    // One request in all, without the application's headers.
    const QList<RecordedRequest> all = _fx.server->requests();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.front().header("Authorization"), QByteArray());
    QCOMPARE(view->pictureSources(), (QStringList{web, QStringLiteral("file:///etc/hosts"), QStringLiteral("img/a.png"),
                                                  withCredentials.toString()}));
    // The others stay empty boxes 200 wide; nothing was read from the file.
    for (const QString &other : {QStringLiteral("file:///etc/hosts"), QStringLiteral("img/a.png")}) {
        const QImage box = view->document()->resource(QTextDocument::ImageResource, QUrl(other)).value<QImage>();
        QCOMPARE(box.width(), 200);
        QCOMPARE(box.pixel(10, 10), qRgba(0, 0, 0, 0));
    }
    // The fetched picture is laid out 200 wide at its own proportions (400 x 100).
    const std::optional<QString> first = view->pictureAt(QPoint(199, 49));
    QCOMPARE(first, std::optional<QString>(web));
    delete view;
}

void TestEmployeeDetails::tapOnAPictureOpensItsPage()
{
    const QString address = QStringLiteral("img/a.png");
    serveNotes(Json::Array{Json::Object{
        {"id", 1}, {"notes", Json::fromQString(QStringLiteral(R"(<img src="%1"><p>Plan</p>)").arg(address))}}});
    EmployeeDetailsScreen *screen = openDetails(parsed(R"({"id":42})").as_object());
    screen->tabs()->setCurrentIndex(1);
    QCOMPARE(screen->noteCards().size(), 1);
    HtmlView *text = screen->noteCards().front()->text();
    QTRY_VERIFY(text->isVisible() && text->height() > 100);
    // Off the picture nothing opens.
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(text->width() - 5, text->height() - 3));
    QCOMPARE(_fx.navigator->top(), screen);
    QCOMPARE(text->pictureAt(QPoint(100, 20)), std::optional<QString>(address));
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(100, 20));
    auto *page = qobject_cast<ImageDetailScreen *>(_fx.navigator->top());
    QVERIFY(page);
    // The relative address is kept unchanged, and loads nothing.
    QCOMPARE(page->address(), address);
    QTRY_COMPARE(page->viewer()->state(), ZoomableImageView::State::Broken);
    page->closeButton()->click();
    QCOMPARE(_fx.navigator->top(), screen);
}

void TestEmployeeDetails::imagePageZoomStopsAtItsBounds()
{
    _fx.server->script("GET", QStringLiteral("/storage/wide.png"),
                       ScriptedAnswer::text(200, pngOf(QSize(800, 200)), "image/png"));
    auto *page = new ImageDetailScreen(_fx.server->baseUrl().toString() + QStringLiteral("storage/wide.png"));
    _fx.navigator->open(page);
    QTRY_COMPARE(page->viewer()->state(), ZoomableImageView::State::Shown);
    ZoomableImageView *viewer = page->viewer();
    QCOMPARE(viewer->minScale(), 0.8 * viewer->fitScale());
    QCOMPARE(viewer->maxScale(), 2.0 * viewer->coverScale());
    viewer->zoomTo(1000, viewer->rect().center());
    QCOMPARE(viewer->scale(), viewer->maxScale());
    viewer->zoomTo(0.0001, viewer->rect().center());
    QCOMPARE(viewer->scale(), viewer->minScale());
}

void TestEmployeeDetails::imagePageOfAnAddressThatIsNoPictureIsBroken_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("file") << "file:///etc/hosts";
    QTest::newRow("relative") << "img/a.png";
    QTest::newRow("credentials") << "http://ann:secret@127.0.0.1:1/pic.png";
}

void TestEmployeeDetails::imagePageOfAnAddressThatIsNoPictureIsBroken()
{
    QFETCH(QString, address);
    auto *page = new ImageDetailScreen(address);
    _fx.navigator->open(page);
    QTRY_COMPARE(page->viewer()->state(), ZoomableImageView::State::Broken);
    QVERIFY(_fx.server->requests().isEmpty());
}

void TestEmployeeDetails::barsOpenTheFormAndTheList()
{
    EmployeeDetailsScreen *screen = openDetails(parsed(R"({"id":42,"name":"Ann"})").as_object());
    auto *edit = screen->findChild<QToolButton *>(QStringLiteral("edit"));
    QVERIFY(edit);
    edit->click();
    auto *form = qobject_cast<EmployeeFormScreen *>(_fx.navigator->top());
    QVERIFY(form);
    QVERIFY(form->isEditMode());
    _fx.navigator->pop();

    screen->tabs()->setCurrentIndex(1);
    screen->addNoteButton()->click();
    QVERIFY(qobject_cast<CreateNoteCreateScreen *>(_fx.navigator->top()));
    _fx.navigator->pop();

    // The back arrow puts a new list in the details' place.
    auto *back = screen->findChild<QToolButton *>(QStringLiteral("back"));
    QVERIFY(back);
    const QPointer<EmployeeDetailsScreen> details(screen);
    back->click();
    QVERIFY(qobject_cast<EmployeesViewScreen *>(_fx.navigator->top()));
    QTRY_VERIFY(!details);
}

void TestEmployeeDetails::buttonShowsOnlyWhileThereIsText()
{
    CreateNoteCreateScreen *form = openForm(R"({"id":42})");
    QCOMPARE(form->noteField()->placeholderText(), QStringLiteral("Note"));
    QVERIFY(!form->addButton()->isVisible());
    QTest::keyClicks(form->noteField(), QStringLiteral("x"));
    QVERIFY(form->addButton()->isVisible());
    QTest::keyClick(form->noteField(), Qt::Key_Backspace);
    QVERIFY(!form->addButton()->isVisible());
    QCOMPARE(form->note(), QString());
}

void TestEmployeeDetails::noteIsQueuedAsACreateThenTheActionRunsAndThePageCloses()
{
    CreateNoteCreateScreen *form = openForm(R"({"id":42})");
    QTest::keyClicks(form->noteField(), QStringLiteral("x"));
    form->addButton()->click();
    QTRY_VERIFY(!_fx.navigator->routes().contains(form));
    QCOMPARE(_afterSaves, 1);
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().model, QStringLiteral("EmployeeNote"));
    QVERIFY(items.front().isCreate);
    QCOMPARE(QString::fromStdString(Json::write(items.front().requestBody)),
             QStringLiteral(R"({"model":"EmployeeNote","employee_id":"42","notes":"x"})"));
    QCOMPARE(_fx.server->requestsTo(QStringLiteral("/api/checkUpdatesSince")).size(), 1);
    QVERIFY(_fx.messenger->bars.isEmpty());
}

void TestEmployeeDetails::sameNoteTwiceIsStoredOnce()
{
    for (int time = 0; time < 2; ++time) {
        CreateNoteCreateScreen *form = openForm(R"({"id":42})");
        QTest::keyClicks(form->noteField(), QStringLiteral("x"));
        form->addButton()->click();
        QTRY_VERIFY(!_fx.navigator->routes().contains(form));
    }
    QCOMPARE(_fx.items().size(), 1);
}

void TestEmployeeDetails::refusingOutboxKeepsThePageWithTheText()
{
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    QVERIFY(QDir().mkpath(_fx.boxFolder() + QStringLiteral("/queue_system.hive")));
    CreateNoteCreateScreen *form = openForm(R"({"id":42})");
    QTest::keyClicks(form->noteField(), QStringLiteral("x"));
    form->addButton()->click();
    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("Failed"));
    QCOMPARE(_fx.messenger->bars.front().background, QColor::fromRgba(0xFFF44336));
    QCOMPARE(_fx.navigator->top(), form);
    QCOMPARE(form->noteField()->toPlainText(), QStringLiteral("x"));
    QVERIFY(!form->isBusy());
    settleEventLoop();
    QCOMPARE(_afterSaves, 0);
    QVERIFY(_fx.server->requestsTo(QStringLiteral("/api/checkUpdatesSince")).isEmpty());
}

void TestEmployeeDetails::demoNoteIsListedOnlyAfterTheReplayAndAReload()
{
    _fx.server->clearScripts();
    DemoBackend demo(*_fx.server);
    Json::Object ann;
    for (const Json::Value &row : demo.rows(QStringLiteral("Employee"))) {
        if (Json::integer(row.get_object(), "id") == 12)
            ann = row.get_object();
    }
    EmployeeDetailsScreen *screen = openDetails(ann);
    screen->tabs()->setCurrentIndex(1);
    QCOMPARE(screen->noteCards().size(), 3);
    QVERIFY(screen->noteCards().front()->text()->pictureSources().front().startsWith(_fx.server->baseUrl().toString() +
                                                                                     QStringLiteral("storage/")));
    QCOMPARE(screen->noteCards().at(1)->text()->pictureSources(), QStringList{QStringLiteral("img/floor-plan.png")});

    screen->addNoteButton()->click();
    auto *form = qobject_cast<CreateNoteCreateScreen *>(_fx.navigator->top());
    QVERIFY(form);
    QTest::keyClicks(form->noteField(), QStringLiteral("x"));
    form->addButton()->click();
    QTRY_COMPARE(_fx.navigator->top(), screen);
    QTRY_VERIFY(!screen->dataFetcher().loading());
    QCOMPARE(screen->noteCards().size(), 3);

    run(QueueSystem::processQueue(_fx.messenger.get()));
    QCOMPARE(_fx.server->requestsTo(createRoute).size(), 1);
    run(screen->dataFetcher().refreshData());
    QCOMPARE(screen->noteCards().size(), 4);
}

QTEST_MAIN(TestEmployeeDetails)
#include "test_employee_details.moc"
