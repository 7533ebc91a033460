// Reads a SIP frame made of arbitrary bytes. Reading never throws or
// crashes; a frame it takes must write again, and the written message must
// read back with the same start line, headers and body.
#include "platform/sip/sip_message.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QList<SipHeader> withoutLength(QList<SipHeader> headers)
{
    headers.removeIf([](const SipHeader &header) { return header.name == "Content-Length"; });
    return headers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray frame(reinterpret_cast<const char *>(data), qsizetype(size));
    const Result<SipMessage> parsed = SipMessage::parse(frame);
    if (!parsed)
        return 0;
    const SipMessage &message = parsed.value();
    // Whatever the message holds, the trace can be written.
    check(!message.traceText().isEmpty());
    const std::optional<QByteArray> written = message.toBytes();
    check(written.has_value());
    const Result<SipMessage> again = SipMessage::parse(*written);
    check(again.ok());
    check(again.value().method() == message.method());
    check(again.value().uri() == message.uri());
    check(again.value().status() == message.status());
    check(again.value().reason() == message.reason());
    check(withoutLength(again.value().headers()) == withoutLength(message.headers()));
    check(again.value().body() == message.body());
    return 0;
}
