// What the fax screens share below the widgets: the conversation state names,
// the option lists of the "getPhones" answer and the attachment step.
#include "fax_test_files.h"
#include "modules/fax_sms/fax_sending.h"
#include "modules/fax_sms/fax_states.h"
#include "support/api_fixture.h"

#include <QScopeGuard>

// Checks the logic behind fax sending in table-driven Qt tests: status to name, answer to option
// lists, path to file name, and which server path ends up attached. The first three compare
// returned values directly, while the attachment step runs against a scripted server and also
// compares the requests it received. A slot ending in _data fills the rows that the slot of the
// same stem fetches, so column names and types must match the QFETCH calls. The metatype
// declaration lets ScriptedAnswer be a column type.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Turns the options into one JSON text, so a single comparison covers order, keys and whether an
// id is a number or a string. An empty list gives [].
QString listText(const QList<Json::Object> &options)
{
    Json::Array list;
    for (const Json::Object &option : options)
        list.push_back(option);
    return written(list);
}

} // namespace

class TestFaxSending : public QObject {
    Q_OBJECT
private slots:
    void stateNames_data();
    void stateNames();
    void optionsFromTheAnswer();
    void optionsOfAnAnswerWithoutData_data();
    void optionsOfAnAnswerWithoutData();
    void fileNames_data();
    void fileNames();
    void attachmentStep_data();
    void attachmentStep();
};

void TestFaxSending::stateNames_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("name");

    // The status column holds JSON text that stateNames() parses, so this 10 becomes a number, not
    // a string.
    QTest::newRow("10") << "10"
                        << "New";
    QTest::newRow("20") << "20"
                        << "Active";
    QTest::newRow("30") << "30"
                        << "Finished";
    QTest::newRow("40") << "40"
                        << "Spam";
    // Numbers other than the four known states fall back to All, as do null and values of an
    // unsuitable type.
    QTest::newRow("25") << "25"
                        << "All";
    QTest::newRow("0") << "0"
                       << "All";
    QTest::newRow("missing") << "null"
                             << "All";
    // The raw literal keeps the inner quotes, so the parsed value is a JSON string; its integer
    // text must count like the number.
    QTest::newRow("text holding 30") << R"("30")"
                                     << "Finished";
    QTest::newRow("text holding 40 with blanks") << R"(" 40 ")"
                                                 << "Spam";
    QTest::newRow("text that is no integer") << R"("10a")"
                                             << "All";
    // A real counts only when it is whole: 20.0 matches 20, but 20.5 must not be truncated to
    // Active.
    QTest::newRow("whole real") << "20.0"
                                << "Active";
    QTest::newRow("real with a fraction") << "20.5"
                                          << "All";
    QTest::newRow("list") << "[10]"
                          << "All";
}

void TestFaxSending::stateNames()
{
    QFETCH(QString, status);
    QFETCH(QString, name);
    QCOMPARE(FaxStates::name(parsed(status)), name);
}

void TestFaxSending::optionsFromTheAnswer()
{
    const Json::Value answer = parsed(R"({"data":{
        "org_phones": ["+1 416 555 0100", 4165550101, null],
        "customer_phones": {"+1 416 555 0143": "Harbor Dental Group", "+1 905 555 0198": "Maple Leaf"},
        "lead_phones": {"+1 416 555 0188": "Lakeside Pharmacy"},
        "vendor_phones": ["+1 647 555 0170"],
        "contact_phones": ["+1 416 555 0111", 4165550176, null]}})");
    const FaxOptions options = FaxOptions::fromAnswer(answer.get_object());

    // In a list the phone serves as both id and name. A number keeps its JSON type here, unlike in
    // the contact list below, and null becomes an empty text instead of being dropped.
    QCOMPARE(listText(options.orgPhones),
             QStringLiteral(R"([{"id":"+1 416 555 0100","name":"+1 416 555 0100"},{"id":4165550101,"name":4165550101},)"
                            R"({"id":"","name":""}])"));
    // In an object the key, the phone, becomes the id and the value becomes the name.
    QCOMPARE(listText(options.customerPhones),
             QStringLiteral(R"([{"id":"+1 416 555 0143","name":"Harbor Dental Group"},)"
                            R"({"id":"+1 905 555 0198","name":"Maple Leaf"}])"));
    QCOMPARE(listText(options.leadPhones), QStringLiteral(R"([{"id":"+1 416 555 0188","name":"Lakeside Pharmacy"}])"));
    // A list where an object belongs leaves the list empty.
    QCOMPARE(listText(options.vendorPhones), QStringLiteral("[]"));
    // Contacts as their text forms.
    QCOMPARE(listText(options.contactPhones),
             QStringLiteral(R"([{"id":"+1 416 555 0111","name":"+1 416 555 0111"},)"
                            R"({"id":"4165550176","name":"4165550176"},{"id":"","name":""}])"));
}

void TestFaxSending::optionsOfAnAnswerWithoutData_data()
{
    QTest::addColumn<QString>("answer");
    // Here data is an array instead of an object, which must give empty lists rather than an
    // error.
    QTest::newRow("failure answer") << R"({"data":[]})";
    QTest::newRow("time-out answer") << R"({"statusCode":400,"data":[]})";
    // The phones sit beside the place where data would be, so they must not be picked up.
    QTest::newRow("no data") << R"({"org_phones":["+1 416 555 0100"]})";
}

void TestFaxSending::optionsOfAnAnswerWithoutData()
{
    QFETCH(QString, answer);
    const FaxOptions options = FaxOptions::fromAnswer(parsed(answer).get_object());
    QVERIFY(options.orgPhones.isEmpty() && options.customerPhones.isEmpty() && options.leadPhones.isEmpty() &&
            options.vendorPhones.isEmpty() && options.contactPhones.isEmpty());
}

void TestFaxSending::fileNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");

    QTest::newRow("relative") << "docs/q1/report.pdf"
                              << "report.pdf";
    QTest::newRow("absolute") << "/home/ann/Documents/invoice 12.pdf"
                              << "invoice 12.pdf";
    // A backslash must separate folders even on platforms where it is an ordinary file name
    // character.
    QTest::newRow("backslashes") << "C:\\Users\\ann\\contract.docx"
                                 << "contract.docx";
    // The last separator of either kind decides: cutting at the last slash alone would leave
    // march\fax.pdf.
    QTest::newRow("both separators") << "C:\\scans/march\\fax.pdf"
                                     << "fax.pdf";
    QTest::newRow("name alone") << "report.pdf"
                                << "report.pdf";
}

void TestFaxSending::fileNames()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(FaxAttachment::fileName(path), name);
}

void TestFaxSending::attachmentStep_data()
{
    QTest::addColumn<bool>("photo");
    QTest::addColumn<bool>("document");
    QTest::addColumn<ScriptedAnswer>("conversion");
    QTest::addColumn<ScriptedAnswer>("upload");
    QTest::addColumn<QString>("path"); // empty: none
    QTest::addColumn<QStringList>("calls");

    const ScriptedAnswer converted = ScriptedAnswer::jsonText(200, R"({"imageUrl":"http://files/fax/photo.pdf"})");
    const ScriptedAnswer uploaded = ScriptedAnswer::jsonText(200, R"({"path":"fax/uploads/report.pdf"})");
    const QString convert = QStringLiteral("/api/convertImagesToPdf");
    const QString upload = QStringLiteral("/api/uploadFaxFile");

    // Both requests are made, conversion first, and the path from the upload replaces the
    // imageUrl.
    QTest::newRow("document wins over the photo")
        << true << true << converted << uploaded << "fax/uploads/report.pdf" << QStringList{convert, upload};
    QTest::newRow("photo only") << true << false << converted << uploaded << "http://files/fax/photo.pdf"
                                << QStringList{convert};
    QTest::newRow("document only") << false << true << converted << uploaded << "fax/uploads/report.pdf"
                                   << QStringList{upload};
    QTest::newRow("failed upload falls back to the photo")
        << true << true << converted << ScriptedAnswer::jsonText(500, R"({"message":"disk full"})")
        << "http://files/fax/photo.pdf" << QStringList{convert, upload};
    // An empty path column means the step must return no value at all.
    QTest::newRow("failed upload and no photo")
        << false << true << converted << ScriptedAnswer::jsonText(500, "{}") << "" << QStringList{upload};
    QTest::newRow("conversion without imageUrl and no document")
        << true << false << ScriptedAnswer::jsonText(200, "{}") << uploaded << "" << QStringList{convert};
    QTest::newRow("refused conversion and no document")
        << true << false << ScriptedAnswer::jsonText(422, R"({"message":"not an image"})") << uploaded << ""
        << QStringList{convert};
    // A connection fault differs from an error status: it ends the step before the upload,
    // although a document is present and its upload is scripted to succeed.
    QTest::newRow("unreachable conversion sends no document")
        << true << true << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << uploaded << ""
        << QStringList{convert};
}

void TestFaxSending::attachmentStep()
{
    QFETCH(bool, photo);
    QFETCH(bool, document);
    QFETCH(ScriptedAnswer, conversion);
    QFETCH(ScriptedAnswer, upload);
    QFETCH(QString, path);
    QFETCH(QStringList, calls);

    ApiFixture api;
    QVERIFY(api.setUp());
    // Failed QVERIFY and QCOMPARE checks return from the function early, so the guard is what
    // ensures tearDown() runs. It is created only after setUp() has succeeded.
    const auto stop = qScopeGuard([&api] { api.tearDown(); });
    // Both endpoints are scripted for every row, so an unwanted request shows up in the recorded
    // calls.
    api.server->script("POST", QStringLiteral("/api/convertImagesToPdf"), conversion);
    api.server->script("POST", QStringLiteral("/api/uploadFaxFile"), upload);
    // An empty path stands for no photo chosen; the same holds for the document below.
    const QString photoPath = photo ? createFile(api.home->path() + QStringLiteral("/photo.jpg"), "JPEG") : QString();
    const QString documentPath =
        document ? createFile(api.home->path() + QStringLiteral("/docs/q1/report.pdf"), "%PDF-1.4") : QString();

    const std::optional<QString> chosen =
        run(FaxAttachment::serverPath(photoPath, documentPath, QStringLiteral("tok")));
    QCOMPARE(chosen.value_or(QString()), path);
    // The comparison above cannot tell a missing value from an empty string, so this one requires
    // that no value is returned when no path is expected.
    QCOMPARE(chosen.has_value(), !path.isEmpty());
    QStringList made;
    for (const RecordedRequest &request : api.server->requests())
        made.append(request.path);
    // The whole list is compared, so an extra, missing or reordered request fails the row.
    QCOMPARE(made, calls);
}

// Supplies a main() with a core application and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFaxSending)
#include "test_fax_sending.moc"
