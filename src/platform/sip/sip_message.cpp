/*
 * Turns a frame into a SIP message and back, and edits the headers in between. Names are made
 * canonical on the way in, by parse, addHeader and setHeader, so that look-ups can compare stored
 * names byte for byte. parse rejects a frame at the first broken rule, whereas the editing methods
 * accept what they are given and leave the checks to toBytes. Typed readers such as cseq, from and
 * topVia parse the stored text again at each call, so they follow every edit.
 */
#include "platform/sip/sip_message.h"

#include <array>
#include <cctype>
#include <limits>
#include <utility>

namespace {

// Consulted for one-letter names only; the letters are lower case because canonicalName lowers the
// name first.
constexpr std::array<std::pair<char, const char *>, 17> compactNames{{
    {'a', "Accept-Contact"},
    {'b', "Referred-By"},
    {'c', "Content-Type"},
    {'e', "Content-Encoding"},
    {'f', "From"},
    {'i', "Call-ID"},
    {'k', "Supported"},
    {'l', "Content-Length"},
    {'m', "Contact"},
    {'o', "Event"},
    {'r', "Refer-To"},
    {'s', "Subject"},
    {'t', "To"},
    {'u', "Allow-Events"},
    {'v', "Via"},
    {'x', "Session-Expires"},
    {'y', "Identity"},
}};

// The spellings canonicalName hands out. Tests against a literal such as "Via" are exact, so they
// rely on that spelling standing here.
constexpr std::array knownNames{
    "Accept",
    "Accept-Encoding",
    "Allow",
    "Authorization",
    "Call-ID",
    "Contact",
    "Content-Length",
    "Content-Type",
    "CSeq",
    "Expires",
    "From",
    "Max-Forwards",
    "Min-Expires",
    "Proxy-Authenticate",
    "Proxy-Authorization",
    "Record-Route",
    "Require",
    "Route",
    "Server",
    "Supported",
    "To",
    "Unsupported",
    "User-Agent",
    "Via",
    "WWW-Authenticate",
    "Allow-Events",
    "Content-Encoding",
    "Event",
    "Subject",
    "Referred-By",
    "Refer-To",
    "Session-Expires",
    "Path",
    "Service-Route",
    "Accept-Contact",
    "Proxy-Require",
    "Identity",
    "Date",
    "Authentication-Info",
    "Warning",
};

// Headers whose value is a comma-separated list.
constexpr std::array listNames{
    "Accept",    "Accept-Encoding", "Allow",        "Allow-Events", "Contact", "Content-Encoding",
    "Path",      "Proxy-Require",   "Record-Route", "Require",      "Route",   "Service-Route",
    "Supported", "Unsupported",     "Via",          "Warning",
};

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The comparison is exact, so the name must be canonical already. WWW-Authenticate and
// Proxy-Authenticate are not lists here: their commas separate the parameters of one challenge,
// which has to reach the Digest parser whole.
bool isListHeader(QByteArrayView canonical)
{
    for (const char *name : listNames) {
        if (canonical == QByteArrayView(name))
            return true;
    }
    return false;
}

bool isCredentials(QByteArrayView canonical)
{
    return canonical == QByteArrayView("Authorization") || canonical == QByteArrayView("Proxy-Authorization");
}

// A CR or LF inside a value would end its line early and let the rest be read as another header.
bool hasControlBreak(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

Error malformed(const char *why)
{
    return Error{QStringLiteral("Malformed SIP message: ") + QLatin1String(why)};
}

} // namespace

// "i" and "I" both give "Call-ID", and "call-id" does too. A name in neither table comes back
// unchanged.
QByteArray SipMessage::canonicalName(QByteArrayView name)
{
    if (name.size() == 1) {
        // The cast matters: std::tolower is undefined for a negative char other than EOF.
        const char c = char(std::tolower(static_cast<unsigned char>(name.front())));
        for (const auto &[compact, full] : compactNames) {
            if (compact == c)
                return full;
        }
    }
    for (const char *known : knownNames) {
        if (sameName(name, known))
            return known;
    }
    return name.toByteArray();
}

// The status stays 0, which is what isRequest tests; a response therefore needs a status other
// than 0.
SipMessage SipMessage::request(const QByteArray &method, const QByteArray &uri)
{
    SipMessage message;
    message._method = method;
    message._uri = uri;
    return message;
}

SipMessage SipMessage::response(int status, const QByteArray &reason)
{
    SipMessage message;
    message._status = status;
    message._reason = reason;
    return message;
}

// The copied headers keep the request's order, which for several Via entries is the path back.
// toTag is used only when To has no tag yet, so a request inside a dialog keeps its tag. A To that
// does not parse is left out.
SipMessage SipMessage::responseTo(const SipMessage &request, int status, const QByteArray &reason,
                                  const QByteArray &toTag)
{
    SipMessage message = response(status, reason);
    for (const SipHeader &header : request._headers) {
        if (header.name == "Via" || header.name == "From" || header.name == "Call-ID" || header.name == "CSeq")
            message._headers.append(header);
    }
    if (std::optional<SipNameAddr> to = request.to()) {
        if (!to->params.contains("tag"))
            to->params.set("tag", toTag);
        message.addHeader("To", to->toBytes());
    }
    return message;
}

// Works in a fixed order: header section, lines, start line, headers, body length, then the
// headers that must be present. The line views point into the frame, and what the message keeps is
// copied out of them.
Result<SipMessage> SipMessage::parse(const QByteArray &frame)
{
    const qsizetype headEnd = frame.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return malformed("no end of the header section");
    const QByteArrayView head = QByteArrayView(frame).first(headEnd);
    if (head.contains('\0'))
        return malformed("NUL in the header section");

    QList<QByteArrayView> lines;
    // The "<=" gives at least one line even for an empty header section, so takeFirst below has
    // something to take.
    for (qsizetype pos = 0; pos <= head.size();) {
        qsizetype end = head.indexOf("\r\n", pos);
        if (end < 0)
            end = head.size();
        lines.append(head.sliced(pos, end - pos));
        pos = end + 2;
    }
    // The lines were cut at each CR LF pair, so a CR or LF still inside one stands alone.
    for (QByteArrayView line : lines) {
        if (line.contains('\r') || line.contains('\n'))
            return malformed("a bare CR or LF");
    }

    SipMessage message;
    const QByteArrayView start = lines.takeFirst();
    const QList<QByteArray> parts = start.toByteArray().split(' ');
    if (start.startsWith("SIP/2.0 ")) {
        if (parts.size() < 2)
            return malformed("a bad status line");
        const std::optional<quint32> status = SipGrammar::readNumber(parts.at(1), 699);
        // Only three-character codes from 100 to 699 pass, so a parsed response cannot have the
        // status 0 that marks a request.
        if (!status || parts.at(1).size() != 3 || *status < 100)
            return malformed("a bad status code");
        message._status = int(*status);
        // Cut from the whole line, since a reason may hold spaces: for "SIP/2.0 486 Busy Here" the
        // cut is at 8 + 3 = 11 and leaves "Busy Here" once trimmed. The length check above ensures
        // that the line reaches that far.
        message._reason = start.sliced(qsizetype(qstrlen("SIP/2.0 ")) + 3).trimmed().toByteArray();
    } else {
        // Exactly three parts, so a doubled space or text after the version is refused.
        if (parts.size() != 3 || parts.at(2) != "SIP/2.0" || !SipGrammar::isToken(parts.at(0)) || parts.at(1).isEmpty())
            return malformed("a bad request line");
        message._method = parts.at(0);
        message._uri = parts.at(1);
    }

    for (QByteArrayView line : lines) {
        // A line starting with a blank continues the header before it; the two are joined with one
        // space.
        if (line.startsWith(' ') || line.startsWith('\t')) {
            if (message._headers.isEmpty())
                return malformed("a continuation line before any header");
            message._headers.last().value += ' ' + line.trimmed().toByteArray();
            continue;
        }
        // The first colon ends the name, so a value such as "sip:user@host" keeps its own colons.
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            return malformed("a header line without colon");
        const QByteArrayView name = line.first(colon).trimmed();
        if (!SipGrammar::isToken(name))
            return malformed("a bad header name");
        message._headers.append({canonicalName(name), line.sliced(colon + 1).trimmed().toByteArray()});
    }

    const QByteArrayView rest = QByteArrayView(frame).sliced(headEnd + 4);
    std::optional<quint32> length;
    for (const SipHeader &header : std::as_const(message._headers)) {
        if (header.name != "Content-Length")
            continue;
        const std::optional<quint32> value = SipGrammar::readNumber(header.value, std::numeric_limits<quint32>::max());
        // Repeated Content-Length headers are accepted only when they agree.
        if (!value || (length && *length != *value))
            return malformed("a bad Content-Length");
        length = value;
    }
    // With a length of 5, a rest of 3 bytes fails here and one of 8 fails below. Without the
    // header, the body is all that follows the blank line.
    if (length && qsizetype(*length) > rest.size())
        return malformed("a Content-Length beyond the frame");
    if (length && qsizetype(*length) < rest.size())
        return malformed("bytes after the body");
    message._body = rest.toByteArray();

    if (message.callId().isEmpty())
        return malformed("no Call-ID");
    const std::optional<SipCSeq> cseq = message.cseq();
    if (!cseq)
        return malformed("no valid CSeq");
    // A response has no method of its own to compare, so this applies to requests alone.
    if (message.isRequest() && cseq->method != message._method)
        return malformed("a CSeq method unlike the request's");
    if (!message.from() || !message.to())
        return malformed("no valid From or To");
    const QList<QByteArray> vias = message.values("Via");
    if (vias.isEmpty())
        return malformed("no Via");
    // Each Via is checked, not just the first, so topVia has a value for a freshly parsed message.
    for (const QByteArray &via : vias) {
        if (!SipVia::parse(via))
            return malformed("a bad Via");
    }
    return message;
}

// Gives the whole message or nothing, never a part of it.
std::optional<QByteArray> SipMessage::toBytes() const
{
    QByteArray out;
    if (isRequest()) {
        // A space in the URI would add a fourth part to the request line, which parse refuses.
        if (!SipGrammar::isToken(_method) || _uri.isEmpty() || _uri.contains(' ') || hasControlBreak(_uri))
            return std::nullopt;
        out = _method + ' ' + _uri + " SIP/2.0\r\n";
    } else {
        if (hasControlBreak(_reason))
            return std::nullopt;
        out = "SIP/2.0 " + QByteArray::number(_status) + ' ' + _reason + "\r\n";
    }
    for (const SipHeader &header : _headers) {
        // A stored Content-Length is passed over, as the one written below is counted from the
        // body; setBody need not keep it up to date.
        if (header.name == "Content-Length")
            continue;
        if (!SipGrammar::isToken(header.name) || hasControlBreak(header.value))
            return std::nullopt;
        out += header.name + ": " + header.value + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(_body.size()) + "\r\n\r\n" + _body;
    return out;
}

// Edits a copy. Values that toBytes would refuse are replaced first, so that one of them does not
// hide the rest of the message. Credentials are tested before that, so they show as redacted
// whatever they hold.
QByteArray SipMessage::traceText() const
{
    SipMessage shown = *this;
    for (SipHeader &header : shown._headers) {
        if (isCredentials(header.name))
            header.value = "[redacted]";
        else if (hasControlBreak(header.value))
            header.value = "[not writable]";
    }
    if (hasControlBreak(shown._reason))
        shown._reason = "[not writable]";
    if (hasControlBreak(shown._uri))
        shown._uri = "[not writable]";
    return shown.toBytes().value_or(QByteArray("[not writable]"));
}

bool SipMessage::hasHeader(QByteArrayView name) const
{
    const QByteArray canonical = canonicalName(name);
    for (const SipHeader &header : _headers) {
        if (header.name == canonical)
            return true;
    }
    return false;
}

// An absent header and an empty one look the same here; hasHeader tells them apart.
QByteArray SipMessage::header(QByteArrayView name) const
{
    const QByteArray canonical = canonicalName(name);
    for (const SipHeader &header : _headers) {
        if (header.name == canonical)
            return header.value;
    }
    return {};
}

// Keeps the message's order across entries: "Via: a, b" followed by "Via: c" gives a, b, c. topVia
// depends on this.
QList<QByteArray> SipMessage::values(QByteArrayView name) const
{
    const QByteArray canonical = canonicalName(name);
    const bool list = isListHeader(canonical);
    QList<QByteArray> out;
    for (const SipHeader &header : _headers) {
        if (header.name != canonical)
            continue;
        if (!list) {
            out.append(header.value);
            continue;
        }
        for (QByteArrayView part : SipGrammar::splitList(header.value))
            out.append(part.toByteArray());
    }
    return out;
}

void SipMessage::addHeader(QByteArrayView name, const QByteArray &value)
{
    _headers.append({canonicalName(name), value});
}

// The index found before the removal stays right, because no entry of that name stands before it.
// With A, X, B, X the index is 1; removal leaves A, B, and the insertion gives A, X, B.
void SipMessage::setHeader(QByteArrayView name, const QByteArray &value)
{
    const QByteArray canonical = canonicalName(name);
    qsizetype at = -1;
    for (qsizetype i = 0; i < _headers.size(); ++i) {
        if (_headers.at(i).name == canonical) {
            at = i;
            break;
        }
    }
    removeHeader(canonical);
    if (at < 0)
        _headers.append({canonical, value});
    else
        _headers.insert(at, {canonical, value});
}

void SipMessage::removeHeader(QByteArrayView name)
{
    const QByteArray canonical = canonicalName(name);
    _headers.removeIf([&canonical](const SipHeader &header) { return header.name == canonical; });
}

// An empty content type removes the header, so no old type stays behind with the new body.
void SipMessage::setBody(const QByteArray &body, const QByteArray &contentType)
{
    _body = body;
    if (contentType.isEmpty())
        removeHeader("Content-Type");
    else
        setHeader("Content-Type", contentType);
}

std::optional<SipCSeq> SipMessage::cseq() const
{
    // Runs of blanks are reduced to one first, so "7   INVITE" still splits into two parts.
    const QList<QByteArray> parts = header("CSeq").simplified().split(' ');
    if (parts.size() != 2 || !SipGrammar::isToken(parts.at(1)))
        return std::nullopt;
    const std::optional<quint32> number = SipGrammar::readNumber(parts.at(0), 0x7fffffff);
    if (!number)
        return std::nullopt;
    return SipCSeq{*number, parts.at(1)};
}

std::optional<SipVia> SipMessage::topVia() const
{
    const QList<QByteArray> vias = values("Via");
    return vias.isEmpty() ? std::nullopt : SipVia::parse(vias.first());
}

std::optional<SipNameAddr> SipMessage::from() const
{
    return hasHeader("From") ? SipNameAddr::parse(header("From")) : std::nullopt;
}

std::optional<SipNameAddr> SipMessage::to() const
{
    return hasHeader("To") ? SipNameAddr::parse(header("To")) : std::nullopt;
}

// Contacts that do not parse are skipped, so the list can be shorter than the values in the
// message.
QList<SipNameAddr> SipMessage::contacts() const
{
    QList<SipNameAddr> out;
    for (const QByteArray &value : values("Contact")) {
        if (std::optional<SipNameAddr> contact = SipNameAddr::parse(value))
            out.append(std::move(*contact));
    }
    return out;
}
