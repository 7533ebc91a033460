/*
 * Parses SIP text with libosip2 and copies the result into Qt values, so nothing in an OsipMessage
 * points into the library's memory. OsipMessage::parse owns the library's message for the length
 * of the call and fills the fields header by header, with small helpers for strings, parameter
 * lists and addresses. The text fields are written anew by the library, not cut from the input, so
 * their spacing may differ from what was received. The param() and header() lookups then search
 * the copies alone.
 */
#include "osip_message_view.h"

#include <osipparser2/osip_message.h>
#include <osipparser2/osip_parser.h>
#include <osipparser2/osip_port.h>

#include <mutex>

namespace {

// libosip2 leaves absent fields null, and they become a null byte array here.
QByteArray bytes(const char *text)
{
    return text ? QByteArray(text) : QByteArray();
}

// A quoted string without its quotes and escapes; other text as it is.
QByteArray unquote(const char *text)
{
    QByteArray value = bytes(text).trimmed();
    // The length check matters for a lone quote, which both starts and ends with one but is no
    // quoted string.
    if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"'))
        return value;
    QByteArray out;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        // Drops the backslash and takes the next character as it is, so "a\"b" becomes a"b. A
        // backslash right before the closing quote is kept, since skipping ahead would take in the
        // quote itself.
        if (value[i] == '\\' && i + 2 < value.size())
            ++i;
        out.append(value[i]);
    }
    return out;
}

// Runs one of the library's to_str functions, which allocate the text they return. The text is
// copied and then released with osip_free. A null header or a failed writer gives an empty result.
template <typename Header, typename Writer> QByteArray written(const Header *header, Writer writer)
{
    if (!header)
        return {};
    char *text = nullptr;
    if (writer(header, &text) != 0 || !text)
        return {};
    QByteArray out(text);
    osip_free(text);
    return out;
}

QByteArray uriText(const osip_uri_t *uri)
{
    return written(uri, osip_uri_to_str);
}

// Keeps the order and any duplicates. A parameter without a value, such as lr, stays in the list
// with an empty value.
OsipParams params(const osip_list_t *list)
{
    OsipParams out;
    for (int i = 0; i < osip_list_size(list); ++i) {
        const auto *param = static_cast<const osip_generic_param_t *>(osip_list_get(list, i));
        out.append({bytes(param->gname), unquote(param->gvalue)});
    }
    return out;
}

// The first match wins. An absent parameter and one without a value both give an empty result, so
// telling them apart takes a look at the list itself.
QByteArray paramOf(const OsipParams &list, const QByteArray &name)
{
    for (const auto &[key, value] : list) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Also serves To, Contact, Route and Record-Route, which libosip2 declares as the same structure
// as From. A null header gives an empty address.
OsipNameAddr nameAddr(const osip_from_t *header)
{
    if (!header)
        return {};
    return OsipNameAddr{QString::fromUtf8(unquote(header->displayname)), uriText(header->url),
                        params(&header->gen_params)};
}

// The values are placed by position and are all byte arrays, so their order must follow the
// members of OsipCredentials; a swapped pair would still compile. Unlike nameAddr, this needs a
// header that is not null.
OsipCredentials credentials(const osip_authorization_t *header)
{
    return OsipCredentials{bytes(header->auth_type),     unquote(header->username), unquote(header->realm),
                           unquote(header->nonce),       unquote(header->uri),      unquote(header->response),
                           unquote(header->algorithm),   unquote(header->cnonce),   bytes(header->nonce_count),
                           unquote(header->message_qop), unquote(header->opaque)};
}

} // namespace

QByteArray OsipNameAddr::param(const QByteArray &name) const
{
    return paramOf(params, name);
}

QByteArray OsipVia::param(const QByteArray &name) const
{
    return paramOf(params, name);
}

QByteArray OsipMessage::header(const QByteArray &lowerName) const
{
    // The comparison is exact and works because parse() stores the names in lower case. With
    // repeated headers the first one is returned.
    for (const auto &[name, value] : otherHeaders) {
        if (name == lowerName)
            return value;
    }
    return {};
}

std::optional<OsipMessage> OsipMessage::parse(const QByteArray &text)
{
    static std::once_flag once;
    // The library needs its setup before the first parse, and call_once runs it a single time even
    // when several threads get here together.
    std::call_once(once, [] { parser_init(); });

    osip_message_t *parsed = nullptr;
    if (osip_message_init(&parsed) != 0)
        return std::nullopt;
    // Frees the message on every way out, including the return for refused text.
    const std::unique_ptr<osip_message_t, void (*)(osip_message_t *)> owner(parsed, osip_message_free);
    if (osip_message_parse(parsed, text.constData(), size_t(text.size())) != 0)
        return std::nullopt;

    OsipMessage message;
    // Only a request has a method; in a response the method and request address stay empty.
    message.isRequest = parsed->sip_method != nullptr;
    message.method = bytes(parsed->sip_method);
    message.requestUri = uriText(parsed->req_uri);
    message.status = parsed->status_code;
    message.reason = bytes(parsed->reason_phrase);
    if (parsed->call_id)
        message.callId = written(parsed->call_id, osip_call_id_to_str);
    if (parsed->cseq) {
        message.cseqNumber = bytes(parsed->cseq->number);
        message.cseqMethod = bytes(parsed->cseq->method);
        message.cseqText = written(parsed->cseq, osip_cseq_to_str);
    }
    message.from = nameAddr(parsed->from);
    message.to = nameAddr(parsed->to);
    message.fromText = written(parsed->from, osip_from_to_str);
    message.toText = written(parsed->to, osip_from_to_str);
    for (int i = 0; i < osip_list_size(&parsed->contacts); ++i)
        message.contacts.append(nameAddr(static_cast<const osip_contact_t *>(osip_list_get(&parsed->contacts, i))));
    // Both Via lists are filled in the same pass, so an index means the same header in each,
    // topmost first.
    for (int i = 0; i < osip_list_size(&parsed->vias); ++i) {
        const auto *via = static_cast<const osip_via_t *>(osip_list_get(&parsed->vias, i));
        message.vias.append(
            OsipVia{bytes(via->protocol), bytes(via->host), bytes(via->port), params(&via->via_params)});
        message.viaTexts.append(written(via, osip_via_to_str));
    }
    for (int i = 0; i < osip_list_size(&parsed->routes); ++i)
        message.routes.append(nameAddr(static_cast<const osip_route_t *>(osip_list_get(&parsed->routes, i))));
    for (int i = 0; i < osip_list_size(&parsed->record_routes); ++i)
        message.recordRoutes.append(
            nameAddr(static_cast<const osip_record_route_t *>(osip_list_get(&parsed->record_routes, i))));
    for (int i = 0; i < osip_list_size(&parsed->authorizations); ++i)
        message.authorizations.append(
            credentials(static_cast<const osip_authorization_t *>(osip_list_get(&parsed->authorizations, i))));
    for (int i = 0; i < osip_list_size(&parsed->proxy_authorizations); ++i)
        message.proxyAuthorizations.append(
            credentials(static_cast<const osip_authorization_t *>(osip_list_get(&parsed->proxy_authorizations, i))));
    for (int i = 0; i < osip_list_size(&parsed->www_authenticates); ++i)
        message.wwwAuthenticates.append(
            written(static_cast<const osip_www_authenticate_t *>(osip_list_get(&parsed->www_authenticates, i)),
                    osip_www_authenticate_to_str));
    if (parsed->content_type)
        message.contentType = written(parsed->content_type, osip_content_type_to_str);
    // Stays unset when the header is missing, which is not the same as a length of 0.
    if (parsed->content_length && parsed->content_length->value)
        message.contentLength = QByteArray(parsed->content_length->value).toInt();
    if (osip_list_size(&parsed->bodies) > 0) {
        // Only the first body is taken. Its length is passed along, so zero bytes inside it do not
        // cut it short.
        const auto *body = static_cast<const osip_body_t *>(osip_list_get(&parsed->bodies, 0));
        message.body = QByteArray(body->body, qsizetype(body->length));
    }
    for (int i = 0; i < osip_list_size(&parsed->headers); ++i) {
        const auto *header = static_cast<const osip_header_t *>(osip_list_get(&parsed->headers, i));
        message.otherHeaders.append({bytes(header->hname).toLower(), bytes(header->hvalue)});
    }
    return message;
}
