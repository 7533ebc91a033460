/*
 * Each operation is a coroutine that ends with the text of reason() without suspending, so callers
 * meet the lack of audio through the same Result or Status as any other failure.
 */
#include "platform/sip/call_media.h"

QString UnavailableCallMedia::reason()
{
    return QStringLiteral("Calls need the audio engine, which this build lacks");
}

CallMediaFactory UnavailableCallMedia::factory()
{
    // The options are ignored; every call gets its own object, owned by the caller.
    return [](const SipCallOptions &) { return std::make_unique<UnavailableCallMedia>(); };
}

QCoro::Task<Result<QByteArray>> UnavailableCallMedia::createOffer()
{
    co_return Error{reason()};
}

QCoro::Task<Result<QByteArray>> UnavailableCallMedia::createAnswer(QByteArray)
{
    co_return Error{reason()};
}

QCoro::Task<Status> UnavailableCallMedia::applyAnswer(QByteArray)
{
    co_return Error{reason()};
}

QCoro::Task<Result<QByteArray>> UnavailableCallMedia::renegotiate(QByteArray)
{
    co_return Error{reason()};
}

QCoro::Task<Status> UnavailableCallMedia::setMuted(bool)
{
    co_return Error{reason()};
}

QCoro::Task<Status> UnavailableCallMedia::sendDtmf(QChar)
{
    co_return Error{reason()};
}
