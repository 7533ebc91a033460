// The phone settings record and the reading of PBX status answers.
#include "modules/calls/services/phone_api_service.h"
#include "support/api_fixture.h"

#include <QTest>

namespace {

// One field of the settings by its key: the text, or an invalid value for none.
QVariant field(const PhoneSettingsModel &model, const QString &key)
{
    // An empty optional becomes an invalid QVariant, which is what rows such as "blank user name"
    // expect with a bare QVariant().
    const auto text = [](const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); };
    if (key == QLatin1String("enabled"))
        return model.enabled();
    if (key == QLatin1String("pbx_status_enabled"))
        return model.pbxStatusEnabled();
    if (key == QLatin1String("username"))
        return text(model.username());
    if (key == QLatin1String("password"))
        return text(model.password());
    if (key == QLatin1String("extension"))
        return text(model.extension());
    if (key == QLatin1String("caller_id"))
        return text(model.callerId());
    if (key == QLatin1String("sip_server"))
        return text(model.sipServer());
    if (key == QLatin1String("domain"))
        return text(model.domain());
    if (key == QLatin1String("sip_uri"))
        return text(model.sipUri());
    if (key == QLatin1String("turn_password"))
        return text(model.turnPassword());
    if (key == QLatin1String("pbx_missing_fields"))
        return model.pbxMissingFields();
    // qFatal aborts the run, so a mistyped key in a data row cannot slip through as an invalid
    // value that happens to match a row expecting none. The return below it is not reached.
    qFatal("unknown settings key");
    return {};
}

PbxLiveStatusModel parsedStatus(const QString &answer)
{
    Result<PbxLiveStatusModel> result = PhoneApiService::parsePbxStatus(parsed(answer));
    if (!result)
        qWarning("parse failed: %s", qPrintable(result.error()));
    // The model is moved out of the result, which is why `result` is not const; nothing may read
    // it after this line.
    return result ? std::move(result).value() : PbxLiveStatusModel::empty(QStringLiteral("failed"));
}

// Flattens the extensions to "number/state/name" joined by "; ", so one string comparison checks
// count, order and content. The "-" for a missing name is added here, not by the parser.
QString extensionsText(const PbxLiveStatusModel &model)
{
    QStringList rows;
    for (const PbxExtensionStatus &entry : model.extensions)
        rows.append(entry.extension + QLatin1Char('/') + entry.state + QLatin1Char('/') +
                    entry.employeeName.value_or(QStringLiteral("-")));
    return rows.join(QStringLiteral("; "));
}

// Writes each queue as "name/ring number/calls", with ", " between calls and "; " between queues.
// The "-" for a missing ring number is added here, while "Unknown" and "-" inside a call come from
// the model itself.
QString queuesText(const PbxLiveStatusModel &model)
{
    QStringList rows;
    for (const PbxQueueStatus &queue : model.queues) {
        QStringList calls;
        for (const PbxQueueCall &call : queue.calls)
            calls.append(call.callerName + QLatin1Char(' ') + call.callerNumber + QLatin1Char(' ') +
                         QString::number(call.waitSeconds));
        // Joining no calls gives an empty string, so a queue without callers ends in a slash, as
        // in "Sales/-/".
        rows.append(queue.name + QLatin1Char('/') + queue.ringNumber.value_or(QStringLiteral("-")) + QLatin1Char('/') +
                    calls.join(QStringLiteral(", ")));
    }
    return rows.join(QStringLiteral("; "));
}

// Prints the fields just as the model holds them. Unlike the two helpers above it fills in
// nothing, so a "-" or "Unknown" in an expected text is a default set by the parser.
QString parkedText(const PbxLiveStatusModel &model)
{
    QStringList rows;
    for (const PbxParkedCall &call : model.parkedCalls)
        rows.append(call.slot + QLatin1Char('/') + call.callerLabel + QLatin1Char('/') + call.parkedBy +
                    QLatin1Char('/') + call.duration);
    return rows.join(QStringLiteral("; "));
}

// The entry text lands unquoted inside the JSON array, so a row may pass several entries separated
// by commas, or values that are not objects.
QString withExtension(const QString &entry)
{
    return QString::fromUtf8(R"({"extensions_status":{"organizations":[{"extensions":[%1]}]}})").arg(entry);
}

QString withQueue(const QString &entry)
{
    return QString::fromUtf8(R"({"fifo_calls":{"organizations":[{"queues":[%1]}]}})").arg(entry);
}

// Covers only a single organisation in the "parked_calls" section. Rows about other sections,
// several organisations or lists outside an organisation spell out the whole answer.
QString withParked(const QString &entry)
{
    return QString::fromUtf8(R"({"parked_calls":{"organizations":[{"parked_calls":[%1]}]}})").arg(entry);
}

} // namespace

// Qt Test finds the rows for a slot by its name plus "_data" and runs the slot once per row. The
// two names must be changed together, or QFETCH finds no data.
class TestPhoneModels : public QObject {
    Q_OBJECT
private slots:
    void settingsFields_data();
    void settingsFields();
    void settingsAnswers_data();
    void settingsAnswers();

    void extensions_data();
    void extensions();
    void queues_data();
    void queues();
    void parkedCalls_data();
    void parkedCalls();
    void durations_data();
    void durations();
    void sections_data();
    void sections();
};

void TestPhoneModels::settingsFields_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("key");
    // A QVariant column lets one table hold booleans, texts and lists. Each value must be wrapped
    // in QVariant by hand, since the streamed type has to match the column type.
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("enabled text 1") << R"({"enabled":"1"})"
                                    << "enabled" << QVariant(true);
    QTest::newRow("enabled number 1") << R"({"enabled":1})"
                                      << "enabled" << QVariant(true);
    QTest::newRow("enabled boolean true") << R"({"enabled":true})"
                                          << "enabled" << QVariant(true);
    QTest::newRow("enabled text true") << R"({"enabled":"true"})"
                                       << "enabled" << QVariant(true);
    QTest::newRow("enabled 1.0") << R"({"enabled":1.0})"
                                 << "enabled" << QVariant(true);
    QTest::newRow("enabled 0") << R"({"enabled":0})"
                               << "enabled" << QVariant(false);
    // Flags are compared without trimming, so " 1" is off, although the user name " 201 " further
    // down loses its blanks.
    QTest::newRow("enabled text 1 with blanks") << R"({"enabled":" 1"})"
                                                << "enabled" << QVariant(false);
    QTest::newRow("enabled absent") << "{}"
                                    << "enabled" << QVariant(false);
    QTest::newRow("pbx flag text 1") << R"({"pbx_status_enabled":"1"})"
                                     << "pbx_status_enabled" << QVariant(true);
    // Text of blanks alone counts as no value, not as an empty string.
    QTest::newRow("blank user name") << R"({"username":"  "})"
                                     << "username" << QVariant();
    QTest::newRow("user name trimmed") << R"({"username":" 201 "})"
                                       << "username" << QVariant("201");
    // A JSON number is accepted for a text field and turned into its digits.
    QTest::newRow("number extension") << R"({"extension":205})"
                                      << "extension" << QVariant("205");
    QTest::newRow("null caller id") << R"({"caller_id":null})"
                                    << "caller_id" << QVariant();
    QTest::newRow("absent domain") << "{}"
                                   << "domain" << QVariant();
    QTest::newRow("empty SIP address") << R"({"sip_uri":""})"
                                       << "sip_uri" << QVariant();
    QTest::newRow("server kept as given") << R"({"sip_server":"pbx.example:8089/ws"})"
                                          << "sip_server" << QVariant("pbx.example:8089/ws");
    QTest::newRow("TURN password") << R"({"turn_password":"t-secret"})"
                                   << "turn_password" << QVariant("t-secret");
    // Each entry is trimmed first and dropped if nothing remains: "a", "" and " b " give two
    // entries, "a" and "b".
    QTest::newRow("missing fields trimmed, blanks dropped") << R"({"pbx_missing_fields":["a",""," b "]})"
                                                            << "pbx_missing_fields" << QVariant(QStringList{"a", "b"});
    // A lone text is not wrapped into a list of one; anything but an array gives an empty list.
    QTest::newRow("missing fields not a list") << R"({"pbx_missing_fields":"api_base_url"})"
                                               << "pbx_missing_fields" << QVariant(QStringList());
    QTest::newRow("missing fields of numbers") << R"({"pbx_missing_fields":[7]})"
                                               << "pbx_missing_fields" << QVariant(QStringList{"7"});
}

void TestPhoneModels::settingsFields()
{
    QFETCH(QString, json);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    const PhoneSettingsModel model = PhoneSettingsModel::fromJson(parsed(json).get_object());
    QCOMPARE(field(model, key), expected);
}

void TestPhoneModels::settingsAnswers_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("canRegister");
    QTest::addColumn<bool>("hasPbxStatusAccess");
    QTest::addColumn<QString>("pbxAccessMessage");

    // These fragments have no braces, so a row can put them beside other members in one object.
    // Passing both to a single arg() call fills %1 and %2 together, without scanning the inserted
    // text again.
    const QString sip = QString::fromUtf8(R"("username":"201","password":"p","sip_server":"s","domain":"d")");
    const QString pbx = QString::fromUtf8(R"("pbx_status_enabled":1,"api_base_url":"http://pbx","pbx_api_token":"t")");
    QTest::newRow("complete") << QString::fromUtf8(R"({"enabled":"1",%1,%2})").arg(sip, pbx) << true << true
                              << "PBX live status ready";
    QTest::newRow("not enabled") << QString::fromUtf8(R"({"enabled":0,%1})").arg(sip) << false << false
                                 << "PBX live status unavailable";
    QTest::newRow("blank user name")
        << QString::fromUtf8(R"({"enabled":1,"username":"  ","password":"p","sip_server":"s","domain":"d"})") << false
        << false << "PBX live status unavailable";
    QTest::newRow("no password") << R"({"enabled":1,"username":"201","sip_server":"s","domain":"d"})" << false << false
                                 << "PBX live status unavailable";
    // The address and token are present but the flag is not, so status access is refused while
    // registering still works: the two answers do not depend on each other.
    QTest::newRow("PBX not enabled")
        << QString::fromUtf8(R"({"enabled":1,%1,"api_base_url":"http://pbx","pbx_api_token":"t"})").arg(sip) << true
        << false << "PBX live status unavailable";
    // The message joins the names left after trimming with " + ", so the blank entry leaves no
    // gap: "Missing a + b".
    QTest::newRow("missing PBX fields") << R"({"pbx_status_enabled":1,"pbx_missing_fields":["a",""," b "]})" << false
                                        << false << "Missing a + b";
    // The reported missing field "x" is ignored once flag, address and token are all there.
    // Without SIP fields canRegister stays false, the reverse of "PBX not enabled".
    QTest::newRow("complete access wins over missing fields")
        << QString::fromUtf8(R"({%1,"pbx_missing_fields":["x"]})").arg(pbx) << false << true << "PBX live status ready";
}

void TestPhoneModels::settingsAnswers()
{
    QFETCH(QString, json);
    QFETCH(bool, canRegister);
    QFETCH(bool, hasPbxStatusAccess);
    QFETCH(QString, pbxAccessMessage);

    const PhoneSettingsModel model = PhoneSettingsModel::fromJson(parsed(json).get_object());
    QCOMPARE(model.canRegister(), canRegister);
    QCOMPARE(model.hasPbxStatusAccess(), hasPbxStatusAccess);
    QCOMPARE(model.pbxAccessMessage(), pbxAccessMessage);
}

void TestPhoneModels::extensions_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("expected");

    // The state is lowercased and its blank becomes an underscore, giving "on_call", and only then
    // is it replaced by the alias "in_call".
    QTest::newRow("On Call") << R"({"ext_num":"201","status":"On Call","employee_name":"Dana"})"
                             << "201/in_call/Dana";
    QTest::newRow("INUSE") << R"({"ext_num":"201","status":"INUSE"})"
                           << "201/in_call/-";
    // The normalised form is "in_use", which differs from the known "inuse" and so passes through
    // unchanged.
    QTest::newRow("In Use is not an alias") << R"({"ext_num":"201","status":"In Use"})"
                                            << "201/in_use/-";
    QTest::newRow("no state") << R"({"ext_num":"201"})"
                              << "201/unknown/-";
    QTest::newRow("blank state") << R"({"ext_num":"201","status":"  "})"
                                 << "201/unknown/-";
    // Outer blanks go, the inner run of blanks becomes one underscore, and "-" and "!" are removed
    // without a replacement. That leaves "busy_oncall", not "busy_on_call".
    QTest::newRow("blank runs and signs") << R"({"ext_num":"201","status":"  Busy   on-Call! "})"
                                          << "201/busy_oncall/-";
    // Aliases match the whole state only, so the "on_call" inside this one is not rewritten.
    QTest::newRow("busy on call") << R"({"ext_num":"201","status":"Busy On Call"})"
                                  << "201/busy_on_call/-";
    QTest::newRow("aliases") << R"({"ext_num":"1","status":"Ready"},{"ext_num":"2","status":"free"},)"
                                R"({"ext_num":"3","status":"ring"},{"ext_num":"4","status":"Unregistered"},)"
                                R"({"ext_num":"5","status":"DISCONNECTED"},{"ext_num":"6","status":"registered"})"
                             << "1/available/-; 2/idle/-; 3/ringing/-; 4/not_registered/-; 5/offline/-; 6/available/-";
    // "state" is read before "extension_state", and a null "status" is passed over instead of
    // ending the search.
    QTest::newRow("state keys in order") << R"({"ext_num":"1","state":"busy","extension_state":"idle"},)"
                                            R"({"ext_num":"2","status":null,"extension_state":"idle"})"
                                         << "1/busy/-; 2/idle/-";
    // An empty "ext_num" counts as absent, so the next key supplies the number.
    QTest::newRow("empty ext_num falls back") << R"({"ext_num":"","extension":"205"})"
                                              << "205/unknown/-";
    QTest::newRow("number extension") << R"({"ext_num":203})"
                                      << "203/unknown/-";
    // An extension without a number is dropped, as are entries that are not objects. Of four
    // entries only 202 remains.
    QTest::newRow("without extension dropped") << R"({"status":"available"},{"ext_num":"202"},"x",7)"
                                               << "202/unknown/-";
    // "username" comes before "name" for the first entry; in the second the blank "employee_name"
    // is skipped and "name" is used.
    QTest::newRow("name keys in order")
        << R"({"ext_num":"1","username":"dana","name":"Dana W"},{"ext_num":"2","employee_name":" ","name":"Omar"})"
        << "1/unknown/dana; 2/unknown/Omar";
}

void TestPhoneModels::extensions()
{
    QFETCH(QString, entries);
    QFETCH(QString, expected);

    const PbxLiveStatusModel model = parsedStatus(withExtension(entries));
    // The answer holds the extensions section alone, so this also checks that the other sections
    // are not needed for a live status.
    QVERIFY(model.isLive);
    QCOMPARE(extensionsText(model), expected);
}

void TestPhoneModels::queues_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("expected");

    QTest::newRow("named with callers")
        << R"({"ring_group_name":"Support","ring_number":600,"calls":[)"
           R"({"caller_id_name":"Harbor Dental","caller_id_number":"+14165550142","wait_seconds":12}]})"
        << "Support/600/Harbor Dental +14165550142 12";
    // Calls of the wrong type read as no calls; the queue itself is kept.
    QTest::newRow("calls not a list") << R"({"queue_name":"Sales","calls":{"caller_name":"x"}})"
                                      << "Sales/-/";
    QTest::newRow("no name") << R"({"calls":[]})"
                             << "Queue/-/";
    // An empty object still counts as a waiting caller and gets the defaults "Unknown", "-" and 0.
    QTest::newRow("caller without name or number") << R"({"calls":[{}]})"
                                                   << "Queue/-/Unknown - 0";
    QTest::newRow("caller fallback keys") << R"({"calls":[{"caller_name":"Ann","caller_number":"555"}]})"
                                          << "Queue/-/Ann 555 0";
    // Only whole numbers count, as number or text: "42" gives 42, while "soon", 12.5 and null give
    // 0. The real is not cut to 12, and a negative "-3" is kept as it is.
    QTest::newRow("wait seconds forms")
        << R"({"calls":[{"wait_seconds":"42"},{"wait_seconds":"soon"},{"wait_seconds":12.5},)"
           R"({"wait_seconds":null},{"wait_seconds":"-3"}]})"
        << "Queue/-/Unknown - 42, Unknown - 0, Unknown - 0, Unknown - 0, Unknown - -3";
    // Skipping applies at both levels: "x" among the queues and 1 among the calls vanish, but {}
    // remains a caller.
    QTest::newRow("entries that are not objects skipped") << R"("x",{"queue_name":"A","calls":[1,{}]})"
                                                          << "A/-/Unknown - 0";
}

void TestPhoneModels::queues()
{
    QFETCH(QString, entries);
    QFETCH(QString, expected);

    QCOMPARE(queuesText(parsedStatus(withQueue(entries))), expected);
}

void TestPhoneModels::parkedCalls_data()
{
    // Rows give the whole answer, not just an entry, because parked calls are gathered from
    // several sections.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");

    // The label is "name (number)", and 75 seconds read as 1m 15s.
    QTest::newRow("one organisation")
        << withParked(R"({"parking_slot":"701","caller_id_name":"Lena","caller_id_number":"204",)"
                      R"("parked_by":"202","parked_for":75})")
        << "701/Lena (204)/202/1m 15s";
    QTest::newRow("defaults") << withParked("{}") << "-/Unknown/-/-";
    // The order is fixed by section, parked_calls, then call_park, then parking_lot, whatever
    // their order in the JSON. The row lists them backwards, and also uses a different list key
    // and slot key in each.
    QTest::newRow("organisations joined in order")
        << R"({"parking_lot":{"organizations":[{"slots":[{"slot":"3"}]}]},)"
           R"("call_park":{"organizations":[{"calls":[{"orbit":"2"}]}]},)"
           R"("parked_calls":{"organizations":[{"parked_calls":[{"park_slot":"1"}]}]}})"
        << "1/Unknown/-/-; 2/Unknown/-/-; 3/Unknown/-/-";
    // Within one organisation only the first list with entries is used. The first has an empty
    // "parked_calls", so "calls" gives a and b is ignored; the second prefers "parking_slots",
    // giving c over d; the third gives e and the last nothing.
    QTest::newRow("first non-empty list of an organisation")
        << R"({"parked_calls":{"organizations":[{"parked_calls":[],"calls":[{"slot":"a"}],"slots":[{"slot":"b"}]},)"
           R"({"parking_slots":[{"slot":"c"}],"slots":[{"slot":"d"}]},{"slots":[{"slot":"e"}]},{}]}})"
        << "a/Unknown/-/-; c/Unknown/-/-; e/Unknown/-/-";
    // Without organisations the lists directly under a section are read, and here they add up:
    // "calls" and then "slots" of parked_calls give 1 and 2, followed by 3 from call_park.
    QTest::newRow("fallback lists without organisations")
        << R"({"call_park":{"calls":[{"slot":"3"}]},"parked_calls":{"slots":[{"slot":"2"}],"calls":[{"slot":"1"}]}})"
        << "1/Unknown/-/-; 2/Unknown/-/-; 3/Unknown/-/-";
    // The switch applies across sections: the organisation call in parking_lot keeps the list
    // directly under parked_calls from being read.
    QTest::newRow("fallback lists unused when organisations exist")
        << R"({"parked_calls":{"calls":[{"slot":"1"}]},"parking_lot":{"organizations":[{"slots":[{"slot":"9"}]}]}})"
        << "9/Unknown/-/-";
    // "parking_orbit" and "orbit" both win over "destination", even where "destination" is written
    // first.
    QTest::newRow("slot keys in order")
        << withParked(R"({"destination":"6","parking_orbit":"5"},{"orbit":"4","destination":"6"})")
        << "5/Unknown/-/-; 4/Unknown/-/-";
    QTest::newRow("parked-by keys in order")
        << withParked(R"({"operator":"op","parked_by_user":"u"},{"parked_by_name":"Omar","parked_by_extension":202})")
        << "-/Unknown/u/-; -/Unknown/Omar/-";
    // A number equal to the name is not repeated, so the label is "205" and not "205 (205)".
    QTest::newRow("caller same name and number")
        << withParked(R"({"caller_id_name":"205","caller_id_number":"205"})") << "-/205/-/-";
    QTest::newRow("caller only from") << withParked(R"({"from":205})") << "-/205/-/-";
    QTest::newRow("caller only name") << withParked(R"({"caller_name":"Ann"})") << "-/Ann/-/-";
    QTest::newRow("caller number keys in order")
        << withParked(R"({"caller_name":"Ann","caller_number":"1","from":"2"})") << "-/Ann (1)/-/-";
    // A blank name counts as none, leaving the number to stand alone without brackets.
    QTest::newRow("caller blank name") << withParked(R"({"caller_id_name":" ","caller_id_number":"555"})")
                                       << "-/555/-/-";
}

void TestPhoneModels::parkedCalls()
{
    QFETCH(QString, answer);
    QFETCH(QString, expected);

    QCOMPARE(parkedText(parsedStatus(answer)), expected);
}

void TestPhoneModels::durations_data()
{
    // Holds the inside of one parked call without its braces; the test adds them.
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("expected");

    // Zero is a real duration and must not turn into the "-" used for no duration.
    QTest::newRow("0") << R"("parked_for":0)"
                       << "0s";
    QTest::newRow("59") << R"("parked_for":59)"
                        << "59s";
    QTest::newRow("60") << R"("parked_for":60)"
                        << "1m 0s";
    // Once a larger unit appears, the smaller ones are written even when they are zero.
    QTest::newRow("3600") << R"("parked_for":3600)"
                          << "1h 0m 0s";
    // 3725 is 3600 + 2 × 60 + 5, hence 1h 2m 5s.
    QTest::newRow("3725") << R"("parked_for":3725)"
                          << "1h 2m 5s";
    QTest::newRow("text 90") << R"("duration":"90")"
                             << "1m 30s";
    QTest::newRow("number 90") << R"("duration":90)"
                               << "1m 30s";
    // Text that is not a whole number is shown as given, so a duration already formatted by the
    // PBX survives.
    QTest::newRow("clock text stays") << R"("age":"02:15")"
                                      << "02:15";
    QTest::newRow("real stays") << R"("age_seconds":12.5)"
                                << "12.5";
    // An empty text ends the search with "-", even though "duration" holds 90. A null, as in the
    // "null skipped" row, lets the search go on to the next key.
    QTest::newRow("empty parked_for ends the search") << R"("parked_for":"","duration":90)"
                                                      << "-";
    QTest::newRow("blank text") << R"("parked_seconds":"   ")"
                                << "-";
    QTest::newRow("null skipped") << R"("parked_for":null,"duration_seconds":61)"
                                  << "1m 1s";
    // Key priority decides, not position in the JSON: "parked_for_seconds" is taken before "age".
    QTest::newRow("keys in order") << R"("age":5,"parked_for_seconds":7)"
                                   << "7s";
    QTest::newRow("none") << R"("other":5)"
                          << "-";
}

void TestPhoneModels::durations()
{
    QFETCH(QString, members);
    QFETCH(QString, expected);

    const PbxLiveStatusModel model = parsedStatus(withParked(QLatin1Char('{') + members + QLatin1Char('}')));
    // QCOMPARE leaves the function when it fails, so first() below is not called on an empty list.
    QCOMPARE(model.parkedCalls.size(), 1);
    QCOMPARE(model.parkedCalls.first().duration, expected);
}

void TestPhoneModels::sections_data()
{
    QTest::addColumn<QString>("answer");
    // Separates a parse error from a model that parsed but is not live. Rows that fail leave the
    // later columns unused.
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("isLive");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty object") << "{}" << false << true << "Live";
    // An empty section, an object in place of the organisations and a text in place of the calls
    // all read as no entries, not as errors.
    QTest::newRow("sections without lists")
        << R"({"extensions_status":{},"fifo_calls":{"organizations":{}},"parked_calls":{"calls":"x"}})" << false << true
        << "Live";
    QTest::newRow("null section reads as absent") << R"({"fifo_calls":null})" << false << true << "Live";
    // A top-level value that is not an object is no parse error: it gives a model that is not
    // live, with a message to show.
    QTest::newRow("a list") << "[]" << false << false << "PBX invalid response";
    QTest::newRow("a text") << R"("ok")" << false << false << "PBX invalid response";
    // A section that is present with the wrong type fails the whole answer, unlike a null one,
    // which reads as absent. The loop makes one such row per section name.
    for (const char *key : {"extensions_status", "fifo_calls", "parked_calls", "call_park", "parking_lot"})
        QTest::addRow("%s not an object", key)
            << QString::fromUtf8(R"({"%1":[]})").arg(QLatin1String(key)) << true << false << "";
}

void TestPhoneModels::sections()
{
    QFETCH(QString, answer);
    QFETCH(bool, fails);
    QFETCH(bool, isLive);
    QFETCH(QString, message);

    const Result<PbxLiveStatusModel> result = PhoneApiService::parsePbxStatus(parsed(answer));
    QCOMPARE(!result.ok(), fails);
    // A failed result holds no model, so the value checks must not run.
    if (fails)
        return;
    QCOMPARE(result.value().isLive, isLive);
    QCOMPARE(result.value().message, message);
    // No row contains a readable entry, so the three lists must be empty whether the model is live
    // or not.
    QVERIFY(result.value().extensions.isEmpty());
    QVERIFY(result.value().queues.isEmpty());
    QVERIFY(result.value().parkedCalls.isEmpty());
}

QTEST_GUILESS_MAIN(TestPhoneModels)
#include "test_phone_models.moc"
