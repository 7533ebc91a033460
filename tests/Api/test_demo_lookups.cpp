/*
 * Calls the client's API functions against a demo backend on a test server and checks that the
 * answers have the shape the client reads. Look-ups are compared with fixed JSON or checked for
 * content. Calls that write, such as faxes, bookings and text messages, are followed by a look at
 * the backend's rows or at a fresh listing. The backend lives in the test's own process, so a test
 * can read or add rows directly between calls. Each test gets a new backend, and row counts are
 * measured against a count taken earlier in the same test.
 */
#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "Api/overview_api.h"
#include "demo_backend.h"
#include "layout/cubit/cubit_app.h"
#include "modules/fax_sms/sms_phone_lists.h"
#include "support/api_fixture.h"

#include <QFile>
#include <QMap>
#include <QSet>

// The demo answers every look-up, schedule, fax, booking and notes call in the shapes the client reads.
class TestDemoLookups : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The backend is built on the fixture's server, so this must succeed first; QVERIFY leaves
        // init at once if it does not.
        QVERIFY(_api.setUp());
        _demo = std::make_unique<DemoBackend>(*_api.server);
    }
    void cleanup()
    {
        // Dropped before the fixture, whose server it was given.
        _demo.reset();
        _api.tearDown();
    }

    void lookUpsGiveItems();
    void scheduleOverviewAndFaxOptions();
    void faxUploadsAndSending();
    void listedConversationsHoldTheirFaxesAndOwner();
    void savedNoteShowsInTheNextListing();
    void bookingIsStoredOrRefused();
    void notesOfOneTask();
    void taskLookupsAgreeWithTheTaskRows();
    void smsPhoneListsAndTheFirstMessage();

private:
    // The conversation as "FaxGroup" lists it.
    Json::Object listedConversation(qint64 id) const;

    ApiFixture _api;
    std::unique_ptr<DemoBackend> _demo;
};

void TestDemoLookups::lookUpsGiveItems()
{
    // The fixture keeps ownership; the look-ups borrow the pointer. Messages shown on it are
    // collected in its bars, which the last check of this test expects to be empty.
    Messenger *screen = _api.messenger.get();
    // Comparing the written JSON fixes the order of the fields and the type of the id, which is
    // text here and not a number.
    QCOMPARE(written(run(GetListApi::getEmployees(screen)).at(0)),
             QStringLiteral(R"({"id":"12","name":"Ann Keller"})"));
    QVERIFY(!run(GetListApi::getTeams(screen)).empty());
    QVERIFY(!run(GetListApi::fetchCountries()).empty());
    QCOMPARE(written(run(GetListApi::fetchProvinces(screen, QStringLiteral("CA"))).at(0)),
             QStringLiteral(R"({"id":"ON","name":"Ontario"})"));
    // An unknown country gives an empty list and, by the check at the end, no message on the
    // screen.
    QVERIFY(run(GetListApi::fetchProvinces(screen, QStringLiteral("XX"))).empty());
    QCOMPARE(written(run(GetListApi::fetchLanguages(screen)).at(0)),
             QStringLiteral(R"({"code":"en","name":"English"})"));
    QVERIFY(!run(GetListApi::getRoles(screen)).empty());
    QVERIFY(!run(GetListApi::getTypesTask(screen)).empty());
    QVERIFY(!run(GetListApi::getStatusTask(screen)).empty());
    QVERIFY(!run(GetListApi::getParentsTask(screen)).empty());
    QVERIFY(!run(GetListApi::getPrioritiesTask(screen)).empty());
    // Types and states are objects; receivers lists led by a hint and a group heading, "others" an object.
    const Json::Object delivery = run(GetListApi::getAllListDeliveryForm(screen));
    // The keys come from the client's own set of empty lists, so a list that the client knows and
    // the demo leaves out fails here under its name.
    for (const auto &entry : GetListApi::emptyDeliveryFormLists()) {
        const std::string_view key = entry.key();
        const bool object = key == "types" || key == "states" || key == "others";
        QVERIFY2(delivery.contains(key) && (object ? delivery.at(key).is_object() : delivery.at(key).is_array()),
                 key.data());
    }
    QCOMPARE(written(delivery.at("types")),
             QStringLiteral(R"({"Standard":"Standard","Express":"Express","Scheduled":"Scheduled"})"));
    QCOMPARE(written(delivery.at("customers").at(0)),
             QStringLiteral(R"({"id":"__hint__","name":"Select a customer"})"));
    // Index 0 is the hint and index 1 a group heading, so the first real entry is at index 2, as
    // with the leads below.
    QVERIFY(Json::text(delivery.at("customers").at(1).as_object(), "id").startsWith(QStringLiteral("__group__")));
    QCOMPARE(Json::text(delivery.at("leads").at(2).as_object(), "id"), QStringLiteral("10_9"));
    // "others" is an object, so its hint is a key and not a leading element.
    QVERIFY(delivery.at("others").as_object().contains("__hint__"));
    QCOMPARE(written(run(GetListApi::getChatClients(screen)).at(0)),
             QStringLiteral(R"({"id":"12","name":"Ann Keller","username":"akeller","image":"avatars/akeller.png"})"));
    QVERIFY(_api.messenger->bars.isEmpty());
}

void TestDemoLookups::scheduleOverviewAndFaxOptions()
{
    const Json::Object schedule = run(CrudApi::getSchedule(Json::Object{{"user_id", 12}}, QStringLiteral("tok")));
    const Json::Array *entries = Json::array(schedule, "data");
    QVERIFY(entries && !entries->empty());
    // Every entry within the current month, of the three server types, with its record.
    QMap<QString, int> types;
    QSet<qint64> overloads;
    // Filled in the order of the answer, so the comparison after the loop checks the order of the
    // reminders as well.
    QStringList reminders;
    const QDate today = QDate::currentDate();
    for (const Json::Value &entry : *entries) {
        const Json::Object &event = entry.get_object();
        const QDate date = QDate::fromString(Json::text(event, "date"), Qt::ISODate);
        QVERIFY(date.isValid());
        QCOMPARE(date.year(), today.year());
        QCOMPARE(date.month(), today.month());
        const QString type = Json::text(event, "type");
        ++types[type];
        const Json::Object *data = Json::object(event, "data");
        QVERIFY(data);
        if (type == u"time_sheet") {
            QCOMPARE(Json::integer(*data, "user_id"), 12);
            // A missing flag is recorded as -1, which the comparison with {0, 1} after the loop
            // rejects. Both values have to turn up at least once.
            overloads.insert(Json::integer(*data, "is_overload", -1));
        } else if (type == u"time_off") {
            // "availability" is a string that itself contains JSON, so it needs a parse of its
            // own.
            QVERIFY(Json::parse(Json::text(*data, "availability").toStdString()).has_value());
        } else if (type == u"reminder") {
            const Json::Object *item = Json::object(*data, "item");
            // A reminder refers either to a record, noted here by its model, or to a web address.
            reminders.append(item ? Json::text(*data, "model") : Json::text(*data, "url"));
            if (item)
                QVERIFY(item->contains("id"));
        }
    }
    // QMap returns its keys sorted, so the expected list is alphabetical whatever the order of the
    // entries. An additional type would fail here, although the loop has no branch for it.
    QCOMPARE(types.keys(), (QStringList{"reminder", "time_off", "time_sheet"}));
    QCOMPARE(overloads, (QSet<qint64>{0, 1}));
    QCOMPARE(reminders, (QStringList{"Task", "Ticket", "https://orvane.example/guides/safety"}));

    const Json::Object overview = run(OverviewApi::getTicketAndTasksOverview(QStringLiteral("tok")));
    // The demo's open tickets.
    QCOMPARE(Json::integer(*Json::object(overview, "tickets"), "new"), 6);

    // Recipients are keyed by their fax number, as the new-fax screen sends the key.
    const Json::Object options = run(CrudApi::getFaxOptions(QStringLiteral("tok")));
    const Json::Object *data = Json::object(options, "data");
    QVERIFY(data && Json::array(*data, "org_phones") && Json::array(*data, "contact_phones"));
    // The number is the key and the name is the value, so a number leads straight to its owner.
    QCOMPARE(Json::text(*Json::object(*data, "customer_phones"), "+1 416 555 0143"),
             QStringLiteral("Harbor Dental Group"));
    for (const char *list : {"customer_phones", "lead_phones", "vendor_phones"}) {
        for (const auto &entry : *Json::object(*data, list))
            QVERIFY2(entry.key().starts_with("+1 "), entry.key().data());
    }
}

void TestDemoLookups::faxUploadsAndSending()
{
    // The file name contains a blank, and both routes below must give it back unchanged, not
    // percent-encoded.
    const QString path = _api.home->path() + QStringLiteral("/invoice 12.pdf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4") > 0);
    // QFile buffers what is written. Closing flushes it, so that the upload reads the complete
    // file from disk.
    file.close();
    const QString stored = run(CrudApi::uploadFaxFile(path, QStringLiteral("tok")));
    QCOMPARE(stored, QStringLiteral("fax/uploads/invoice 12.pdf"));
    const Result<QStringList> document = run(CrudApi::convertImagesToPdf(path, QStringLiteral("tok")));
    QVERIFY(document.ok());
    // The upload answers with a relative path, this route with a full address; the two faxes below
    // use one form each. value(0) gives an empty string for an empty list, so a missing entry
    // fails the check without reading out of range.
    QVERIFY(document.value().value(0).endsWith(QStringLiteral("storage/fax/invoice 12.pdf")));

    // The demo has conversations and faxes from the start, so growth is measured from these
    // counts.
    const std::size_t groups = _demo->rows(QStringLiteral("FaxGroup")).size();
    const std::size_t messages = _demo->rows(QStringLiteral("FaxMsg")).size();
    const Json::Object fax{{"local", "+1 416 555 0100"},
                           {"remote_fax_source", "customers"},
                           {"remote", "+1 905 555 0198"},
                           {"fax_path", Json::fromQString(stored)}};
    QVERIFY(run(CrudApi::newFax(fax, QStringLiteral("tok"))));
    QCOMPARE(_demo->rows(QStringLiteral("FaxGroup")).size(), groups + 1);
    // A new conversation is added at the end of the table. It is read back through a listing
    // because the stored row has no "messages".
    const Json::Object group =
        listedConversation(Json::integer(_demo->rows(QStringLiteral("FaxGroup")).back().get_object(), "id"));
    // 10 is the state that the getFaxState look-up calls "New".
    QCOMPARE(Json::integer(group, "status"), 10);
    QCOMPARE(Json::text(group, "remote"), QStringLiteral("+1 905 555 0198"));
    QCOMPARE(Json::text(group, "remote_fax_source"), QStringLiteral("customers"));
    // The request carries a number and its source but no name, so the backend has to find the
    // client itself.
    QCOMPARE(Json::text(*Json::object(group, "client"), "name"), QStringLiteral("Maple Leaf Logistics"));
    const Json::Array *held = Json::array(group, "messages");
    QVERIFY(held && held->size() == 1);
    const Json::Object first = held->front().get_object();
    QCOMPARE(Json::integer(first, "direction"), 2);
    QCOMPARE(Json::integer(first, "sending_status"), 5);
    // The uploaded path as the server's stored file, an address the preview opens.
    QCOMPARE(Json::text(first, "preview"), _api.server->baseUrl().toString() + QStringLiteral("storage/") + stored);
    // The latest message must repeat the front entry of the list field for field.
    QCOMPARE(written(first), written(*group.if_contains("latest_message")));
    QCOMPARE(_demo->rows(QStringLiteral("FaxMsg")).size(), messages + 1);

    // The conversation id goes out as text, while the stored fax is compared with it as an integer
    // below.
    const Json::Object message{{"faxgroups_id", Json::fromQString(QString::number(Json::integer(group, "id")))},
                               {"fax_path", Json::fromQString(document.value().value(0))},
                               {"remote", "+1 905 555 0198"},
                               {"local", "+1 416 555 0100"}};
    QVERIFY(run(CrudApi::newFaxMessage(message, QStringLiteral("tok"))));
    QCOMPARE(_demo->rows(QStringLiteral("FaxMsg")).size(), messages + 2);
    // The earlier group is a copy made before this fax, so the conversation has to be listed
    // again.
    const Json::Object updated = listedConversation(Json::integer(group, "id"));
    QCOMPARE(Json::array(updated, "messages")->size(), std::size_t(2));
    // Faxes run newest first, so the second one is now at the front.
    const Json::Object latest = Json::array(updated, "messages")->front().get_object();
    // A full address stays as it was sent, whereas the relative path of the first fax was put
    // behind the storage address.
    QCOMPARE(Json::text(latest, "preview"), document.value().value(0));
    QCOMPARE(Json::integer(latest, "faxgroups_id"), Json::integer(group, "id"));
    QCOMPARE(written(latest), written(*updated.if_contains("latest_message")));

    // A conversation that does not exist takes no message.
    Json::Object stray = message;
    stray["faxgroups_id"] = "999";
    // The refusal must also leave no row behind: the count stays two above the start.
    QVERIFY(!run(CrudApi::newFaxMessage(stray, QStringLiteral("tok"))));
    QCOMPARE(_demo->rows(QStringLiteral("FaxMsg")).size(), messages + 2);
}

void TestDemoLookups::listedConversationsHoldTheirFaxesAndOwner()
{
    // Asks the backend directly, with no request in between.
    const Json::Object page = _demo->page(QStringLiteral("FaxGroup"), Json::Object{{"model", "FaxGroup"}, {"page", 1}});
    std::size_t faxes = 0;
    for (const Json::Value &row : page.at("data").get_array()) {
        const Json::Object &group = row.get_object();
        const Json::Array *held = Json::array(group, "messages");
        QVERIFY(held);
        faxes += held->size();
        // Newest first, each of this conversation.
        for (std::size_t i = 0; i < held->size(); ++i) {
            const Json::Object &fax = held->at(i).get_object();
            QCOMPARE(Json::integer(fax, "faxgroups_id"), Json::integer(group, "id"));
            // A higher id means a newer fax. The strict comparison also rules out listing the same
            // fax twice in a conversation.
            if (i > 0)
                QVERIFY(Json::integer(fax, "id") < Json::integer(held->at(i - 1).get_object(), "id"));
        }
        const Json::Value &latest = group.at("latest_message");
        // A conversation without faxes carries an explicit null. The key itself must exist, since
        // at() throws when it is missing.
        QCOMPARE(written(latest), held->empty() ? QStringLiteral("null") : written(held->front()));
        // The owner is the employee of "assigned_to".
        const Json::Value &assigned = group.at("assigned_to");
        const Json::Value &owner = group.at("owner");
        // Owner and assignment are null together or set together.
        QCOMPARE(owner.is_null(), assigned.is_null());
        // The names are keyed by text, so the id is turned into its text form before the look-up.
        if (!assigned.is_null())
            QCOMPARE(Json::text(owner.get_object(), "name"),
                     Json::toQString(DemoBackend::employeeNames().at(Json::mapText(assigned)).get_string()));
    }
    // Each listed fax belongs to its conversation and appears there once, so equal totals mean
    // that no stored fax is left out. This needs the conversations that hold faxes to fit on page
    // 1.
    QCOMPARE(faxes, _demo->rows(QStringLiteral("FaxMsg")).size());
    // The stored rows keep no copy of their faxes.
    QVERIFY(!_demo->rows(QStringLiteral("FaxGroup")).front().get_object().contains("messages"));

    const Json::Value states = run(GetListApi::getChoices(QStringLiteral("getFaxState"), true, QString()));
    QCOMPARE(written(states), QStringLiteral(R"([{"id":"10","name":"New"},{"id":"20","name":"Active"},)"
                                             R"({"id":"30","name":"Finished"},{"id":"40","name":"Spam"}])"));
}

void TestDemoLookups::savedNoteShowsInTheNextListing()
{
    // The second object holds the new value, which is the one the listing must show.
    const std::optional<QString> answer =
        run(CrudApi::edit(nullptr, QStringLiteral("tok"), QStringLiteral("FaxMsg"), QStringLiteral("3"),
                          Json::Object{{"latest_note", ""}}, Json::Object{{"latest_note", "Filed twice."}}));
    QVERIFY(answer);
    // Fax 3 belongs to conversation 1. Since the conversation row keeps no copy of its faxes, a
    // change to the fax row has to show in the next listing without a further step.
    const Json::Object conversation = listedConversation(1);
    const Json::Array *held = Json::array(conversation, "messages");
    QVERIFY(held);
    const auto note = std::find_if(held->begin(), held->end(),
                                   [](const Json::Value &fax) { return Json::integer(fax.get_object(), "id") == 3; });
    // Checked before the iterator is read, because end() refers to no element.
    QVERIFY(note != held->end());
    QCOMPARE(Json::text(note->get_object(), "latest_note"), QStringLiteral("Filed twice."));
}

Json::Object TestDemoLookups::listedConversation(qint64 id) const
{
    // The query names no page, so the listing is not cut to a page size and a late conversation is
    // still found. The match is returned as a copy because the page is local; an unknown id gives
    // an empty object.
    const Json::Object page = _demo->page(QStringLiteral("FaxGroup"), Json::Object{{"model", "FaxGroup"}});
    for (const Json::Value &row : page.at("data").get_array()) {
        if (Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    return {};
}

void TestDemoLookups::bookingIsStoredOrRefused()
{
    const Json::Object booking{{"service_id", 204},     {"booking_date", "2026-12-20"},
                               {"start_time", "10:00"}, {"duration_minutes", 90},
                               {"quantity", 1},         {"notes", ""},
                               {"total_price", 120.0}};
    // The demo's own bookings come first.
    const std::size_t seeded = _demo->rows(QStringLiteral("Booking")).size();
    QVERIFY(run(CrudApi::storeBooking(nullptr, QStringLiteral("tok"), booking)).has_value());
    // The call got a null first argument, and the message still arrives at the fixture's
    // messenger.
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("Booking created successfully"));
    QCOMPARE(_demo->rows(QStringLiteral("Booking")).size(), seeded + 1);
    // Priced from the stored item (180 less 30), not from the sent total.
    const Json::Object stored = _demo->rows(QStringLiteral("Booking")).back().get_object();
    // Prices are stored as text with two decimals, so they are compared as strings.
    QCOMPARE(Json::text(stored, "total_price"), QStringLiteral("150.00"));
    QCOMPARE(Json::text(*Json::object(stored, "meta"), "price"), QStringLiteral("150.00"));
    QCOMPARE(Json::integer(*Json::object(stored, "meta"), "quantity"), 1);
    // The request names no customer, and the stored row says so with a null, not by leaving the
    // key out.
    QVERIFY(stored.at("customer_id").is_null());

    Json::Object undated = booking;
    // Everything else in the booking stays valid, so the message below can be traced to the
    // missing date. It consists of the field name, a colon and the server's sentence.
    undated.erase("booking_date");
    run(CrudApi::storeBooking(nullptr, QStringLiteral("tok"), undated));
    QCOMPARE(_api.messenger->bars.last().text, QStringLiteral("booking_date: The booking date field is required."));
}

void TestDemoLookups::notesOfOneTask()
{
    CubitApp holder;
    // The result is left in the holder, where notes() and lastPage() read it. Task 57 starts with
    // two notes, which fit on one page.
    QVERIFY(run(holder.fetchNotes(57)).ok());
    QCOMPARE(holder.notes().size(), std::size_t(2));
    QCOMPARE(holder.lastPage(), 1);
}

void TestDemoLookups::taskLookupsAgreeWithTheTaskRows()
{
    Messenger *screen = _api.messenger.get();
    // Keeps the order of the items, so the comparisons below check the order of the choices too.
    const auto ids = [](const Json::Array &items) {
        QStringList made;
        for (const Json::Value &item : items)
            made.append(Json::text(item.get_object(), "id"));
        return made;
    };
    QCOMPARE(written(Json::Value(run(GetListApi::getTypesTask(screen)))),
             QStringLiteral(R"([{"id":"10","name":"Task"},{"id":"100","name":"Project"}])"));
    // These ids are used again in the loop below, where the state of each task must be one of
    // them; the priorities work the same way.
    const QStringList states = ids(run(GetListApi::getStatusTask(screen)));
    QCOMPARE(states, (QStringList{"open", "in_progress", "on_hold", "completed"}));
    const QStringList priorities = ids(run(GetListApi::getPrioritiesTask(screen)));
    QCOMPARE(priorities, (QStringList{"low", "medium", "high", "urgent"}));
    QCOMPARE(written(Json::Value(run(GetListApi::getParentsTask(screen)))),
             QStringLiteral(R"([{"id":"880","name":"Harbor Dental office move"},)"
                            R"({"id":"881","name":"Greenway lobby renovation"}])"));

    const Json::Array &tasks = _demo->rows(QStringLiteral("Task"));
    QCOMPARE(tasks.size(), std::size_t(12));
    for (const Json::Value &row : tasks) {
        const Json::Object &task = row.get_object();
        // The title serves as the failure message and so names the row at fault. It is kept in a
        // variable because constData() points into its buffer.
        const QByteArray title = Json::text(task, "title").toUtf8();
        QVERIFY2(states.contains(Json::text(task, "state")), title.constData());
        QVERIFY2(priorities.contains(Json::text(task, "priority")), title.constData());
        // 10 and 100 are the ids that the types look-up offers above.
        const std::int64_t type = Json::integer(task, "task_type");
        QVERIFY2(type == 10 || type == 100, title.constData());
        // A row without a parent must still have the key, as at() throws otherwise. An integer has
        // to be one of the two projects offered as parents.
        if (task.at("parent_id").is_int64())
            QVERIFY2(QList<qint64>({880, 881}).contains(task.at("parent_id").as_int64()), title.constData());
        for (const Json::Value &owner : *Json::array(task, "employees"))
            QVERIFY2(QList<qint64>({12, 14, 17, 21}).contains(Json::integer(owner.get_object(), "id")),
                     title.constData());
    }

    // A project made later is offered as well.
    _demo->rows(QStringLiteral("Task"))
        .push_back(Json::Object{{"id", 950}, {"title", "Warehouse shelving"}, {"task_type", "100"}});
    // The parents follow the Task rows as they are at the time of the call. The added row counts
    // as a project although its type is the text "100", and it comes after the two earlier ones.
    QCOMPARE(ids(run(GetListApi::getParentsTask(screen))), (QStringList{"880", "881", "950"}));
}

void TestDemoLookups::smsPhoneListsAndTheFirstMessage()
{
    using SmsPhoneLists::List;
    for (List list : SmsPhoneLists::all) {
        const std::optional<QList<Json::Object>> phones = run(SmsPhoneLists::fetch(list));
        // Two entries are the least that can be out of order; a single one would equal its sorted
        // copy and fail the check below.
        QVERIFY(phones && phones->size() >= 2);
        // In the server's own order, which is not the phones' sorted order.
        QStringList ids;
        for (const Json::Object &phone : *phones)
            ids.append(Json::text(phone, "id"));
        QStringList sorted = ids;
        sorted.sort();
        QVERIFY2(ids != sorted, qPrintable(SmsPhoneLists::source(list).endpoint));
    }

    const std::size_t groups = _demo->rows(QStringLiteral("Chatgroup")).size();
    // The text contains a dash and an accented letter outside ASCII, so it shows whether UTF-8
    // survives the trip.
    QVERIFY(run(SmsPhoneLists::sendFirstMessage(QStringLiteral("+1 416 555 0142"), QStringLiteral("+1 416 555 0190"),
                                                QStringLiteral("Hello, Grace – café at 10?"))));
    QCOMPARE(_demo->rows(QStringLiteral("Chatgroup")).size(), groups + 1);
    const Json::Object group = _demo->rows(QStringLiteral("Chatgroup")).back().get_object();
    QCOMPARE(Json::integer(group, "status"), 0);
    QCOMPARE(Json::text(group, "client_phone"), QStringLiteral("+1 416 555 0142"));
    QCOMPARE(Json::text(group, "org_phone"), QStringLiteral("+1 416 555 0190"));
    // The name was not part of the call; it has to be found from the client's number.
    QCOMPARE(Json::text(group, "client_name"), QStringLiteral("Grace Liu"));
    const Json::Array *messages = Json::array(group, "chatmsgs");
    QVERIFY(messages && messages->size() == 1);
    const Json::Object first = messages->front().get_object();
    QCOMPARE(Json::integer(first, "by"), 0);
    // The message is stored as Base64 of its UTF-8 bytes. Base64 is plain ASCII, so toLatin1()
    // loses nothing, and decoding must return the exact text.
    QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(Json::text(first, "msg").toLatin1())),
             QStringLiteral("Hello, Grace – café at 10?"));
    QCOMPARE(written(first), written(*group.if_contains("latest_chatmsg")));

    // Without the numbers nothing opens.
    QVERIFY(!run(SmsPhoneLists::sendFirstMessage(QString(), QStringLiteral("+1 416 555 0190"), QStringLiteral("Hi"))));
    // The count is still one above the start, from the message sent earlier, so the refused call
    // added no conversation.
    QCOMPARE(_demo->rows(QStringLiteral("Chatgroup")).size(), groups + 1);
}

QTEST_GUILESS_MAIN(TestDemoLookups)
#include "test_demo_lookups.moc"
