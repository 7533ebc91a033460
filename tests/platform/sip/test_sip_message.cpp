// The SIP codec: reading frames as the wire gives them, writing messages that
// libosip2 reads back the same, and the checks that keep setting values from
// rewriting a message.
#include "osip_message_view.h"
#include "platform/sip/sip_account.h"
#include "platform/sip/sip_digest.h"
#include "platform/sip/sip_message.h"

#include <QTest>

// Registers SipMessage with Qt's meta-type system, so that a data table can have a SipMessage
// column and QFETCH can read it back.
Q_DECLARE_METATYPE(SipMessage)

namespace {

// Ends each line with CR LF, adds the empty line that closes the head, then appends the body as it
// is. So {"A", "B"} with body "hi" gives "A\r\nB\r\n\r\nhi". It never works out a Content-Length,
// which lets a row leave that header out or state a wrong one.
QByteArray frame(std::initializer_list<const char *> lines, const QByteArray &body = {})
{
    QByteArray text;
    for (const char *line : lines)
        text += QByteArray(line) + "\r\n";
    return text + "\r\n" + body;
}

// Settings that SipAccount::fromSettings accepts as they stand. A test changes one field of a
// fresh copy, so a refusal can be put down to that field.
SipAgentSettings goodSettings()
{
    SipAgentSettings settings;
    settings.webSocketUrl = QStringLiteral("wss://pbx.test/ws");
    settings.uri = QStringLiteral("sip:201@pbx.test");
    settings.authorizationUser = QStringLiteral("201");
    settings.password = QStringLiteral("secret");
    settings.displayName = QStringLiteral("Dana Whitfield");
    settings.userAgent = QStringLiteral("Orvane App");
    settings.registrarServer = QStringLiteral("pbx.test");
    settings.host = QStringLiteral("pbx.test");
    return settings;
}

} // namespace

// QTest runs the private slots. A slot whose name ends in _data fills the table for the slot of
// the same name without that ending, which then runs once per row.
class TestSipMessage : public QObject {
    Q_OBJECT
private slots:
    void readsFrames_data();
    void readsFrames();
    void writtenMessagesReadTheSameWithLibosip_data();
    void writtenMessagesReadTheSameWithLibosip();
    void settingsThatWouldRewriteHeadersFailStart_data();
    void settingsThatWouldRewriteHeadersFailStart();
    void displayNameIsQuotedAndEscaped();
    void writerRefusesLineBreaks();
    void traceHidesCredentials();
    void digestChallenges_data();
    void digestChallenges();
};

void TestSipMessage::readsFrames_data()
{
    QTest::addColumn<QByteArray>("text");
    // Empty: the frame is refused.
    QTest::addColumn<QByteArray>("method");
    // Zero marks a row whose frame must be refused. The method column can't do that, because it is
    // also empty for responses that parse well.
    QTest::addColumn<int>("vias");
    // The name as parsed, with quotes and backslash escapes already removed.
    QTest::addColumn<QString>("fromName");
    // Empty when the From header carries no tag.
    QTest::addColumn<QByteArray>("fromTag");
    QTest::addColumn<int>("contacts");
    QTest::addColumn<QByteArray>("body");

    // SIP's one-letter header names. The test asks for "Via", so the "v" line is found only if the
    // parser treats both names as one header.
    QTest::newRow("compact names") << frame({"OPTIONS sip:201@a.invalid;transport=ws SIP/2.0",
                                             "v: SIP/2.0/WS proxy.test;branch=z9hG4bK1", "f: <sip:p@pbx.test>;tag=9",
                                             "t: <sip:201@pbx.test>", "i: abc", "CSeq: 7 OPTIONS",
                                             "m: <sip:p@proxy.test>", "l: 0"})
                                   << QByteArray("OPTIONS") << 1 << QString() << QByteArray("9") << 1 << QByteArray();
    // The comma splits the first header into two Via values and the second header adds one, which
    // makes three. Spaces around the slashes of "SIP / 2.0 / UDP" are legal and must not upset the
    // reader.
    QTest::newRow("several Via in one header and in several")
        << frame({"MESSAGE sip:201@a.invalid SIP/2.0",
                  "Via: SIP/2.0/WS proxy.test;branch=z9hG4bK1 , SIP / 2.0 / UDP 10.0.0.1:5060;branch=z9hG4bK2",
                  "Via: SIP/2.0/TCP edge.test:5061;branch=z9hG4bK3;received=10.0.0.2", "From: sip:p@pbx.test;tag=1",
                  "To: sip:201@pbx.test", "Call-ID: m1", "CSeq: 2 MESSAGE", "Content-Type: text/plain",
                  "Content-Length: 2"},
                 "hi")
        << QByteArray("MESSAGE") << 3 << QString() << QByteArray("1") << 0 << QByteArray("hi");
    QTest::newRow("escaped display name, comma inside quotes")
        << frame({"SIP/2.0 200 OK", "Via: SIP/2.0/WS a.invalid;branch=z9hG4bKx",
                  R"(From: "Dana \"D\" Whit\\field" <sip:201@pbx.test>;tag=abc)", "To: <sip:201@pbx.test>;tag=def",
                  "Call-ID: c", "CSeq: 1 REGISTER",
                  R"(Contact: "Doe, Jane" <sip:201@a.invalid;transport=ws>;expires=120, <sip:201@b.invalid>)",
                  "Content-Length: 0"})
        << QByteArray() << 1 << QStringLiteral("Dana \"D\" Whit\\field") << QByteArray("abc") << 2 << QByteArray();
    // A line that starts with a space continues the header before it, so tag=f1 belongs to From.
    // The unquoted name is the text before the angle bracket, without the space that separates
    // them.
    QTest::newRow("unquoted display name and folded line")
        << frame({"SIP/2.0 486 Busy Here", "Via: SIP/2.0/WS a.invalid;branch=z9hG4bKx",
                  "From: Front Desk <sip:1002@pbx.test>", " ;tag=f1", "To: <sip:201@pbx.test>", "Call-ID: c",
                  "CSeq: 3 INVITE"})
        << QByteArray() << 1 << QStringLiteral("Front Desk") << QByteArray("f1") << 0 << QByteArray();
    // All seven bytes of "hello\r\n" are body. The final CR LF is content here and must not be
    // trimmed.
    QTest::newRow("missing Content-Length takes the rest of the frame")
        << frame({"MESSAGE sip:201@a.invalid SIP/2.0", "Via: SIP/2.0/WS p.test;branch=z9hG4bK1", "From: <sip:p@x.test>",
                  "To: <sip:201@pbx.test>", "Call-ID: m", "CSeq: 1 MESSAGE"},
                 "hello\r\n")
        << QByteArray("MESSAGE") << 1 << QString() << QByteArray() << 0 << QByteArray("hello\r\n");

    // Fills the method column of the refused rows. The columns after vias are placeholders there
    // too, since the test returns before it compares them.
    const QByteArray refused;
    // 50 bytes are promised and 5 are there. The frame is refused rather than handed on with a cut
    // body.
    QTest::newRow("Content-Length beyond the frame")
        << frame({"MESSAGE sip:201@a.invalid SIP/2.0", "Via: SIP/2.0/WS p.test;branch=z9hG4bK1", "From: <sip:p@x.test>",
                  "To: <sip:201@pbx.test>", "Call-ID: m", "CSeq: 1 MESSAGE", "Content-Length: 50"},
                 "short")
        << refused << 0 << QString() << QByteArray() << 0 << QByteArray();
    // One byte is declared but two follow. The spare byte makes the whole frame malformed; it is
    // not dropped silently.
    QTest::newRow("bytes after the body")
        << frame({"MESSAGE sip:201@a.invalid SIP/2.0", "Via: SIP/2.0/WS p.test;branch=z9hG4bK1", "From: <sip:p@x.test>",
                  "To: <sip:201@pbx.test>", "Call-ID: m", "CSeq: 1 MESSAGE", "Content-Length: 1"},
                 "ab")
        << refused << 0 << QString() << QByteArray() << 0 << QByteArray();
    // In a request the CSeq method has to repeat the method of the first line; here INVITE stands
    // against OPTIONS.
    QTest::newRow("CSeq method unlike the request's")
        << frame({"OPTIONS sip:201@a.invalid SIP/2.0", "Via: SIP/2.0/WS p.test;branch=z9hG4bK1", "From: <sip:p@x.test>",
                  "To: <sip:201@pbx.test>", "Call-ID: m", "CSeq: 1 INVITE"})
        << refused << 0 << QString() << QByteArray() << 0 << QByteArray();
    // From, To, CSeq and Via are all present, so the refusal has to come from the absent Call-ID.
    QTest::newRow("no Call-ID") << frame({"SIP/2.0 200 OK", "Via: SIP/2.0/WS a.invalid;branch=z9hG4bKx",
                                          "From: <sip:p@x.test>", "To: <sip:201@pbx.test>", "CSeq: 1 REGISTER"})
                                << refused << 0 << QString() << QByteArray() << 0 << QByteArray();
    // The opening quote is never closed, so the name would swallow the address in angle brackets
    // as well.
    QTest::newRow("unterminated display name")
        << frame({"SIP/2.0 200 OK", "Via: SIP/2.0/WS a.invalid;branch=z9hG4bKx", R"(From: "Dana <sip:p@x.test>)",
                  "To: <sip:201@pbx.test>", "Call-ID: c", "CSeq: 1 REGISTER"})
        << refused << 0 << QString() << QByteArray() << 0 << QByteArray();
    // Written out by hand because frame() ends its lines with CR LF. The lone LF before "X: y"
    // could be read as part of the Via value or as the start of a new header, so the frame is
    // refused.
    QTest::newRow("bare LF inside the head")
        << QByteArray("SIP/2.0 200 OK\r\nVia: SIP/2.0/WS a.invalid;branch=z9hG4bKx\nX: y\r\nFrom: <sip:p@x.test>\r\n"
                      "To: <sip:201@pbx.test>\r\nCall-ID: c\r\nCSeq: 1 REGISTER\r\n\r\n")
        << refused << 0 << QString() << QByteArray() << 0 << QByteArray();
    // Also written by hand, since frame() would add the empty line that this row has to lack.
    QTest::newRow("no end of the head") << QByteArray("SIP/2.0 200 OK\r\nCall-ID: c\r\n") << refused << 0 << QString()
                                        << QByteArray() << 0 << QByteArray();
    // 099 has the right three digits but lies below 100, the lowest SIP status, so counting digits
    // is not enough to catch it.
    QTest::newRow("status out of range") << frame({"SIP/2.0 099 Odd", "Via: SIP/2.0/WS a.invalid;branch=z9hG4bKx",
                                                   "From: <sip:p@x.test>", "To: <sip:201@pbx.test>", "Call-ID: c",
                                                   "CSeq: 1 REGISTER"})
                                         << refused << 0 << QString() << QByteArray() << 0 << QByteArray();
}

// Parses one frame and compares the parts that the row names. A refused frame must also give an
// error with the common prefix.
void TestSipMessage::readsFrames()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, method);
    QFETCH(int, vias);
    QFETCH(QString, fromName);
    QFETCH(QByteArray, fromTag);
    QFETCH(int, contacts);
    QFETCH(QByteArray, body);

    const Result<SipMessage> parsed = SipMessage::parse(text);
    // Returns here because a failed result has no message to look into.
    if (vias == 0) {
        QVERIFY(!parsed);
        QVERIFY(parsed.error().startsWith(QStringLiteral("Malformed SIP message: ")));
        return;
    }
    QVERIFY2(parsed, qPrintable(parsed.error()));
    const SipMessage &message = parsed.value();
    QCOMPARE(message.method(), method);
    // An empty expected method means the row is a response.
    QCOMPARE(message.isRequest(), !method.isEmpty());
    // Counts single Via values, not header lines, so a comma-separated list counts once per entry.
    QCOMPARE(message.values("Via").size(), vias);
    QVERIFY(message.topVia().has_value());
    QVERIFY(message.topVia()->branch().startsWith("z9hG4bK"));
    QCOMPARE(message.from()->displayName, fromName);
    // An absent tag is compared as an empty one, which is how the table writes it.
    QCOMPARE(message.from()->params.value("tag").value_or(QByteArray()), fromTag);
    QCOMPARE(message.contacts().size(), contacts);
    QCOMPARE(message.body(), body);
}

// Builds three messages through the writing interface: a REGISTER with credentials, a MESSAGE with
// a body, and a response made from that MESSAGE. None sets Content-Length, because the writer adds
// it.
void TestSipMessage::writtenMessagesReadTheSameWithLibosip_data()
{
    QTest::addColumn<SipMessage>("message");

    SipMessage registerRequest = SipMessage::request("REGISTER", "sip:pbx.test");
    registerRequest.addHeader("Via", "SIP/2.0/WSS k3j2h1g0f9d8.invalid;branch=z9hG4bKabc");
    registerRequest.addHeader("Max-Forwards", "70");
    // The name is given unescaped, with a quote and a backslash in it. toBytes() does the quoting,
    // so a slip there would show when libosip2 reads the name back.
    registerRequest.addHeader(
        "To", SipNameAddr{QStringLiteral("Dana \"D\" \\ W"), *SipUri::parse("sip:201@pbx.test"), {}}.toBytes());
    // The same name and address as in To, but with a tag, so the tag comparison covers a header
    // that has one and a header that has none.
    SipNameAddr from{QStringLiteral("Dana \"D\" \\ W"), *SipUri::parse("sip:201@pbx.test"), {}};
    from.params.set("tag", "t1");
    registerRequest.addHeader("From", from.toBytes());
    registerRequest.addHeader("Call-ID", "c4ll1d");
    registerRequest.addHeader("CSeq", "2 REGISTER");
    registerRequest.addHeader("Contact", "<sip:201@k3j2h1g0f9d8.invalid;transport=wss>");
    registerRequest.addHeader("Expires", "600");
    registerRequest.addHeader("User-Agent", "Orvane App");
    // The quote inside the nonce is deliberate: it has to be escaped in the header and come back
    // as a plain quote. The count 1 is expected on the wire as 00000001.
    registerRequest.addHeader(
        "Authorization",
        SipDigest::authorization(SipDigestChallenge{"pbx.test", "n\"once", "op", true, true, false}, "REGISTER",
                                 "sip:pbx.test", QStringLiteral("201"), QStringLiteral("pw"), 1, "c0ffee"));
    QTest::newRow("REGISTER with credentials") << registerRequest;

    SipMessage message = SipMessage::request("MESSAGE", "sip:201@a.invalid;transport=ws");
    // Two Via values in one header line. The comparison expects both readers to see two entries.
    message.addHeader("Via", "SIP/2.0/WS proxy.test;branch=z9hG4bK1, SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bK2");
    message.addHeader("From", "<sip:p@pbx.test>;tag=9");
    message.addHeader("To", "<sip:201@pbx.test>");
    message.addHeader("Call-ID", "m1@proxy.test");
    message.addHeader("CSeq", "5 MESSAGE");
    message.setBody("Hello, Dana", "text/plain;charset=utf-8");
    QTest::newRow("MESSAGE with a body") << message;

    // Built from the request above, so this row checks the status line and the headers that
    // responseTo() sets up itself.
    const SipMessage answered = SipMessage::responseTo(message, 200, "OK", "r2");
    QTest::newRow("response to it") << answered;
}

// Writes the message, reads it with our parser, then reads the same bytes with libosip2 and
// compares field by field. The second, independent reader can catch a mistake that our writer and
// parser share.
void TestSipMessage::writtenMessagesReadTheSameWithLibosip()
{
    QFETCH(SipMessage, message);
    const std::optional<QByteArray> bytes = message.toBytes();
    QVERIFY(bytes.has_value());

    // Ours reads back what it wrote.
    const Result<SipMessage> ours = SipMessage::parse(*bytes);
    QVERIFY2(ours, qPrintable(ours.error()));
    // The extra header is the Content-Length added on writing. The REGISTER row, for example, has
    // 10 headers and reads back with 11.
    QCOMPARE(ours.value().headers().size(), message.headers().size() + 1);

    // libosip2 reads the same method, URI and headers.
    const std::optional<OsipMessage> theirs = OsipMessage::parse(*bytes);
    QVERIFY(theirs.has_value());
    QCOMPARE(theirs->isRequest, message.isRequest());
    QCOMPARE(theirs->method, message.method());
    QCOMPARE(theirs->requestUri, message.uri());
    QCOMPARE(theirs->status, message.status());
    QCOMPARE(theirs->callId, message.callId());
    // The libosip2 view holds the number as text, so it is converted before the comparison.
    QCOMPARE(theirs->cseqNumber.toUInt(), message.cseq()->number);
    QCOMPARE(theirs->cseqMethod, message.cseq()->method);
    QCOMPARE(theirs->from.displayName, message.from()->displayName);
    QCOMPARE(theirs->from.uri, message.from()->uri.toBytes());
    QCOMPARE(theirs->from.param("tag"), message.from()->params.value("tag").value_or(QByteArray()));
    QCOMPARE(theirs->to.displayName, message.to()->displayName);
    QCOMPARE(theirs->to.uri, message.to()->uri.toBytes());
    QCOMPARE(theirs->to.param("tag"), message.to()->params.value("tag").value_or(QByteArray()));

    // values() splits comma lists, so this counts entries as libosip2 does. The sizes are compared
    // before the loop because QCOMPARE leaves the test on a mismatch, which keeps at(i) in range.
    const QList<QByteArray> vias = message.values("Via");
    QCOMPARE(theirs->vias.size(), vias.size());
    for (qsizetype i = 0; i < vias.size(); ++i) {
        const SipVia via = *SipVia::parse(vias.at(i));
        QCOMPARE(theirs->vias.at(i).transport, via.transport);
        QCOMPARE(theirs->vias.at(i).host, via.host);
        QCOMPARE(theirs->vias.at(i).param("branch"), via.branch());
    }
    QCOMPARE(theirs->contacts.size(), message.contacts().size());
    // Compares addresses in order, so contacts that came back swapped would fail too.
    for (qsizetype i = 0; i < theirs->contacts.size(); ++i)
        QCOMPARE(theirs->contacts.at(i).uri, message.contacts().at(i).uri.toBytes());
    // A row without one of these headers still takes part: both sides must then give the same
    // result for a missing header.
    for (const char *name : {"expires", "user-agent", "max-forwards"})
        QCOMPARE(theirs->header(name), message.header(name));
    // Only the REGISTER row has credentials. The values are compared after libosip2's view has
    // unquoted them, so the nonce is expected with its bare quote.
    if (message.hasHeader("Authorization")) {
        QCOMPARE(theirs->authorizations.size(), 1);
        const OsipCredentials &credentials = theirs->authorizations.first();
        QCOMPARE(credentials.username, QByteArray("201"));
        QCOMPARE(credentials.nonce, QByteArray("n\"once"));
        QCOMPARE(credentials.uri, QByteArray("sip:pbx.test"));
        QCOMPARE(credentials.qop, QByteArray("auth"));
        // The nonce count is written as eight hexadecimal digits, padded with zeros.
        QCOMPARE(credentials.nonceCount, QByteArray("00000001"));
    }
    // The length counts bytes and must be present even without a body, as in the REGISTER row,
    // where it is 0.
    QCOMPARE(theirs->contentLength, std::optional<int>(int(message.body().size())));
    QCOMPARE(theirs->body, message.body());
}

// Each row names a setting, a bad value for it, and the exact error. Line breaks and NUL have a
// message of their own; the other rows hold none of these and fail on the form of the value.
void TestSipMessage::settingsThatWouldRewriteHeadersFailStart_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");

    // The common end of the first four errors; the start names the setting, so the user can tell
    // which one to correct.
    const QString lineBreak = QStringLiteral(" holds a line break or NUL");
    QTest::newRow("CR LF in the display name") << "displayName"
                                               << "Dana\r\nX-Evil: 1"
                                               << "The SIP display name" + lineBreak;
    QTest::newRow("LF in the user name") << "authorizationUser"
                                         << "201\nX: 1"
                                         << "The SIP user name" + lineBreak;
    // The NUL is added as a QChar because a plain C string would end at it and the rest would be
    // lost.
    QTest::newRow("NUL in the domain") << "registrarServer" << QStringLiteral("pbx.test") + QChar(0) + "x"
                                       << "The SIP registrar server" + lineBreak;
    // A CR without an LF is enough to be refused, just as the LF alone is in the user name row.
    QTest::newRow("CR in the account address") << "uri"
                                               << "sip:201@pbx.test\rX: 1"
                                               << "The SIP address" + lineBreak;
    // A space is no line break, so this value gets the grammar error instead.
    QTest::newRow("user name outside the grammar") << "authorizationUser"
                                                   << "20 1"
                                                   << "The SIP user name is not a valid SIP user name";
    // Inside <sip:...> this character would close the address early and turn what follows into
    // header parameters.
    QTest::newRow("user name with an angle bracket") << "authorizationUser"
                                                     << "201>"
                                                     << "The SIP user name is not a valid SIP user name";
    // Two dots in a row leave an empty label between them, which a domain name may not have.
    QTest::newRow("domain outside the grammar") << "registrarServer"
                                                << "pbx..test"
                                                << "The SIP registrar server is not a valid SIP domain";
    // The host setting takes a host alone; a user part before an @ is refused.
    QTest::newRow("domain with a user") << "host"
                                        << "a@pbx.test"
                                        << "The SIP host is not a valid SIP domain";
    QTest::newRow("address that is no SIP URI") << "uri"
                                                << "mailto:dana@pbx.test"
                                                << "The SIP address is not a SIP address with a user";
    // A quote may not stand bare in the user part of a SIP URI, so the address is refused although
    // its scheme is right.
    QTest::newRow("address with a quote") << "uri"
                                          << "sip:20\"1@pbx.test"
                                          << "The SIP address is not a SIP address with a user";
    // SIP runs over a WebSocket here, so another scheme is refused even when the rest of the URL
    // is well formed.
    QTest::newRow("address that is not ws") << "webSocketUrl"
                                            << "https://pbx.test/ws"
                                            << "The SIP WebSocket address is not a ws:// or wss:// address";
}

void TestSipMessage::settingsThatWouldRewriteHeadersFailStart()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, error);

    SipAgentSettings settings = goodSettings();
    // Proves that the untouched settings pass, so the failure below is caused by the changed
    // field.
    QVERIFY(SipAccount::fromSettings(settings));
    // Picks the field to overwrite by its name in the table. A name that matches none of the
    // branches falls through to webSocketUrl, so a row for another setting needs a branch of its
    // own.
    QString *target = field == QLatin1String("displayName")         ? &settings.displayName
                      : field == QLatin1String("authorizationUser") ? &settings.authorizationUser
                      : field == QLatin1String("registrarServer")   ? &settings.registrarServer
                      : field == QLatin1String("uri")               ? &settings.uri
                      : field == QLatin1String("host")              ? &settings.host
                                                                    : &settings.webSocketUrl;
    *target = value;
    const Result<SipAccount> account = SipAccount::fromSettings(settings);
    QVERIFY(!account);
    // Compares the full text, which also shows that the right check refused the value.
    QCOMPARE(account.error(), error);
}

// A quote or backslash in a display name is allowed, unlike a line break: it is escaped on writing
// and restored on reading.
void TestSipMessage::displayNameIsQuotedAndEscaped()
{
    SipAgentSettings settings = goodSettings();
    // After C++ unescaping, the name holds two quotes and one backslash. The expected bytes below
    // are a raw string, so each of the three appears there with a backslash before it.
    settings.displayName = QStringLiteral("Dana \"the desk\" \\ Whitfield");
    const Result<SipAccount> account = SipAccount::fromSettings(settings);
    QVERIFY(account);
    const QByteArray written = account.value().addressOfRecord().toBytes();
    const QByteArray expected = R"("Dana \"the desk\" \\ Whitfield" <sip:201@pbx.test>)";
    QCOMPARE(written, expected);
    // Reading the written form back must give the original setting, which shows that the two
    // directions agree.
    QCOMPARE(SipNameAddr::parse(written)->displayName, settings.displayName);
}

// addHeader() takes any text without complaint; the check comes in toBytes(), which gives no bytes
// at all rather than a repaired message.
void TestSipMessage::writerRefusesLineBreaks()
{
    SipMessage message = SipMessage::request("OPTIONS", "sip:201@pbx.test");
    message.addHeader("Subject", "one\r\nX-Injected: 1");
    QVERIFY(!message.toBytes().has_value());
    // Replaces the bad Subject first, which leaves the name with a space in it as the bad header
    // for the second refusal.
    message.setHeader("Subject", "one");
    message.addHeader("Bad Name", "x");
    QVERIFY(!message.toBytes().has_value());
}

// The trace keeps the names of the credential headers, so a reader can see that they were sent,
// but replaces their whole values.
void TestSipMessage::traceHidesCredentials()
{
    SipMessage message = SipMessage::request("REGISTER", "sip:pbx.test");
    message.addHeader("Authorization", R"(Digest username="201", response="0123456789abcdef")");
    message.addHeader("Proxy-Authorization", R"(Digest username="201", response="fedcba9876543210")");
    message.addHeader("User-Agent", "Orvane App");
    const QByteArray trace = message.traceText();
    QVERIFY(trace.contains("Authorization: [redacted]\r\n"));
    QVERIFY(trace.contains("Proxy-Authorization: [redacted]\r\n"));
    // The two response values differ, so a leak from either header is noticed on its own.
    QVERIFY(!trace.contains("0123456789abcdef"));
    QVERIFY(!trace.contains("fedcba9876543210"));
    // Headers without credentials have to stay readable, or the trace would be of little use.
    QVERIFY(trace.contains("User-Agent: Orvane App"));
}

// usable says whether parse() returns a challenge. For unusable rows the last two columns are
// placeholders and are not compared.
void TestSipMessage::digestChallenges_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<bool>("qopAuth");
    QTest::addColumn<bool>("stale");

    // The server offers a list, and auth among its entries is enough, even though auth-int is
    // there too.
    QTest::newRow("qop auth") << QByteArray(R"(Digest realm="pbx.test", nonce="abc", qop="auth,auth-int")") << true
                              << true << false;
    // A challenge without qop is still usable, with qopAuth false. The unquoted upper-case TRUE
    // must count as true, so the value is matched without regard to case.
    QTest::newRow("no qop, stale") << QByteArray(R"(Digest realm="pbx.test", nonce="abc", stale=TRUE)") << true << false
                                   << true;
    // The text "auth-int" contains "auth", so entries have to be compared whole; a substring
    // search would wrongly accept this one.
    QTest::newRow("only auth-int") << QByteArray(R"(Digest realm="pbx.test", nonce="abc", qop="auth-int")") << false
                                   << false << false;
    // Realm and nonce are present, so the algorithm is what makes this challenge unusable. The
    // usable rows above name no algorithm.
    QTest::newRow("SHA-256") << QByteArray(R"(Digest realm="r", nonce="n", algorithm=SHA-256)") << false << false
                             << false;
    QTest::newRow("Basic") << QByteArray(R"(Basic realm="r")") << false << false << false;
    // The digest response is computed over the nonce, so a challenge without one can't be
    // answered.
    QTest::newRow("no nonce") << QByteArray(R"(Digest realm="r")") << false << false << false;
}

void TestSipMessage::digestChallenges()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, usable);
    QFETCH(bool, qopAuth);
    QFETCH(bool, stale);
    const std::optional<SipDigestChallenge> challenge = SipDigestChallenge::parse(value);
    // Checked before the early return, so a challenge that is refused or accepted against the
    // table fails here.
    QCOMPARE(challenge.has_value(), usable);
    if (!challenge)
        return;
    QCOMPARE(challenge->qopAuth, qopAuth);
    QCOMPARE(challenge->stale, stale);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestSipMessage)
#include "test_sip_message.moc"
