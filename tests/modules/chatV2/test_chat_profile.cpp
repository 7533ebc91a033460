// The room profile against the stand-in chat server and backend: who sees
// which actions and marks, the frames of removing, leaving and adding
// members, the refusals, a failed send taken back, and the add sheet.
#include "modules/chatV2/chat_add_members_sheet.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_profile_screen.h"
#include "platform/navigator.h"
#include "shared/network/color_manager.h"
#include "support/chat_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// The backend's answer to the client request, with the display name nested under "employee".
// clients() lists the same four people in flat form, so a change to one belongs in the other too.
const char *partners = R"([
  {"id":1,"username":"alice","employee":{"user":{"name":"Alice Archer","username":"alice","image":""}}},
  {"id":7,"username":"bob","employee":{"user":{"name":"Bob","username":"bob","image":""}}},
  {"id":8,"username":"carol","employee":{"user":{"name":"Carol Ann","username":"carol","image":""}}},
  {"id":9,"username":"dave","employee":{"user":{"name":"Dave","username":"dave","image":""}}}])";

// The chat partners as the room screen hands them over.
Json::Array clients()
{
    return parsed(R"([{"id":1,"name":"Alice Archer","username":"alice","image":""},
        {"id":7,"name":"Bob","username":"bob","image":""},
        {"id":8,"name":"Carol Ann","username":"carol","image":""},
        {"id":9,"name":"Dave","username":"dave","image":""}])")
        .get_array();
}

// The three members cover the three forms of "online": true, false and absent.
const char *threeMembers = R"([{"id":1,"username":"alice","online":true},{"id":7,"username":"bob","online":false},
    {"id":8,"username":"carol"}])";
const char *aliceOwns = R"([{"id":1,"username":"alice"}])";

// Rows of the profile and of the add sheet both carry their user name as a dynamic property, so
// the tests identify a row without relying on its visible text.
QString rowName(const QWidget *row)
{
    return row->property("username").toString();
}

QStringList namesOf(const QList<QWidget *> &rows)
{
    QStringList names;
    for (const QWidget *row : rows)
        names.append(rowName(row));
    return names;
}

// Meant for the profile's member rows; the label is used without a check, so the row must have a
// "memberStatus" child.
QString statusOf(const QWidget *row)
{
    return row->findChild<QLabel *>(QStringLiteral("memberStatus"))->text();
}

} // namespace

class TestChatProfile : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(_api.setUp());
        QVERIFY(_chat.setUp());
        // Scripted before any screen exists, so that a screen asking for the partners while
        // loading finds an answer.
        _api.server->script("GET", QStringLiteral("/api/getClients"),
                            ScriptedAnswer::text(200, QByteArray(partners), "application/json"));
        // The stored user name decides which member counts as "you". Tests for another role
        // overwrite it before they call open().
        run(CacheHelper::saveData(QStringLiteral("username"), Json::Value("alice")));
        _navigator = std::make_unique<Navigator>();
        _navigator->resize(1000, 700);
        // A plain page at the bottom, so the profile is opened on top of something, as it would be
        // in use.
        _navigator->open(new QWidget);
        _navigator->show();
    }
    void cleanup()
    {
        // Screens go first, because they work with the managers and servers torn down after them.
        _navigator.reset();
        _offline.reset();
        _chat.tearDown();
        _api.tearDown();
    }

    void actionsAndMarksByRole_data();
    void actionsAndMarksByRole();
    void headerAndCounts_data();
    void headerAndCounts();
    void removeSendsTheRemainingMembers_data();
    void removeSendsTheRemainingMembers();
    void removingAStrangerIsRefused();
    void leaveSendsOnlyRoomAndTokenAndStays();
    void leaveRefusals_data();
    void leaveRefusals();
    void addSendsMembersThenPicks();
    void sheetRowsOfSelfAndOwnersAreInert();
    void failedSendTakesTheChangeBack_data();
    void failedSendTakesTheChangeBack();
    void memberChangeAnswerOpensNoRoom();

private:
    bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 5000); }
    // Counts the frames the server has received since open() last cleared its record.
    int framesOf(const char *event) const { return int(_chat.server->framesOf(QLatin1String(event)).size()); }
    // Empty when no bar has been shown yet, so a waiting test can poll it from the start.
    QString lastBar() const { return _api.messenger->bars.isEmpty() ? QString() : _api.messenger->bars.last().text; }
    QStringList barTexts() const
    {
        QStringList texts;
        for (const SnackBar &bar : _api.messenger->bars)
            texts.append(bar.text);
        return texts;
    }
    QByteArray lastFrame(const char *event) const
    {
        const QList<ChatFrameRecord> frames = _chat.server->framesOf(QLatin1String(event));
        return frames.isEmpty() ? QByteArray() : frames.last().text;
    }

    // Opens the profile and returns it once it has finished loading, or null if the sign-in or the
    // loading fails, so callers wrap the call in QVERIFY. The defaults give room 12 with three
    // members, owned by alice.
    ChatProfileScreen *open(const char *users = threeMembers, const char *owners = aliceOwns,
                            const QString &description = QStringLiteral("Desc"),
                            const QString &room = QStringLiteral("12"))
    {
        // The sign-in is skipped when the manager already has a session, and also when _offline is
        // set, since that manager can reach no server.
        if (!_offline && !_chat.manager->sessionToken() && !_chat.signInToChat(QStringLiteral("alice")))
            return nullptr;
        // After the sign-in, which stores the session's own token.
        run(CacheHelper::saveData(QStringLiteral("chat_session_token"), Json::Value("S")));
        // Drops the frames of the sign-in, so the tests count only what the profile sends.
        _chat.server->clearFrames();
        // "opener" is the token handed over by whoever opens the screen. It differs from the
        // stored "S", so a sent frame shows which of the two was used.
        _profile = new ChatProfileScreen(room, QStringLiteral("Team"), QStringLiteral("opener"), description,
                                         parsed(users).get_array(), parsed(owners).get_array(), clients());
        _navigator->open(_profile);
        if (!waitFor([&] { return !_profile->isLoading(); }))
            return nullptr;
        return _profile;
    }
    // Searches the current rows on each call, so no test keeps a pointer to a row from before a
    // member change. Null means that the user is not shown as a member.
    QWidget *row(const QString &username) const
    {
        for (QWidget *each : _profile->memberRows()) {
            if (rowName(each) == username)
                return each;
        }
        return nullptr;
    }
    // Presses the button of the dialog on top.
    bool answerDialog(const char *button)
    {
        QWidget *dialog = _navigator->top();
        auto *pressed = dialog ? dialog->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
        // The object name is checked as well, so a button of the same name on another page is not
        // pressed by mistake.
        if (!pressed || dialog->objectName() != QLatin1String("changeDialog"))
            return false;
        pressed->click();
        // The click must also have closed the dialog and brought the profile back to the top.
        return _navigator->top() == _profile;
    }
    // Presses the member's remove button and confirms.
    bool removeByDialog(const QString &username)
    {
        // False when the user has no row or the row has no remove button, which is the case for
        // the owner's own row and for each row a plain member sees.
        QWidget *member = row(username);
        auto *remove = member ? member->findChild<QToolButton *>(QStringLiteral("removeMember")) : nullptr;
        if (!remove)
            return false;
        remove->click();
        return answerDialog("confirm");
    }
    ChatAddMembersSheet *openSheet()
    {
        // The tile is missing for a user who may not add members; the result is then null, as it
        // is when something other than the sheet ends up on top.
        auto *tile = qobject_cast<QPushButton *>(_profile->addMembersTile());
        if (!tile)
            return nullptr;
        tile->click();
        return qobject_cast<ChatAddMembersSheet *>(_navigator->top());
    }

    ApiFixture _api;
    ChatFixture _chat;
    std::unique_ptr<Navigator> _navigator;
    // Set only by the failed-send test. open() also reads it as the sign that there is no server
    // to sign in to.
    std::unique_ptr<WebSocketManager> _offline;
    // A QPointer turns null when the screen is deleted, so it does not dangle after cleanup() has
    // destroyed the navigator.
    QPointer<ChatProfileScreen> _profile;
};

// The owner may add members and remove everyone but herself; a plain member may do neither.
void TestChatProfile::actionsAndMarksByRole_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<bool>("adds");
    QTest::addColumn<QStringList>("removable");
    QTest::newRow("owner") << "alice" << true << QStringList{"bob", "carol"};
    QTest::newRow("member") << "bob" << false << QStringList();
}

void TestChatProfile::actionsAndMarksByRole()
{
    QFETCH(QString, own);
    QFETCH(bool, adds);
    QFETCH(QStringList, removable);
    // open() still signs in to the chat as alice; it is the stored user name alone that changes
    // the role here.
    run(CacheHelper::saveData(QStringLiteral("username"), Json::fromQString(own)));
    QVERIFY(open(threeMembers, aliceOwns));
    QCOMPARE(_profile->addMembersTile() != nullptr, adds);
    // Leaving is offered to owner and member alike.
    QVERIFY(_profile->leaveRoomTile());
    QCOMPARE(namesOf(_profile->memberRows()), (QStringList{"alice", "bob", "carol"}));
    QStringList withRemove;
    QStringList marked;
    // Marks are collected row by row, and within a row "you" comes before "owner". The expected
    // lists depend on this: alice gives you:alice, owner:alice, while bob gives owner:alice,
    // you:bob.
    for (QWidget *member : _profile->memberRows()) {
        if (member->findChild<QToolButton *>(QStringLiteral("removeMember")))
            withRemove.append(rowName(member));
        if (member->findChild<QLabel *>(QStringLiteral("youBadge")))
            marked.append(QStringLiteral("you:") + rowName(member));
        if (member->findChild<QLabel *>(QStringLiteral("ownerBadge")))
            marked.append(QStringLiteral("owner:") + rowName(member));
    }
    QCOMPARE(withRemove, removable);
    QStringList expected{QStringLiteral("owner:alice")};
    if (own == QLatin1String("alice"))
        expected.prepend(QStringLiteral("you:alice"));
    else
        expected << QStringLiteral("you:bob");
    QCOMPARE(marked, expected);
    // The display name comes from the chat partners.
    QCOMPARE(row(QStringLiteral("carol"))->findChild<QLabel *>(QStringLiteral("memberName"))->text(),
             QStringLiteral("Carol Ann"));
}

void TestChatProfile::headerAndCounts_data()
{
    QTest::addColumn<QString>("users");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("online");
    QTest::addColumn<QStringList>("statuses");
    // The count keeps the plural for a single member.
    QTest::newRow("one member, no description") << R"([{"id":1,"username":"alice","online":true}])"
                                                << ""
                                                << "1 members"
                                                << "1 online" << QStringList{"Online"};
    // Carol has no "online": offline in her row and in the count.
    QTest::newRow("three with a description") << threeMembers << "Desc"
                                              << "3 members"
                                              << "1 online" << QStringList{"Online", "Offline", "Offline"};
}

void TestChatProfile::headerAndCounts()
{
    QFETCH(QString, users);
    QFETCH(QString, description);
    QFETCH(QString, count);
    QFETCH(QString, online);
    QFETCH(QStringList, statuses);
    // Kept in a named variable because open() gets a bare pointer into these bytes.
    const QByteArray usersText = users.toUtf8();
    QVERIFY(open(usersText.constData(), aliceOwns, description));
    QCOMPARE(_profile->memberCountLabel()->text(), count);
    // The heading repeats the number from the count label: "3 members" gives "Members (3)".
    QCOMPARE(_profile->membersHeading()->text(),
             QStringLiteral("Members (") + count.section(QLatin1Char(' '), 0, 0) + QStringLiteral(")"));
    QCOMPARE(_profile->onlinePill()->text(), online);
    // An empty description leaves the box out altogether instead of showing it empty.
    QCOMPARE(_profile->descriptionBox() != nullptr, !description.isEmpty());
    QStringList shown;
    for (const QWidget *member : _profile->memberRows())
        shown.append(statusOf(member));
    QCOMPARE(shown, statuses);
    // alice is online in both rows of the table, so her dot is expected each time.
    QCOMPARE(bool(row(QStringLiteral("alice"))->findChild<QWidget *>(QStringLiteral("onlineDot"))), true);
}

// The frame carries the full list of those who remain, not the name of the one removed, so "bob"
// must be missing from "users". A room that is no number is sent as 0, and the token handed over
// at opening serves when none is stored.
void TestChatProfile::removeSendsTheRemainingMembers_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("frame");
    QTest::newRow("stored token") << "12" << true
                                  << R"({"event":"UpdateOrMakeRoom","data":{"room":12,"session_token":"S",)"
                                     R"("name":"Team","description":"Desc","users":["alice","carol"]}})";
    QTest::newRow("room not a number") << "x" << true
                                       << R"({"event":"UpdateOrMakeRoom","data":{"room":0,"session_token":"S",)"
                                          R"("name":"Team","description":"Desc","users":["alice","carol"]}})";
    QTest::newRow("nothing stored: the opener's token")
        << "12" << false
        << R"({"event":"UpdateOrMakeRoom","data":{"room":12,"session_token":"opener",)"
           R"("name":"Team","description":"Desc","users":["alice","carol"]}})";
}

void TestChatProfile::removeSendsTheRemainingMembers()
{
    QFETCH(QString, room);
    QFETCH(bool, stored);
    QFETCH(QString, frame);
    // The token is removed only after this call, because open() itself stores "S".
    QVERIFY(open(threeMembers, aliceOwns, QStringLiteral("Desc"), room));
    if (!stored)
        run(CacheHelper::removeData(QStringLiteral("chat_session_token")));
    // Cancel first: nothing happens.
    row(QStringLiteral("bob"))->findChild<QToolButton *>(QStringLiteral("removeMember"))->click();
    QCOMPARE(_navigator->top()->findChild<QLabel *>(QStringLiteral("dialogText"))->text(),
             QStringLiteral("Remove bob from this room?"));
    QVERIFY(answerDialog("cancel"));
    // Cancelling must leave the rows as they were, or the removal below would start from the wrong
    // list.
    QCOMPARE(namesOf(_profile->memberRows()), (QStringList{"alice", "bob", "carol"}));

    QVERIFY(removeByDialog(QStringLiteral("bob")));
    QVERIFY(waitFor([&] { return framesOf("UpdateOrMakeRoom") == 1; }));
    // The text is compared as a whole, so the order of the keys and the number type of "room" are
    // checked too.
    QCOMPARE(QString::fromUtf8(lastFrame("UpdateOrMakeRoom")), frame);
    QVERIFY(waitFor([&] { return lastBar() == QStringLiteral("'bob' has been removed from the room."); }));
    // The colour tells this success bar from one that reports a failure.
    QCOMPARE(_api.messenger->bars.last().background, ColorManager::mainColor);
    QCOMPARE(namesOf(_profile->memberRows()), (QStringList{"alice", "carol"}));
    QCOMPARE(_profile->memberCountLabel()->text(), QStringLiteral("2 members"));
}

void TestChatProfile::removingAStrangerIsRefused()
{
    QVERIFY(open());
    // Called directly, since a user who is not in the room has no row and so no button to press.
    run(_profile->_removeMember(QStringLiteral("zed")));
    QCOMPARE(lastBar(), QStringLiteral("The user 'zed' is not in this room."));
    // That no frame comes cannot be awaited, so the test gives an unwanted one a short time to
    // arrive before counting.
    QTest::qWait(50);
    QCOMPARE(framesOf("UpdateOrMakeRoom"), 0);
    QCOMPARE(_profile->users().size(), std::size_t(3));
}

// Unlike a removal, leaving sends neither the name nor the remaining members. Afterwards alice is
// gone from the rows, but the profile stays open.
void TestChatProfile::leaveSendsOnlyRoomAndTokenAndStays()
{
    QVERIFY(open());
    auto *tile = qobject_cast<QPushButton *>(_profile->leaveRoomTile());
    tile->click();
    QCOMPARE(_navigator->top()->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
             QStringLiteral("Leave Room?"));
    QVERIFY(answerDialog("cancel"));
    // The first round is cancelled, so the single frame awaited further down can only come from
    // the second.
    QCOMPARE(framesOf("LeaveRoom"), 0);
    tile->click();
    QVERIFY(answerDialog("confirm"));
    QVERIFY(waitFor([&] { return framesOf("LeaveRoom") == 1; }));
    QCOMPARE(QString::fromUtf8(lastFrame("LeaveRoom")),
             QStringLiteral(R"({"event":"LeaveRoom","data":{"room":12,"session_token":"S"}})"));
    QVERIFY(waitFor([&] { return lastBar() == QStringLiteral("You have successfully left the room."); }));
    QCOMPARE(namesOf(_profile->memberRows()), (QStringList{"bob", "carol"}));
    QTest::qWait(50);
    // Checked after a short wait, so that a delayed closing of the screen would be noticed as
    // well.
    QCOMPARE(_navigator->top(), _profile.data());
}

void TestChatProfile::leaveRefusals_data()
{
    QTest::addColumn<QString>("own"); // empty: nothing stored
    QTest::addColumn<QString>("message");
    QTest::newRow("no stored user name") << ""
                                         << "Username not found. Please try again.";
    QTest::newRow("not a member") << "zed"
                                  << "You can't leave a room you're not part of.";
}

// The stored name is changed after the profile has opened, so the refusals show that it is read
// again at the moment of leaving. _leaveRoom() is called directly, which skips the dialog.
void TestChatProfile::leaveRefusals()
{
    QFETCH(QString, own);
    QFETCH(QString, message);
    QVERIFY(open());
    if (own.isEmpty())
        run(CacheHelper::removeData(QStringLiteral("username")));
    else
        run(CacheHelper::saveData(QStringLiteral("username"), Json::fromQString(own)));
    run(_profile->_leaveRoom());
    QCOMPARE(lastBar(), message);
    QTest::qWait(50);
    QCOMPARE(framesOf("LeaveRoom"), 0);
    // A refusal must not take anyone out of the member list either.
    QCOMPARE(_profile->users().size(), std::size_t(3));
}

void TestChatProfile::addSendsMembersThenPicks()
{
    QVERIFY(open(R"([{"id":1,"username":"alice","online":true},{"id":7,"username":"bob","online":true}])"));
    ChatAddMembersSheet *sheet = openSheet();
    QVERIFY(sheet);
    // The two present members count as selected from the start, although the sheet lists only the
    // partners who are not in the room.
    QCOMPARE(sheet->countLabel()->text(), QStringLiteral("2 selected"));
    QCOMPARE(namesOf(sheet->rows()), (QStringList{"carol", "dave"}));
    // With no picks there is nothing to add or clear, so one button is disabled and the other
    // hidden.
    QVERIFY(!sheet->addButton()->isEnabled());
    QVERIFY(sheet->clearAllButton()->isHidden());

    sheet->toggle(QStringLiteral("dave"));
    // Two members and one pick make three.
    QCOMPARE(sheet->countLabel()->text(), QStringLiteral("3 selected"));
    QVERIFY(!sheet->clearAllButton()->isHidden());
    // "Clear all" drops the picks, not the members.
    sheet->clearAllButton()->click();
    QCOMPARE(sheet->countLabel()->text(), QStringLiteral("2 selected"));
    // The selection lists the members first and the picks behind them, which is also the order of
    // "users" in the frame below.
    QCOMPARE(sheet->selection(), (QStringList{"alice", "bob"}));
    sheet->toggle(QStringLiteral("carol"));
    // Row 0 is carol, because alice and bob are members and have no row in the sheet.
    QCOMPARE(sheet->rows().at(0)->property("selected").toBool(), true);
    sheet->addButton()->click();
    QCOMPARE(_navigator->top(), _profile.data());
    QVERIFY(waitFor([&] { return framesOf("UpdateOrMakeRoom") == 1; }));
    QCOMPARE(QString::fromUtf8(lastFrame("UpdateOrMakeRoom")),
             QStringLiteral(R"({"event":"UpdateOrMakeRoom","data":{"room":12,"session_token":"S","name":"Team",)"
                            R"("description":"Desc","users":["alice","bob","carol"]}})"));
    QVERIFY(waitFor([&] { return lastBar() == QStringLiteral("Members added successfully"); }));
    QCOMPARE(namesOf(_profile->memberRows()), (QStringList{"alice", "bob", "carol"}));
    // The sheet knows nothing about who is online, so a member just added counts as offline.
    QCOMPARE(statusOf(row(QStringLiteral("carol"))), QStringLiteral("Offline"));
    QCOMPARE(_profile->memberCountLabel()->text(), QStringLiteral("3 members"));

    // A member removed after that stays out of the next addition.
    QVERIFY(removeByDialog(QStringLiteral("bob")));
    // The server's record is not cleared in between, so the frames add up: the addition was the
    // first, this removal is the second.
    QVERIFY(waitFor([&] { return framesOf("UpdateOrMakeRoom") == 2; }));
    QVERIFY(lastFrame("UpdateOrMakeRoom").endsWith(R"("users":["alice","carol"]}})"));
    sheet = openSheet();
    QVERIFY(sheet);
    // bob can be picked again now, and carol has moved to the members. The sheet is built from the
    // current member list, not from the one the profile was opened with.
    QCOMPARE(namesOf(sheet->rows()), (QStringList{"bob", "dave"}));
    sheet->toggle(QStringLiteral("dave"));
    sheet->addButton()->click();
    QVERIFY(waitFor([&] { return framesOf("UpdateOrMakeRoom") == 3; }));
    // Had the profile kept its earlier list, bob would be back in this frame.
    QVERIFY(lastFrame("UpdateOrMakeRoom").endsWith(R"("users":["alice","carol","dave"]}})"));
}

// The own row and the rows of owners are shown but cannot be picked. alice is both the user and an
// owner, dave only an owner, so carol is the one partner left to choose.
void TestChatProfile::sheetRowsOfSelfAndOwnersAreInert()
{
    // Dave owns the room without being a member; Alice has left it.
    QVERIFY(open(R"([{"id":7,"username":"bob"}])", R"([{"id":1,"username":"alice"},{"id":9,"username":"dave"}])"));
    ChatAddMembersSheet *sheet = openSheet();
    QVERIFY(sheet);
    QCOMPARE(namesOf(sheet->rows()), (QStringList{"alice", "carol", "dave"}));
    QStringList inert;
    for (const QWidget *partner : sheet->rows()) {
        if (partner->property("inert").toBool())
            inert.append(rowName(partner));
    }
    QCOMPARE(inert, (QStringList{"alice", "dave"}));
    QVERIFY(sheet->rows().at(0)->findChild<QLabel *>(QStringLiteral("youBadge")));
    QVERIFY(sheet->rows().at(2)->findChild<QLabel *>(QStringLiteral("ownerBadge")));
    // toggle() is called directly to show that the refusal lies in the selection itself, not only
    // in how the row looks.
    sheet->toggle(QStringLiteral("alice"));
    sheet->toggle(QStringLiteral("dave"));
    QVERIFY(sheet->picks().isEmpty());
    // The search matches names and user names.
    sheet->searchField()->setText(QStringLiteral("ANN"));
    // "ANN" is found in the display name "Carol Ann" despite the different case; the user name
    // "carol" does not contain it.
    QCOMPARE(namesOf(sheet->rows()), (QStringList{"carol"}));
    sheet->cancelButton()->click();
    QCOMPARE(_navigator->top(), _profile.data());
    QTest::qWait(50);
    // Cancelling the sheet sends nothing, which is checked after the usual short wait.
    QCOMPARE(framesOf("UpdateOrMakeRoom"), 0);
}

// The texts are only the beginnings of the messages; the test appends the reason the connection
// gives.
void TestChatProfile::failedSendTakesTheChangeBack_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("failure");
    QTest::newRow("remove") << "remove"
                            << "Could not remove 'bob': ";
    QTest::newRow("leave") << "leave"
                           << "Could not leave the room: ";
    QTest::newRow("add") << "add"
                         << "Could not add members: ";
}

void TestChatProfile::failedSendTakesTheChangeBack()
{
    QFETCH(QString, change);
    QFETCH(QString, failure);
    // A manager that never connected: no connection and none to go back to.
    _offline = std::make_unique<WebSocketManager>(*_chat.timers);
    // Swapped in before open(), so the profile works with the unconnected manager from the start.
    WebSocketManager::setInstanceForTesting(_offline.get());
    QVERIFY(open());
    if (change == QLatin1String("remove")) {
        QVERIFY(removeByDialog(QStringLiteral("bob")));
    } else if (change == QLatin1String("leave")) {
        // Goes straight to the leave step; the dialog has its own test.
        run(_profile->_leaveRoom());
    } else {
        ChatAddMembersSheet *sheet = openSheet();
        QVERIFY(sheet);
        sheet->toggle(QStringLiteral("dave"));
        sheet->addButton()->click();
    }
    QVERIFY(waitFor([&] { return lastBar().startsWith(failure); }));
    QCOMPARE(lastBar(), failure + QStringLiteral("WebSocket not connected and cannot reconnect"));
    // The success text must not have appeared at any point, so all bars are searched and not just
    // the last.
    const QStringList texts = barTexts();
    QVERIFY(!texts.contains(QStringLiteral("Members added successfully")));
    QVERIFY(!texts.contains(QStringLiteral("'bob' has been removed from the room.")));
    QVERIFY(!texts.contains(QStringLiteral("You have successfully left the room.")));
    // The change is taken back in place: bob returns between alice and carol, not at the end, and
    // dave is gone again.
    QCOMPARE(namesOf(_profile->memberRows()), (QStringList{"alice", "bob", "carol"}));
    QCOMPARE(_profile->memberCountLabel()->text(), QStringLiteral("3 members"));
    // The fixture's manager becomes the current one again before cleanup() destroys the one used
    // here.
    WebSocketManager::setInstanceForTesting(_chat.manager.get());
}

// The server answers the member change with an event that the chat list below the profile hears as
// well. Neither a page nor a bar may come of it.
void TestChatProfile::memberChangeAnswerOpensNoRoom()
{
    _chat.server->script(QStringLiteral("UpdateOrMakeRoom"),
                         ChatAnswer::json(parsed(R"({"event":"update_or_make_room","data":{"room":12,"name":"Team",)"
                                                 R"("description":"Desc"}})")));
    // The id and the user are stored before the chat list is created, as it signs in by itself and
    // the test waits for its token.
    run(CacheHelper::saveData(QStringLiteral("id"), Json::Value("1")));
    run(HiveService::writeData(QStringLiteral("authUser"),
                               _chat.server->authUser(QStringLiteral("alice"), QStringLiteral("alice-token"))));
    auto *list = new ChatListScreen(*_chat.timers);
    _navigator->open(list);
    QVERIFY(waitFor([&] { return _chat.server->connectionCount() >= 1; }));
    // The timers are moved by the test and not by the clock, so without this step a delayed start
    // would not run.
    _chat.advanceTo(500ms);
    QVERIFY(waitFor([&] { return list->sessionToken().has_value(); }));
    QVERIFY(open());
    ListenerLog log;
    // A listener of the test's own, which shows when the answer has reached the client.
    _chat.manager->addListener(QStringLiteral("chat_list_users"), log.listener(QStringLiteral("chat_list_users")));
    // Taken with both the chat list and the profile open, so a room opened by the answer would
    // raise it.
    const int depth = _navigator->depth();
    QVERIFY(removeByDialog(QStringLiteral("bob")));
    QVERIFY(waitFor([&] { return lastBar() == QStringLiteral("'bob' has been removed from the room."); }));
    // The answer reaches the chat list too, which opens nothing for it.
    const int before = int(_api.messenger->bars.size());
    QVERIFY(waitFor([&] { return !log.keysOf(QStringLiteral("update_or_make_room")).isEmpty(); }));
    // The answer has arrived by now; the wait gives the chat list time to react to it.
    QTest::qWait(100);
    // Removed before the log goes out of scope, because the manager lives on until cleanup().
    _chat.manager->removeListener(QStringLiteral("chat_list_users"));
    QCOMPARE(_navigator->depth(), depth);
    QCOMPARE(_navigator->top(), _profile.data());
    QCOMPARE(int(_api.messenger->bars.size()), before);
}

// The screens are widgets, so this main, which creates a full application, is needed.
QTEST_MAIN(TestChatProfile)
#include "test_chat_profile.moc"
