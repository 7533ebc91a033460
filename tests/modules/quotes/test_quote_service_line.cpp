// One service line of the quote forms: what typing leaves in the quantity
// and the amount and whether they pass, choosing a service, the description
// without its markup, and how an edit line starts and what it sends.
#include "modules/quotes/services_widget.h"
#include "platform/text_editing_controller.h"
#include "support/api_fixture.h"
#include "support/form_helpers.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The text must hold an array at its top level, as the widget takes its services as a list.
Json::Array options(const char *text)
{
    return parsed(text).as_array();
}

// The id and the amount are JSON numbers, while the tests choose and compare them as text, "3" and
// "99.5". The description holds both tags and an entity, so that one service covers both steps of
// its cleaning.
const char *webService = R"([{"id": 3, "name": "Web", "amount": 99.5, "category": "IT",
                              "description": "<p>Fast &amp; <b>cheap</b></p>"}])";

// Expected lists must keep this order: id, name, quantity, amount, category, description. The last
// one is the plain text in the line, not what sentDescription() gives.
QStringList texts(const ServicesWidget &line)
{
    return {line.serviceId(), line.name(), line.quantity(), line.amount(), line.category(), line.description()};
}

} // namespace

// Each test builds its own lines, so none depends on what another left behind. A slot ending in
// _data fills the table for the slot of the same name, which then runs once for each row.
class TestQuoteServiceLine : public QObject {
    Q_OBJECT
private slots:
    void typedInput_data();
    void typedInput();
    void choosingAServiceReplacesWhatWasTyped();
    void descriptionWithoutMarkup_data();
    void descriptionWithoutMarkup();
    void noServiceChosen();
    void editLineWithAnUnknownService();
    void editLineSendsItsStoredDescriptionUntilEdited();
    void deleteAsksTheForm();
};

// "kept" is what the field holds after the input was filtered, and "passes" is the verdict on that
// text. The two are apart because some text is kept and still refused, such as "0".
void TestQuoteServiceLine::typedInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("passes");
    const QString quantity = QStringLiteral("quantity");
    QTest::newRow("quantity empty") << quantity << ""
                                    << "" << false;
    QTest::newRow("quantity zero") << quantity << "0"
                                   << "0" << false;
    QTest::newRow("quantity one") << quantity << "1"
                                  << "1" << true;
    QTest::newRow("quantity with leading zeros") << quantity << "007"
                                                 << "007" << true;
    // Only the letter is dropped; the digits on both sides close up to "12" and the input as a
    // whole is not refused.
    QTest::newRow("quantity with a letter between digits") << quantity << "1a2"
                                                           << "12" << true;
    // Sign and point are dropped like letters, so "-1.5" turns into 15 and not into 1 or -1.
    QTest::newRow("quantity with a sign and a point") << quantity << "-1.5"
                                                      << "15" << true;
    const QString amount = QStringLiteral("amount");
    QTest::newRow("amount empty") << amount << ""
                                  << "" << false;
    QTest::newRow("amount zero") << amount << "0"
                                 << "0" << false;
    QTest::newRow("amount zero with decimals") << amount << "0.00"
                                               << "0.00" << false;
    // An amount broken off at the point stays in the field, so that typing can go on to "12.5",
    // but it does not pass as it stands.
    QTest::newRow("amount with a point and no decimals") << amount << "12."
                                                         << "12." << false;
    QTest::newRow("amount without a whole part") << amount << ".5"
                                                 << ".5" << false;
    QTest::newRow("amount whole") << amount << "12"
                                  << "12" << true;
    QTest::newRow("amount with one decimal") << amount << "12.5"
                                             << "12.5" << true;
    QTest::newRow("amount with two decimals") << amount << "12.50"
                                              << "12.50" << true;
    // The third decimal is cut off, not rounded: 12.345 leaves 12.34, where rounding up would give
    // 12.35.
    QTest::newRow("amount with three decimals") << amount << "12.345"
                                                << "12.34" << true;
    // The text ends before the second point, so the 3 behind it is lost as well.
    QTest::newRow("amount with two points") << amount << "1.2.3"
                                            << "1.2" << true;
    // No character is left, so the result is that of an empty amount.
    QTest::newRow("amount in letters") << amount << "abc"
                                       << "" << false;
}

void TestQuoteServiceLine::typedInput()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, passes);
    // No services and no delete callback: typing and validation need neither.
    ServicesWidget line(QStringLiteral("1"), {}, {});
    const bool quantity = field == QLatin1String("quantity");
    OutlinedTextField *typedIn = quantity ? line.quantityField() : line.amountField();
    OutlinedTextField *other = quantity ? line.amountField() : line.quantityField();
    pasteInto(typedIn, typed);
    // The getter and the visible text are compared apart, as a filter working on only one of them
    // would let the two differ.
    QCOMPARE(quantity ? line.quantity() : line.amount(), kept);
    QCOMPARE(typedIn->lineEdit()->text(), kept);
    // The other field valid, the line passes as the typed one does.
    pasteInto(other, QStringLiteral("10"));
    // validate() has to come before hasError(), which is read here as the mark left by that check.
    QCOMPARE(line.validate(), passes);
    QCOMPARE(typedIn->hasError(), !passes);
    // Marked without a message.
    QCOMPARE(typedIn->errorText(), QString());
}

void TestQuoteServiceLine::choosingAServiceReplacesWhatWasTyped()
{
    // The three values typed below all differ from what the service brings, so any that survived
    // the choice would show up in the comparison.
    ServicesWidget line(QStringLiteral("1"), options(webService), {});
    pasteInto(line.quantityField(), QStringLiteral("5"));
    pasteInto(line.amountField(), QStringLiteral("7"));
    pasteInto(line.descriptionField(), QStringLiteral("typed"));
    chooseItem(line.serviceField(), QStringLiteral("3"));
    // The service has no quantity, so the typed 5 goes back to "1" and is not kept.
    QCOMPARE(texts(line), (QStringList{"3", "Web", "1", "99.5", "IT", "Fast & cheap"}));
    // The fields show what the line holds; the category cannot be typed in.
    QCOMPARE(line.quantityField()->lineEdit()->text(), QStringLiteral("1"));
    QCOMPARE(line.descriptionField()->textArea()->toPlainText(), QStringLiteral("Fast & cheap"));
    QVERIFY(!line.categoryField()->input()->isEnabled());
    QVERIFY(line.validate());
    // Comparing the written text fixes the order of the keys too, and that id, amount and quantity
    // go out as strings, not as numbers.
    QCOMPARE(Json::write(line.lineBody()),
             std::string(R"({"name":"Web","service_id":"3","category":"IT","description":"Fast & cheap",)"
                         R"("amount":"99.5","quantity":"1"})"));
}

void TestQuoteServiceLine::descriptionWithoutMarkup_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");
    // Entities have to be decoded before tags are removed. The other way round, this row would end
    // as "<b>word</b>".
    QTest::newRow("escaped tags around a word") << "&lt;b&gt;word&lt;/b&gt;"
                                                << "word";
    // Nothing is put in place of a removed tag, not even a space between paragraphs.
    QTest::newRow("two paragraphs") << "<p>One</p><p>Two</p>"
                                    << "OneTwo";
    QTest::newRow("plain") << "Just text"
                           << "Just text";
    QTest::newRow("empty") << ""
                           << "";
}

void TestQuoteServiceLine::descriptionWithoutMarkup()
{
    QFETCH(QString, description);
    QFETCH(QString, text);
    Json::Array services{Json::Object{{"id", 8}, {"name", "Setup"}, {"description", Json::fromQString(description)}}};
    ServicesWidget line(QStringLiteral("1"), services, {});
    chooseItem(line.serviceField(), QStringLiteral("8"));
    QCOMPARE(line.description(), text);
    // What the service lacks is empty: no amount, so no pass until one is typed.
    QCOMPARE(line.category(), QString());
    QCOMPARE(line.amount(), QString());
    QVERIFY(!line.validate());
}

// A service is not required: quantity 2 and amount 15 are enough to pass. An empty and a null
// QString compare equal, so the list does not tell them apart.
void TestQuoteServiceLine::noServiceChosen()
{
    ServicesWidget line(QStringLiteral("1"), options(webService), {});
    QCOMPARE(line.serviceField()->value(), std::nullopt);
    pasteInto(line.quantityField(), QStringLiteral("2"));
    pasteInto(line.amountField(), QStringLiteral("15"));
    QVERIFY(line.validate());
    QCOMPARE(texts(line), (QStringList{"", "", "2", "15", "", ""}));
}

void TestQuoteServiceLine::editLineWithAnUnknownService()
{
    // Numbers in the stored entry turn into text, 150 into "150", and the missing description is
    // read as empty.
    const ServicesWidget::StoredLine stored = ServicesWidget::StoredLine::of(
        parsed(R"({"service_id": 77, "name": "Old plan", "category": "Legacy", "quantity": 2, "amount": 150})")
            .as_object());
    ServicesWidget line(QStringLiteral("1"), options(webService), {}, stored);
    // Id 77 is not among the options, so the choice stays empty while the line keeps the stored id
    // and name. Reading the id from the choice would lose it.
    QCOMPARE(line.serviceField()->value(), std::nullopt);
    QCOMPARE(texts(line), (QStringList{"77", "Old plan", "2", "150", "Legacy", ""}));
    // A known one is shown as chosen.
    const ServicesWidget::StoredLine known =
        ServicesWidget::StoredLine::of(parsed(R"({"service_id": "3", "name": "Web"})").as_object());
    ServicesWidget shown(QStringLiteral("2"), options(webService), {}, known);
    // The stored id is the text "3" and the option's is the number 3, yet they match.
    QCOMPARE(shown.serviceField()->value(), std::optional<QString>(QStringLiteral("3")));
    // Showing a stored choice does not fill the line as choosing does: the service's 99.5 must not
    // appear in place of the missing amount.
    QCOMPARE(shown.amount(), QString());
}

void TestQuoteServiceLine::editLineSendsItsStoredDescriptionUntilEdited()
{
    const QString html = QStringLiteral("<p>Nightly <b>encrypted</b> backup</p><ul><li>30 days</li></ul>");
    Json::Object entry{{"service_id", "12"}, {"description", Json::fromQString(html)}};
    ServicesWidget line(QStringLiteral("1"), {}, {}, ServicesWidget::StoredLine::of(entry));
    QCOMPARE(line.description(), QStringLiteral("Nightly encrypted backup30 days"));
    // While the text equals the stored description without its markup, the stored HTML is sent, so
    // saving an untouched line does not strip its formatting.
    QCOMPARE(line.sentDescription(), html);
    pasteInto(line.descriptionField(), QStringLiteral("Weekly backup"));
    QCOMPARE(line.sentDescription(), QStringLiteral("Weekly backup"));
    // Typed back as it was: unchanged again.
    pasteInto(line.descriptionField(), QStringLiteral("Nightly encrypted backup30 days"));
    // The decision comes from comparing texts; a flag set by the first edit would send the plain
    // text here.
    QCOMPARE(line.sentDescription(), html);
    // A new line has nothing stored.
    ServicesWidget fresh(QStringLiteral("2"), {}, {});
    pasteInto(fresh.descriptionField(), QStringLiteral("<b>as typed</b>"));
    // Typed markup is sent as it is, since only descriptions from a service or a stored line are
    // stripped.
    QCOMPARE(fresh.sentDescription(), QStringLiteral("<b>as typed</b>"));
}

void TestQuoteServiceLine::deleteAsksTheForm()
{
    // Declared before the window, so the counter outlives the line whose callback refers to it.
    int asked = 0;
    QWidget window;
    // The window owns the line and deletes it at the end of the test.
    auto *line = new ServicesWidget(
        QStringLiteral("1"), {}, [&asked] { ++asked; }, std::nullopt, &window);
    line->deleteButton()->click();
    QCOMPARE(asked, 1);
    // The line stays where it is until its form removes it.
    QCOMPARE(line->parent(), &window);
    // The window is never shown, so isVisible() would be false in any case; isHidden() tells
    // whether the line itself was hidden.
    QVERIFY(!line->isHidden());
}

// The class is declared in a .cpp file, so its moc output has to be included below for the slots
// to be found.
QTEST_MAIN(TestQuoteServiceLine)
#include "test_quote_service_line.moc"
