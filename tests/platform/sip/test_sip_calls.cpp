// Calls of one run of the SIP agent against the stand-in SIP server as the
// far end, on the test's thread with a hand-driven clock and a scripted
// media: the messages of outgoing and incoming dialogs, what each far-end
// script makes the agent report and send, hold, session refreshes,
// transfer, a second call, repeated requests and answers, mute and DTMF,
// and the media failing.
#include "demo_phone.h"
#include "platform/sip/sip_user_agent.h"
#include "sip_far_end.h"
#include "sip_test_fixture.h"
#include "stand_in_sip_server.h"
#include "support/fake_timer_source.h"
#include "support/recorders.h"
#include "support/scripted_call_media.h"

#include <QTest>

using namespace std::chrono_literals;

// Runs a SipUserAgent against a StandInSipServer and compares two logs: the call states the agent
// reports, kept in _calls, and the messages the server received, read through sent(). init()
// builds the server, clock and media log; startAgent() then registers the agent and clears the
// server's records, so what follows belongs to the calls. Server scripts must be set before the
// request they answer. Messages travel in real time while the event loop runs, but the agent's
// timers move only when advance() moves the clock, so a test can stand just before a deadline.
class TestSipCalls : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void outgoingInviteAndAck();
    void challengedInviteIsSentAgainWithCredentials();
    void reportSequences_data();
    void reportSequences();
    void incomingCallerIsNamed();
    void unacknowledgedAnswerIsResentThenHungUp();
    void callNeedsTheRegistration();
    void demoSipServerRefusesOtherNumbers();
    void callIsRefused_data();
    void callIsRefused();
    void answerOnlyRingsAnIncomingCall();
    void muteAndDtmfGoToTheMedia();
    void muteWhileRingingReachesTheMedia_data();
    void muteWhileRingingReachesTheMedia();
    void refreshWithoutOffer_data();
    void refreshWithoutOffer();
    void repeatedAnswerIsAcknowledgedAgain();
    void challengedByeIsSentAgainWithCredentials();
    void repeatedInviteGetsItsAnswerAgain();
    void mediaFailureHangsUp_data();
    void mediaFailureHangsUp();
    void audioStartReportsStream();
    void unavailableMediaFailsEveryCall();
    void stopHangsUpTheCall();
    void lostConnectionFailsTheCall();

private:
    // An empty factory means the scripted media writing to _media. Pass false for waitRegistered
    // when the server refuses the registration, as the wait would otherwise fail the test.
    void startAgent(CallMediaFactory media = {}, bool waitRegistered = true);
    void advance(std::chrono::milliseconds target);
    static void idle(int ms = 150) { QTest::qWait(ms); }
    // The call reports' states, in order.
    QStringList states() const;
    // What the agent sent beside REGISTER: request methods and response
    // statuses with their CSeq method ("200 BYE").
    QStringList sent() const;
    void placeCall(const QString &target = QStringLiteral("sip:1001@pbx.test"));
    void waitFor(const QString &state);
    // An incoming call from Harbor Dental, ringing.
    QByteArray ringIn();
    // A call in progress: outgoing answered, or incoming answered and acknowledged.
    QByteArray establish(bool incoming);
    // The call of the latest report, not of the first: after a second call has been reported, this
    // names the second one.
    QString callId() const { return _calls.isEmpty() ? QString() : _calls.last().first.id; }

    std::unique_ptr<ConsoleRecorder> _console;
    std::unique_ptr<FakeTimerSource> _timers;
    std::unique_ptr<StandInSipServer> _server;
    // Shared with the media objects made for calls, so that a test can still read the entries,
    // "close" among them, after the agent has dropped the media.
    std::shared_ptr<ScriptedCallMedia::Log> _media;
    // Built on a reference to *_timers, so it has to be destroyed before them.
    std::unique_ptr<SipUserAgent> _agent;
    QList<QPair<SipCall, SipCallState>> _calls;
    bool _registered = false;
};

// Everything is made anew for each test function, because Qt Test runs them all on one object. The
// new clock matters to the tests that advance to absolute times such as 32 s. A failed check here
// makes Qt Test skip the test function.
void TestSipCalls::init()
{
    _console = std::make_unique<ConsoleRecorder>();
    _timers = std::make_unique<FakeTimerSource>();
    _server = std::make_unique<StandInSipServer>();
    _server->addAccount("201", sipPassword);
    QVERIFY(_server->start() != 0);
    _media = std::make_shared<ScriptedCallMedia::Log>();
    _calls.clear();
}

// The agent goes first, while the server, the clock and the console recorder still exist. The
// short wait runs events left over from the teardown, so that their console output is recorded
// before it is searched. The timers go after the agent that uses them.
void TestSipCalls::cleanup()
{
    _agent.reset();
    _server.reset();
    QTest::qWait(10);
    // Checked after each test: whatever the scenario logged, the account's password must not be in
    // it.
    QVERIFY(!_console->containsText(sipPassword));
    _console.reset();
    _timers.reset();
}

void TestSipCalls::startAgent(CallMediaFactory media, bool waitRegistered)
{
    const Result<SipAccount> account = SipAccount::fromSettings(sipSettings(_server->url()));
    QVERIFY(account);
    _agent = std::make_unique<SipUserAgent>(account.value(), *_timers,
                                            media ? std::move(media) : ScriptedCallMedia::factory(_media));
    // Cleared before connecting, since the member keeps its value from the previous test and would
    // satisfy the wait below at once.
    _registered = false;
    connect(_agent.get(), &SipUserAgent::registrationStateChanged, this,
            [this](SipRegistrationState state) { _registered = state == SipRegistrationState::Registered; });
    // Agent and test share a thread, so this runs inside the agent's emit. Tests rely on that when
    // they read _calls directly after an action, without waiting. Both connections are made before
    // start(), so no report is missed.
    connect(_agent.get(), &SipUserAgent::callStateChanged, this, [this](const SipCall &call, SipCallState state) {
        _calls.append({call, state});
    });
    _agent->start();
    if (!waitRegistered)
        return;
    QTRY_VERIFY(_registered);
    // Drops the registration exchange, so that request counts in the tests start from zero.
    _server->clearRecords();
}

// Moves the clock in steps of at most 500 ms and lets the event loop run after each, so that
// messages sent by one timer are handled before the next step. From 0 to 1300 ms it stops at 500,
// 1000 and 1300. A target that is not ahead of the clock does nothing.
void TestSipCalls::advance(std::chrono::milliseconds target)
{
    while (_timers->now() < target) {
        _timers->advanceTo(std::min<std::chrono::milliseconds>(_timers->now() + 500ms, target));
        QTest::qWait(5);
    }
}

QStringList TestSipCalls::states() const
{
    QStringList out;
    for (const auto &[call, state] : _calls)
        out.append(identifierText(state));
    return out;
}

// Lists messages in the order the server received them. One that could not be parsed stays in as
// "unreadable", so it breaks a comparison instead of vanishing. A request gives its bare method, a
// response its status and CSeq method. The final removal matches whole entries, so a registration
// refresh in the middle of a call does not disturb the expected lists.
QStringList TestSipCalls::sent() const
{
    QStringList out;
    for (const SipServerRecord &record : _server->records()) {
        if (!record.message)
            out.append(QStringLiteral("unreadable"));
        else if (record.message->isRequest)
            out.append(QString::fromLatin1(record.message->method));
        else
            out.append(QString::number(record.status()) + QLatin1Char(' ') +
                       QString::fromLatin1(record.message->cseqMethod));
    }
    out.removeAll(QStringLiteral("REGISTER"));
    return out;
}

// Checks that the agent accepted the call but does not wait for anything: the answer script has to
// be in place already, and the caller waits for the state it needs.
void TestSipCalls::placeCall(const QString &target)
{
    QVERIFY(_agent->call(target, SipCallOptions()));
}

// Passes if the state was reported at any time since the test began, by any call, even if others
// followed. It therefore cannot wait for a second HELD or for the PROGRESS of a second call.
void TestSipCalls::waitFor(const QString &state)
{
    QTRY_VERIFY2(states().contains(state), qPrintable(states().join(", ")));
}

// Returns the id under which the server addresses this call later, in sendCancel(), sendInDialog()
// or responsesTo(). It is the same text as the agent's call id.
QByteArray TestSipCalls::ringIn()
{
    const QByteArray id = _server->sendInvite(harborDental, ScriptedCallMedia::offer("sendrecv"));
    [&] { waitFor(QStringLiteral("PROGRESS")); }();
    return id;
}

// Both ways end at CONFIRMED and return the id that the server's functions take. An incoming call
// gets there when the server acknowledges the 200, so this does not fit a test that has turned
// acknowledging off.
QByteArray TestSipCalls::establish(bool incoming)
{
    if (incoming) {
        const QByteArray id = ringIn();
        _agent->calls().answer(callId(), SipCallOptions());
        [&] { waitFor(QStringLiteral("CONFIRMED")); }();
        return id;
    }
    _server->script("INVITE", {farEndAnswer()});
    placeCall();
    [&] { waitFor(QStringLiteral("CONFIRMED")); }();
    return callId().toUtf8();
}

void TestSipCalls::outgoingInviteAndAck()
{
    startAgent();
    _server->script("INVITE", {farEndAnswer()});
    placeCall();
    waitFor(QStringLiteral("CONFIRMED"));
    QTRY_COMPARE(_server->requests("ACK").size(), 1);

    const SipServerRecord invite = _server->requests("INVITE").first();
    QVERIFY(invite.text.startsWith("INVITE sip:1001@pbx.test SIP/2.0\r\n"));
    const OsipMessage &request = *invite.message;
    QCOMPARE(request.from.displayName, QStringLiteral("Dana \"D\" Whitfield"));
    QCOMPARE(request.from.uri, QByteArray("sip:201@pbx.test"));
    QVERIFY(!request.from.param("tag").isEmpty());
    QCOMPARE(request.to.uri, QByteArray("sip:1001@pbx.test"));
    // No To tag yet: the far end supplies it with its answer, and the ACK below must carry it.
    QVERIFY(request.to.param("tag").isEmpty());
    QCOMPARE(request.contacts.size(), 1);
    // The Contact uses the host the agent put in its Via, and names the WebSocket transport.
    QVERIFY(request.contacts.first().uri.startsWith("sip:201@" + request.vias.first().host));
    QVERIFY(request.contacts.first().uri.endsWith(";transport=ws"));
    QCOMPARE(request.contentType, QByteArray("application/sdp"));
    QCOMPARE(request.body, ScriptedCallMedia::offerSdp);
    QCOMPARE(request.cseqNumber, QByteArray("1"));
    QCOMPARE(request.callId, callId().toUtf8());

    // The ACK goes to the 200's Contact along the Record-Route reversed.
    const OsipMessage ack = *_server->requests("ACK").first().message;
    QCOMPARE(ack.requestUri, QByteArray("sip:1001@10.0.0.5:5060;transport=ws"));
    QCOMPARE(ack.routes.size(), 2);
    QCOMPARE(ack.routes.at(0).uri, QByteArray("sip:core.pbx.test;lr"));
    QCOMPARE(ack.routes.at(1).uri, QByteArray("sip:edge.pbx.test;lr"));
    // The ACK repeats the INVITE's number instead of taking a new one, which is why the BYE below
    // is number 2 and not 3.
    QCOMPARE(ack.cseqNumber, QByteArray("1"));
    QCOMPARE(ack.from.param("tag"), request.from.param("tag"));
    QVERIFY(!ack.to.param("tag").isEmpty());
    // The media made the offer that went out in the INVITE and then took the SDP of the 200;
    // nothing else was asked of it.
    QCOMPARE(_media->entries(), (QStringList{"offer", "apply"}));

    // The BYE takes the same route.
    _agent->calls().hangup(callId());
    QTRY_COMPARE(_server->requests("BYE").size(), 1);
    const OsipMessage bye = *_server->requests("BYE").first().message;
    QCOMPARE(bye.requestUri, ack.requestUri);
    QCOMPARE(bye.routes.size(), 2);
    QCOMPARE(bye.routes.at(0).uri, QByteArray("sip:core.pbx.test;lr"));
    QCOMPARE(bye.cseqNumber, QByteArray("2"));
    QCOMPARE(bye.to.param("tag"), ack.to.param("tag"));
    QVERIFY(_server->parseFailures().isEmpty());
}

void TestSipCalls::challengedInviteIsSentAgainWithCredentials()
{
    startAgent();
    // Answers are used up in order: the first INVITE gets the 407, the repeated one rings and is
    // answered.
    _server->script("INVITE", {SipServerAnswer::proxyChallenge(), farEndAnswer()});
    placeCall();
    waitFor(QStringLiteral("CONFIRMED"));
    const QList<SipServerRecord> invites = _server->requests("INVITE");
    QCOMPARE(invites.size(), 2);
    const OsipMessage &first = *invites.at(0).message;
    const OsipMessage &second = *invites.at(1).message;
    QVERIFY(first.proxyAuthorizations.isEmpty());
    // The second INVITE belongs to the same call, so Call-ID and From tag stay, but it is a new
    // transaction: the CSeq goes from 1 to 2 and the Via branch changes.
    QCOMPARE(second.callId, first.callId);
    QCOMPARE(second.from.param("tag"), first.from.param("tag"));
    QCOMPARE(second.cseqNumber, QByteArray("2"));
    QVERIFY(second.vias.first().param("branch") != first.vias.first().param("branch"));
    QCOMPARE(second.proxyAuthorizations.size(), 1);
    QCOMPARE(second.proxyAuthorizations.first().username, QByteArray("201"));
    QCOMPARE(second.proxyAuthorizations.first().uri, QByteArray("sip:1001@pbx.test"));
    // The server's own computation of the digest is the reference, so the test needs no fixed
    // nonce or hash.
    QCOMPARE(second.proxyAuthorizations.first().response, invites.at(1).expectedResponse);
    QVERIFY(invites.at(1).credentialsValid);
    // The 407 was acknowledged within its transaction.
    const OsipMessage ack = *_server->requests("ACK").first().message;
    // The ACK of a refusal is part of the refused INVITE's transaction and must reuse its CSeq
    // number and branch. With those of the second INVITE the server could not match it to the 407.
    QCOMPARE(ack.cseqNumber, QByteArray("1"));
    QCOMPARE(ack.vias.first().param("branch"), first.vias.first().param("branch"));
    // The challenge stays invisible to listeners: NEW and CONNECTING appear once although two
    // INVITEs went out.
    QCOMPARE(states(), (QStringList{"NEW", "CONNECTING", "PROGRESS", "ACCEPTED", "CONFIRMED"}));
}

// The script column selects the branch that reportSequences() plays. The other two are complete
// lists compared in order: the states reported, and what sent() returns. Messages of the far end
// do not appear, so an incoming call shows its responses but not the INVITE or ACK that caused
// them.
void TestSipCalls::reportSequences_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QStringList>("messages");

    const QStringList inCall{"NEW", "CONNECTING", "PROGRESS", "ACCEPTED", "CONFIRMED"};
    const QStringList incoming{"NEW", "PROGRESS", "ACCEPTED", "CONFIRMED"};
    QTest::newRow("answered") << "answered" << inCall << QStringList{"INVITE", "ACK"};
    QTest::newRow("180 and 183: one progress") << "183" << inCall << QStringList{"INVITE", "ACK"};
    // A refusal goes from CONNECTING straight to FAILED, and is still acknowledged.
    QTest::newRow("486") << "486" << QStringList{"NEW", "CONNECTING", "FAILED"} << QStringList{"INVITE", "ACK"};
    QTest::newRow("603") << "603" << QStringList{"NEW", "CONNECTING", "FAILED"} << QStringList{"INVITE", "ACK"};
    QTest::newRow("407 then answered") << "407" << inCall << QStringList{"INVITE", "ACK", "INVITE", "ACK"};
    // One INVITE and nothing more: it is not repeated while unanswered, and without an answer
    // there is nothing to acknowledge.
    QTest::newRow("no answer in 32 s") << "silent" << QStringList{"NEW", "CONNECTING", "FAILED"}
                                       << QStringList{"INVITE"};
    QTest::newRow("our hang-up while ringing")
        << "cancel" << QStringList{"NEW", "CONNECTING", "PROGRESS", "ENDED"} << QStringList{"INVITE", "CANCEL", "ACK"};
    // A 100 alone reports nothing, so PROGRESS is missing here, unlike in the row above.
    QTest::newRow("our hang-up before any answer")
        << "early cancel" << QStringList{"NEW", "CONNECTING", "ENDED"} << QStringList{"INVITE", "CANCEL", "ACK"};
    QTest::newRow("our hang-up in the call")
        << "bye" << inCall + QStringList{"ENDED"} << QStringList{"INVITE", "ACK", "BYE"};
    QTest::newRow("the peer's BYE") << "peer bye" << inCall + QStringList{"ENDED"}
                                    << QStringList{"INVITE", "ACK", "200 BYE"};
    // Three re-INVITEs get three 200s but make two reports, because the refresh in the middle
    // leaves the call held as it was.
    QTest::newRow("re-INVITE sendonly, refresh, sendrecv")
        << "hold" << inCall + QStringList{"HELD", "RESUMED"}
        << QStringList{"INVITE", "ACK", "200 INVITE", "200 INVITE", "200 INVITE"};
    QTest::newRow("UPDATE inactive") << "update" << inCall + QStringList{"HELD"}
                                     << QStringList{"INVITE", "ACK", "200 UPDATE"};
    // The transfer request is reported to the listener but declined on the wire with 603, and the
    // call itself goes on.
    QTest::newRow("REFER") << "refer" << inCall + QStringList{"TRANSFER"} << QStringList{"INVITE", "ACK", "603 REFER"};
    // The second caller is told busy and never reported; the list of states is that of the first
    // call alone.
    QTest::newRow("a second INVITE") << "second" << inCall << QStringList{"INVITE", "ACK", "486 INVITE"};

    QTest::newRow("incoming answered") << "incoming" << incoming
                                       << QStringList{"100 INVITE", "180 INVITE", "200 INVITE"};
    QTest::newRow("incoming, our hang-up before answering")
        << "incoming decline" << QStringList{"NEW", "PROGRESS", "ENDED"}
        << QStringList{"100 INVITE", "180 INVITE", "603 INVITE"};
    // The order counts: the CANCEL is answered first, then the INVITE it cancels gets its 487.
    QTest::newRow("incoming, the peer's CANCEL") << "incoming cancel" << QStringList{"NEW", "PROGRESS", "ENDED"}
                                                 << QStringList{"100 INVITE", "180 INVITE", "200 CANCEL", "487 INVITE"};
    QTest::newRow("incoming, the peer's BYE") << "incoming peer bye" << incoming + QStringList{"ENDED"}
                                              << QStringList{"100 INVITE", "180 INVITE", "200 INVITE", "200 BYE"};
    QTest::newRow("incoming, our hang-up in the call") << "incoming bye" << incoming + QStringList{"ENDED"}
                                                       << QStringList{"100 INVITE", "180 INVITE", "200 INVITE", "BYE"};
    QTest::newRow("incoming, re-INVITE sendonly")
        << "incoming hold" << incoming + QStringList{"HELD"}
        << QStringList{"100 INVITE", "180 INVITE", "200 INVITE", "200 INVITE"};
}

// Each branch plays its script up to the last expected report; the shared end compares states and
// messages. A new row needs a branch here. Otherwise a name starting with "incoming" is played as
// a plain answered call, and another name as an outgoing call with nothing further done.
void TestSipCalls::reportSequences()
{
    QFETCH(QString, script);
    QFETCH(QStringList, reports);
    QFETCH(QStringList, messages);
    startAgent();

    if (script == QLatin1String("486") || script == QLatin1String("603")) {
        // The script's name is the status itself: "486" is sent as 486.
        _server->script("INVITE", {SipServerAnswer::respond(script.toInt(), "Refused")});
        placeCall();
        waitFor(QStringLiteral("FAILED"));
    } else if (script == QLatin1String("183")) {
        // Three provisional answers reach the agent, this 180, the 183 and the 180 that opens
        // farEndAnswer(), yet the row expects a single PROGRESS.
        _server->script("INVITE", {SipServerAnswer::respond(180, "Ringing")
                                       .then(SipServerAnswer::respond(183, "Session Progress").after(10ms))
                                       .then(farEndAnswer())});
        placeCall();
        waitFor(QStringLiteral("CONFIRMED"));
    } else if (script == QLatin1String("407")) {
        _server->script("INVITE", {SipServerAnswer::proxyChallenge(), farEndAnswer()});
        placeCall();
        waitFor(QStringLiteral("CONFIRMED"));
    } else if (script == QLatin1String("silent")) {
        _server->script("INVITE", {SipServerAnswer::silence()});
        placeCall();
        // The INVITE must have arrived before the clock moves, so that the agent's 32 s have begun
        // at the current time.
        QTRY_COMPARE(_server->requests("INVITE").size(), 1);
        // One millisecond short of the limit the call must still be waiting; the next step reaches
        // it exactly. Together they pin the timeout to 32 s.
        advance(31999ms);
        QCOMPARE(states(), (QStringList{"NEW", "CONNECTING"}));
        advance(32s);
        waitFor(QStringLiteral("FAILED"));
    } else if (script == QLatin1String("cancel")) {
        _server->script("INVITE", {SipServerAnswer::respond(180, "Ringing").then(SipServerAnswer::silence())});
        placeCall();
        waitFor(QStringLiteral("PROGRESS"));
        _agent->calls().hangup(callId());
        waitFor(QStringLiteral("ENDED"));
    } else if (script == QLatin1String("early cancel")) {
        // The 100 is held back for 300 ms of real time. The hang-up falls before it and the check
        // 100 ms later, so the CANCEL can go out only after that check.
        _server->script("INVITE",
                        {SipServerAnswer::respond(100, "Trying").after(300ms).then(SipServerAnswer::silence())});
        placeCall();
        waitFor(QStringLiteral("CONNECTING"));
        _agent->calls().hangup(callId());
        // No CANCEL before a provisional answer came.
        idle(100);
        QVERIFY(_server->requests("CANCEL").isEmpty());
        waitFor(QStringLiteral("ENDED"));
    } else if (script.startsWith(QLatin1String("incoming"))) {
        const QByteArray id = ringIn();
        if (script == QLatin1String("incoming decline")) {
            _agent->calls().hangup(callId());
        } else if (script == QLatin1String("incoming cancel")) {
            QVERIFY(_server->sendCancel(id));
        } else {
            _agent->calls().answer(callId(), SipCallOptions());
            waitFor(QStringLiteral("CONFIRMED"));
            if (script == QLatin1String("incoming peer bye"))
                QVERIFY(_server->sendInDialog(id, "BYE"));
            else if (script == QLatin1String("incoming bye"))
                _agent->calls().hangup(callId());
            else if (script == QLatin1String("incoming hold"))
                QVERIFY(
                    _server->sendInDialog(id, "INVITE", ScriptedCallMedia::offer("sendonly", 2), "application/sdp"));
        }
        if (script != QLatin1String("incoming"))
            waitFor(reports.last());
    } else {
        const QByteArray id = establish(false);
        if (script == QLatin1String("bye")) {
            _agent->calls().hangup(callId());
        } else if (script == QLatin1String("peer bye")) {
            QVERIFY(_server->sendInDialog(id, "BYE"));
        } else if (script == QLatin1String("hold")) {
            QVERIFY(_server->sendInDialog(id, "INVITE", ScriptedCallMedia::offer("sendonly", 2), "application/sdp"));
            waitFor(QStringLiteral("HELD"));
            // A refresh with the same SDP is answered alike and reports nothing.
            QVERIFY(_server->sendInDialog(id, "INVITE", ScriptedCallMedia::offer("sendonly", 2), "application/sdp"));
            // Waits for the answer to the refresh before sending the next offer, so that two
            // re-INVITEs are never open at once. There is no report to wait for, so the 200s are
            // counted.
            QTRY_COMPARE(_server->responsesTo(id, "INVITE").size(), 2);
            QVERIFY(_server->sendInDialog(id, "INVITE", ScriptedCallMedia::offer("sendrecv", 3), "application/sdp"));
        } else if (script == QLatin1String("update")) {
            QVERIFY(_server->sendInDialog(id, "UPDATE", ScriptedCallMedia::offer("inactive", 2), "application/sdp"));
        } else if (script == QLatin1String("refer")) {
            QVERIFY(_server->sendInDialog(id, "REFER", {}, {}, {{"Refer-To", "<sip:1002@pbx.test>"}}));
        } else if (script == QLatin1String("second")) {
            const QByteArray second = _server->sendInvite(harborDental, ScriptedCallMedia::offer("sendrecv"));
            // The refused second call is not reported, so its response is the sign that it was
            // handled.
            QTRY_VERIFY(_server->responseTo(second).has_value());
        }
        if (script != QLatin1String("answered") && script != QLatin1String("second"))
            waitFor(reports.last());
    }
    // Waits for the messages first, then idles and compares again. The wait alone would pass at
    // the moment the lists match and miss a surplus message or report arriving just after.
    QTRY_VERIFY2(sent() == messages, qPrintable(sent().join(", ")));
    idle();
    QCOMPARE(states(), reports);
    QCOMPARE(sent(), messages);
    // Every report is of the one call.
    for (const auto &[call, state] : std::as_const(_calls))
        QCOMPARE(call.id, _calls.first().first.id);
    QVERIFY(_server->parseFailures().isEmpty());
}

void TestSipCalls::incomingCallerIsNamed()
{
    startAgent();
    const QByteArray id = ringIn();
    const SipCall call = _calls.last().first;
    QCOMPARE(call.id, QString::fromLatin1(id));
    QVERIFY(call.isIncoming());
    QCOMPARE(call.remoteDisplayName, QStringLiteral("Harbor Dental"));
    // The identity is the user part of the From address, without scheme and host.
    QCOMPARE(call.remoteIdentity, QStringLiteral("+14165550142"));

    // The answer carries the media's answer to the offer, and our tag.
    _agent->calls().answer(callId(), SipCallOptions());
    waitFor(QStringLiteral("CONFIRMED"));
    const QList<SipServerRecord> answers = _server->responsesTo(id, "INVITE");
    const OsipMessage &ok = *answers.last().message;
    QCOMPARE(ok.status, 200);
    QCOMPARE(ok.contentType, QByteArray("application/sdp"));
    QVERIFY(ok.body.contains("m=audio 40002"));
    QCOMPARE(ok.contacts.size(), 1);
    // The responses are 100, 180 and 200, so index 1 is the 180. A different tag in the 200 would
    // tell the caller that another endpoint had answered.
    QCOMPARE(ok.to.param("tag"), answers.at(1).message->to.param("tag")); // that of the 180
    QVERIFY(!ok.to.param("tag").isEmpty());
    QCOMPARE(_media->entries(), QStringList{"answer sendrecv"});

    // An outgoing call names the callee by the To's user part.
    _agent->calls().hangup(callId());
    waitFor(QStringLiteral("ENDED"));
    _server->script("INVITE", {farEndAnswer()});
    // The escapes are decoded for display: %2B becomes "+" and %20 a blank, giving "+1 555". The
    // report is read without a wait because NEW comes from within call().
    placeCall(QStringLiteral("sip:%2B1%20555@pbx.test"));
    QCOMPARE(_calls.last().first.remoteIdentity, QStringLiteral("+1 555"));
    QVERIFY(!_calls.last().first.isIncoming());
    QCOMPARE(_calls.last().first.remoteDisplayName, QString());
}

void TestSipCalls::unacknowledgedAnswerIsResentThenHungUp()
{
    // Without the server's ACK the call stays at ACCEPTED and the agent has to keep resending its
    // 200.
    _server->setAcknowledgeAnswers(false);
    startAgent();
    const QByteArray id = ringIn();
    _agent->calls().answer(callId(), SipCallOptions());
    waitFor(QStringLiteral("ACCEPTED"));
    // Counts the 200s alone by leaving out the 100 and the 180 that came before.
    const auto oks = [&] { return int(_server->responsesTo(id, "INVITE").size()) - 2; };
    QTRY_COMPARE(oks(), 1);
    // Again after 0.5, 1, 2 and 4 s, then every 4 s.
    const QList<std::chrono::milliseconds> resent{500ms,   1500ms,  3500ms,  7500ms,  11500ms,
                                                  15500ms, 19500ms, 23500ms, 27500ms, 31500ms};
    int expected = 1;
    for (const std::chrono::milliseconds at : resent) {
        // Nothing may be sent a millisecond early; the pause gives a premature 200 time to show up
        // before the count is compared.
        advance(at - 1ms);
        idle(30);
        QCOMPARE(oks(), expected);
        advance(at);
        ++expected;
        QTRY_COMPARE(oks(), expected);
    }
    QVERIFY(_server->requests("BYE").isEmpty());
    advance(32s);
    QTRY_COMPARE(_server->requests("BYE").size(), 1);
    QCOMPARE(states(), (QStringList{"NEW", "PROGRESS", "ACCEPTED", "ENDED"}));
    // Beyond 35.5 s, when another 200 would have been due. The count stays at 11, the first and
    // ten repeats, so the hang-up also ended the resending.
    advance(40s);
    idle();
    QCOMPARE(oks(), expected);
}

void TestSipCalls::callNeedsTheRegistration()
{
    _server->scriptAlways("REGISTER", SipServerAnswer::respond(403, "Forbidden"));
    startAgent({}, false);
    QTRY_COMPARE(_server->requests("REGISTER").size(), 1);
    // Real time for the 403 to travel back, so that the first call() meets a refused registration
    // and the second, below, a lost connection.
    QTest::qWait(100);
    QVERIFY(!_agent->call(QStringLiteral("sip:1001@pbx.test"), SipCallOptions()));
    _server->dropConnections();
    QVERIFY(!_agent->call(QStringLiteral("sip:1001@pbx.test"), SipCallOptions()));
    idle();
    QVERIFY(_server->requests("INVITE").isEmpty());
    // A refused call leaves no trace: not even NEW is reported.
    QVERIFY(_calls.isEmpty());
}

void TestSipCalls::demoSipServerRefusesOtherNumbers()
{
    // Replaces the server from init() before startAgent(), which reads the URL of whichever server
    // is in place. The account must be added again, as it belonged to the old one.
    _server = std::make_unique<StandInSipServer>();
    configureDemoSipServer(*_server);
    _server->addAccount("201", sipPassword);
    QVERIFY(_server->start() != 0);
    startAgent();
    // Only the front desk (1002, with the audio engine) answers there.
    placeCall();
    // Waits for a count of reports, since placeCall() dials 1001 and three states are the whole
    // life of a refused call.
    QTRY_COMPARE_WITH_TIMEOUT(states().size(), 3, 5000);
    QCOMPARE(states(), (QStringList{"NEW", "CONNECTING", "FAILED"}));
    QCOMPARE(_server->requests("INVITE").size(), 1);
}

void TestSipCalls::callIsRefused_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("inCall");
    // The line break would end the request line and start a header of the caller's choosing if the
    // address were copied into the INVITE.
    QTest::newRow("a header in the address") << "sip:1001@pbx.test\r\nX: 1" << false;
    // Appended as a QChar, because a NUL inside a plain literal would end the string there and
    // leave a valid address.
    QTest::newRow("NUL") << QStringLiteral("sip:1001@pbx.test") + QChar(0) << false;
    QTest::newRow("a blank") << "sip:bad uri" << false;
    QTest::newRow("not a SIP address") << "1001" << false;
    // The bracket would close the <...> around the address in the To header early.
    QTest::newRow("an angle bracket") << "sip:1001>;x@pbx.test" << false;
    // The address is valid; the call in progress is the sole reason to refuse it.
    QTest::newRow("during a call") << "sip:1002@pbx.test" << true;
}

// A refusal must be silent: call() returns false, and neither a message nor a report is added to
// what was there before.
void TestSipCalls::callIsRefused()
{
    QFETCH(QString, target);
    QFETCH(bool, inCall);
    startAgent();
    if (inCall)
        establish(false);
    const QStringList before = sent();
    const qsizetype reports = _calls.size();
    QVERIFY(!_agent->call(target, SipCallOptions()));
    idle();
    QCOMPARE(sent(), before);
    QCOMPARE(_calls.size(), reports);
}

void TestSipCalls::answerOnlyRingsAnIncomingCall()
{
    startAgent();
    _server->script("INVITE", {SipServerAnswer::respond(180, "Ringing").then(SipServerAnswer::silence())});
    placeCall();
    waitFor(QStringLiteral("PROGRESS"));
    // answer() on an outgoing call that rings has no effect; the server still sees the lone
    // INVITE.
    _agent->calls().answer(callId(), SipCallOptions());
    idle();
    QCOMPARE(sent(), QStringList{"INVITE"});
    _agent->calls().hangup(callId());
    waitFor(QStringLiteral("ENDED"));

    const QByteArray id = ringIn();
    _agent->calls().answer(QStringLiteral("another call"), SipCallOptions());
    // The pause also lets the new INVITE arrive: the first call has already reported PROGRESS, the
    // state ringIn() waits for. After it, callId() names the incoming call.
    idle();
    QCOMPARE(_server->responsesTo(id, "INVITE").size(), 2);
    _agent->calls().answer(callId(), SipCallOptions());
    waitFor(QStringLiteral("CONFIRMED"));
    _agent->calls().answer(callId(), SipCallOptions());
    idle();
    // 100, 180 and one 200: answering a confirmed call again sends nothing.
    QCOMPARE(_server->responsesTo(id, "INVITE").size(), 3);
}

void TestSipCalls::muteAndDtmfGoToTheMedia()
{
    startAgent();
    establish(true);
    // Drops the entry made when the call was answered, so that the comparison below starts at
    // "mute".
    _media->clear();
    QVERIFY(QCoro::waitFor(_agent->calls().setMuted(callId(), true)));
    QVERIFY(QCoro::waitFor(_agent->calls().setMuted(callId(), false)));
    // One character out of 0-9, * and # gets through. "A", the empty text and "12" are dropped,
    // the last not split into two tones, and so is an Arabic-Indic digit, which Unicode counts as
    // a digit.
    for (const char *tone : {"5", "*", "#", "0", "A", "12", "", "٣"})
        _agent->calls().sendDtmf(callId(), QString::fromUtf8(tone));
    _agent->calls().sendDtmf(QStringLiteral("another call"), QStringLiteral("7"));
    QTRY_COMPARE(_media->entries(), (QStringList{"mute", "unmute", "dtmf 5", "dtmf *", "dtmf #", "dtmf 0"}));
    // An answered incoming call has four states, NEW to CONFIRMED, so mid(4) leaves what came
    // after.
    QCOMPARE(states().mid(4), (QStringList{"MUTED", "UNMUTED"}));

    // A media that does not confirm changes no state, and says why.
    _media->setFailure(QStringLiteral("mute"), QStringLiteral("no microphone"));
    QCOMPARE(QCoro::waitFor(_agent->calls().setMuted(callId(), true)).error(), QStringLiteral("no microphone"));
    QVERIFY(!QCoro::waitFor(_agent->calls().setMuted(QStringLiteral("another call"), true)));
    idle();
    QCOMPARE(states().mid(4), (QStringList{"MUTED", "UNMUTED"}));
}

void TestSipCalls::muteWhileRingingReachesTheMedia_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("reports");
    QTest::newRow("kept") << false << QStringList{"NEW", "PROGRESS", "ACCEPTED", "CONFIRMED"};
    // The button must not read "Unmute" over an open microphone.
    QTest::newRow("refused by the new media")
        << true << QStringList{"NEW", "PROGRESS", "UNMUTED", "ACCEPTED", "CONFIRMED"};
}

void TestSipCalls::muteWhileRingingReachesTheMedia()
{
    QFETCH(bool, refused);
    QFETCH(QStringList, reports);
    startAgent();
    ringIn();
    QVERIFY(QCoro::waitFor(_agent->calls().setMuted(callId(), true)));
    // The call has no media while it rings, so the mute is accepted and remembered by the call,
    // and reaches the media once answering creates it.
    QVERIFY(_media->entries().isEmpty());
    if (refused)
        _media->setFailure(QStringLiteral("mute"), QStringLiteral("no microphone"));
    _agent->calls().answer(callId(), SipCallOptions());
    waitFor(QStringLiteral("CONFIRMED"));
    // Muted before the answer is made, so the stream starts muted.
    QCOMPARE(_media->entries(), (QStringList{"mute", "answer sendrecv"}));
    QCOMPARE(states(), reports);
}

// The answerInAck column is the SDP the server puts in its ACK, empty for none. The media column
// lists what is asked of the media after the call was established: nothing when the ACK brings no
// answer, which must leave the call as it was.
void TestSipCalls::refreshWithoutOffer_data()
{
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("answerInAck");
    QTest::addColumn<QStringList>("media");
    QTest::addColumn<QStringList>("reports");

    const QStringList inCall{"NEW", "CONNECTING", "PROGRESS", "ACCEPTED", "CONFIRMED"};
    const QStringList incoming{"NEW", "PROGRESS", "ACCEPTED", "CONFIRMED"};
    QTest::newRow("UPDATE") << false << QByteArray("UPDATE") << QByteArray() << QStringList{} << inCall;
    QTest::newRow("re-INVITE, the ACK answers")
        << false << QByteArray("INVITE") << ScriptedCallMedia::offer("sendrecv", 2)
        << QStringList{"renegotiate sendrecv"} << inCall;
    QTest::newRow("re-INVITE, the ACK puts us on hold")
        << true << QByteArray("INVITE") << ScriptedCallMedia::offer("sendonly", 2)
        << QStringList{"renegotiate sendonly"} << incoming + QStringList{"HELD"};
    QTest::newRow("re-INVITE, an ACK without SDP")
        << false << QByteArray("INVITE") << QByteArray() << QStringList{} << inCall;
}

void TestSipCalls::refreshWithoutOffer()
{
    QFETCH(bool, incoming);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, answerInAck);
    QFETCH(QStringList, media);
    QFETCH(QStringList, reports);
    startAgent();
    const QByteArray id = establish(incoming);
    _media->clear();
    // Set after establish(), so that it concerns the ACK of the re-INVITE and not that of the
    // call's first answer.
    _server->setAnswerInAck(answerInAck);
    QVERIFY(_server->sendInDialog(id, method));
    // For an incoming call the first INVITE's 100, 180 and 200 are counted too, so the re-INVITE's
    // 200 is the fourth. An outgoing call has no earlier responses from the agent, and an UPDATE
    // is counted by its own method.
    QTRY_COMPARE(_server->responsesTo(id, method).size(), incoming && method == "INVITE" ? 4 : 1);
    const OsipMessage ok = *_server->responsesTo(id, method).last().message;
    QCOMPARE(ok.status, 200);
    if (method == "UPDATE") {
        // A 2xx to an UPDATE carries no offer.
        QVERIFY(ok.body.isEmpty());
        QVERIFY(ok.contentType.isEmpty());
    } else {
        // Our offer, answered in the ACK.
        QCOMPARE(ok.contentType, QByteArray("application/sdp"));
        QVERIFY(ok.body.contains("m=audio"));
    }
    QTRY_COMPARE(_media->entries(), media);
    idle();
    // Compared again after the pause, because an empty expected list matches the wait above
    // immediately.
    QCOMPARE(_media->entries(), media);
    QCOMPARE(states(), reports);

    // The call goes on: a later offer is answered as usual.
    const bool held = reports.contains(QStringLiteral("HELD"));
    QVERIFY(_server->sendInDialog(id, "UPDATE", ScriptedCallMedia::offer(held ? "sendrecv" : "inactive", 3),
                                  "application/sdp"));
    waitFor(held ? QStringLiteral("RESUMED") : QStringLiteral("HELD"));
}

void TestSipCalls::repeatedAnswerIsAcknowledgedAgain()
{
    startAgent();
    const QByteArray id = establish(false);
    QTRY_COMPARE(_server->requests("ACK").size(), 1);
    // The 200 came again after the INVITE's transaction ended: each gets the ACK again.
    QVERIFY(_server->resendInviteAnswer(id));
    QVERIFY(_server->resendInviteAnswer(id));
    QTRY_COMPARE(_server->requests("ACK").size(), 3);
    const QList<SipServerRecord> acks = _server->requests("ACK");
    // The repeats are the same ACK, down to the branch, not new ones built for each 200. One from
    // the first answer and two from the resends make three.
    for (const SipServerRecord &ack : acks) {
        QCOMPARE(ack.message->cseqNumber, QByteArray("1"));
        QCOMPARE(ack.message->vias.first().param("branch"), acks.first().message->vias.first().param("branch"));
        QCOMPARE(ack.message->to.param("tag"), acks.first().message->to.param("tag"));
    }
    idle();
    QCOMPARE(_server->requests("ACK").size(), 3);
    QVERIFY(_server->requests("BYE").isEmpty());
    QCOMPARE(states().last(), QStringLiteral("CONFIRMED"));
}

void TestSipCalls::challengedByeIsSentAgainWithCredentials()
{
    startAgent();
    establish(false);
    // Challenged twice: credentials once, then it is left.
    _server->script("BYE", {SipServerAnswer::proxyChallenge(), SipServerAnswer::proxyChallenge()});
    _agent->calls().hangup(callId());
    waitFor(QStringLiteral("ENDED"));
    QTRY_COMPARE(_server->requests("BYE").size(), 2);
    idle();
    QCOMPARE(_server->requests("BYE").size(), 2);
    const QList<SipServerRecord> byes = _server->requests("BYE");
    const OsipMessage &first = *byes.at(0).message;
    const OsipMessage &second = *byes.at(1).message;
    QVERIFY(first.proxyAuthorizations.isEmpty());
    QCOMPARE(second.proxyAuthorizations.size(), 1);
    QCOMPARE(second.proxyAuthorizations.first().username, QByteArray("201"));
    // The credentials are computed for the BYE's own request URI, the far end's Contact, not for
    // the address that was dialled.
    QCOMPARE(second.proxyAuthorizations.first().uri, second.requestUri);
    QVERIFY(byes.at(1).credentialsValid);
    QCOMPARE(second.callId, first.callId);
    QCOMPARE(second.to.param("tag"), first.to.param("tag"));
    QCOMPARE(second.cseqNumber.toInt(), first.cseqNumber.toInt() + 1);
    QVERIFY(second.vias.first().param("branch") != first.vias.first().param("branch"));
}

void TestSipCalls::repeatedInviteGetsItsAnswerAgain()
{
    // Keeps the answer unacknowledged, so a repeated INVITE still finds it open. The clock is
    // never advanced in this test, so a second 200 can come from the repeated INVITE but not from
    // the resend timer.
    _server->setAcknowledgeAnswers(false);
    startAgent();
    const QByteArray id = ringIn();
    const auto answers = [&] {
        QStringList out;
        for (const SipServerRecord &record : _server->responsesTo(id, "INVITE"))
            out.append(QString::number(record.status()));
        return out;
    };
    QTRY_COMPARE(answers(), (QStringList{"100", "180"}));
    QVERIFY(_server->resendInvite(id));
    // A repeat gets the latest response again, here the 180 and not the 100; after the answer it
    // gets the 200.
    QTRY_COMPARE(answers(), (QStringList{"100", "180", "180"}));
    _agent->calls().answer(callId(), SipCallOptions());
    QTRY_COMPARE(answers(), (QStringList{"100", "180", "180", "200"}));
    QVERIFY(_server->resendInvite(id));
    QTRY_COMPARE(answers(), (QStringList{"100", "180", "180", "200", "200"}));
    const QList<SipServerRecord> all = _server->responsesTo(id, "INVITE");
    // Indexes 1 and 2 are the 180 and its repeat, 3 and 4 the 200 and its repeat. Tag and SDP must
    // agree, or the caller would see two different answers to one INVITE.
    QCOMPARE(all.at(2).message->to.param("tag"), all.at(1).message->to.param("tag"));
    QCOMPARE(all.at(4).message->body, all.at(3).message->body);
    // Absorbed: one call, reported once.
    QCOMPARE(states(), (QStringList{"NEW", "PROGRESS", "ACCEPTED"}));
    QCOMPARE(_media->entries(), QStringList{"answer sendrecv"});
}

// The failing column names the media step that is made to fail; "stream" instead breaks the media
// once the call is up. What goes out depends on how far the call got: nothing before the INVITE, a
// 603 while ringing, and a BYE once the far end has answered, after the ACK its 200 still needs.
void TestSipCalls::mediaFailureHangsUp_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("no offer") << "offer" << QStringList{"NEW", "FAILED"} << QStringList{};
    QTest::newRow("the answer not applied")
        << "apply" << QStringList{"NEW", "CONNECTING", "PROGRESS", "ACCEPTED", "FAILED"}
        << QStringList{"INVITE", "ACK", "BYE"};
    QTest::newRow("no answer to an incoming offer") << "answer" << QStringList{"NEW", "PROGRESS", "FAILED"}
                                                    << QStringList{"100 INVITE", "180 INVITE", "603 INVITE"};
    QTest::newRow("the stream broke") << "stream"
                                      << QStringList{"NEW", "CONNECTING", "PROGRESS", "ACCEPTED", "CONFIRMED", "FAILED"}
                                      << QStringList{"INVITE", "ACK", "BYE"};
}

void TestSipCalls::mediaFailureHangsUp()
{
    QFETCH(QString, failing);
    QFETCH(QStringList, reports);
    QFETCH(QStringList, messages);
    // The agent owns the media; the QPointer lets the test reach it and turns null when the agent
    // deletes it.
    QPointer<ScriptedCallMedia> media;
    // The same scripted media as the default one, with the same log, but with a pointer kept for
    // the "stream" row.
    startAgent([this, &media](const SipCallOptions &) {
        auto made = std::make_unique<ScriptedCallMedia>(_media);
        media = made.get();
        return made;
    });
    if (failing != QLatin1String("stream"))
        _media->setFailure(failing, QStringLiteral("no audio device"));
    if (failing == QLatin1String("answer")) {
        ringIn();
        _agent->calls().answer(callId(), SipCallOptions());
    } else {
        _server->script("INVITE", {farEndAnswer()});
        placeCall();
        if (failing == QLatin1String("stream")) {
            waitFor(QStringLiteral("CONFIRMED"));
            QVERIFY(media);
            media->fail(QStringLiteral("stream lost"));
        }
    }
    waitFor(QStringLiteral("FAILED"));
    QTRY_COMPARE(sent(), messages);
    idle();
    QCOMPARE(states(), reports);
    // However the call failed, its media must be closed, also when it failed before producing an
    // offer or an answer.
    QVERIFY(_media->entries().contains(QStringLiteral("close")));
}

void TestSipCalls::audioStartReportsStream()
{
    QList<QPointer<ScriptedCallMedia>> made;
    startAgent([this, &made](const SipCallOptions &) {
        auto media = std::make_unique<ScriptedCallMedia>(_media);
        made.append(media.get());
        return media;
    });
    establish(false);
    QCOMPARE(made.size(), 1);
    made.first()->startAudio();
    // Compared without a wait: the report is made within startAudio().
    QCOMPARE(states().last(), QStringLiteral("STREAM"));
    // A silent microphone is said, and the call goes on.
    made.first()->silenceMicrophone();
    QCOMPARE(states().last(), QStringLiteral("MICROPHONE_SILENT"));
    idle();
    QVERIFY(_server->requests("BYE").isEmpty());
    // A call that ended reports nothing more of its media.
    _agent->calls().hangup(callId());
    waitFor(QStringLiteral("ENDED"));
    // After the hang-up the media may already be deleted or may still exist. If it exists, its
    // late report must not reach the listener as a state of the ended call.
    if (made.first())
        made.first()->startAudio();
    QCOMPARE(states().last(), QStringLiteral("ENDED"));
}

void TestSipCalls::unavailableMediaFailsEveryCall()
{
    // This media cannot make an offer, so the call fails before an INVITE is sent, and the reason
    // is found in the console.
    startAgent(UnavailableCallMedia::factory());
    placeCall();
    waitFor(QStringLiteral("FAILED"));
    QCOMPARE(states(), (QStringList{"NEW", "FAILED"}));
    idle();
    QCOMPARE(sent(), QStringList{});
    QVERIFY(_console->containsText(QStringLiteral("Calls need the audio engine, which this build lacks")));
}

void TestSipCalls::stopHangsUpTheCall()
{
    startAgent();
    establish(false);
    _agent->stop();
    QTRY_COMPARE(_server->requests("BYE").size(), 1);
    idle();
    // stop() hangs up on the wire but reports no ENDED; a listener should not expect a closing
    // state when the agent itself is stopped.
    QCOMPARE(states().last(), QStringLiteral("CONFIRMED"));
}

void TestSipCalls::lostConnectionFailsTheCall()
{
    startAgent();
    establish(true);
    _server->dropConnections();
    waitFor(QStringLiteral("FAILED"));
    QVERIFY(_media->entries().contains(QStringLiteral("close")));
    // Once registered again, the next call starts afresh.
    advance(_timers->now() + 1s);
    QTRY_VERIFY(_registered);
    // Accepted although the last call never ended normally: a failed call no longer counts as the
    // call in progress.
    QVERIFY(_agent->call(QStringLiteral("sip:1001@pbx.test"), SipCallOptions()));
}

// Runs the tests under a QCoreApplication: sockets and waits need an event loop, but no display is
// required.
QTEST_GUILESS_MAIN(TestSipCalls)
#include "test_sip_calls.moc"
