/*
 * Reads and writes the pieces of SIP header values. Character and host checks form the base, the
 * SipGrammar functions build on them, and the parsers for parameters, URIs, name-addr values and
 * Via entries use both; URIs and Via entries share the code that reads a host, port and
 * parameters. A parser gives up at the first malformed piece and returns no value. The toBytes
 * methods join the fields as they stand without checking them again, so code that fills fields by
 * hand must keep to the grammar. Nothing here keeps state between calls.
 */
#include "platform/sip/sip_address.h"

#include <QHostAddress>

namespace {

bool isAlphaNum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isMark(char c)
{
    return QByteArrayView("-_.!~*'()").contains(c);
}

// Unreserved characters plus the extra ones a part allows, with %XX escapes.
bool isEscapedText(QByteArrayView text, QByteArrayView extra)
{
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2 and fails at i = 0, "%41" has
            // size 3 and passes.
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
                return false;
            // Skips the two digits; the loop's own step moves past the last of them.
            i += 2;
        } else if (!isAlphaNum(c) && !isMark(c) && !extra.contains(c)) {
            return false;
        }
    }
    return true;
}

bool isDomainLabel(QByteArrayView label)
{
    // The empty test must come first, as front() and back() need at least one character. It also
    // refuses "a..b", whose middle label is empty.
    if (label.isEmpty() || label.front() == '-' || label.back() == '-')
        return false;
    for (char c : label) {
        if (!isAlphaNum(c) && c != '-')
            return false;
    }
    return true;
}

// Needs four parts of one to three digits, none above 255. Leading zeros pass and are read as
// decimal, so "010" counts as 10.
bool isIpv4(QByteArrayView text)
{
    const QList<QByteArray> parts = text.toByteArray().split('.');
    if (parts.size() != 4)
        return false;
    for (const QByteArray &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (char c : part) {
            if (c < '0' || c > '9')
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

bool isHostName(QByteArrayView text)
{
    // One closing dot, as in a fully qualified name, is ignored for the check. The view is a copy,
    // so the caller's text keeps the dot.
    if (text.endsWith('.'))
        text.chop(1);
    if (text.isEmpty())
        return false;
    const QList<QByteArray> labels = text.toByteArray().split('.');
    for (const QByteArray &label : labels) {
        if (!isDomainLabel(label))
            return false;
    }
    const char first = labels.last().front();
    return (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
}

// The limit of 65535 makes the narrowing to 16 bits lossless. Empty text gives no port, so "host:"
// is refused by readHostPort.
std::optional<quint16> readPort(QByteArrayView text)
{
    const std::optional<quint32> port = SipGrammar::readNumber(text, 65535);
    return port ? std::optional<quint16>(quint16(*port)) : std::nullopt;
}

// "host[:port]" into its parts; the host checked.
bool readHostPort(QByteArrayView text, QByteArray &host, std::optional<quint16> &port)
{
    // Stays -1 when there is no port. An IPv6 reference holds colons of its own, so there the
    // port's colon is looked for right after the bracket: "[::1]:5060" has its ']' at 4 and its
    // colon at 5.
    qsizetype colon = -1;
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        if (close < 0)
            return false;
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':')
                return false;
            colon = close + 1;
        }
    } else {
        colon = text.indexOf(':');
    }
    host = (colon < 0 ? text : text.first(colon)).toByteArray();
    if (!SipGrammar::isHost(host))
        return false;
    port.reset();
    if (colon >= 0) {
        port = readPort(text.sliced(colon + 1));
        if (!port)
            return false;
    }
    return true;
}

// "host[:port][;params]", as a URI or a Via ends.
bool readHostPortParams(QByteArrayView text, QByteArray &host, std::optional<quint16> &port, SipParams &params)
{
    // The host and port may already be overwritten when this returns false, so callers must
    // discard the whole object, as both parse methods do.
    const qsizetype semicolon = text.indexOf(';');
    if (!readHostPort((semicolon < 0 ? text : text.first(semicolon)).trimmed(), host, port))
        return false;
    if (semicolon < 0)
        return true;
    // The slice keeps its semicolon because SipParams::parse refuses non-empty text that does not
    // start with one.
    std::optional<SipParams> parsed = SipParams::parse(text.sliced(semicolon));
    if (!parsed)
        return false;
    params = std::move(*parsed);
    return true;
}

// The index of the first c outside quoted strings from pos; -1 when none.
qsizetype indexOutsideQuotes(QByteArrayView text, char c, qsizetype pos = 0)
{
    // The scan assumes that pos lies outside a quoted string. Inside one, a backslash skips the
    // next character so that an escaped quote does not end the string; a quote that is never
    // closed hides the rest of the text.
    bool quoted = false;
    for (qsizetype i = pos; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            if (ch == '\\')
                ++i;
            else if (ch == '"')
                quoted = false;
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == c) {
            return i;
        }
    }
    return -1;
}

} // namespace

namespace SipGrammar {

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isAlphaNum(c) && !QByteArrayView("-.!%*_+`'~").contains(c))
            return false;
    }
    return true;
}

bool isUser(QByteArrayView text)
{
    return isEscapedText(text, "&=+$,;?/");
}

bool isHost(QByteArrayView text)
{
    if (text.startsWith('[')) {
        // Size 3 is the least that leaves something between the brackets, so "[]" fails. The
        // protocol test below refuses an IPv4 address in brackets.
        if (!text.endsWith(']') || text.size() < 3)
            return false;
        QHostAddress address;
        return address.setAddress(QString::fromLatin1(text.sliced(1, text.size() - 2))) &&
               address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    return isIpv4(text) || isHostName(text);
}

std::optional<quint32> readNumber(QByteArrayView digits, quint32 limit)
{
    // Ten digits hold any 32-bit number and cannot overflow the 64-bit sum, so comparing with the
    // limit after the loop is enough. Leading zeros count towards the ten.
    if (digits.isEmpty() || digits.size() > 10)
        return std::nullopt;
    quint64 number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + quint64(c - '0');
    }
    if (number > limit)
        return std::nullopt;
    return quint32(number);
}

bool hasLineBreakOrNul(QStringView text)
{
    for (QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return true;
    }
    return false;
}

QByteArray escapedUser(QStringView text)
{
    // The listed characters stay as they are, along with the letters, digits and "-._~" that Qt
    // never escapes. "a b@c" becomes "a%20b%40c", and the result for non-empty text satisfies
    // isUser.
    return text.toUtf8().toPercentEncoding("&=+$,;/!~*'()");
}

QByteArray quoted(QByteArrayView utf8)
{
    QByteArray out("\"");
    for (char c : utf8) {
        // A plain char may be signed, which would make the bytes of non-ASCII UTF-8 negative and
        // pass them off as control characters below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        const bool control = (byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7f;
        if (c == '"' || c == '\\' || control)
            out.append('\\');
        out.append(c);
    }
    out.append('"');
    return out;
}

// Moves pos only on success; after a failure it still has its old value. A missing closing quote
// is a failure, not a string that runs to the end.
std::optional<QByteArray> readQuoted(QByteArrayView text, qsizetype &pos)
{
    if (pos >= text.size() || text[pos] != '"')
        return std::nullopt;
    QByteArray out;
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            // A backslash must be followed by a character it can escape; the end of the text or a
            // line break is not one.
            if (i + 1 >= text.size() || text[i + 1] == '\r' || text[i + 1] == '\n')
                return std::nullopt;
            out.append(text[++i]);
        } else if (c == '"') {
            pos = i + 1;
            return out;
        } else if (c == '\r' || c == '\n') {
            return std::nullopt;
        } else {
            out.append(c);
        }
    }
    return std::nullopt;
}

QByteArray unquotedValue(QByteArrayView value)
{
    qsizetype pos = 0;
    if (value.startsWith('"')) {
        // The quotes must enclose the whole value. Text after the closing quote, as in "a"b, makes
        // the value come back unchanged, quotes included.
        if (std::optional<QByteArray> text = readQuoted(value, pos); text && pos == value.size())
            return *text;
    }
    return value.toByteArray();
}

QList<QByteArrayView> splitList(QByteArrayView value)
{
    // The parts are views into value, so its bytes must outlive the returned list.
    QList<QByteArrayView> parts;
    bool quoted = false;
    int angle = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '<') {
            // Commas inside angle brackets belong to the URI, so <sip:a,b@x>, <sip:c@y> gives two
            // parts. A stray '>' is ignored, which keeps the depth from going negative and
            // blocking later splits.
            ++angle;
        } else if (c == '>' && angle > 0) {
            --angle;
        } else if (c == ',' && angle == 0) {
            parts.append(value.sliced(start, i - start).trimmed());
            start = i + 1;
        }
    }
    parts.append(value.sliced(start).trimmed());
    // Empty list elements are dropped, not reported: "a,,b," gives "a" and "b".
    parts.removeIf([](QByteArrayView part) { return part.isEmpty(); });
    return parts;
}

} // namespace SipGrammar

std::optional<SipParams> SipParams::parse(QByteArrayView text)
{
    SipParams params;
    text = text.trimmed();
    if (text.isEmpty())
        return params;
    if (!text.startsWith(';'))
        return std::nullopt;
    qsizetype pos = 1;
    // The comparison includes the end so that a trailing semicolon yields one more, empty part,
    // which isToken refuses. After the last real part pos is size + 1 and the loop ends.
    while (pos <= text.size()) {
        qsizetype end = indexOutsideQuotes(text, ';', pos);
        if (end < 0)
            end = text.size();
        const QByteArrayView part = text.sliced(pos, end - pos).trimmed();
        const qsizetype equals = part.indexOf('=');
        const QByteArrayView name = (equals < 0 ? part : part.first(equals)).trimmed();
        if (!SipGrammar::isToken(name))
            return std::nullopt;
        std::optional<QByteArray> value;
        if (equals >= 0) {
            const QByteArrayView raw = part.sliced(equals + 1).trimmed();
            // "name=" is malformed, whereas "name" without the equals sign is a flag and is stored
            // with no value.
            if (raw.isEmpty())
                return std::nullopt;
            if (raw.startsWith('"')) {
                qsizetype at = 0;
                if (!SipGrammar::readQuoted(raw, at) || at != raw.size())
                    return std::nullopt;
            }
            // A quoted value is stored with its quotes and escapes, so toBytes writes it as it was
            // received; unquotedValue gives the plain text.
            value = raw.toByteArray();
        }
        params._entries.append({name.toByteArray(), value});
        pos = end + 1;
    }
    return params;
}

bool SipParams::contains(QByteArrayView name) const
{
    return value(name).has_value();
}

std::optional<QByteArray> SipParams::value(QByteArrayView name) const
{
    // Parsing keeps duplicates, and the first match wins here. A flag gives an empty array rather
    // than no value, which is what lets contains() tell it from an absent name.
    for (const Entry &entry : _entries) {
        if (QByteArrayView(entry.first).compare(name, Qt::CaseInsensitive) == 0)
            return entry.second.value_or(QByteArray());
    }
    return std::nullopt;
}

void SipParams::set(const QByteArray &name, std::optional<QByteArray> value)
{
    // Changes the first match in place, keeping its position and the spelling of its name; a new
    // name goes to the end.
    for (Entry &entry : _entries) {
        if (QByteArrayView(entry.first).compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = std::move(value);
            return;
        }
    }
    _entries.append({name, std::move(value)});
}

void SipParams::remove(QByteArrayView name)
{
    // Unlike set, this acts on every match, so no duplicate can surface afterwards.
    _entries.removeIf(
        [name](const Entry &entry) { return QByteArrayView(entry.first).compare(name, Qt::CaseInsensitive) == 0; });
}

QByteArray SipParams::toBytes() const
{
    QByteArray out;
    for (const Entry &entry : _entries) {
        out += ';' + entry.first;
        if (entry.second)
            out += '=' + *entry.second;
    }
    return out;
}

std::optional<SipUri> SipUri::parse(QByteArrayView text)
{
    text = text.trimmed();
    const qsizetype colon = text.indexOf(':');
    if (colon <= 0)
        return std::nullopt;
    SipUri uri;
    uri.scheme = text.first(colon).toByteArray().toLower();
    if (uri.scheme != "sip" && uri.scheme != "sips")
        return std::nullopt;
    QByteArrayView rest = text.sliced(colon + 1);
    // Headers are cut off before the '@' is looked for, so an '@' inside them is not taken for the
    // end of the user part.
    if (const qsizetype question = rest.indexOf('?'); question >= 0) {
        uri.headers = rest.sliced(question + 1).toByteArray();
        rest = rest.first(question);
    }
    // The user part may itself hold semicolons, so it must be removed before readHostPortParams
    // looks for parameters. "sip:@host" is refused because isUser needs at least one character;
    // without an '@' the user just stays empty.
    if (const qsizetype at = rest.indexOf('@'); at >= 0) {
        uri.user = rest.first(at).toByteArray();
        if (!SipGrammar::isUser(uri.user))
            return std::nullopt;
        rest = rest.sliced(at + 1);
    }
    if (!readHostPortParams(rest, uri.host, uri.port, uri.params))
        return std::nullopt;
    return uri;
}

QByteArray SipUri::toBytes() const
{
    QByteArray out = scheme + ':';
    if (!user.isEmpty())
        out += user + '@';
    out += host;
    if (port)
        out += ':' + QByteArray::number(*port);
    out += params.toBytes();
    if (!headers.isEmpty())
        out += '?' + headers;
    return out;
}

bool SipUri::sameAddress(const SipUri &other) const
{
    // The user is compared byte by byte with its escapes, so "%41" and "A" differ. Scheme and port
    // are left out of the comparison too.
    return user == other.user && QByteArrayView(host).compare(other.host, Qt::CaseInsensitive) == 0;
}

std::optional<SipNameAddr> SipNameAddr::parse(QByteArrayView text)
{
    text = text.trimmed();
    SipNameAddr value;
    qsizetype pos = 0;
    if (text.startsWith('"')) {
        std::optional<QByteArray> name = SipGrammar::readQuoted(text, pos);
        if (!name)
            return std::nullopt;
        value.displayName = QString::fromUtf8(*name);
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        // From here pos must stand on the '<', since the URI is sliced from pos + 1 below.
        if (pos >= text.size() || text[pos] != '<')
            return std::nullopt;
    } else if (const qsizetype open = text.indexOf('<'); open >= 0) {
        // An unquoted display name: tokens and blanks.
        const QByteArrayView name = text.first(open).trimmed();
        // A missing name gives one empty word, which is let through so that a plain <sip:a@x>
        // parses.
        for (const QByteArray &word : name.toByteArray().simplified().split(' ')) {
            if (!word.isEmpty() && !SipGrammar::isToken(word))
                return std::nullopt;
        }
        value.displayName = QString::fromUtf8(name.toByteArray().simplified());
        pos = open;
    } else {
        // A bare address: parameters after the URI belong to the header.
        const qsizetype semicolon = text.indexOf(';');
        // "sip:a@x;tag=1" thus gives the URI "sip:a@x" and the header parameter tag, not a URI
        // parameter.
        std::optional<SipUri> uri = SipUri::parse(semicolon < 0 ? text : text.first(semicolon));
        std::optional<SipParams> params = SipParams::parse(semicolon < 0 ? QByteArrayView() : text.sliced(semicolon));
        if (!uri || !params)
            return std::nullopt;
        value.uri = std::move(*uri);
        value.params = std::move(*params);
        return value;
    }
    // Searching from pos skips a '>' inside a quoted display name.
    const qsizetype close = text.indexOf('>', pos);
    if (close < 0)
        return std::nullopt;
    std::optional<SipUri> uri = SipUri::parse(text.sliced(pos + 1, close - pos - 1));
    // The closing bracket decides who owns a parameter: in <sip:a@x;transport=ws>;tag=1 the
    // transport goes to the URI and the tag to the header.
    std::optional<SipParams> params = SipParams::parse(text.sliced(close + 1));
    if (!uri || !params)
        return std::nullopt;
    value.uri = std::move(*uri);
    value.params = std::move(*params);
    return value;
}

QByteArray SipNameAddr::toBytes() const
{
    QByteArray out;
    if (!displayName.isEmpty())
        out += SipGrammar::quoted(displayName.toUtf8()) + ' ';
    // Without the brackets, parse would read the URI's own parameters back as header parameters.
    out += '<' + uri.toBytes() + '>' + params.toBytes();
    return out;
}

std::optional<SipVia> SipVia::parse(QByteArrayView text)
{
    text = text.trimmed();
    // "SIP / 2.0 / WS" may carry blanks around the slashes.
    const qsizetype blank = [&text] {
        qsizetype slashes = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == '/')
                ++slashes;
            else if (slashes == 2 && text[i] != ' ' && text[i] != '\t') {
                qsizetype end = i;
                while (end < text.size() && text[end] != ' ' && text[end] != '\t')
                    ++end;
                return end;
            }
        }
        return qsizetype(-1);
    }();
    if (blank < 0)
        return std::nullopt;
    QByteArray protocol = text.first(blank).toByteArray();
    // With the blanks gone, the spaced and the compact spelling split into the same three parts.
    protocol.replace(' ', "").replace('\t', "");
    const QList<QByteArray> parts = protocol.split('/');
    if (parts.size() != 3 || parts.at(0).toUpper() != "SIP" || parts.at(1) != "2.0" ||
        !SipGrammar::isToken(parts.at(2)))
        return std::nullopt;
    SipVia via;
    // Upper case makes entries that differ just in the transport's case compare equal.
    via.transport = parts.at(2).toUpper();
    if (!readHostPortParams(text.sliced(blank).trimmed(), via.host, via.port, via.params))
        return std::nullopt;
    return via;
}

QByteArray SipVia::toBytes() const
{
    QByteArray out = "SIP/2.0/" + transport + ' ' + host;
    if (port)
        out += ':' + QByteArray::number(*port);
    return out + params.toBytes();
}
