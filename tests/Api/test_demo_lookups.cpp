#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "Api/overview_api.h"
#include "demo_backend.h"
#include "layout/cubit/cubit_app.h"
#include "support/api_fixture.h"

#include <QFile>

// The demo answers every look-up, schedule, fax, booking and notes call in the shapes the client reads.
class TestDemoLookups : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(_api.setUp());
        _demo = std::make_unique<DemoBackend>(*_api.server);
    }
    void cleanup()
    {
        _demo.reset();
        _api.tearDown();
    }

    void lookUpsGiveItems();
    void scheduleOverviewAndFaxOptions();
    void faxUploadsAndSending();
    void bookingIsStoredOrRefused();
    void notesOfOneTask();

private:
    ApiFixture _api;
    std::unique_ptr<DemoBackend> _demo;
};

void TestDemoLookups::lookUpsGiveItems()
{
    Messenger *screen = _api.messenger.get();
    QCOMPARE(written(run(GetListApi::getEmployees(screen)).at(0)),
             QStringLiteral(R"({"id":"12","name":"Ann Keller"})"));
    QVERIFY(!run(GetListApi::getTeams(screen)).empty());
    QVERIFY(!run(GetListApi::fetchCountries()).empty());
    QCOMPARE(written(run(GetListApi::fetchProvinces(screen, QStringLiteral("CA"))).at(0)),
             QStringLiteral(R"({"id":"ON","name":"Ontario"})"));
    QVERIFY(run(GetListApi::fetchProvinces(screen, QStringLiteral("XX"))).empty());
    QCOMPARE(written(run(GetListApi::fetchLanguages(screen)).at(0)),
             QStringLiteral(R"({"code":"en","name":"English"})"));
    QVERIFY(!run(GetListApi::getRoles(screen)).empty());
    QVERIFY(!run(GetListApi::getTypesTask(screen)).empty());
    QVERIFY(!run(GetListApi::getStatusTask(screen)).empty());
    QVERIFY(!run(GetListApi::getParentsTask(screen)).empty());
    QVERIFY(!run(GetListApi::getPrioritiesTask(screen)).empty());
    const Json::Object delivery = run(GetListApi::getAllListDeliveryForm(screen));
    for (const auto &entry : GetListApi::emptyDeliveryFormLists())
        QVERIFY2(delivery.contains(entry.key()) && delivery.at(entry.key()).is_array(), entry.key().data());
    QCOMPARE(written(run(GetListApi::getChatClients(screen)).at(0)),
             QStringLiteral(R"({"id":"12","name":"Ann Keller","username":"akeller","image":"avatars/akeller.png"})"));
    QVERIFY(_api.messenger->bars.isEmpty());
}

void TestDemoLookups::scheduleOverviewAndFaxOptions()
{
    const Json::Object schedule = run(CrudApi::getSchedule(Json::Object{{"user_id", 12}}, QStringLiteral("tok")));
    const Json::Array *entries = Json::array(schedule, "data");
    QVERIFY(entries && !entries->empty());
    QCOMPARE(Json::integer(entries->at(0).get_object(), "user_id"), 12);
    QVERIFY(QDate::fromString(Json::text(entries->at(0).get_object(), "date"), Qt::ISODate).isValid());

    const Json::Object overview = run(OverviewApi::getTicketAndTasksOverview(QStringLiteral("tok")));
    // The demo's open tickets.
    QCOMPARE(Json::integer(*Json::object(overview, "tickets"), "new"), 6);

    const Json::Object options = run(CrudApi::getFaxOptions(QStringLiteral("tok")));
    const Json::Object *data = Json::object(options, "data");
    QVERIFY(data && Json::array(*data, "org_phones") && Json::object(*data, "customer_phones"));
}

void TestDemoLookups::faxUploadsAndSending()
{
    const QString path = _api.home->path() + QStringLiteral("/invoice 12.pdf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4") > 0);
    file.close();
    const QString stored = run(CrudApi::uploadFaxFile(path, QStringLiteral("tok")));
    QCOMPARE(stored, QStringLiteral("fax/uploads/invoice 12.pdf"));
    const Result<QStringList> document = run(CrudApi::convertImagesToPdf(path, QStringLiteral("tok")));
    QVERIFY(document.ok());
    QVERIFY(document.value().value(0).endsWith(QStringLiteral("storage/fax/invoice 12.pdf")));

    const Json::Object fax{{"local", "+1 416 555 0100"},
                           {"remote_fax_source", "MANUAL"},
                           {"remote", "+1 905 555 0198"},
                           {"fax_path", Json::fromQString(stored)}};
    QVERIFY(run(CrudApi::newFax(fax, QStringLiteral("tok"))));
    const Json::Object message{{"faxgroups_id", "1"},
                               {"fax_path", Json::fromQString(stored)},
                               {"remote", "+1 905 555 0198"},
                               {"local", "+1 416 555 0100"}};
    QVERIFY(run(CrudApi::newFaxMessage(message, QStringLiteral("tok"))));
    QCOMPARE(_demo->rows(QStringLiteral("FaxGroup")).size(), std::size_t(1));
    QCOMPARE(_demo->rows(QStringLiteral("FaxMsg")).size(), std::size_t(1));
}

void TestDemoLookups::bookingIsStoredOrRefused()
{
    const Json::Object booking{{"service_id", 3},       {"booking_date", "2026-12-20"},
                               {"start_time", "10:00"}, {"duration_minutes", 90},
                               {"quantity", 1},         {"notes", ""},
                               {"total_price", 120.0}};
    QVERIFY(run(CrudApi::storeBooking(nullptr, QStringLiteral("tok"), booking)).has_value());
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("Booking created successfully"));
    QCOMPARE(_demo->rows(QStringLiteral("Booking")).size(), std::size_t(1));

    Json::Object undated = booking;
    undated.erase("booking_date");
    run(CrudApi::storeBooking(nullptr, QStringLiteral("tok"), undated));
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("booking_date: The booking date field is required."));
}

void TestDemoLookups::notesOfOneTask()
{
    CubitApp holder;
    QVERIFY(run(holder.fetchNotes(57)).ok());
    QCOMPARE(holder.notes().size(), std::size_t(2));
    QCOMPARE(holder.lastPage(), 1);
}

QTEST_GUILESS_MAIN(TestDemoLookups)
#include "test_demo_lookups.moc"
