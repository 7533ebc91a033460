/*
 * Tests a strict Base64 byte decoder and a URL-safe text codec. The byte decoder faces a table of
 * fixed cases, then random short texts with Qt's strict decoder as the reference, then a document
 * of about 3 MiB. These tests go through decoded(), which runs both forms of Base64::decode and
 * fails if they differ. The text codec has its own table, covering decoding, encoding and the
 * fallback that returns undecodable input unchanged.
 */
#include "shared/utilities/base64.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

std::optional<QByteArray> qtStrict(const QByteArray &text)
{
    // Without the abort flag Qt skips characters outside the alphabet and would accept texts that
    // must be refused here.
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

std::optional<QByteArray> decoded(const QByteArray &text)
{
    // The view carries an explicit length and borrows the bytes of text, which must stay alive
    // during both calls.
    const std::string_view letters(text.constData(), std::size_t(text.size()));
    std::optional<QByteArray> result = Base64::decode(letters);
    // The form that reuses a buffer reads alike, whatever the buffer held before.
    std::string reused(40, 'x');
    // The 40 old characters outnumber the bytes any short text here yields, so leftovers in the
    // buffer would show up as a difference.
    const bool reusedOk = Base64::decode(letters, reused);
    // On failure only the verdicts are compared, not what the buffer holds. qFail is called
    // directly because the QFAIL macro contains a bare return, which cannot be used in a function
    // with a result.
    if (reusedOk != result.has_value() || (reusedOk && QByteArray::fromStdString(reused) != *result))
        QTest::qFail("the decoder's two forms disagree", __FILE__, __LINE__);
    return result;
}

} // namespace

class TestBase64 : public QObject {
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
    void agreesWithQtOnShortTexts();
    void largeDocumentRoundTrips();
    void urlSafeTextCodec_data();
    void urlSafeTextCodec();
};

void TestBase64::decodes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray() << true << QByteArray();
    QTest::newRow("padded one byte") << QByteArray("QQ==") << true << QByteArray("A");
    QTest::newRow("padded two bytes") << QByteArray("QUI=") << true << QByteArray("AB");
    QTest::newRow("whole group") << QByteArray("QUJD") << true << QByteArray("ABC");
    // Padding may be left out entirely: the last two letters carry 12 bits, giving the byte D and
    // four spare bits.
    QTest::newRow("unpadded") << QByteArray("QUJDRA") << true << QByteArray("ABCD");
    // A single leftover letter carries six bits, too few for a byte, so it is dropped and the text
    // still counts as valid.
    QTest::newRow("lone last letter") << QByteArray("QUJDR") << true << QByteArray("ABC");
    // Q and R are 010000 and 010001: the first eight bits make A, and the remaining 0001 is
    // ignored although it is not zero.
    QTest::newRow("loose trailing bits") << QByteArray("QR==") << true << QByteArray("A");
    QTest::newRow("plus and slash") << QByteArray("+/+/") << true << QByteArray("\xfb\xff\xbf");
    // Padding that is present must be complete; QQ and QQ== are both readable, the form in between
    // is not.
    QTest::newRow("short padding") << QByteArray("QQ=") << false << QByteArray();
    QTest::newRow("three pads") << QByteArray("Q===") << false << QByteArray();
    QTest::newRow("padding only") << QByteArray("====") << false << QByteArray();
    QTest::newRow("padding past a whole group") << QByteArray("QUJD=") << false << QByteArray();
    QTest::newRow("padding inside") << QByteArray("QU=D") << false << QByteArray();
    QTest::newRow("two padded groups") << QByteArray("QQ==QQ==") << false << QByteArray();
    QTest::newRow("blank") << QByteArray("Q Q==") << false << QByteArray();
    QTest::newRow("line break") << QByteArray("QUJD\r\n") << false << QByteArray();
    QTest::newRow("url alphabet") << QByteArray("-_") << false << QByteArray();
    QTest::newRow("not Base64 at all") << QByteArray("hello!") << false << QByteArray();
    // The bad character sits in the fourth group, after three valid ones, so a failure must be
    // noticed even once output has been produced.
    QTest::newRow("a bad letter in a late group") << QByteArray("QUJDQUJDQUJDQU*D") << false << QByteArray();
}

void TestBase64::decodes()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    const std::optional<QByteArray> result = decoded(text);
    QCOMPARE(result.has_value(), ok);
    if (ok)
        QCOMPARE(*result, bytes);
}

// Every short text over letters, padding and a few strangers reads as Qt's strict decoder reads it.
void TestBase64::agreesWithQtOnShortTexts()
{
    // The equals sign appears three times among the 16 characters, so padding is drawn more often
    // than any other character.
    const QByteArray letters("QUJDAz+/=== -_\n\x80");
    // A fixed seed gives the same texts on each run, so a mismatch can be reproduced.
    QRandomGenerator generator(7);
    for (int round = 0; round < 50000; ++round) {
        // bounded(13) yields lengths 0 to 12, from the empty text to three full groups, including
        // incomplete ones.
        QByteArray text(generator.bounded(13), Qt::Uninitialized);
        for (char &c : text)
            c = letters.at(generator.bounded(letters.size()));
        QCOMPARE(decoded(text), qtStrict(text));
    }
}

void TestBase64::largeDocumentRoundTrips()
{
    // The length leaves a remainder of 2 when divided by 3, so the encoded text ends in one equals
    // sign and the unpadded variant below really differs.
    QByteArray document(3 * 1024 * 1024 + 2, Qt::Uninitialized);
    QRandomGenerator generator(11);
    for (char &c : document)
        c = char(generator.bounded(256));
    const QByteArray text = document.toBase64();
    QCOMPARE(decoded(text), std::optional<QByteArray>(document));
    QCOMPARE(decoded(document.toBase64(QByteArray::OmitTrailingEquals)), std::optional<QByteArray>(document));
}

void TestBase64::urlSafeTextCodec_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QString>("encoded"); // what encode gives; empty: not checked

    QTest::newRow("accented UTF-8") << QString::fromUtf8("héllo") << "aMOpbGxv" << true << "aMOpbGxv";
    QTest::newRow("url alphabet _") << QString::fromUtf8("Is €50 fine??") << "SXMg4oKsNTAgZmluZT8_" << true
                                    << "SXMg4oKsNTAgZmluZT8_";
    // The same text as the row above, received with / in place of _, because decoding accepts both
    // alphabets.
    QTest::newRow("standard alphabet /") << QString::fromUtf8("Is €50 fine??") << "SXMg4oKsNTAgZmluZT8/" << true << "";
    QTest::newRow("url alphabet -") << "Yes?>>?"
                                    << "WWVzPz4-Pw==" << true << "WWVzPz4-Pw==";
    QTest::newRow("standard alphabet +") << "Yes?>>?"
                                         << "WWVzPz4+Pw==" << true << "";
    // Decoding accepts missing padding, while the next row shows that encode writes it.
    QTest::newRow("no padding") << "STOP"
                                << "U1RPUA" << true << "";
    QTest::newRow("padded") << "STOP"
                            << "U1RPUA==" << true << "U1RPUA==";
    QTest::newRow("empty") << ""
                           << "" << true << "";
    // In rows that fail to decode, text repeats received, since that is what decodeOrAsIs must
    // return.
    QTest::newRow("not Base64") << "hello there!"
                                << "hello there!" << false << "";
    // This is valid Base64, but its bytes fb ff bf are not valid UTF-8, so the text codec refuses
    // what the byte decoder accepts.
    QTest::newRow("not UTF-8") << "+/+/"
                               << "+/+/" << false << "";
    QTest::newRow("letters past ASCII") << QString::fromUtf8("é") << QString::fromUtf8("é") << false << "";
}

void TestBase64::urlSafeTextCodec()
{
    QFETCH(QString, text);
    QFETCH(QString, received);
    QFETCH(bool, decodes);
    QFETCH(QString, encoded);
    const std::optional<QString> decoded = stringToBase64Url::decode(received);
    // The optional separates a refused text from one that decodes to an empty string.
    QCOMPARE(decoded.has_value(), decodes);
    if (decodes)
        QCOMPARE(*decoded, text);
    // What cannot be decoded shows as received.
    QCOMPARE(stringToBase64Url::decodeOrAsIs(received), text);
    if (!encoded.isEmpty())
        QCOMPARE(stringToBase64Url::encode(text), encoded);
}

QTEST_GUILESS_MAIN(TestBase64)
#include "test_base64.moc"
