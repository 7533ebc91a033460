// The drawer's list rules that need no screen: time texts, answer forms,
// ids, live entries, links and the registry keys of a model.
#include "modules/notification/model_details_finder.h"
#include "modules/notification/notification_api.h"
#include "modules/notification/notification_list.h"

#include <QTest>

namespace {

// Turns a JSON literal into a value. qFatal ends the whole run on text that does not parse, so the
// value is dereferenced only when there is one, and a mistyped literal cannot pass for a failed
// check.
Json::Value json(const char *text)
{
    auto value = Json::parse(std::string_view(text));
    if (!value)
        qFatal("test input is not JSON: %s", text);
    return *value;
}

// Gives the rows' ids in list order, so one comparison checks both which rows are there and how
// they are sorted. A row without an id contributes an empty text.
QStringList ids(const NotificationList &list)
{
    QStringList result;
    for (const Json::Object &row : list.rows())
        result.append(NotificationList::idOf(row));
    return result;
}

} // namespace

// Covers the time texts, the two readers of list values, the row and selection rules, and the
// model lookups. A slot ending in _data supplies rows to the slot of the same name, which runs
// once for each of them, so the tests share no list, selection or finder.
class TestNotificationList : public QObject {
    Q_OBJECT

private slots:
    void timeAgo_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        // A negative age puts the creation time five minutes after now, as when two clocks
        // disagree. It must read as new, not as a negative count.
        QTest::newRow("in the future") << qint64(-300) << QStringLiteral("Just now");
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("Just now");
        QTest::newRow("60 s") << qint64(60) << QStringLiteral("1m ago");
        // The count is cut off, not rounded: 3599 s is 59 whole minutes, so the hour form starts
        // at exactly 3600 s.
        QTest::newRow("59 min 59 s") << qint64(59 * 60 + 59) << QStringLiteral("59m ago");
        QTest::newRow("60 min") << qint64(3600) << QStringLiteral("1h ago");
        // This is 86399 s, one second short of a day, so it is still counted in hours.
        QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 3599) << QStringLiteral("23h ago");
        QTest::newRow("24 h") << qint64(24 * 3600) << QStringLiteral("1d ago");
        QTest::newRow("29 days") << qint64(29 * 86400) << QStringLiteral("29d ago");
        // From 30 days on the text is a date instead of a count: 16 December less 30 days is 16
        // November. The expected text therefore depends on the fixed now used in timeAgo().
        QTest::newRow("30 days") << qint64(30 * 86400) << QStringLiteral("Nov 16, 2026");
    }

    void timeAgo()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        // A fixed local time instead of the current one, so that the date row has a constant
        // answer.
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0, 0));
        // For a local time this form carries no zone or offset, so the text has to be read back as
        // local time for the ages to come out right.
        const QString created = now.addSecs(-secondsAgo).toString(Qt::ISODate);
        QCOMPARE(notificationTimeAgo(created, now), expected);
    }

    void timeAgoReadsServerForms_data()
    {
        QTest::addColumn<QString>("created");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        const QDateTime localNoon(QDate(2026, 12, 16), QTime(12, 0, 0));
        // The row with a trailing Z is measured against a UTC now. 11:55 to 12:00 is then five
        // minutes whatever zone the test machine is in.
        const QDateTime utcNoon(QDate(2026, 12, 16), QTime(12, 0, 0), Qt::UTC);
        QTest::newRow("UTC with milliseconds") << "2026-12-16T11:55:00.000Z" << utcNoon << "5m ago";
        QTest::newRow("local, space before the time") << "2026-12-16 09:00:00" << localNoon << "3h ago";
        // A text that is not a date gives an empty result, just as an empty one does, and not an
        // error or the raw text.
        QTest::newRow("not a date") << "yesterday" << localNoon << "";
        QTest::newRow("empty") << "" << localNoon << "";
    }

    void timeAgoReadsServerForms()
    {
        QFETCH(QString, created);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        QCOMPARE(notificationTimeAgo(created, now), expected);
    }

    void answerForms_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("hasList");
        QTest::addColumn<int>("size");
        QTest::newRow("bare list") << R"([{"id":1},{"id":2}])" << true << 2;
        QTest::newRow("list under data") << R"({"data":[{"id":1}]})" << true << 1;
        // An object without "data", or with null there, counts as an empty list. An answer with no
        // list at all is a different result, which the hasList column tells apart.
        QTest::newRow("object without data") << R"({"message":"ok"})" << true << 0;
        QTest::newRow("null data") << R"({"data":null})" << true << 0;
        // When "data" holds something other than a list or null, there is no list, even though the
        // single map inside looks like a row.
        QTest::newRow("data not a list") << R"({"data":{"id":1}})" << false << 0;
        QTest::newRow("a text") << R"("nothing")" << false << 0;
    }

    void answerForms()
    {
        QFETCH(QString, answer);
        QFETCH(bool, hasList);
        QFETCH(int, size);
        const std::optional<Json::Array> list = NotificationApi::listOf(json(answer.toUtf8().constData()));
        QCOMPARE(list.has_value(), hasList);
        // Rows that expect no list stop here, so the 0 in their size column is never compared.
        if (list)
            QCOMPARE(int(list->size()), size);
    }

    // A stored value is read more strictly than a server answer: it must be the bare list itself,
    // and a single element that is not a map rejects the whole value instead of being skipped.
    void storedValueMustBeListOfMaps()
    {
        QVERIFY(NotificationList::fromValue(json(R"([{"id":1},{"id":"2"}])")).has_value());
        QVERIFY(NotificationList::fromValue(json("[]")).has_value());
        QVERIFY(!NotificationList::fromValue(json(R"([{"id":1},3])")).has_value());
        // listOf() looks under "data", but fromValue() does not, so the same wrapping that is fine
        // in an answer is refused here.
        QVERIFY(!NotificationList::fromValue(json(R"({"data":[]})")).has_value());
    }

    void idsCompareAsText()
    {
        NotificationList list;
        // One id is a number and the other a text, and both are looked up by text below. Code that
        // compared the JSON values directly would miss the 7.
        list.setRows(*NotificationList::fromValue(json(R"([{"id":7,"read_at":null},{"id":"8","read_at":null}])")));
        QVERIFY(list.markRead(QStringLiteral("7"), QStringLiteral("2026-12-16T12:00:00.000")));
        QVERIFY(list.remove(QStringLiteral("8")));
        // The second removal finds no row and reports that by returning false.
        QVERIFY(!list.remove(QStringLiteral("8")));
        // Row 7 has been read and row 8 is gone, so neither counts as unread any more.
        QCOMPARE(list.unreadCount(), 0);
        QCOMPARE(Json::text(list.rows().first(), "read_at"), QStringLiteral("2026-12-16T12:00:00.000"));
    }

    void liveEntriesGoFirst_data()
    {
        QTest::addColumn<QString>("live");
        QTest::addColumn<QStringList>("expected");
        // The new entry takes the place of the old row 2 but moves to the front, while the others
        // keep their order: 1, 2, 3 becomes 2, 1, 3.
        QTest::newRow("same id replaces the row") << R"({"id":2,"title":"again"})" << QStringList{"2", "1", "3"};
        QTest::newRow("same id as text") << R"({"id":"2"})" << QStringList{"2", "1", "3"};
        QTest::newRow("new id") << R"({"id":4})" << QStringList{"4", "1", "2", "3"};
        // An entry without an id is still inserted and replaces nothing, since none of the rows
        // lacks an id.
        QTest::newRow("no id") << R"({"title":"no id"})" << QStringList{"", "1", "2", "3"};
    }

    void liveEntriesGoFirst()
    {
        QFETCH(QString, live);
        QFETCH(QStringList, expected);
        NotificationList list;
        list.setRows(*NotificationList::fromValue(json(R"([{"id":1},{"id":2},{"id":3}])")));
        list.insertFirst(json(live.toUtf8().constData()).get_object());
        QCOMPARE(ids(list), expected);
    }

    // Ids stay in the order they were picked, not sorted. Picking 3, 1, 2 and then 1 again leaves
    // 3, 2, because a second toggle takes the id out without moving the rest.
    void selectionKeepsOrder()
    {
        NotificationSelection selection;
        selection.toggle(QStringLiteral("3"));
        selection.toggle(QStringLiteral("1"));
        selection.toggle(QStringLiteral("2"));
        selection.toggle(QStringLiteral("1"));
        QCOMPARE(selection.ids(), (QStringList{"3", "2"}));
        selection.toggle(QStringLiteral("3"));
        selection.toggle(QStringLiteral("2"));
        QVERIFY(selection.isEmpty());
    }

    void links_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("id");
        QTest::newRow("ticket") << "https://desk.example/admin/tickets/42"
                                << "Ticket"
                                << "42";
        // Both "admin" and "app" are accepted as the first path segment, and the query after the
        // id is not part of the id.
        QTest::newRow("task") << "https://desk.example/app/tasks/17?tab=1"
                              << "Task"
                              << "17";
        QTest::newRow("relative") << "/admin/tickets/42"
                                  << "Ticket"
                                  << "42";
        // The path needs a segment before the model's, so "/tickets/42" gives no link although it
        // names a known model and an id.
        QTest::newRow("two segments") << "https://desk.example/tickets/42"
                                      << ""
                                      << "";
        QTest::newRow("other model") << "https://desk.example/admin/leads/42"
                                     << ""
                                     << "";
        QTest::newRow("mail") << "mailto:help@desk.example"
                              << ""
                              << "";
    }

    void links()
    {
        QFETCH(QString, url);
        QFETCH(QString, model);
        QFETCH(QString, id);
        const std::optional<ModelLink> link = ModelDetailsFinder::linkOf(url);
        // An empty model column stands for "no link expected", so one column serves both as a flag
        // and as the expected value.
        QCOMPARE(link.has_value(), !model.isEmpty());
        if (link)
            QCOMPARE(*link, (ModelLink{model, id}));
    }

    void registryKeysOfModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("expected");
        // Keys come back in registry order. "CustomerTicketF0P1" only contains the name,
        // "TicketModelIdcustomer_id57P1" starts with it but goes on differently, and the bare text
        // "TicketF9P9" is not a map, so all three are left out.
        QTest::newRow("ticket filter pages") << "Ticket" << QStringList{"TicketF0P1", "TicketF3P2"};
        // The result keeps the registry's own spelling, not the one that was asked for.
        QTest::newRow("letter case ignored") << "task" << QStringList{"TaskF0P1"};
        QTest::newRow("whole key") << "Lead" << QStringList{"Lead"};
        QTest::newRow("none") << "Quote" << QStringList{};
    }

    void registryKeysOfModel()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, expected);
        const Json::Value registry = json(R"([{"dataKey":"TicketF0P1"},{"dataKey":"CustomerTicketF0P1"},
            {"dataKey":"TicketModelIdcustomer_id57P1"},{"dataKey":"TaskF0P1"},{"noKey":1},"TicketF9P9",
            {"dataKey":"TicketF3P2"},{"dataKey":"Lead"}])");
        // A new finder for each row, because a finder keeps what it found for a model.
        ModelDetailsFinder finder;
        QCOMPARE(finder.modulesForModel(registry.get_array(), model), expected);
    }

    void registryKeysAreKeptPerModel()
    {
        ModelDetailsFinder finder;
        QCOMPARE(finder.modulesForModel(json(R"([{"dataKey":"TicketF0P1"}])").get_array(), QStringLiteral("Ticket")),
                 QStringList{"TicketF0P1"});
        // The second registry holds TicketF1P1, yet the first answer comes back: the result is
        // kept under the model's name, ignoring letter case, and the registry passed later is not
        // searched again.
        QCOMPARE(finder.modulesForModel(json(R"([{"dataKey":"TicketF1P1"}])").get_array(), QStringLiteral("TICKET")),
                 QStringList{"TicketF0P1"});
    }
};

// Runs with a core application only, so no widget may be created in these tests.
QTEST_GUILESS_MAIN(TestNotificationList)
#include "test_notification_list.moc"
