/*
 * Plays the media side of a call without audio or network. Each operation writes its entry to the
 * shared log, then either returns the failure the test set for it or a fixed result; answers carry
 * the direction that matches the offer's. The log locks a mutex on every access, so the test may
 * read and change it while media on other threads use it.
 */
#include "support/scripted_call_media.h"

#include <QMutexLocker>

namespace {

// The version goes into the origin line: sdp(40002, "recvonly", 2) gives "o=- 4711 2", "m=audio
// 40002" and "a=recvonly".
QByteArray sdp(int port, const QByteArray &direction, int version)
{
    return "v=0\r\no=- 4711 " + QByteArray::number(version) +
           " IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio " + QByteArray::number(port) +
           " RTP/AVP 0 101\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:101 telephone-event/8000\r\na=" + direction + "\r\n";
}

QByteArray directionOf(const QByteArray &text)
{
    for (const char *direction : {"sendonly", "recvonly", "inactive", "sendrecv"}) {
        if (text.contains(QByteArray("a=") + direction))
            return direction;
    }
    // An SDP without a direction attribute means sendrecv.
    return "sendrecv";
}

// The answerer's view of the offer: a sendonly offer gets recvonly, while sendrecv and inactive
// stay as they are.
QByteArray mirrored(const QByteArray &direction)
{
    if (direction == "sendonly")
        return "recvonly";
    if (direction == "recvonly")
        return "sendonly";
    return direction;
}

} // namespace

void ScriptedCallMedia::Log::add(const QString &entry)
{
    const QMutexLocker lock(&_mutex);
    _entries.append(entry);
}

QStringList ScriptedCallMedia::Log::entries() const
{
    const QMutexLocker lock(&_mutex);
    // Returns a copy made under the lock, so the caller can walk it while entries are still being
    // added.
    return _entries;
}

void ScriptedCallMedia::Log::clear()
{
    const QMutexLocker lock(&_mutex);
    // Only the entries go; failures set earlier stay in force.
    _entries.clear();
}

void ScriptedCallMedia::Log::setFailure(const QString &operation, const QString &reason)
{
    const QMutexLocker lock(&_mutex);
    // A second reason for the same operation replaces the first.
    _failures.insert(operation, reason);
}

std::optional<QString> ScriptedCallMedia::Log::failure(const QString &operation) const
{
    const QMutexLocker lock(&_mutex);
    const auto found = _failures.constFind(operation);
    return found == _failures.constEnd() ? std::nullopt : std::optional(*found);
}

void ScriptedCallMedia::Log::setFailureReason(SipCallFailure::Reason reason)
{
    const QMutexLocker lock(&_mutex);
    _failureReason = reason;
}

SipCallFailure::Reason ScriptedCallMedia::Log::failureReason() const
{
    const QMutexLocker lock(&_mutex);
    return _failureReason;
}

const QByteArray ScriptedCallMedia::offerSdp = sdp(40000, "sendrecv", 1);
const QByteArray ScriptedCallMedia::answerSdp = sdp(40002, "sendrecv", 1);

QByteArray ScriptedCallMedia::offer(const QByteArray &direction, int version)
{
    return sdp(50000, direction, version);
}

CallMediaFactory ScriptedCallMedia::factory(std::shared_ptr<Log> log)
{
    // The factory holds a share of the log, as does each media it makes, so the log lives as long
    // as any of them. The call options are ignored.
    return [log](const SipCallOptions &) { return std::make_unique<ScriptedCallMedia>(log); };
}

ScriptedCallMedia::ScriptedCallMedia(std::shared_ptr<Log> log) : _log(std::move(log)) {}

// The entry is logged before the failure is looked up, so failed attempts show in the log too. The
// operation is the key given to setFailure(), the entry is the text logged.
std::optional<Error> ScriptedCallMedia::_failure(const QString &operation, const QString &entry)
{
    _log->add(entry);
    if (const std::optional<QString> reason = _log->failure(operation))
        return Error{*reason};
    return std::nullopt;
}

QCoro::Task<Result<QByteArray>> ScriptedCallMedia::createOffer()
{
    if (std::optional<Error> failure = _failure(QStringLiteral("offer"), QStringLiteral("offer")))
        co_return *failure;
    co_return offerSdp;
}

QCoro::Task<Result<QByteArray>> ScriptedCallMedia::createAnswer(QByteArray offer)
{
    if (std::optional<Error> failure =
            _failure(QStringLiteral("answer"), QStringLiteral("answer ") + QString::fromLatin1(directionOf(offer))))
        co_return *failure;
    co_return sdp(40002, mirrored(directionOf(offer)), 1);
}

QCoro::Task<Status> ScriptedCallMedia::applyAnswer(QByteArray)
{
    if (std::optional<Error> failure = _failure(QStringLiteral("apply"), QStringLiteral("apply")))
        co_return *failure;
    co_return Status();
}

QCoro::Task<Result<QByteArray>> ScriptedCallMedia::renegotiate(QByteArray offer)
{
    const QByteArray direction = directionOf(offer);
    if (std::optional<Error> failure =
            _failure(QStringLiteral("renegotiate"), QStringLiteral("renegotiate ") + QString::fromLatin1(direction)))
        co_return *failure;
    // Keeps the port of the first answer but raises the version from 1 to 2, marking a changed
    // description. It is 2 for every renegotiation.
    co_return sdp(40002, mirrored(direction), 2);
}

QCoro::Task<Status> ScriptedCallMedia::setMuted(bool muted)
{
    // Muting and unmuting share the key "mute", so one failure set there hits both.
    if (std::optional<Error> failure =
            _failure(QStringLiteral("mute"), muted ? QStringLiteral("mute") : QStringLiteral("unmute")))
        co_return *failure;
    co_return Status();
}

QCoro::Task<Status> ScriptedCallMedia::sendDtmf(QChar key)
{
    if (std::optional<Error> failure = _failure(QStringLiteral("dtmf"), QStringLiteral("dtmf ") + key))
        co_return *failure;
    co_return Status();
}

void ScriptedCallMedia::close()
{
    _log->add(QStringLiteral("close"));
}
