// Stored HTML to the edited text and back.
#include "shared/utilities/html_text.h"

#include <QTest>

// Checks two static conversions against each other: markup stripped down to plain text, and plain
// text escaped into a single paragraph. Qt Test runs each slot once per row of the slot with the
// same name plus _data, so a renamed test must take its data slot along. The first two pairs
// compare with fixed strings, while the last chains both conversions and expects its input back.
class TestHtmlText : public QObject {
    Q_OBJECT
private slots:
    void removeHtmlTags_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // No separator is put in where a paragraph ends, so text from neighbouring blocks touches.
        QTest::newRow("two paragraphs run together") << "<p>One</p><p>Two</p>"
                                                     << "OneTwo";
        QTest::newRow("entity decoded, <br> dropped") << "a &amp; b<br>c"
                                                      << "a & bc";
        QTest::newRow("unclosed paragraph") << "<p>x"
                                            << "x";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("plain text") << "no markup at all"
                                    << "no markup at all";
        // The title's T is absent from the expected text, while the spaces around "and" survive
        // between the inline tags.
        QTest::newRow("head and comment left out") << "<html><head><title>T</title></head>"
                                                      "<body><!-- note --><b>bold</b> and <i>it</i></body></html>"
                                                   << "bold and it";
        QTest::newRow("line breaks of the source kept") << "<p>a\nb</p>"
                                                        << "a\nb";
        // Hex 41 is the letter A, and &nbsp; must come out as U+00A0, which does not compare equal
        // to an ordinary space.
        QTest::newRow("numeric and named references")
            << "&#x41;&lt;&gt;&quot;&nbsp;&eacute;" << QStringLiteral("A<>\"\u00a0\u00e9");
        QTest::newRow("non-Latin text") << QStringLiteral("<p>\u0645\u0631\u062d\u0628\u0627</p>")
                                        << QStringLiteral("\u0645\u0631\u062d\u0628\u0627");
        QTest::newRow("markup only") << "<p></p><br><div></div>"
                                     << "";
        QTest::newRow("frameset has no body") << "<frameset><frame src=\"a\"></frameset>"
                                              << "";
    }

    void removeHtmlTags()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(HtmlText::_removeHtmlTags(html), text);
    }

    void convertToHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // The newline stays a raw character inside the paragraph and does not become <br>, which
        // the stripping direction would drop.
        QTest::newRow("escaped, line break kept") << "a < b & c\nd"
                                                  << "<p>a &lt; b &amp; c\nd</p>";
        QTest::newRow("empty") << ""
                               << "<p></p>";
        QTest::newRow("typed markup stays text") << "<b>x</b> > y"
                                                 << "<p>&lt;b&gt;x&lt;/b&gt; &gt; y</p>";
        QTest::newRow("quotes untouched") << "say \"hi\" it's"
                                          << "<p>say \"hi\" it's</p>";
    }

    void convertToHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(HtmlText::_convertToHtml(text), html);
    }

    // What is typed comes back as typed once stored and opened again.
    void typedTextSurvivesTheRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup characters") << "if a<b && c>d then <p>";
        // Escaping turns the leading &amp; into &amp;amp;, and decoding must undo exactly one
        // level; a second pass would leave a bare &.
        QTest::newRow("entity-like text") << "&amp; is written &amp;amp;";
        QTest::newRow("lines") << "first\nsecond";
    }

    void typedTextSurvivesTheRoundTrip()
    {
        QFETCH(QString, text);
        QCOMPARE(HtmlText::_removeHtmlTags(HtmlText::_convertToHtml(text)), text);
    }
};

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestHtmlText)

#include "test_html_text.moc"
