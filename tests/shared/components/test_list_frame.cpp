// The common list frame: table or cards by width, the footer and paging.
#include "Api/sync_stream_manager.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "shared/components/list_frame.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"

#include <QGridLayout>

namespace {

// Three pages of two tickets; page 3 is empty when the test says so.
ScriptedAnswer ticketPage(const RecordedRequest &request, bool empty)
{
    const qint64 page = Json::integer(request.json().value_or(Json::Object()).as_object(), "page", 1);
    Json::Array rows;
    if (!empty) {
        rows.push_back(Json::Object{{"id", page * 10 + 1}, {"subject", "Printer jam"}});
        rows.push_back(Json::Object{{"id", page * 10 + 2}, {"subject", "VPN down"}});
    }
    return ScriptedAnswer::json(200, Json::Object{{"data", std::move(rows)},
                                                  {"current_page", page},
                                                  {"last_page", empty ? 1 : 3},
                                                  {"total", empty ? 0 : 6}});
}

} // namespace

class TestListFrame : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tableAboveAThousandPixels_data();
    void tableAboveAThousandPixels();
    void cardColumns_data();
    void cardColumns();
    void footerText();
    void showsTheModelsPageAndPages();
    void tableRowTapHandsItsRecord();
    void emptyListShowsTheEmptyPanel();

private:
    ListFrame *make(int width, bool empty = false);

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    ListPageModel *_model = nullptr;
    QList<qint64> _tapped;
};

void TestListFrame::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    _api.server->script("POST", QStringLiteral("/api/getFilter"), ScriptedAnswer::jsonText(200, R"({"data":[]})"));
    _api.server->script("POST", QStringLiteral("/api/getActiveFilterV2"),
                        ScriptedAnswer::jsonText(200, R"({"data":null})"));
    _api.server->script("POST", QStringLiteral("/api/checkUpdatesSince"),
                        ScriptedAnswer::jsonText(200, R"({"has_changes":false})"));
    _window = std::make_unique<QWidget>();
    _tapped.clear();
}

void TestListFrame::cleanup()
{
    _window.reset();
    SyncStreamManager::setInstance(nullptr);
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

ListFrame *TestListFrame::make(int width, bool empty)
{
    _api.server->route("POST", QStringLiteral("/api/fetchData"),
                       [empty](const RecordedRequest &request) { return ticketPage(request, empty); });
    _model = new ListPageModel(_window.get(), QStringLiteral("Ticket"));
    ListFrameLayout layout;
    layout.columns = {QStringLiteral("Id"), QStringLiteral("Subject")};
    layout.cells = [](const Json::Object &record) {
        return QVariantList{Json::integer(record, "id"), Json::text(record, "subject")};
    };
    layout.card = [](const Json::Object &record) { return new QLabel(Json::text(record, "subject")); };
    layout.onTap = [this](const Json::Object &record) { _tapped.append(Json::integer(record, "id")); };
    layout.emptyPanel = [] {
        return new MessageNoDataScreen(QStringLiteral("missing.svg"), {}, QStringLiteral("Tickets"), false);
    };
    auto *frame = new ListFrame(_model, layout, _window.get());
    _window->resize(width, 700);
    frame->resize(width, 700);
    _window->show();
    _model->loader().initialize();
    if (!QTest::qWaitFor([this] { return !_model->loading(); }, 5000))
        qWarning("the page did not load");
    return frame;
}

void TestListFrame::tableAboveAThousandPixels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    QTest::newRow("1001") << 1001 << true;
    QTest::newRow("1000") << 1000 << false;
    QTest::newRow("700") << 700 << false;
}

void TestListFrame::tableAboveAThousandPixels()
{
    QFETCH(int, width);
    QFETCH(bool, table);
    QCOMPARE(ListFrame::tableFits(width), table);
    ListFrame *frame = make(width);
    QCOMPARE(frame->showsTable(), table);
    QCOMPARE(frame->cards()->isVisible(), !table);
    QCOMPARE(frame->table()->rowCount(), 2);
    // Resizing across the line switches the form.
    frame->resize(table ? 1000 : 1001, 700);
    QCOMPARE(frame->showsTable(), !table);
}

void TestListFrame::cardColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maxColumns");
    QTest::addColumn<int>("columns");
    QTest::newRow("700") << 700 << 4 << 2;
    QTest::newRow("300, never below 1") << 300 << 4 << 1;
    QTest::newRow("2000, held at 4") << 2000 << 4 << 4;
    QTest::newRow("2000 without a limit") << 2000 << 0 << 5;
    QTest::newRow("1000") << 1000 << 4 << 2;
}

void TestListFrame::cardColumns()
{
    QFETCH(int, width);
    QFETCH(int, maxColumns);
    QTEST(ListFrame::cardColumns(width, maxColumns), "columns");
}

void TestListFrame::footerText()
{
    QCOMPARE(ListFrame::footerText(2, 5, 48), QStringLiteral("Showing 2-5 of 48"));
    QCOMPARE(ListFrame::footerText(1, 1, 0, QStringLiteral(" results")), QStringLiteral("Showing 1-1 of 0 results"));
}

void TestListFrame::showsTheModelsPageAndPages()
{
    ListFrame *frame = make(700);
    QCOMPARE(frame->shownCardColumns(), 2);
    auto *grid = qobject_cast<QGridLayout *>(frame->cards()->widget()->layout());
    QCOMPARE(grid->count(), 2);
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 1-3 of 6"));
    QVERIFY(!frame->previousButton()->isEnabled());
    QVERIFY(frame->nextButton()->isEnabled());

    QTest::mouseClick(frame->nextButton(), Qt::LeftButton);
    QTRY_COMPARE(frame->footer()->text(), QStringLiteral("Showing 2-3 of 6"));
    QVERIFY(frame->previousButton()->isEnabled());
    QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget())->text(), QStringLiteral("Printer jam"));

    frame->resize(300, 700);
    QCOMPARE(frame->shownCardColumns(), 1);
}

void TestListFrame::tableRowTapHandsItsRecord()
{
    ListFrame *frame = make(1280);
    GenericTableWidget *table = frame->table();
    const QPoint at = table->cellRect(1, 1).center();
    QWidget *target = table->childAt(at);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table, at));
    QCOMPARE(_tapped, QList<qint64>{12});
}

void TestListFrame::emptyListShowsTheEmptyPanel()
{
    ListFrame *frame = make(1280, true);
    QVERIFY(frame->showsEmptyPanel());
    QVERIFY(!frame->showsTable());
    QVERIFY(!frame->footer()->isVisible());
}

QTEST_MAIN(TestListFrame)
#include "test_list_frame.moc"
