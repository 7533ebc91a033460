/*
 * Checks the readers of a user's data: LoginModel for the sign-in answer, UserModel for the
 * account answer, and the AuthUser functions, which pick single members out of a raw record. The
 * models check types and fail the whole parse, while the AuthUser functions answer with none,
 * false or an empty value when a member is absent or unusable. UserData::record joins the two
 * sides, as it keeps the raw record of a successful sign-in for AuthUser to read. Several tests
 * take a complete record and change one member with withMember(), so that a failure can come only
 * from that member.
 */
#include "models/login_model.h"
#include "models/user/auth_user.h"
#include "models/user/user_model.h"

#include "json_object.h"

#include <QTest>

#include <array>

namespace {

// A complete sign-in user record; rows replace or add members.
Json::Object signInUser()
{
    // The null customer counts as no customer. None of the four phone flags is present, so a test
    // that needs them adds them itself.
    return jsonObject(QStringLiteral(R"({"id": 12, "name": "Mona", "email": "mona@example.com", "username": "mona",
        "phone": "555", "roles": [1], "roles_name": ["Administrator"], "image": "u/1.png", "lang": "ar",
        "token": "t-1", "customer": null, "organizationName": "Org", "permissions": [1010, 8010],
        "slug": "org", "prefix": "O"})"));
}

// The record comes in by value, so the caller's own object does not change. An empty valueJson
// removes the key, whereas the text null stores a JSON null, which lets the rows tell missing from
// null. Any other text must be valid JSON, because the parse result is dereferenced unchecked.
Json::Object withMember(Json::Object record, std::string_view key, const QString &valueJson)
{
    if (valueJson.isEmpty())
        record.erase(key);
    else
        record[key] = *Json::parse(valueJson.toUtf8());
    return record;
}

// Pointers to members let a loop reach these fields by index. Entry i must belong to the key at
// entry i of customerKeys, so a new field goes into both arrays at the same place and raises both
// sizes.
const std::array<std::optional<QString> CustomerData::*, 10> customerFields{&CustomerData::organizationName,
                                                                            &CustomerData::phone,
                                                                            &CustomerData::unit,
                                                                            &CustomerData::address,
                                                                            &CustomerData::city,
                                                                            &CustomerData::country,
                                                                            &CustomerData::prov,
                                                                            &CustomerData::postal,
                                                                            &CustomerData::fax,
                                                                            &CustomerData::ext};
// The order is that of customerFields. Only organization_name is spelled differently from its
// member.
const std::array<const char *, 10> customerKeys{"organization_name", "phone", "unit",   "address", "city",
                                                "country",           "prov",  "postal", "fax",     "ext"};

} // namespace

class TestUserRecords : public QObject {
    Q_OBJECT
private slots:
    void flags_data();
    void flags();
    void signInParse_data();
    void signInParse();
    void missingOptionalMembersAreNone();
    void customerTexts_data();
    void customerTexts();
    void unknownKeysKeptInRawRecord();
    void accountAnswer_data();
    void accountAnswer();
    void chatAndNotificationSwitches_data();
    void chatAndNotificationSwitches();
    void storedRecordReaders();
};

// A flag is on for one or true, written as a number, a boolean or a text. It is not a test for
// nonzero: 2 counts as off, just like null and a missing key.
void TestUserRecords::flags_data()
{
    QTest::addColumn<QString>("value"); // JSON; empty for a missing key
    QTest::addColumn<bool>("recordFlag");
    QTest::addColumn<bool>("storedPhoneEnabled");
    QTest::newRow("true") << "true" << true << true;
    QTest::newRow("1") << "1" << true << true;
    QTest::newRow("text 1") << "\"1\"" << true << true;
    QTest::newRow("text true") << "\"true\"" << true << true;
    QTest::newRow("0") << "0" << false << false;
    QTest::newRow("text 0") << "\"0\"" << false << false;
    QTest::newRow("false") << "false" << false << false;
    QTest::newRow("1.0") << "1.0" << true << true;
    QTest::newRow("2") << "2" << false << false;
    QTest::newRow("null") << "null" << false << false;
    QTest::newRow("missing") << "" << false << false;
}

void TestUserRecords::flags()
{
    QFETCH(QString, value);
    QFETCH(bool, recordFlag);
    QFETCH(bool, storedPhoneEnabled);

    Json::Object data = signInUser();
    // The four flags follow the same rule, so one row sets them together; they are still compared
    // one by one, which shows a key read into the wrong member only when it is left unread.
    for (const char *key :
         {"phone_enabled", "organization_phone_enabled", "has_phone_settings", "has_pbx_configuration"})
        data = withMember(data, key, value);
    const Result<LoginModel::UserData> user = LoginModel::UserData::fromJson(data);
    QVERIFY2(user.ok(), qPrintable(user.error()));
    QCOMPARE(user.value().phoneEnabled, recordFlag);
    QCOMPARE(user.value().organizationPhoneEnabled, recordFlag);
    QCOMPARE(user.value().hasPhoneSettings, recordFlag);
    QCOMPARE(user.value().hasPbxConfiguration, recordFlag);

    // The home screen's read of the stored record is the same.
    QCOMPARE(AuthUser::phoneEnabled(user.value().record), storedPhoneEnabled);
}

// The expected failure is a path, in which each level puts its own member name before the inner
// message. A number in the customer's phone thus starts with "data: customer: phone".
void TestUserRecords::signInParse_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("failure"); // the failing member; empty for a good parse

    const QString user = QString::fromStdString(Json::write(signInUser()));
    // Changes one member of a good record and wraps it in a good answer, so nothing else can be
    // the cause of a failure. An empty valueJson makes the member missing.
    const auto answerWith = [&](std::string_view key, const QString &valueJson) {
        Json::Object data = withMember(signInUser(), key, valueJson);
        return QStringLiteral(R"({"status": true, "message": "ok", "data": %1})")
            .arg(QString::fromStdString(Json::write(data)));
    };

    QTest::newRow("complete") << QStringLiteral(R"({"status": true, "message": "ok", "data": %1})").arg(user) << "";
    // Only status is required at the top level. data and message may be absent or null, and then
    // the parse still succeeds.
    QTest::newRow("status without data") << R"({"status": false})"
                                         << "";
    QTest::newRow("data null, message null") << R"({"status": false, "message": null, "data": null})"
                                             << "";
    QTest::newRow("empty answer") << "{}"
                                  << "status";
    QTest::newRow("status as text") << R"({"status": "true"})"
                                    << "status";
    // status has to be a JSON boolean; the looser rule of the phone flags, which would take 1,
    // does not apply.
    QTest::newRow("status 1") << R"({"status": 1})"
                              << "status";
    QTest::newRow("message a number") << R"({"status": true, "message": 5})"
                                      << "message";
    QTest::newRow("data a list") << R"({"status": true, "data": []})"
                                 << "data";
    // The id must be a JSON integer, so neither the text "12" nor the real 12.0 is converted.
    QTest::newRow("id as text") << answerWith("id", "\"12\"") << "data: id";
    QTest::newRow("id as real") << answerWith("id", "12.0") << "data: id";
    QTest::newRow("name missing") << answerWith("name", "") << "data: name";
    // For a required member null is as bad as missing.
    QTest::newRow("email null") << answerWith("email", "null") << "data: email";
    // phone may be left out, but once it is present it must have the right type. Being optional
    // does not excuse a wrong value.
    QTest::newRow("phone a number") << answerWith("phone", "555") << "data: phone";
    QTest::newRow("roles an object") << answerWith("roles", "{}") << "data: roles";
    QTest::newRow("roles_name missing") << answerWith("roles_name", "") << "data: roles_name";
    QTest::newRow("token missing") << answerWith("token", "") << "data: token";
    QTest::newRow("permissions a text") << answerWith("permissions", "\"1010\"") << "data: permissions";
    QTest::newRow("customer a number") << answerWith("customer", "3") << "data: customer";
    QTest::newRow("customer phone a number") << answerWith("customer", R"({"phone": 5})") << "data: customer: phone";
    QTest::newRow("slug a list") << answerWith("slug", "[]") << "data: slug";
}

void TestUserRecords::signInParse()
{
    QFETCH(QString, answer);
    QFETCH(QString, failure);

    const Result<LoginModel> login = LoginModel::fromJson(jsonObject(answer));
    if (failure.isEmpty()) {
        QVERIFY2(login.ok(), qPrintable(login.error()));
    } else {
        QVERIFY(!login.ok());
        // The ": " is added so that the name has to end there. Otherwise a row that expects "data:
        // roles" would also accept an error about "data: roles_name".
        QVERIFY2(login.error().startsWith(failure + QStringLiteral(": ")), qPrintable(login.error()));
    }
}

void TestUserRecords::missingOptionalMembersAreNone()
{
    // Holds the required members and nothing more. Empty lists are enough for roles, roles_name
    // and permissions, since it is their presence and type that count.
    const Json::Object answer = jsonObject(QStringLiteral(
        R"({"status": true, "data": {"id": 3, "name": "N", "email": "e", "username": "u", "roles": [],
            "roles_name": [], "token": "tk", "permissions": []}})"));
    const Result<LoginModel> login = LoginModel::fromJson(answer);
    QVERIFY2(login.ok(), qPrintable(login.error()));
    QVERIFY(login.value().status);
    QVERIFY(!login.value().message);
    // This has to stand before the dereference below, as a failed QVERIFY leaves the function.
    QVERIFY(login.value().data);
    const LoginModel::UserData &user = *login.value().data;
    QCOMPARE(user.id, 3);
    QCOMPARE(user.token, QStringLiteral("tk"));
    QVERIFY(!user.phone && !user.image && !user.lang && !user.organizationName && !user.slug && !user.prefix);
    QVERIFY(!user.customer);
    // An absent flag reads as false, whereas an absent text reads as none, so a missing flag
    // cannot be told from one that is off.
    QVERIFY(!user.phoneEnabled && !user.organizationPhoneEnabled && !user.hasPhoneSettings &&
            !user.hasPbxConfiguration);

    const Result<LoginModel> withoutData = LoginModel::fromJson(jsonObject(QStringLiteral(R"({"status": false})")));
    QVERIFY(withoutData.ok());
    QVERIFY(!withoutData.value().status);
    QVERIFY(!withoutData.value().data);
}

// A row carries only the index shared by customerKeys and customerFields. The key serves as the
// row's name, so a failure report shows which field it was.
void TestUserRecords::customerTexts_data()
{
    QTest::addColumn<int>("field");
    for (int i = 0; i < int(customerKeys.size()); ++i)
        QTest::newRow(customerKeys[std::size_t(i)]) << i;
}

// Takes one key through four cases: absent, a text, null and a number. The first three parse, and
// only the number fails.
void TestUserRecords::customerTexts()
{
    QFETCH(int, field);
    const char *key = customerKeys[std::size_t(field)];

    const Result<CustomerData> empty = CustomerData::fromJson({});
    QVERIFY(empty.ok());
    // The parentheses are needed because ! binds more tightly than the member access through a
    // pointer.
    QVERIFY(!(empty.value().*customerFields[std::size_t(field)]));

    // The unknown key "other" stands beside the tested one to show that it does no harm.
    const Result<CustomerData> one = CustomerData::fromJson(Json::Object{{key, "value"}, {"other", 1}});
    QVERIFY(one.ok());
    // The loop looks at all ten members and not just the expected one, so a key stored in the
    // wrong member is noticed.
    for (std::size_t i = 0; i < customerFields.size(); ++i) {
        const std::optional<QString> &member = one.value().*customerFields[i];
        if (int(i) == field)
            QCOMPARE(member, std::optional<QString>(QStringLiteral("value")));
        else
            QVERIFY2(!member, customerKeys[i]);
    }

    QVERIFY(CustomerData::fromJson(Json::Object{{key, nullptr}}).ok());
    const Result<CustomerData> number = CustomerData::fromJson(Json::Object{{key, 7}});
    QVERIFY(!number.ok());
    // The error starts with the bare key here; the outer names are added only when the customer is
    // read as part of a larger record.
    QVERIFY(number.error().startsWith(QLatin1String(key)));

    // Reached through either user record, the failure fails the outer parse.
    Json::Object data = signInUser();
    data["customer"] = Json::Object{{key, 7}};
    QVERIFY(!LoginModel::UserData::fromJson(data).ok());
}

void TestUserRecords::unknownKeysKeptInRawRecord()
{
    // "zeta" stands before "id", so a record that was sorted or rebuilt from known members would
    // no longer match the text received.
    const QString text = QStringLiteral(
        R"({"status": true, "message": null, "data": {"zeta": 1, "id": 7, "name": "A", "email": "a@b", "username": "a",
        "roles": [2], "roles_name": ["Customer"], "token": "secret", "permissions": [1010],
        "customer": {"phone": "+1 555", "unit": null}, "phone_enabled": 1,
        "chat_server": "https://chat.example", "chat_server_ws": "wss://chat.example/ws",
        "delivery_types": {"express": "Express", "bulk": "Bulk"}, "organizations": [{"id": 44}, {"id": 45}],
        "employee": {"id": 9}, "market_place": true, "active_chat": 10, "active_notification": "1",
        "chat_client": {"username": "a.chat"}, "price": 12.0}})");
    const Json::Object answer = jsonObject(text);

    const Result<LoginModel> login = LoginModel::fromJson(answer);
    QVERIFY2(login.ok(), qPrintable(login.error()));
    const LoginModel::UserData &user = *login.value().data;
    QCOMPARE(user.customer->phone, std::optional<QString>(QStringLiteral("+1 555")));
    QVERIFY(user.phoneEnabled);

    // Exactly as received: every key, its order and 12.0 as a real.
    QCOMPARE(Json::write(user.record), Json::write(answer.at("data")));
    // This looks at the kind of number held in memory, which has to stay a real and not become the
    // integer 12.
    QVERIFY(user.record.at("price").is_double());

    // The AuthUser functions receive the raw record and not the parsed fields, so they work only
    // because the sign-in parse kept the keys it was given.
    const Json::Object &stored = user.record;
    QCOMPARE(AuthUser::chatServer(stored), std::optional<QString>(QStringLiteral("https://chat.example")));
    QCOMPARE(AuthUser::chatServerWs(stored), std::optional<QString>(QStringLiteral("wss://chat.example/ws")));
    // A list of pairs keeps the order of the record: "express" comes before "bulk", which sorting
    // by key would reverse.
    const QList<std::pair<QString, QString>> types{{"express", "Express"}, {"bulk", "Bulk"}};
    QCOMPARE(AuthUser::deliveryTypes(stored), types);
    // The ids are compared as JSON values, so the integer stays an integer. Of 44 and 45 the first
    // one counts.
    QCOMPARE(AuthUser::firstOrganizationId(stored), std::optional<Json::Value>(44));
    QCOMPARE(AuthUser::employeeId(stored), std::optional<Json::Value>(9));
    QVERIFY(AuthUser::marketPlace(stored));
    // active_chat is 10 here and active_notification is the text "1";
    // chatAndNotificationSwitches_data() shows which values each reader accepts.
    QVERIFY(AuthUser::homeChatEnabled(stored));
    QVERIFY(AuthUser::notificationsEnabled(stored));
    const std::optional<AuthUser::ChatClient> client = AuthUser::chatClient(stored);
    QVERIFY(client);
    QCOMPARE(client->username, QStringLiteral("a.chat"));
    // A chat client without a token is still returned, with an empty token.
    QCOMPARE(client->token, QString());
}

void TestUserRecords::accountAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("organisation"); // "-" for none

    // The object is left open on purpose, so that a row can append further members before it
    // closes the braces. It has no roles_name, token or permissions, which an account answer does
    // not need, unlike a sign-in answer.
    const QString base = QStringLiteral(R"({"id": 1, "name": "n", "email": "e", "username": "u", "roles": [])");
    QTest::newRow("account spelling")
        << QStringLiteral(R"({"status": true, "data": %1, "organicationName": "Org"}})").arg(base) << true << "Org";
    // The account answer uses the key organicationName. The sign-in spelling is passed over like
    // an unknown key, so the parse succeeds and the name is none.
    QTest::newRow("sign-in spelling ignored")
        << QStringLiteral(R"({"status": true, "data": %1, "organizationName": "Org"}})").arg(base) << true << "-";
    QTest::newRow("no data") << R"({"status": true, "message": "Deleted"})" << true << "-";
    QTest::newRow("no status") << QStringLiteral(R"({"data": %1}})").arg(base) << false << "-";
    // roles is required here as it is at sign-in, so leaving out this one member fails the parse.
    QTest::newRow("roles missing")
        << R"({"status": true, "data": {"id": 1, "name": "n", "email": "e", "username": "u"}})" << false << "-";
    QTest::newRow("image a number") << QStringLiteral(R"({"status": true, "data": %1, "image": 3}})").arg(base) << false
                                    << "-";
    QTest::newRow("customer text a number")
        << QStringLiteral(R"({"status": true, "data": %1, "customer": {"fax": 1}}})").arg(base) << false << "-";
}

void TestUserRecords::accountAnswer()
{
    QFETCH(QString, answer);
    QFETCH(bool, ok);
    QFETCH(QString, organisation);

    const Result<UserModel> model = UserModel::fromJson(jsonObject(answer));
    QCOMPARE(model.ok(), ok);
    // A failed result has no value to read, so the "-" in those rows is only a filler.
    if (!ok)
        return;
    // No data and data without a name both become none here, and so both compare as "-".
    const std::optional<QString> name = model.value().data ? model.value().data->organicationName : std::nullopt;
    QCOMPARE(name.value_or(QStringLiteral("-")), organisation);
}

// Two different rules show up side by side. The chat readers take 10 and the text "30" as on but
// refuse true and 1.0; the notification reader takes true and 1.0 but refuses 10 and "30". The
// number 1 and the text "1" satisfy all three readers.
void TestUserRecords::chatAndNotificationSwitches_data()
{
    QTest::addColumn<QString>("value"); // JSON of both members; empty for missing
    QTest::addColumn<bool>("homeChat");
    QTest::addColumn<bool>("appBarChat");
    QTest::addColumn<bool>("notifications");
    QTest::newRow("text 1") << "\"1\"" << true << true << true;
    QTest::newRow("integer 1") << "1" << true << true << true;
    QTest::newRow("10") << "10" << true << true << false;
    QTest::newRow("text 30") << "\"30\"" << true << true << false;
    // This value tells the two chat readers apart: the app bar accepts the blanks around the 1,
    // and the home screen does not.
    QTest::newRow("padded 1") << "\" 1 \"" << false << true << false;
    QTest::newRow("true") << "true" << false << false << true;
    QTest::newRow("1.0") << "1.0" << false << false << true;
    QTest::newRow("0") << "0" << false << false << false;
    QTest::newRow("null") << "null" << false << false << false;
    QTest::newRow("missing") << "" << false << false << false;
}

void TestUserRecords::chatAndNotificationSwitches()
{
    QFETCH(QString, value);
    QFETCH(bool, homeChat);
    QFETCH(bool, appBarChat);
    QFETCH(bool, notifications);

    // The inner call sets the chat member and the outer one the notification member. With an empty
    // value both calls erase a key that is not there, which leaves the record empty.
    const Json::Object record = withMember(withMember({}, "active_chat", value), "active_notification", value);
    QCOMPARE(AuthUser::homeChatEnabled(record), homeChat);
    QCOMPARE(AuthUser::appBarChatEnabled(record), appBarChat);
    QCOMPARE(AuthUser::notificationsEnabled(record), notifications);
}

// Goes through the readers twice, first with nothing in the record and then with members that are
// present but null, empty or of the wrong type. Neither case is an error, as these functions have
// no way to report one.
void TestUserRecords::storedRecordReaders()
{
    const Json::Object empty;
    QVERIFY(!AuthUser::image(empty));
    QCOMPARE(AuthUser::text(empty, "name"), QString());
    QVERIFY(!AuthUser::marketPlace(empty));
    QVERIFY(AuthUser::deliveryTypes(empty).isEmpty());
    QVERIFY(!AuthUser::chatServer(empty));
    QVERIFY(!AuthUser::chatClient(empty));
    QVERIFY(!AuthUser::firstOrganizationId(empty));
    QVERIFY(!AuthUser::employeeId(empty));

    // "email" is the one usable member. The employee is an object but lacks an id, and the list of
    // organizations has no first entry.
    const Json::Object odd = jsonObject(QStringLiteral(
        R"({"image": null, "name": 5, "email": "e@x", "market_place": 1, "delivery_types": [],
            "organizations": [], "employee": {"name": "no id"}, "chat_client": "x"})"));
    QVERIFY(!AuthUser::image(odd));
    // The number 5 is not turned into "5"; a member that is no text reads like a missing one.
    QCOMPARE(AuthUser::text(odd, "name"), QString());
    QCOMPARE(AuthUser::text(odd, "email"), QStringLiteral("e@x"));
    // market_place is read more strictly than the phone flags, for which the number 1 would be
    // enough.
    QVERIFY(!AuthUser::marketPlace(odd));
    QVERIFY(AuthUser::deliveryTypes(odd).isEmpty());
    QVERIFY(!AuthUser::firstOrganizationId(odd));
    QVERIFY(!AuthUser::employeeId(odd));
    QVERIFY(!AuthUser::chatClient(odd));
}

QTEST_GUILESS_MAIN(TestUserRecords)
#include "test_user_records.moc"
