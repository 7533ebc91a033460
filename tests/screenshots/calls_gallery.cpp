/*
 * Builds the calls page in several states on top of a home screen, backed by a phone that talks to
 * a scripted SIP agent. Each builder hands a demo token, and where needed a script of call
 * reports, to one shared helper. The helper puts the phone in place, opens the page, lets both
 * settle and only then plays the script. The phone belongs to the returned app, so the stored
 * token and the application-wide phone instance are reset when the app is destroyed.
 */
#include "calls_gallery.h"

#include "modules/calls/calls_screen.h"
#include "modules/calls/services/phone_service.h"
#include "shared/local/cache_helper.h"
#include "shown_over_home.h"
#include "support/fake_sip_agent.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace {

// The screenshot's phone: installed as the application's while it lives,
// signed in with the demo user's token, which it puts back when it goes.
class GalleryPhone : public QObject {
public:
    // The earlier token is read in the initialiser list, before the body overwrites it.
    explicit GalleryPhone(const QString &token) : _stored(CacheHelper::getData(QStringLiteral("token")))
    {
        _agent.reportsOnStart = {SipRegistrationState::Registered};
        QCoro::waitFor(CacheHelper::saveData(QStringLiteral("token"), Json::fromQString(token)));
        PhoneService::setInstanceForTesting(&_phone);
    }
    ~GalleryPhone() override
    {
        // The instance is cleared while _phone still exists, since members are destroyed after
        // this body.
        PhoneService::setInstanceForTesting(nullptr);
        if (_stored.is_string())
            CacheHelper::saveData(QStringLiteral("token"), _stored);
        else
            CacheHelper::removeData(QStringLiteral("token"));
    }

    FakeSipAgent &agent() { return _agent; }
    PhoneService &phone() { return _phone; }

    // Until the page's own initialisation and the agent's reports are through.
    void settle()
    {
        QElapsedTimer waited;
        waited.start();
        // Runs for at least 150 ms even if initialisation ends sooner, and stops at 3000 ms even
        // if it never ends.
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        } while ((_phone.isInitializing() || waited.elapsed() < 150) && waited.elapsed() < 3000);
        FakeSipAgent::deliver();
    }

private:
    Json::Value _stored;
    FakeSipAgent _agent;
    // Declared after _agent, so it is built from a live agent and destroyed before it.
    PhoneService _phone{PhoneApiService(), _agent};
};

std::unique_ptr<QWidget> calls(ScreenshotContext &context, const QString &token,
                               const std::function<void(GalleryPhone &)> &state = {})
{
    // Must exist before CallsScreen is constructed, so that the page finds this phone as the
    // instance.
    auto *phone = new GalleryPhone(token);
    std::unique_ptr<MyApp> app = shownOverHome(context, new CallsScreen);
    phone->setParent(app.get());
    phone->settle();
    if (state) {
        state(*phone);
        FakeSipAgent::deliver();
    }
    return app;
}

const SipCall harborCall{QStringLiteral("call-1"), SipCallDirection::Incoming, QStringLiteral("Harbor Dental Group"),
                         QStringLiteral("+14165550142")};

} // namespace

std::unique_ptr<QWidget> callsScreen(ScreenshotContext &context)
{
    return calls(context, QStringLiteral("demo-dana-1"));
}

std::unique_ptr<QWidget> callsScreenInCall(ScreenshotContext &context)
{
    return calls(context, QStringLiteral("demo-dana-1"), [](GalleryPhone &phone) {
        phone.agent().reportCall(harborCall, SipCallState::Progress);
        phone.agent().reportCall(harborCall, SipCallState::Accepted);
        phone.agent().reportCall(harborCall, SipCallState::Confirmed);
        // The confirmed call has to reach the phone before the mute is toggled.
        FakeSipAgent::deliver();
        phone.phone().toggleMute();
    });
}

std::unique_ptr<QWidget> callsScreenIncoming(ScreenshotContext &context)
{
    // Stopping at Progress leaves the call unanswered; calls() delivers the report.
    return calls(context, QStringLiteral("demo-dana-1"),
                 [](GalleryPhone &phone) { phone.agent().reportCall(harborCall, SipCallState::Progress); });
}

std::unique_ptr<QWidget> callsScreenNoPbx(ScreenshotContext &context)
{
    return calls(context, QStringLiteral("demo-omar-1"));
}
