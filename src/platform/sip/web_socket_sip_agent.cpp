/*
 * Bridges the GUI thread and one telephony thread. Work is posted as queued calls to a host object
 * that lives on the telephony thread, and reports come back queued, carrying the number of the run
 * they belong to, so that those of a stopped or replaced run are dropped on arrival. start creates
 * the thread and the host on demand; until then, and after shutdown has joined the thread,
 * operations on calls do nothing or report failure.
 */
#include "platform/sip/web_socket_sip_agent.h"

#include "platform/sip/call_media_module.h"
#include "platform/sip/sip_account.h"
#include "platform/sip/sip_user_agent.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <QCoreApplication>
#include <QEventLoop>

#include <QThread>
#include <atomic>

#include <vector>

using namespace std::chrono_literals;

namespace {

// Inherits the call operators of several lambdas, so that std::visit picks one by the type a
// report holds.
template <typename... Handlers> struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

// Agents whose telephony thread may run; all on the GUI thread.
std::vector<WebSocketSipAgent *> &liveAgents()
{
    static std::vector<WebSocketSipAgent *> agents;
    return agents;
}

// An application that ends without leaving its event loop (no aboutToQuit)
// still has every telephony thread joined before it is torn down.
void shutdownLiveAgents()
{
    // Walks a copy, so the loop would stay valid even if the list changed while an agent shuts
    // down.
    for (WebSocketSipAgent *agent : std::vector(liveAgents()))
        agent->shutdown();
}

} // namespace

WebSocketSipAgent::WebSocketSipAgent(QObject *parent) : WebSocketSipAgent(CallMediaFactory(), parent) {}

WebSocketSipAgent::WebSocketSipAgent(CallMediaFactory media, QObject *parent)
    : QObject(parent), _media(std::move(media))
{
    // Without an application object at this point, the post routine or the destructor joins the
    // thread instead.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &WebSocketSipAgent::shutdown);
    liveAgents().push_back(this);
}

WebSocketSipAgent::~WebSocketSipAgent()
{
    // Has to come before the members go: destroying a std::thread that is still joinable ends the
    // program, and the thread's function uses this object.
    shutdown();
    std::erase(liveAgents(), this);
}

void WebSocketSipAgent::addListener(SipAgentListener *listener)
{
    // A listener added twice is kept once, so it hears each report once.
    if (!_listeners.contains(listener))
        _listeners.append(listener);
}

void WebSocketSipAgent::removeListener(SipAgentListener *listener)
{
    _listeners.removeAll(listener);
}

QCoro::Task<Status> WebSocketSipAgent::start(SipAgentSettings settings)
{
    // Checked before anything else changes: bad settings leave a run already in progress as it is.
    Result<SipAccount> account = SipAccount::fromSettings(settings);
    if (!account)
        co_return Error{account.error()};
    _ensureThread();
    // Run numbers only grow from 1, which leaves 0 to mean stopped. If run 1 is replaced by run 2,
    // a late report tagged 1 no longer matches in _deliver.
    _activeRun = ++_runs;
    _registered = false;
    QMetaObject::invokeMethod(
        _host,
        [host = _host, run = _activeRun, account = std::move(account).value()]() mutable {
            host->startRun(run, std::move(account));
        },
        Qt::QueuedConnection);
    // Success means that the settings were accepted and the run was posted; whether it registers
    // is learned later, through the listeners.
    co_return Status();
}

void WebSocketSipAgent::stop()
{
    // Cleared at once rather than when the host gets to it, so reports already on their way are
    // ignored.
    _activeRun = 0;
    _registered = false;
    if (_host)
        QMetaObject::invokeMethod(
            _host, [host = _host] { host->stopRun(); }, Qt::QueuedConnection);
}

QCoro::Task<bool> WebSocketSipAgent::call(QString target, SipCallOptions options)
{
    if (!_activeRun || !_host)
        co_return false;
    // A telephony thread that ends first leaves the promise unfinished; its
    // destruction finishes it, and the call was not started.
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        _host,
        [host = _host, run = _activeRun, promise, started, target = std::move(target), options = std::move(options)] {
            SipUserAgent *agent = host->agent(run);
            // Stored before the promise is finished, because finishing it lets the waiting
            // coroutine read the answer. No agent for this run counts as false.
            started->store(agent && agent->call(target, options));
            promise->finish();
        },
        Qt::QueuedConnection);
    co_await done;
    co_return started->load();
}

void WebSocketSipAgent::answer(const SipCall &call, SipCallOptions options)
{
    // Takes the id by value: the caller's SipCall may be gone by the time the queued operation
    // runs.
    _onCalls([id = call.id, options = std::move(options)](SipCalls &calls) { calls.answer(id, options); });
}

void WebSocketSipAgent::hangup(const SipCall &call)
{
    _onCalls([id = call.id](SipCalls &calls) { calls.hangup(id); });
}

QCoro::Task<Status> WebSocketSipAgent::mute(SipCall call)
{
    return _setMuted(std::move(call), true);
}

QCoro::Task<Status> WebSocketSipAgent::unmute(SipCall call)
{
    return _setMuted(std::move(call), false);
}

namespace {

// Runs on the telephony thread; the promise is finished when the outcome is in.
QCoro::Task<> muteOnTelephonyThread(QPointer<SipCalls> calls, QString id, bool muted, std::shared_ptr<Status> outcome,
                                    std::shared_ptr<QPromise<void>> promise)
{
    // When the calls are already gone, the outcome keeps the error it was created with.
    if (calls)
        *outcome = co_await calls->setMuted(id, muted);
    promise->finish();
}

} // namespace

QCoro::Task<Status> WebSocketSipAgent::_setMuted(SipCall call, bool muted)
{
    if (!_activeRun || !_host)
        co_return Error{QStringLiteral("The phone is not running")};
    // As with call(): a thread that ends first finishes the promise by destroying it.
    auto outcome = std::make_shared<Status>(Error{QStringLiteral("The call ended")});
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        _host,
        [host = _host, run = _activeRun, id = call.id, muted, outcome, promise] {
            SipUserAgent *agent = host->agent(run);
            if (!agent) {
                // No agent for this run: the preset "The call ended" error becomes the answer.
                promise->finish();
                return;
            }
            // The returned task is dropped on purpose: the coroutine holds its own copies of the
            // arguments and goes on to finish the promise.
            muteOnTelephonyThread(&agent->calls(), id, muted, outcome, promise);
        },
        Qt::QueuedConnection);
    co_await done;
    co_return *outcome;
}

void WebSocketSipAgent::sendDtmf(const SipCall &call, QString tone)
{
    _onCalls([id = call.id, tone = std::move(tone)](SipCalls &calls) { calls.sendDtmf(id, tone); });
}

void WebSocketSipAgent::_onCalls(std::function<void(SipCalls &)> operation)
{
    if (!_activeRun || !_host)
        return;
    // Queued calls to one receiver run in the order they were posted, so an answer followed by a
    // hangup reaches the calls in that order.
    QMetaObject::invokeMethod(
        _host,
        [host = _host, run = _activeRun, operation = std::move(operation)] {
            if (SipUserAgent *agent = host->agent(run))
                operation(agent->calls());
        },
        Qt::QueuedConnection);
}

void WebSocketSipAgent::shutdown()
{
    // aboutToQuit, the post routine and the destructor may each come here; after the first has
    // joined the thread, the others return.
    if (!_thread.joinable())
        return;
    _activeRun = 0;
    _registered = false;
    SipTelephonyHost *host = _host;
    // Blocks the calling thread for up to 2000 + 500 = 2500 ms until the telephony thread signals
    // its end, and only then posts quitNow. The join that follows has no time limit.
    QMetaObject::invokeMethod(
        host, [host] { host->shutdown(quitWait); }, Qt::QueuedConnection);
    // The host ends the loop by itself within quitWait; past that it is told to.
    if (_threadDone.wait_for(quitWait + 500ms) == std::future_status::timeout)
        QMetaObject::invokeMethod(
            host, [host] { host->quitNow(); }, Qt::QueuedConnection);
    _thread.join();
    // The host was a local variable of the thread that has just ended; a later start sets a new
    // one.
    _host = nullptr;
}

void WebSocketSipAgent::_ensureThread()
{
    if (_thread.joinable())
        return;
    // Removing it first keeps the routine registered once, however many threads are started over
    // time.
    qRemovePostRoutine(shutdownLiveAgents);
    qAddPostRoutine(shutdownLiveAgents);
    std::promise<SipTelephonyHost *> ready;
    std::future<SipTelephonyHost *> host = ready.get_future();
    std::promise<void> done;
    _threadDone = done.get_future();
    _thread = std::thread([this, ready = std::move(ready), done = std::move(done)]() mutable {
        QThread::currentThread()->setObjectName(QStringLiteral("telephony"));
        {
            // Declared before the host, so it is destroyed after it and stays valid for the quit
            // callback the host holds.
            QEventLoop loop;
            SipTelephonyHost telephony(
                [this](quint64 run, SipAgentReport report) {
                    // This callback hands the report over by a queued call, so _registered and the
                    // listeners are used on the agent's own thread.
                    QMetaObject::invokeMethod(
                        this, [this, run, report = std::move(report)] { _deliver(run, report); }, Qt::QueuedConnection);
                },
                [&loop] { loop.quit(); }, _media ? _media : CallMediaModule::load());
            ready.set_value(&telephony);
            loop.exec();
        }
        // What the runs left for deletion goes on this thread too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Signalled after the host is destroyed and the deferred deletions are done, so the timed
        // wait in shutdown covers that work too.
        done.set_value();
    });
    // Waits until the host has been constructed on the new thread. Calls posted before its loop
    // runs stay queued until it does.
    _host = host.get();
}

void WebSocketSipAgent::_deliver(quint64 run, const SipAgentReport &report)
{
    if (run != _activeRun)
        return;
    // Updated before the listeners are told, so a listener that asks isRegistered() gets an answer
    // that agrees with the report.
    if (const auto *state = std::get_if<SipRegistrationState>(&report))
        _registered = *state == SipRegistrationState::Registered;
    // Walks a copy because a listener may add or remove listeners while it is called. The check
    // below skips one removed during this round; one added now first hears the next report.
    for (SipAgentListener *listener : QList(_listeners)) {
        if (!_listeners.contains(listener))
            continue;
        std::visit(Overloaded{
                       [listener](SipRegistrationState state) { listener->registrationStateChanged(state); },
                       [listener](SipTransportState state) { listener->transportStateChanged(state); },
                       [listener](const SipIncomingMessage &message) { listener->messageReceived(message); },
                       [listener](const SipCallReport &call) { listener->callStateChanged(call.call, call.state); },
                   },
                   report);
    }
}
