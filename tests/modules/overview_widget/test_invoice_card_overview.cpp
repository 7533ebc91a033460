// The invoice overview card's texts for the maps the server sends.
#include "support/api_fixture.h"

#include "modules/overview_widget/invoice_card_overview.h"
#include "shared/utilities/bidi_text.h"

#include <QLabel>

namespace {

// Collects the texts of all labels with this object name, at any depth and in the order
// findChildren gives them. The tests compare by position, so that order has to match the order on
// the card.
QStringList textsOf(const QWidget *card, const QString &name)
{
    QStringList texts;
    for (const QLabel *label : card->findChildren<QLabel *>(name))
        texts.append(label->text());
    return texts;
}

} // namespace

// Builds cards directly from maps and reads them back by the label names "empty", "label" and
// "value". A card shows either the single empty text or three captions with three values, never a
// mix.
class TestInvoiceCardOverview : public QObject {
    Q_OBJECT
private slots:
    void emptyMapShowsNoInvoices();
    void amountsShowTheirTextForm_data();
    void amountsShowTheirTextForm();
    void dueDateStandsInTheSecondLabel();
};

void TestInvoiceCardOverview::emptyMapShowsNoInvoices()
{
    InvoiceCardOverview card({});
    QCOMPARE(textsOf(&card, QStringLiteral("empty")), QStringList{"No Invoices"});
    QVERIFY(textsOf(&card, QStringLiteral("label")).isEmpty());
    QVERIFY(textsOf(&card, QStringLiteral("value")).isEmpty());
}

// Amounts keep the form they have in the JSON, with a "$" in front: no rounding, no digit grouping
// and no padding to two decimals. The values stand in the order total due, this invoice, previous
// invoice, whatever else the map holds.
void TestInvoiceCardOverview::amountsShowTheirTextForm_data()
{
    QTest::addColumn<QString>("overview");
    QTest::addColumn<QStringList>("values");
    // A text amount keeps its trailing zero, so "40.50" stays "$40.50", while the number 120.5
    // gains none.
    QTest::newRow("real, whole number and text")
        << R"({"total_due":120.5,"invoice_due_date":"2024-05-01","total_due_this_invoice":80,)"
           R"("total_due_from_previous_invoice":"40.50"})"
        << QStringList{"$120.5", "$80", "$40.50"};
    QTest::newRow("zero") << R"({"total_due":0,"total_due_this_invoice":0.0,"total_due_from_previous_invoice":-5})"
                          << QStringList{"$0", "$0.0", "$-5"};
    // A null leaves its value blank, without a lone "$", and the other amounts stay in their own
    // places. A missing key acts the same way in the next row.
    QTest::newRow("null first, others present")
        << R"({"total_due":null,"total_due_this_invoice":10,"total_due_from_previous_invoice":2.25})"
        << QStringList{"", "$10", "$2.25"};
    // One key is enough for the map not to count as empty, so the three blank values appear
    // instead of "No Invoices".
    QTest::newRow("only a due date") << R"({"invoice_due_date":"2024-05-01"})" << QStringList{"", "", ""};
    QTest::newRow("large amounts keep every digit")
        << R"({"total_due":1234567.891,"total_due_this_invoice":1000000,"total_due_from_previous_invoice":0.1})"
        << QStringList{"$1234567.891", "$1000000", "$0.1"};
}

void TestInvoiceCardOverview::amountsShowTheirTextForm()
{
    QFETCH(QString, overview);
    QFETCH(QStringList, values);
    InvoiceCardOverview card(parsed(overview).get_object());
    QCOMPARE(textsOf(&card, QStringLiteral("value")), values);
    // The captions are there even where the values are blank.
    QCOMPARE(textsOf(&card, QStringLiteral("label")).size(), 3);
    QVERIFY(textsOf(&card, QStringLiteral("empty")).isEmpty());
}

void TestInvoiceCardOverview::dueDateStandsInTheSecondLabel()
{
    InvoiceCardOverview card(parsed(R"({"total_due":1,"invoice_due_date":"2024-05-01"})").get_object());
    const QStringList labels = textsOf(&card, QStringLiteral("label"));
    // The date and its brackets are one run, kept in order under Arabic.
    QVERIFY2(labels[1].endsWith(u' ' + BidiText::isolated(QStringLiteral("(2024-05-01)"))), qPrintable(labels[1]));
    // The date belongs to the second caption alone.
    QVERIFY(!labels[0].contains(QLatin1String("2024")));
    QVERIFY(!labels[2].contains(QLatin1String("2024")));
    // Without a due date the brackets stay, empty but still isolated as one run.
    InvoiceCardOverview noDate(parsed(R"({"total_due":1})").get_object());
    QVERIFY(textsOf(&noDate, QStringLiteral("label"))[1].endsWith(u' ' + BidiText::isolated(QStringLiteral("()"))));
}

// The cards are widgets, so this test needs the full application object.
QTEST_MAIN(TestInvoiceCardOverview)
#include "test_invoice_card_overview.moc"
