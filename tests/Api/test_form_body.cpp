// The form encoder of the sign-in, the profile update and the invoice totals.
#include "Api/form_body.h"

#include <QTest>
#include <QUrlQuery>

class TestFormBody : public QObject {
    Q_OBJECT
private slots:
    void encodes_data();
    void encodes();
    void readsBackAsTyped();
};

// Rows cover what a plain join of names and values would get wrong: separators inside either part,
// an empty value and letters beyond ASCII.
void TestFormBody::encodes_data()
{
    QTest::addColumn<FormBody::Fields>("fields");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("nothing") << FormBody::Fields{} << QByteArray();
    QTest::newRow("one field") << FormBody::Fields{{"customer_id", "42"}} << QByteArray("customer_id=42");
    QTest::newRow("order kept") << FormBody::Fields{{"b", "2"}, {"a", "1"}} << QByteArray("b=2&a=1");
    QTest::newRow("empty value") << FormBody::Fields{{"image", ""}} << QByteArray("image=");
    // A space becomes %20 and a real plus becomes %2B, because many form readers take a bare + for
    // a space.
    QTest::newRow("separators in a value")
        << FormBody::Fields{{"password", "a&b=c+d e"}} << QByteArray("password=a%26b%3Dc%2Bd%20e");
    QTest::newRow("separators in a name") << FormBody::Fields{{"x&y", "1"}} << QByteArray("x%26y=1");
    // Escapes work on UTF-8 bytes, so the one letter ë gives two of them, C3 and AB.
    QTest::newRow("not ASCII") << FormBody::Fields{{"name", QStringLiteral("Zoë")}} << QByteArray("name=Zo%C3%AB");
}

void TestFormBody::encodes()
{
    QFETCH(FormBody::Fields, fields);
    QFETCH(QByteArray, body);
    QCOMPARE(FormBody::encode(fields), body);
}

void TestFormBody::readsBackAsTyped()
{
    const QString password = QStringLiteral("p@ss w%rd&x=1+2#?");
    // Qt's parser does the reading. An unescaped & would end the password at "p@ss w%rd" and start
    // a field named x.
    const QUrlQuery read(QString::fromLatin1(FormBody::encode({{"username", "dana"}, {"password", password}})));
    QCOMPARE(read.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded), QStringLiteral("dana"));
    QCOMPARE(read.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), password);
}

QTEST_GUILESS_MAIN(TestFormBody)
#include "test_form_body.moc"
