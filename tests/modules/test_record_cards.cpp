// Server values on the record cards show as typed: markup in a name is text,
// never bold type or a picture.
#include "modules/customers/customer_card.h"
#include "modules/services/service_contact_view_screen.h"
#include "modules/services/service_view_screen.h"
#include "modules/tickets/ticket_list_parts.h"
#include "support/test_support.h"
#include "widgets/formFields/text_custom_field.h"

#include <QDateTime>
#include <QLabel>
#include <QTest>

#include <functional>

namespace {

using CardMaker = std::function<QWidget *(const QString &value)>;

// Puts the same value under each key, so whichever of these fields a card shows, it shows the
// markup. The value "&amp;" with the key subject gives {"id":7,"subject":"&amp;"}.
Json::Object recordWith(const QString &value, std::initializer_list<const char *> keys)
{
    Json::Object record{{"id", 7}};
    for (const char *key : keys)
        record[key] = Json::fromQString(value);
    return record;
}

// What the label holds before it is cut to its width.
QString fullTextOf(const QLabel *label)
{
    // The cast gives null for a label of another class, so a plain QLabel falls through to its own
    // text.
    if (const auto *elided = qobject_cast<const ElidedLabel *>(label))
        return elided->fullText();
    if (const auto *clamped = qobject_cast<const ClampedLabel *>(label))
        return clamped->fullText();
    return label->text();
}

} // namespace

// Lets a data column carry the function. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(CardMaker)

class TestRecordCards : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void serverValuesShowAsTyped_data();
    void serverValuesShowAsTyped();

private:
    std::unique_ptr<TemporaryHome> _home;
};

void TestRecordCards::initTestCase()
{
    // One home serves all rows, as no row stores anything in it.
    _home = std::make_unique<TemporaryHome>();
}

void TestRecordCards::cleanupTestCase()
{
    _home.reset();
}

void TestRecordCards::serverValuesShowAsTyped_data()
{
    QTest::addColumn<CardMaker>("card");
    QTest::addColumn<QString>("shownIn");
    QTest::addColumn<QString>("value");

    // The makers only build a card; the test function calls them, so each row gets a widget of its
    // own.
    const CardMaker service = [](const QString &value) {
        return new ServiceCard(recordWith(value, {"name", "category", "amount", "type"}), 0, {});
    };
    const CardMaker contact = [](const QString &value) {
        return new ServiceContactCard(
            recordWith(value, {"company_name", "what_for", "phone", "contact_name", "created_at"}), 0, {});
    };
    const CardMaker ticket = [](const QString &value) {
        // Status and date fields get the markup too, so the card also has to cope with a
        // created_at that is no date.
        return new TicketListParts::TicketCard(
            recordWith(value, {"subject", "ticket_number", "list_ticket_types", "status", "created_at"}), 0,
            Json::Object(), QDateTime::currentDateTimeUtc(), {});
    };
    const CardMaker customer = [](const QString &value) {
        return new CustomerCard(recordWith(value, {"organization_name", "name", "first_name", "last_name", "email",
                                                   "phone", "account_id", "billing_start_date"}),
                                0, CustomerCard::Labels{}, {}, {});
    };
    // The last member is the object name under which the test finds the label that shows the
    // value.
    const struct {
        const char *name;
        CardMaker make;
        const char *label;
    } cards[] = {{"service", service, "serviceName"},
                 {"service contact", contact, "companyName"},
                 {"ticket", ticket, "subject"},
                 {"customer", customer, "heading"}};
    // Taken as markup, the first would show a bold x and the last a single ampersand.
    const struct {
        const char *name;
        QString value;
    } values[] = {{"bold", QStringLiteral("<b>x</b>")},
                  {"picture", QStringLiteral("<img src=\"file:///etc/hosts\">")},
                  {"entity", QStringLiteral("&amp;")}};
    // Four cards times three values make twelve rows, named like "ticket, bold".
    for (const auto &card : cards) {
        for (const auto &value : values)
            QTest::addRow("%s, %s", card.name, value.name)
                << card.make << QString::fromLatin1(card.label) << value.value;
    }
}

void TestRecordCards::serverValuesShowAsTyped()
{
    QFETCH(CardMaker, card);
    QFETCH(QString, shownIn);
    QFETCH(QString, value);
    // The card has no parent, so the pointer owns it and frees it even when a failing check
    // returns early.
    const std::unique_ptr<QWidget> shown(card(value));
    shown->resize(900, 400);
    shown->show();
    // Labels that cut their text to their width have been laid out by the time the window is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

    const auto *named = shown->findChild<QLabel *>(shownIn);
    QVERIFY(named);
    QCOMPARE(fullTextOf(named), value);
    // No label of the card is left to guess whether its text is markup.
    for (const QLabel *label : shown->findChildren<QLabel *>()) {
        // A QLabel starts as Qt::AutoText, which guesses from the content, so a label passes only
        // if its format was set. Empty labels have nothing to guess about and are skipped.
        if (!label->text().isEmpty())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName() + ": " + label->text()));
    }
}

QTEST_MAIN(TestRecordCards)
#include "test_record_cards.moc"
