// Selectable text with links: which runs become links and to where, markup
// shown as written, and the filter and launcher rules of a pressed link.
#include "support/recording_url_launcher.h"
#include "widgets/text/selectable_link_text.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

using Kinds = SelectableLinkText::Kinds;
// Lets QVariant hold the flag set, which the data tables need: addColumn, newRow and QFETCH pass a
// Kinds value through it for each row.
Q_DECLARE_METATYPE(Kinds)

namespace {

// The two sets share Web and differ in the rest: the first leaves phone links out, the second
// e-mail links. The rows below check both absences.
const Kinds emailAndWeb = SelectableLinkText::Email | SelectableLinkText::Web;
const Kinds webAndTel = SelectableLinkText::Web | SelectableLinkText::Tel;

// "text" for plain runs, "[text -> address]" for links.
QString described(const QList<SelectableLinkText::Piece> &pieces)
{
    QString out;
    // Neighbouring plain pieces run together, so the result shows where links begin and end, but
    // not how the plain text between them is split.
    for (const SelectableLinkText::Piece &piece : pieces)
        out += piece.url.isEmpty()
                   ? piece.text
                   : QStringLiteral("[%1 -> %2]").arg(piece.text, piece.url.toString(QUrl::FullyEncoded));
    return out;
}

} // namespace

// The first two tests are table-driven: one compares the static split into pieces, the other what
// a built label displays. The last two drive labels by clicks, events and direct calls, and read
// the result from a recording launcher or the label's own state.
class TestSelectableLinkText : public QObject {
    Q_OBJECT
private slots:
    void pieces_data();
    void pieces();
    void markupShowsAsWritten_data();
    void markupShowsAsWritten();
    void pressedLinksGoToTheLauncher();
    void linksComeAliveWithThePointer();
};

void TestSelectableLinkText::pieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kinds>("kinds");
    QTest::addColumn<QString>("pieces");

    QTest::newRow("e-mail") << "ann@harbor.example" << emailAndWeb
                            << "[ann@harbor.example -> mailto:ann@harbor.example]";
    // The comma and blank between the addresses belong to neither link.
    QTest::newRow("two e-mails") << "a@x.example, b@y.example" << emailAndWeb
                                 << "[a@x.example -> mailto:a@x.example], [b@y.example -> mailto:b@y.example]";
    QTest::newRow("mailto kept") << "mailto:ann@harbor.example" << emailAndWeb
                                 << "[mailto:ann@harbor.example -> mailto:ann@harbor.example]";
    // The query stays in the address, while the full stop that ends the sentence falls outside it.
    QTest::newRow("https") << "see https://harbor.example/a?b=1." << emailAndWeb
                           << "see [https://harbor.example/a?b=1 -> https://harbor.example/a?b=1].";
    // Only the target gains the scheme; the shown text stays as typed.
    QTest::newRow("www gets https") << "www.harbor.example" << emailAndWeb
                                    << "[www.harbor.example -> https://www.harbor.example]";
    // The @ in the path must neither cut the web address short nor bring up a second link.
    QTest::newRow("address with @ stays one link") << "https://harbor.example/@ann" << emailAndWeb
                                                   << "[https://harbor.example/@ann -> https://harbor.example/@ann]";
    QTest::newRow("no e-mail links in a phone") << "ann@harbor.example" << webAndTel << "ann@harbor.example";
    QTest::newRow("tel") << "tel:+14165550142" << webAndTel << "[tel:+14165550142 -> tel:+14165550142]";
    QTest::newRow("tel only when asked") << "tel:+14165550142" << emailAndWeb << "tel:+14165550142";
    // Asking for Tel is not enough: without the tel: prefix a number stays plain.
    QTest::newRow("a plain number") << "+1 416 555 0142" << webAndTel << "+1 416 555 0142";
    QTest::newRow("javascript is no link") << "javascript:alert(1)" << emailAndWeb << "javascript:alert(1)";
    // The text from the quote on stays plain, so it cannot end up inside the link's address.
    QTest::newRow("quote ends a web address")
        << "https://x.example\"onclick=\"y" << emailAndWeb << "[https://x.example -> https://x.example]\"onclick=\"y";
    // No pieces and one empty piece both give an empty description, so this row accepts either.
    QTest::newRow("empty") << "" << emailAndWeb << "";
}

void TestSelectableLinkText::pieces()
{
    QFETCH(QString, text);
    QFETCH(Kinds, kinds);
    QTEST(described(SelectableLinkText::pieces(text, kinds)), "pieces");
}

void TestSelectableLinkText::markupShowsAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("tags, no link") << "<img src=x><b>bold</b>";
    QTest::newRow("tags beside a link") << "<script>x</script> ann@harbor.example <a href=\"javascript:y\">z</a>";
    // Two blanks and a line break would collapse in HTML if passed on as they are, and an entity
    // would turn into the character it names.
    QTest::newRow("entities and blanks") << "ann@harbor.example  &amp;  &lt;b&gt;\nsecond line";
}

void TestSelectableLinkText::markupShowsAsWritten()
{
    QFETCH(QString, text);
    SelectableLinkText label(text, emailAndWeb);
    QCOMPARE(label.plainText(), text);
    // For rich text, text() returns the HTML source. A separate document renders it in the format
    // the label chose, and the rendered text is what must equal the input.
    QTextDocument shown;
    if (label.textFormat() == Qt::RichText)
        shown.setHtml(label.text());
    else
        shown.setPlainText(label.text());
    QCOMPARE(shown.toPlainText(), text);
    // Only the links the text holds: none from the markup.
    for (const QUrl &url : label.links())
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
}

void TestSelectableLinkText::pressedLinksGoToTheLauncher()
{
    // The launcher is handed to no label: making it is enough for it to record, so it has to exist
    // before the first press.
    RecordingUrlLauncher launcher;
    SelectableLinkText open(QStringLiteral("ann@harbor.example"), emailAndWeb);
    QSignalSpy pressed(&open, &QLabel::linkActivated);
    open.resize(300, 40);
    open.show();
    QVERIFY(QTest::qWaitForWindowExposed(&open));
    // Four pixels in from the left edge hits the first letters; the middle of a 300 pixel label
    // could lie past the end of the text. No Enter event is sent by hand, although a lone link
    // starts inactive.
    QTest::mouseClick(&open, Qt::LeftButton, {}, QPoint(open.contentsRect().left() + 4, open.height() / 2));
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(launcher.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:ann@harbor.example"))});

    // The filter says no: the launcher is not even asked.
    launcher.opened.clear();
    launcher.asked.clear();
    SelectableLinkText filtered(QStringLiteral("www.harbor.example"), webAndTel,
                                [](const QUrl &url) { return url.scheme() == QLatin1String("tel"); });
    // Web is among this label's kinds, so only the filter, which passes nothing but tel, can stop
    // the address.
    filtered.openLink(QUrl(QStringLiteral("https://www.harbor.example")));
    QVERIFY(launcher.asked.isEmpty());
    QVERIFY(launcher.opened.isEmpty());

    // A launcher that cannot open the address is not told to.
    launcher.refusing = true;
    open.openLink(QUrl(QStringLiteral("mailto:ann@harbor.example")));
    // One entry, as the list was cleared above: the launcher was asked, and its refusal kept the
    // address from being opened.
    QCOMPARE(launcher.asked.size(), 1);
    QVERIFY(launcher.opened.isEmpty());
}

void TestSelectableLinkText::linksComeAliveWithThePointer()
{
    SelectableLinkText link(QStringLiteral("ann@harbor.example"), emailAndWeb);
    // Until the pointer comes, one link is a plain label drawn as a link.
    QVERIFY(!link.isActive());
    QCOMPARE(link.textFormat(), Qt::PlainText);
    QCOMPARE(link.textInteractionFlags() & Qt::TextSelectableByMouse, Qt::TextInteractionFlags());
    QVERIFY(link.font().underline());
    QCOMPARE(link.palette().color(QPalette::WindowText), link.palette().color(QPalette::Link));
    // A new font without underline must not take the link look away: the label puts the underline
    // back while it is inactive.
    QFont bigger = link.font();
    bigger.setUnderline(false);
    bigger.setPixelSize(20);
    link.setFont(bigger);
    QVERIFY(link.font().underline());

    // Sent directly to the label, so the test needs neither a real pointer nor a shown window.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&link, &enter);
    QVERIFY(link.isActive());
    QCOMPARE(link.textFormat(), Qt::RichText);
    QVERIFY(link.textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(link.textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
    // The underline on the whole font was only for the inactive look and goes away on activation,
    // while the 20 pixels set by the caller stay.
    QVERIFY(!link.font().underline());
    QCOMPARE(link.font().pixelSize(), 20);

    // Plain text becomes selectable; a link among other words is live at once.
    SelectableLinkText plain(QStringLiteral("+1 416 555 0142"), webAndTel);
    QCOMPARE(plain.textInteractionFlags() & Qt::TextSelectableByMouse, Qt::TextInteractionFlags());
    // With no link in the text, the pointer brings selection only; the format stays plain.
    QCoreApplication::sendEvent(&plain, &enter);
    QVERIFY(plain.textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QCOMPARE(plain.textFormat(), Qt::PlainText);
    SelectableLinkText mixed(QStringLiteral("write to ann@harbor.example"), emailAndWeb);
    QVERIFY(mixed.isActive());
    QCOMPARE(mixed.textFormat(), Qt::RichText);
}

QTEST_MAIN(TestSelectableLinkText)
#include "test_selectable_link_text.moc"
