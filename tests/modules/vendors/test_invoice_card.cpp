// The vendor invoice card: its texts from the stored record, the rows it
// leaves out, a translated label of two words, and the tap that opens the
// edit form.
#include "core/translations/app_translations.h"
#include "modules/vendors/invoice_card.h"
#include "modules/vendors/vender_invoice_edit_screen.h"
#include "shared/utilities/bidi_text.h"
#include "support/outbox_fixture.h"
#include "widgets/formFields/outlined_text_field.h"
#include "widgets/formFields/text_custom_field.h"

#include <QLabel>
#include <QTest>

namespace {

// Turns the JSON text of a case into the object a card is built from. The text has to hold an
// object at its top level, since the result is read with as_object().
Json::Object record(const QString &text)
{
    return parsed(text).as_object();
}

// The texts of a row: its label and its amount.
QString rowText(InvoiceCard *card, const char *row)
{
    // Rows are found by object name. A row the card left out has no widget and gives "(none)",
    // which keeps a missing row apart from a row whose amount is $0.00.
    auto *place = card->findChild<QWidget *>(QString::fromLatin1(row));
    if (!place)
        return QStringLiteral("(none)");
    // Both labels are used without a check, so a row that exists must hold a "label" and an
    // "amount". Joined by a bar, they let one comparison cover the two, as in "Tax|$12.50".
    return place->findChild<QLabel *>(QStringLiteral("label"))->text() + QLatin1Char('|') +
           place->findChild<QLabel *>(QStringLiteral("amount"))->text();
}

QString labelText(InvoiceCard *card, const char *name)
{
    // Asked for first because text() of an ElidedLabel can be the cut form on a narrow card, while
    // fullText() keeps the whole line whatever the width.
    if (auto *line = card->findChild<ElidedLabel *>(QString::fromLatin1(name)))
        return line->fullText();
    auto *label = card->findChild<QLabel *>(QString::fromLatin1(name));
    // A missing label gives "(none)" and an empty one gives "". The date cases rely on that
    // difference.
    return label ? label->text() : QStringLiteral("(none)");
}

} // namespace

// Most tests here are fed by a _data() slot and build an InvoiceCard straight from a record, then
// look up its children by object name. Only the translation test and the tap test script answers
// on the fixture's server, and only the tap test opens the card in the navigator.
class TestInvoiceCard : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(_fx.setUp()); }
    void cleanup()
    {
        _fx.tearDown();
        // Translations are loaded through a static call, so a label set by one test could reach
        // the next. Loading "none" after each test keeps the "Sub Total" answer out of the cases
        // that expect the plain labels.
        run(AppTranslations::load(QStringLiteral("none")));
    }

    void amounts_data();
    void amounts();
    void dates_data();
    void dates();
    void filesRow_data();
    void filesRow();
    void numberPill_data();
    void numberPill();
    void twoWordLabelShowsItsFirstWord();
    void narrowCardCutsItsStamps();
    void tapOpensTheEditForm();

private:
    OutboxFixture _fx;
};

// Amounts are stored in cents: 1250 is shown as $12.50. Whether a row exists depends on its key
// being present, not on its value, so a zero or a null keeps the row and an absent key drops it.
void TestInvoiceCard::amounts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("divider");
    QTest::newRow("numbers") << R"({"tax":1250,"total":0})"
                             << "Tax|$12.50"
                             << "Total|$0.00" << true;
    // Digits stored as text are not converted: "1250" gives $0.00, not $12.50. The total of 143750
    // also covers the thousands comma.
    QTest::newRow("a text amount") << R"({"tax":"1250","total":143750})"
                                   << "Tax|$0.00"
                                   << "Total|$1,437.50" << true;
    // A real is taken as cents too, so 1234.0 gives $12.34. The total of 5 checks that cents below
    // ten are padded, to $0.05 and not $0.5.
    QTest::newRow("a real") << R"({"tax":1234.0,"total":5})"
                            << "Tax|$12.34"
                            << "Total|$0.05" << true;
    QTest::newRow("null counts as 0") << R"({"tax":null})"
                                      << "Tax|$0.00"
                                      << "(none)" << true;
    QTest::newRow("absent") << "{}"
                            << "(none)"
                            << "(none)" << true;
}

void TestInvoiceCard::amounts()
{
    QFETCH(QString, stored);
    QFETCH(QString, tax);
    QFETCH(QString, total);
    QFETCH(bool, divider);
    InvoiceCard card(record(stored));
    QCOMPARE(rowText(&card, "taxRow"), tax);
    QCOMPARE(rowText(&card, "totalRow"), total);
    // The divider is expected in every case, even for an empty record, so it must not depend on
    // any amount row.
    QCOMPARE(card.findChild<QWidget *>(QStringLiteral("divider")) != nullptr, divider);
    // No case stores total_before_tax, so the subtotal row has to stay out each time.
    QCOMPARE(rowText(&card, "subtotalRow"), QStringLiteral("(none)"));
    const Json::Value amount(std::int64_t(1234));
    // The formatter is called directly here, apart from the row data. Kind::none gives the bare
    // amount, Kind::shipping puts its caption in front, and a null pointer gives an empty string
    // without even the caption.
    QCOMPARE(InvoiceCard::_formatCurrency(&amount, InvoiceCard::Kind::none), QStringLiteral("$12.34"));
    QCOMPARE(InvoiceCard::_formatCurrency(&amount, InvoiceCard::Kind::shipping), QStringLiteral("Shipping $12.34"));
    QCOMPARE(InvoiceCard::_formatCurrency(nullptr, InvoiceCard::Kind::tax), QString());
}

// The date label is there even without a date, so its empty result is "". The created and updated
// rows are left out altogether when their stamp is absent or empty, and so give "(none)".
void TestInvoiceCard::dates_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("updated");
    // The clock time is the stored UTC one, only written in twelve hours: 20:05 becomes 08:05 PM.
    QTest::newRow("stamps in UTC")
        << R"({"invoice_date":"2024-03-05","created_at":"2024-05-17T08:30:00.000000Z","updated_at":"2024-05-17T20:05:00.000000Z"})"
        << "Mar 05, 2024"
        << "Created At: Friday, May 17, 2024 08:30 AM"
        << "Updated At: Friday, May 17, 2024 08:05 PM";
    // The late hour is deliberate input: moved to a zone two or more hours ahead of UTC, 22:00 on
    // May 16 would show as May 17.
    QTest::newRow("date and time") << R"({"invoice_date":"2024-05-16T22:00:00.000000Z"})"
                                   << "May 16, 2024"
                                   << "(none)"
                                   << "(none)";
    // Text that is no date is shown as it was stored, and a stamp still gets its caption.
    QTest::newRow("unreadable") << R"({"invoice_date":"soon","created_at":"yesterday"})"
                                << "soon"
                                << "Created At: yesterday"
                                << "(none)";
    QTest::newRow("empty") << R"({"invoice_date":"","created_at":""})"
                           << ""
                           << "(none)"
                           << "(none)";
    QTest::newRow("absent") << "{}"
                            << ""
                            << "(none)"
                            << "(none)";
}

void TestInvoiceCard::dates()
{
    QFETCH(QString, stored);
    QFETCH(QString, date);
    QFETCH(QString, created);
    QFETCH(QString, updated);
    InvoiceCard card(record(stored));
    QCOMPARE(labelText(&card, "invoiceDate"), date);
    // The stamp is a run of its own, so that it keeps its order under Arabic.
    const auto row = [](const QString &text) {
        const QString caption = text.section(QStringLiteral(": "), 0, 0);
        return caption == text ? text : BidiText::labelled(caption, text.section(QStringLiteral(": "), 1));
    };
    QCOMPARE(labelText(&card, "createdRow"), row(created));
    QCOMPARE(labelText(&card, "updatedRow"), row(updated));
}

// Only a list with at least one entry brings the row. A bare string is no list, even when it names
// a file.
void TestInvoiceCard::filesRow_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("row");
    QTest::newRow("one file") << R"({"files":["inv/a.pdf"]})" << true;
    QTest::newRow("empty list") << R"({"files":[]})" << false;
    QTest::newRow("absent") << "{}" << false;
    QTest::newRow("not a list") << R"({"files":"inv/a.pdf"})" << false;
}

void TestInvoiceCard::filesRow()
{
    QFETCH(QString, stored);
    QFETCH(bool, row);
    InvoiceCard card(record(stored));
    QCOMPARE(card.findChild<QWidget *>(QStringLiteral("filesRow")) != nullptr, row);
    // The check mark must come and go together with the row.
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("filesCheck")) != nullptr, row);
}

// The hash sign is shown in every case, so a record without a number gives "#" alone. A number
// stored as a JSON number reads the same as one stored as text.
void TestInvoiceCard::numberPill_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << R"({"invoice_number":"INV-1001"})"
                          << "#INV-1001";
    QTest::newRow("number") << R"({"invoice_number":1042})"
                            << "#1042";
    QTest::newRow("absent") << "{}"
                            << "#";
}

void TestInvoiceCard::numberPill()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    InvoiceCard card(record(stored));
    QCOMPARE(labelText(&card, "invoiceNumber"), shown);
}

void TestInvoiceCard::twoWordLabelShowsItsFirstWord()
{
    // The answer has to be in place before load() asks for it, and the card is built after the
    // load so that it picks up the new label.
    _fx.server->script("GET", QStringLiteral("/api/translations/en"),
                       ScriptedAnswer::jsonText(200, R"({"Resources":{"Selects":{"subtotal":"Sub Total"}}})"));
    run(AppTranslations::load(QStringLiteral("en")));
    InvoiceCard card(record(R"({"total_before_tax":125000})"));
    // The label keeps the part before the first space, "Sub" of "Sub Total", while the amount
    // beside it stays whole.
    QCOMPARE(rowText(&card, "subtotalRow"), QStringLiteral("Sub|$1,250.00"));
}

void TestInvoiceCard::narrowCardCutsItsStamps()
{
    InvoiceCard card(record(R"({"created_at":"2024-05-17T08:30:00.000000Z"})"));
    // A width of 200 is too narrow for the full stamp. The cut appears once the shown card has
    // been laid out, so the check below polls for it.
    card.resize(200, 200);
    card.show();
    auto *line = card.findChild<ElidedLabel *>(QStringLiteral("createdRow"));
    // Cut inside the stamp's run, which keeps its closing mark.
    QTRY_VERIFY(line->text().endsWith(QString(QChar(0x2026)) + BidiText::popDirectionalIsolate));
    // Only the displayed text is cut; the full text still holds the caption and the complete stamp
    // between its marks.
    QCOMPARE(line->fullText(),
             QStringLiteral("Created At: ") + BidiText::isolated(QStringLiteral("Friday, May 17, 2024 08:30 AM")));
}

void TestInvoiceCard::tapOpensTheEditForm()
{
    // This card is opened as a route of the navigator, so it is made with new and is not deleted
    // here.
    auto *card = new InvoiceCard(record(R"({"id":501,"invoice_number":"INV-1001","tax":16250})"));
    _fx.navigator->open(card);
    card->resize(400, 300);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    auto *form = qobject_cast<VendorInvoiceEditScreen *>(_fx.navigator->top());
    QVERIFY(form);
    QCOMPARE(form->findChild<OutlinedTextField *>(QStringLiteral("invoiceNumber"))->text(), QStringLiteral("INV-1001"));
    // The form shows the stored cents, 16250, and not the formatted $162.50 of the card.
    QCOMPARE(form->findChild<OutlinedTextField *>(QStringLiteral("tax"))->text(), QStringLiteral("16250"));
    _fx.server->script("POST", QStringLiteral("/api/editNote"), ScriptedAnswer::jsonText(200, "{}"));
    // The record stores only a tax, so the other three amounts are typed in before saving.
    for (const char *name : {"subtotal", "shipping", "total"}) {
        QLineEdit *edit = form->findChild<OutlinedTextField *>(QString::fromLatin1(name))->lineEdit();
        QTest::keyClicks(edit, QStringLiteral("0"));
    }
    form->save();
    // The request leaves after save() has returned, so it is waited for. The id in its body ties
    // the edit to the invoice that was tapped.
    QTRY_COMPARE(_fx.server->requestsTo(QStringLiteral("/api/editNote")).size(), 1);
    QCOMPARE(
        Json::text(
            parsed(QString::fromUtf8(_fx.server->requestsTo(QStringLiteral("/api/editNote")).front().body)).as_object(),
            "id"),
        QStringLiteral("501"));
}

QTEST_MAIN(TestInvoiceCard)
#include "test_invoice_card.moc"
