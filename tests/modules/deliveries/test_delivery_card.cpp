// The delivery card against the stand-in backend: what its actions hand the
// outbox, the photo uploads, the plan's stop and play, its display rules, its
// details sheet and photo viewer, and the board's quick-action and details sheets.
#include "modules/deliveries/deliveries_screens.h"
#include "modules/deliveries/delivery_control_form_screen.h"
#include "modules/deliveries/widgets/delivery_card.h"
#include "modules/deliveries/widgets/delivery_card_parts.h"
#include "modules/deliveries/widgets/delivery_card_sheets.h"
#include "modules/deliveries/widgets/delivery_glyphs.h"
#include "modules/deliveries/widgets/delivery_image_viewer.h"
#include "support/outbox_fixture.h"
#include "support/picker_fakes.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Used both to script the server's answers and to look up what it received, so a script and its
// later count always refer to the same route.
const QString uploadPath = QStringLiteral("/api/upload-image");

// The text must hold a JSON object at its top level, since the result is taken as one without a
// check.
Json::Object row(const char *text)
{
    return parsed(text).as_object();
}

// An ordinary delivery: it carries repeat_info but no is_recurring. Its "a.jpg" lets the delivered
// tests show that images already on the row are not sent back in the queued body.
const char *plainRow = R"({"id":55,"state_delivery":"New","images":["a.jpg"],"employees":["3"],)"
                       R"("repeat_info":{"frequency":"DAILY"}})";
// A running plan: recurring_state 10 makes a master card offer Stop, and the stop and play tests
// move the value between 10 and 0.
const char *planRow = R"({"id":7,"state_delivery":"Scheduled","is_recurring":1,"recurring_state":10,)"
                      R"("repeat_info":{"frequency":"WEEKLY","interval":1},"employees":["3"]})";

// Encodes a plain one-colour picture in memory, so the tests need no image files on disk. The
// buffer writes straight into the byte array that is returned. Only the size matters to the
// checks.
QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x67, 0x58, 0xEA));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Drives real cards, sheets and viewers through clicks and direct calls, then reads the outcome
// from the fixture: queued outbox items, requests the server recorded, snack bars and the
// navigator's open routes. Most tests start with card(), which opens a card as a page, and the
// delivery tests go on through photoSheet(). Qt Test runs init() and cleanup() around every test
// and every data row, so no queue, script or route carries over. Results arrive through the event
// loop, so checks on them poll with the QTRY macros, and checks that nothing happened wait a fixed
// moment first.
class TestDeliveryCard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cancelQueuesTheStateAlone();
    void cancelDialogDismissedQueuesNothing_data();
    void cancelDialogDismissedQueuesNothing();
    void deliveredWithPhotosKeepsTheAccepted();
    void deliveredWithoutPhotos_data();
    void deliveredWithoutPhotos();
    void resetUploadQueuesNothing();
    void secondPressWhileDeliveringIsIgnored();
    void largePickIsScaledDown();
    void removedCardStillQueues();
    void stopAndPlay();
    void stopPlayStopQueuesThree();
    void otherPlanStatesAndPlainCards();
    void statusRules_data();
    void statusRules();
    void typeIcons_data();
    void typeIcons();
    void phoneTexts_data();
    void phoneTexts();
    void cardTextFitsItsLines_data();
    void cardTextFitsItsLines();
    void cardTextFitsAgainWhenItChanges();
    void todayBadge_data();
    void todayBadge();
    void fullImageUrl_data();
    void fullImageUrl();
    void viewerCounter();
    void viewerFailsAndSendsNoToken();
    void cardDetailsSheet();
    void boardDetailsSheet_data();
    void boardDetailsSheet();
    void quickActions();

private:
    // Returns null when the record cannot be read as a Delivery. The page that holds the card owns
    // it, so a test does not delete it unless the deletion is what it checks.
    DeliveryCard *card(const Json::Object &record, bool isMaster = true);
    // Opens the photo sheet and picks the files.
    DeliveryPhotoSheet *photoSheet(DeliveryCard *card, const QStringList &files);
    // Writes a PNG of the given size into the test's temporary folder and returns its full path.
    QString picture(const QString &name, QSize size = {40, 30});
    QStringList barTexts() const;
    // The stored bodies in the order they were queued.
    QStringList bodiesInOrder();

    // Holds the navigator, messenger, server and outbox that every test reads its results from.
    OutboxFixture _fx;
    // Stands in for the file dialog. photoSheet() sets its answer just before it presses the pick
    // button.
    std::unique_ptr<RecordingFilePicker> _picker;
    // A new folder for each test, removed with its pictures when the pointer is reset.
    std::unique_ptr<QTemporaryDir> _pictures;
};

void TestDeliveryCard::init()
{
    // A failed QVERIFY here returns from init() at once, and Qt Test then does not run the test
    // body.
    QVERIFY(_fx.setUp());
    _picker = std::make_unique<RecordingFilePicker>();
    _pictures = std::make_unique<QTemporaryDir>();
}

void TestDeliveryCard::cleanup()
{
    // The fixture comes down first, while the picker and the picture folder still exist, so
    // nothing it holds open outlives them.
    _fx.tearDown();
    _picker.reset();
    _pictures.reset();
}

// Parses the record, puts a card for it in a page of its own and opens that page on the navigator.
// The card gets both the parsed delivery and the raw row, because tests also read the row back
// through deliveryMap().
DeliveryCard *TestDeliveryCard::card(const Json::Object &record, bool isMaster)
{
    Result<Delivery> delivery = Delivery::fromJson(record);
    if (!delivery)
        return nullptr;
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *made = new DeliveryCard(delivery.value(), record, isMaster);
    column->addWidget(made);
    // The stretch takes the spare height of the page, so the card is not pulled taller than it
    // needs.
    column->addStretch(1);
    _fx.navigator->open(page);
    return made;
}

QString TestDeliveryCard::picture(const QString &name, QSize size)
{
    const QString path = _pictures->filePath(name);
    // The local QFile flushes and closes as the function returns, so the picture is complete by
    // the time a caller uses the path.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(png(size));
    return path;
}

// Presses Delivered, waits for the sheet to come on top and, if files are given, picks them. An
// empty list returns the open sheet with nothing picked. Either wait gives up after five seconds
// and returns null, which callers check with QVERIFY.
DeliveryPhotoSheet *TestDeliveryCard::photoSheet(DeliveryCard *card, const QStringList &files)
{
    card->deliveredButton()->click();
    if (!QTest::qWaitFor([this] { return qobject_cast<DeliveryPhotoSheet *>(_fx.navigator->top()); }, 5000))
        return nullptr;
    auto *sheet = qobject_cast<DeliveryPhotoSheet *>(_fx.navigator->top());
    if (!files.isEmpty()) {
        // The answer has to be in place before the click, since the click is what asks the picker.
        _picker->answer = files;
        sheet->pickButton()->click();
        // Picks reach the sheet some time after the click, so confirming before the counts match
        // could send fewer photos than the test meant.
        if (!QTest::qWaitFor([&] { return sheet->picked().size() == files.size(); }, 5000))
            return nullptr;
    }
    return sheet;
}

// Sorts the stored items by creation time before reading their bodies. Items with equal times stay
// in the order the outbox returned them, which need not be the queueing order, so tests that
// depend on this advance the clock by 1 ms between actions.
QStringList TestDeliveryCard::bodiesInOrder()
{
    QList<QueueItem> items = _fx.items();
    std::stable_sort(items.begin(), items.end(),
                     [](const QueueItem &a, const QueueItem &b) { return a.createdAt < b.createdAt; });
    QStringList bodies;
    for (const QueueItem &item : items)
        bodies.append(written(item.requestBody));
    return bodies;
}

// Checks the duration along with the text: a bar that is not shown for two seconds adds an extra
// entry. A four second bar "X" gives {"X", "(not 2 s)"}, which no longer equals the expected
// {"X"}, so one comparison covers both.
QStringList TestDeliveryCard::barTexts() const
{
    QStringList texts;
    for (const SnackBar &bar : _fx.messenger->bars) {
        texts.append(bar.text);
        if (bar.duration != 2s)
            texts.append(QStringLiteral("(not 2 s)"));
    }
    return texts;
}

// Cancels the same delivery twice. Each round shows its own bar, but the outbox ends with a single
// item, so a repeated identical cancel does not pile up.
void TestDeliveryCard::cancelQueuesTheStateAlone()
{
    DeliveryCard *made = card(row(plainRow));
    QVERIFY(made);
    for (int round = 0; round < 2; ++round) {
        made->cancelButton()->click();
        QTRY_COMPARE(_fx.navigator->top()->objectName(), QStringLiteral("cancelDeliveryDialog"));
        _fx.navigator->top()->findChild<QPushButton *>(QStringLiteral("confirmCancel"))->click();
        // Round 0 waits for one bar and round 1 for two. Waiting for cancelling() to drop as well
        // keeps the next press from landing while the first cancel is still under way.
        QTRY_COMPARE(_fx.messenger->bars.size(), round + 1);
        QTRY_VERIFY(!made->cancelling());
    }
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].model, QStringLiteral("Delivery"));
    QCOMPARE(items[0].action, QStringLiteral("edit"));
    // The row's id is the number 55, but the queue stores it as text.
    QCOMPARE(items[0].recordId, Json::Value("55"));
    // Only the changed field is sent. Images, employees and repeat_info from the row stay out of
    // the body.
    QCOMPARE(written(items[0].requestBody), QStringLiteral(R"({"state_delivery":"Canceled"})"));
    QCOMPARE(barTexts(), (QStringList{"Delivery canceled successfully", "Delivery canceled successfully"}));
    // The card shows what was loaded until the list loads it again.
    QCOMPARE(made->statusChip()->text(), QStringLiteral("New"));
}

void TestDeliveryCard::cancelDialogDismissedQueuesNothing_data()
{
    QTest::addColumn<bool>("pressOutside");
    QTest::newRow("the dialog's Cancel") << false;
    QTest::newRow("a press outside") << true;
}

void TestDeliveryCard::cancelDialogDismissedQueuesNothing()
{
    QFETCH(bool, pressOutside);
    DeliveryCard *made = card(row(plainRow));
    made->cancelButton()->click();
    QTRY_COMPARE(_fx.navigator->top()->objectName(), QStringLiteral("cancelDeliveryDialog"));
    // Kept so the route can be recognised later. After it closes, the pointer is only compared and
    // not followed.
    QWidget *dialog = _fx.navigator->top();
    if (pressOutside)
        _fx.navigator->close(dialog);
    else
        dialog->findChild<QPushButton *>(QStringLiteral("dismissCancel"))->click();
    QTRY_VERIFY(_fx.navigator->top() != dialog);
    // An absence cannot be polled for, so a late queue item or bar gets 50 ms to turn up before
    // the checks.
    QTest::qWait(50);
    QVERIFY(_fx.items().isEmpty());
    QVERIFY(_fx.messenger->bars.isEmpty());
}

// One refused upload does not stop the delivery. The 500 drops only the second photo, the other
// two addresses are queued in their original order, and a second bar names the one left out.
void TestDeliveryCard::deliveredWithPhotosKeepsTheAccepted()
{
    // Answers are handed out in the order requests arrive, so one gets u1, two gets the 500 and
    // three gets u3.
    _fx.server->scriptSequence("POST", uploadPath,
                               {ScriptedAnswer::jsonText(200, R"({"imageUrl":"u1"})"),
                                ScriptedAnswer::text(500, "broken"),
                                ScriptedAnswer::jsonText(200, R"({"imageUrl":"u3"})")});
    DeliveryCard *made = card(row(plainRow));
    DeliveryPhotoSheet *sheet = photoSheet(made, {picture("one.png"), picture("two.png"), picture("three.png")});
    QVERIFY(sheet);
    sheet->confirmButton()->click();
    QTRY_COMPARE(_fx.items().size(), 1);
    // The item is queued before the run is over. Waiting for the flag as well means both bars are
    // there when barTexts() is read.
    QTRY_VERIFY(!made->delivering());

    const QList<RecordedRequest> uploads = _fx.server->requestsTo(uploadPath);
    QCOMPARE(uploads.size(), 3);
    QStringList names;
    for (const RecordedRequest &upload : uploads) {
        QCOMPARE(upload.parts.size(), 1);
        QCOMPARE(upload.parts[0].name, QByteArray("image"));
        QCOMPARE(upload.parts[0].contentType, QByteArray("application/octet-stream"));
        QCOMPARE(upload.header("Authorization"), QByteArray("Bearer tok"));
        names.append(QString::fromUtf8(upload.parts[0].fileName));
    }
    // The picked files end in .png but go up under .jpg names, and the failure bar uses the
    // uploaded name too.
    QCOMPARE(names, (QStringList{"one.jpg", "two.jpg", "three.jpg"}));
    const QueueItem item = _fx.items().front();
    QCOMPARE(item.model, QStringLiteral("Delivery"));
    QCOMPARE(item.recordId, Json::Value("55"));
    // The list holds just the new addresses u1 and u3. The row's own "a.jpg" is not merged in.
    QCOMPARE(written(item.requestBody), QStringLiteral(R"({"images":["u1","u3"],"state_delivery":"Delivered"})"));
    QCOMPARE(barTexts(), (QStringList{"Marked as delivered successfully", "Photos not uploaded: two.jpg"}));
}

void TestDeliveryCard::deliveredWithoutPhotos_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirm with none picked") << true;
    QTest::newRow("Deliver Without Images") << false;
}

// Both ways of delivering without photos give the same result: no upload request, and a body whose
// images key is present with an empty array rather than left out.
void TestDeliveryCard::deliveredWithoutPhotos()
{
    QFETCH(bool, confirm);
    DeliveryCard *made = card(row(plainRow));
    DeliveryPhotoSheet *sheet = photoSheet(made, {});
    QVERIFY(sheet);
    (confirm ? sheet->confirmButton() : sheet->withoutImagesButton())->click();
    QTRY_COMPARE(_fx.items().size(), 1);
    QCOMPARE(written(_fx.items().front().requestBody), QStringLiteral(R"({"images":[],"state_delivery":"Delivered"})"));
    QVERIFY(_fx.server->requestsTo(uploadPath).isEmpty());
    // The bar may come after the queue item, so its text is polled for instead of being read once.
    QTRY_COMPARE(barTexts(), QStringList{"Marked as delivered successfully"});
}

// A dropped connection is treated differently from a refused photo. The reset on the second upload
// ends the whole run, so the already accepted u1 is given up as well, nothing is queued and the
// delivery stays open for another try.
void TestDeliveryCard::resetUploadQueuesNothing()
{
    _fx.server->scriptSequence(
        "POST", uploadPath,
        {ScriptedAnswer::jsonText(200, R"({"imageUrl":"u1"})"), ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset)});
    DeliveryCard *made = card(row(plainRow));
    DeliveryPhotoSheet *sheet = photoSheet(made, {picture("one.png"), picture("two.png")});
    QVERIFY(sheet);
    sheet->confirmButton()->click();
    QTRY_COMPARE(barTexts(), QStringList{"Failed to mark as delivered"});
    QVERIFY(!made->delivering());
    QVERIFY(_fx.items().isEmpty());
}

void TestDeliveryCard::secondPressWhileDeliveringIsIgnored()
{
    // The 400 ms delay keeps the first run open long enough to look at the busy state and press
    // again.
    _fx.server->script("POST", uploadPath, ScriptedAnswer::jsonText(200, R"({"imageUrl":"u1"})").after(400ms));
    DeliveryCard *made = card(row(plainRow));
    const QString file = picture("one.png");
    made->_markAsDelivered({file});
    // Once the request has reached the server the run is known to be waiting for its answer, so
    // the flag and button checks that follow look at the middle of it.
    QTRY_COMPARE(_fx.server->requestsTo(uploadPath).size(), 1);
    QVERIFY(made->delivering());
    QVERIFY(!made->deliveredButton()->isEnabled() && made->deliveredButton()->busy());
    // Each button is held only by its own flag.
    QVERIFY(made->cancelButton()->isEnabled());
    // The direct call goes round the disabled button, which shows that the card itself refuses a
    // second run. One upload and one queued item at the end prove that neither attempt started
    // anything.
    made->_markAsDelivered({file});
    made->deliveredButton()->click();
    QTRY_VERIFY(!made->delivering());
    QCOMPARE(_fx.server->requestsTo(uploadPath).size(), 1);
    QCOMPARE(_fx.items().size(), 1);
    QVERIFY(made->deliveredButton()->isEnabled());
}

// A 4000 x 3000 pick is shrunk with its proportions kept: 1080 / 4000 = 0.27, and 3000 x 0.27 =
// 810. The sent bytes must also decode as JPEG, although the pick was a PNG.
void TestDeliveryCard::largePickIsScaledDown()
{
    _fx.server->script("POST", uploadPath, ScriptedAnswer::jsonText(200, R"({"imageUrl":"big"})"));
    DeliveryCard *made = card(row(plainRow));
    DeliveryPhotoSheet *sheet = photoSheet(made, {picture("big.png", {4000, 3000})});
    QVERIFY(sheet);
    // picked() gives the path of the scaled copy, not of the original. It is read before
    // confirming, while the sheet is still open, so its removal can be checked at the end.
    const QString scaled = sheet->picked().front();
    sheet->confirmButton()->click();
    QTRY_COMPARE(_fx.items().size(), 1);
    const QList<RecordedRequest> uploads = _fx.server->requestsTo(uploadPath);
    QCOMPARE(uploads.size(), 1);
    QImage sent;
    QVERIFY(sent.loadFromData(uploads[0].parts[0].data, "JPEG"));
    QCOMPARE(sent.size(), QSize(1080, 810));
    // The scaled copy is gone once delivered.
    QTRY_VERIFY(!QFile::exists(scaled));
}

// The delivery must not depend on the card staying alive. The card is deleted while its upload is
// waiting for an answer, for example because the list was rebuilt, and the item is still queued
// with the uploaded address. Only the bar is dropped.
void TestDeliveryCard::removedCardStillQueues()
{
    _fx.server->script("POST", uploadPath, ScriptedAnswer::jsonText(200, R"({"imageUrl":"u1"})").after(300ms));
    DeliveryCard *made = card(row(plainRow));
    made->_markAsDelivered({picture("one.png")});
    // Deleting before the request was on its way would test a different case, so the upload has to
    // reach the server first.
    QTRY_COMPARE(_fx.server->requestsTo(uploadPath).size(), 1);
    delete made;
    QTRY_COMPARE(_fx.items().size(), 1);
    QCOMPARE(written(_fx.items().front().requestBody),
             QStringLiteral(R"({"images":["u1"],"state_delivery":"Delivered"})"));
    QTest::qWait(50);
    QVERIFY(_fx.messenger->bars.isEmpty());
}

// Stop writes recurring_state 0 and Play writes 10, each as an edit of DeliveryControl rather than
// Delivery. Unlike a cancel, the card changes its own row at once, swaps the two buttons and emits
// rowChanged with the new row.
void TestDeliveryCard::stopAndPlay()
{
    DeliveryCard *made = card(row(planRow));
    QVERIFY(made->quickAction(QStringLiteral("stopAction")));
    QVERIFY(!made->quickAction(QStringLiteral("playAction")));
    QVERIFY(made->recurrenceBadge()->isVisibleTo(made));
    // The trailing underscore keeps the list from hiding the written() helper that is called
    // further down.
    QList<Json::Object> written_;
    connect(made, &DeliveryCard::rowChanged, this, [&](const Json::Object &changed) { written_.append(changed); });

    made->quickAction(QStringLiteral("stopAction"))->click();
    QTRY_COMPARE(_fx.items().size(), 1);
    // Moves the clock on so that the play item gets a later creation time than the stop item.
    // bodiesInOrder().back() relies on that to find the play.
    _fx.advance(1ms);
    QCOMPARE(_fx.items()[0].model, QStringLiteral("DeliveryControl"));
    QCOMPARE(_fx.items()[0].recordId, Json::Value("7"));
    QCOMPARE(written(_fx.items()[0].requestBody), QStringLiteral(R"({"recurring_state":0})"));
    QVERIFY(made->quickAction(QStringLiteral("playAction")));
    QVERIFY(!made->quickAction(QStringLiteral("stopAction")));
    QCOMPARE(made->deliveryMap().at("recurring_state"), Json::Value(0));

    made->quickAction(QStringLiteral("playAction"))->click();
    QTRY_COMPARE(_fx.items().size(), 2);
    QCOMPARE(bodiesInOrder().back(), QStringLiteral(R"({"recurring_state":10})"));
    QVERIFY(made->quickAction(QStringLiteral("stopAction")));
    QCOMPARE(made->deliveryMap().at("recurring_state"), Json::Value(10));
    // One signal for the stop and one for the play. The last row must carry 10 again, the value
    // the plan started with.
    QCOMPARE(written_.size(), 2);
    QCOMPARE(written_.back().at("recurring_state"), Json::Value(10));
    // Stop and play report nothing.
    QVERIFY(_fx.messenger->bars.isEmpty());
}

// Toggles are not folded together as repeated cancels are. The third body equals the first, yet
// all three stay pending in order, because dropping one could leave the plan in the wrong state.
void TestDeliveryCard::stopPlayStopQueuesThree()
{
    DeliveryCard *made = card(row(planRow));
    for (const char *action : {"stopAction", "playAction", "stopAction"}) {
        // Each round waits for its own item before the next press. The card offers just one of the
        // two buttons at a time, so the next one is looked up only after the previous action has
        // gone through.
        const int before = int(_fx.items().size());
        made->quickAction(QString::fromLatin1(action))->click();
        QTRY_COMPARE(int(_fx.items().size()), before + 1);
        _fx.advance(1ms);
    }
    for (const QueueItem &item : _fx.items())
        QCOMPARE(item.state, QStringLiteral("pending"));
    QCOMPARE(bodiesInOrder(),
             (QStringList{R"({"recurring_state":0})", R"({"recurring_state":10})", R"({"recurring_state":0})"}));
}

void TestDeliveryCard::otherPlanStatesAndPlainCards()
{
    // State 5 is neither running (10) nor stopped (0), so the plan can be edited but offers
    // neither Stop nor Play.
    DeliveryCard *paused = card(row(R"({"id":8,"is_recurring":true,"recurring_state":5,"repeat_info":{}})"));
    QVERIFY(paused->quickAction(QStringLiteral("editAction")));
    QVERIFY(!paused->quickAction(QStringLiteral("stopAction")));
    QVERIFY(!paused->quickAction(QStringLiteral("playAction")));

    // The same plan row shown on a card that is not a master: the badge and plan actions give way
    // to the ordinary Delivered and Cancel buttons.
    DeliveryCard *plain = card(row(planRow), false);
    QVERIFY(!plain->recurrenceBadge()->isVisibleTo(plain));
    QVERIFY(!plain->quickAction(QStringLiteral("editAction")));
    QVERIFY(plain->deliveredButton()->isVisibleTo(plain));
    QVERIFY(plain->cancelButton()->isVisibleTo(plain));

    // An occurrence of a plan carries the branch mark.
    DeliveryCard *occurrence = card(row(R"({"id":9,"parent_delivery_id":7})"));
    QVERIFY(occurrence->recurrenceBadge()->isVisibleTo(occurrence));
}

// Colours are written as alpha, red, green, blue. States match whatever their case, but the
// spelling must be exact: "Cancelled" with two l is not known, so it keeps its buttons and gets
// the same grey as "Unknown". Delivered has an alpha of 179 out of 255, about 70 %.
void TestDeliveryCard::statusRules_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("actions");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("Canceled") << "Canceled" << false << QRgb(0xFFF44336);
    QTest::newRow("CANCELED") << "CANCELED" << false << QRgb(0xFFF44336);
    QTest::newRow("Cancelled, two l") << "Cancelled" << true << QRgb(0xFF9E9E9E);
    QTest::newRow("In Transit") << "In Transit" << true << QRgb(0xFFFF9800);
    QTest::newRow("Unknown") << "Unknown" << true << QRgb(0xFF9E9E9E);
    QTest::newRow("delivered") << "delivered" << false << qRgba(0x4C, 0xAF, 0x50, 179);
}

void TestDeliveryCard::statusRules()
{
    QFETCH(QString, state);
    QFETCH(bool, actions);
    QFETCH(QRgb, colour);
    Json::Object record = row(plainRow);
    record["state_delivery"] = Json::fromQString(state);
    DeliveryCard *made = card(record);
    QCOMPARE(made->deliveredButton()->isVisibleTo(made), actions);
    QCOMPARE(made->cancelButton()->isVisibleTo(made), actions);
    QCOMPARE(made->statusChip()->ground().rgba(), colour);
    // The chip shows the state just as the row has it, so "CANCELED" and "delivered" keep their
    // case.
    QCOMPARE(made->statusChip()->text(), state);
}

// Glyphs are compared as plain ints so that one column can hold both the delivery glyphs and the
// MaterialIcon value. The mixed case of the rows shows that the type is matched without regard to
// case.
void TestDeliveryCard::typeIcons_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("glyph");
    QTest::newRow("EXPRESS") << "EXPRESS" << int(DeliveryGlyphs::flashOn);
    QTest::newRow("Overnight") << "Overnight" << int(DeliveryGlyphs::deliveryDining);
    QTest::newRow("standard") << "standard" << int(DeliveryGlyphs::localShipping);
    QTest::newRow("Scheduled") << "Scheduled" << int(MaterialIcon::schedule);
}

void TestDeliveryCard::typeIcons()
{
    QFETCH(QString, type);
    QFETCH(int, glyph);
    Json::Object record = row(plainRow);
    record["type_delivery"] = Json::fromQString(type);
    DeliveryCard *made = card(record);
    QCOMPARE(int(*made->typeChip()->icon()), glyph);
    // The chip's text is put in capitals whatever the row holds: "standard" reads "STANDARD".
    QCOMPARE(made->typeChip()->text(), type.toUpper());
}

// Exactly ten digits are grouped as 3-3-4. With a country code there are eleven digits, so the
// text is left alone, and the "-" for no number passes through unchanged.
void TestDeliveryCard::phoneTexts_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ten digits") << "4165550123"
                                << "(416) 555-0123";
    QTest::newRow("country code") << "+1 4165550123"
                                  << "+1 4165550123";
    QTest::newRow("none") << "-"
                          << "-";
}

void TestDeliveryCard::phoneTexts()
{
    QFETCH(QString, phone);
    QFETCH(QString, shown);
    Json::Object record = row(plainRow);
    record["receiver_phone"] = Json::fromQString(phone);
    DeliveryCard *made = card(record);
    QCOMPARE(made->phoneText()->text(), shown);
}

// "lines" is the most the label may use and "shownLines" what it should take up at that pixel
// width. An empty text still takes one line, so the card's layout does not jump when a value is
// missing.
void TestDeliveryCard::cardTextFitsItsLines_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("shownLines");
    QTest::addColumn<bool>("cut");
    const QString address = QStringLiteral("Unit 4, 2150 Lakeshore Boulevard West, Etobicoke, Toronto ON M8V 4B5");
    QTest::newRow("short, one line") << 1 << 300 << "Harbor Dental" << 1 << false;
    QTest::newRow("long, one line") << 1 << 120 << address << 1 << true;
    QTest::newRow("short, two lines") << 2 << 300 << "10 King St W" << 1 << false;
    QTest::newRow("wraps onto two") << 2 << 320 << address << 2 << false;
    QTest::newRow("longer than two") << 2 << 140 << address << 2 << true;
    QTest::newRow("empty") << 2 << 300 << "" << 1 << false;
}

void TestDeliveryCard::cardTextFitsItsLines()
{
    QFETCH(int, lines);
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(int, shownLines);
    QFETCH(bool, cut);
    DeliveryCardText shown(lines);
    QFont font = shown.font();
    // A fixed pixel size keeps the wrapping close to what the rows expect, instead of following
    // the platform's default font size.
    font.setPixelSize(13);
    shown.setFont(font);
    shown.setFullText(text);
    // Qt holds back resize events for hidden widgets, so the label has to be shown for the new
    // width to refit the text.
    shown.show();
    shown.resize(width, shown.height());
    const QFontMetrics metrics(shown.font());
    // Height follows the lines in use, not the limit, plus 2 pixels. With a line spacing of 16,
    // two lines give 34 and one gives 18, even where two are allowed.
    QCOMPARE(shown.height(), metrics.lineSpacing() * shownLines + 2);
    QCOMPARE(shown.fullText(), text);
    QCOMPARE(shown.toolTip(), text);
    QCOMPARE(shown.shownText().endsWith(QStringLiteral("…")), cut);
    if (cut) {
        // Takes off the ellipsis and any space left before it. What remains must be an unbroken
        // start of the full text.
        QVERIFY(text.startsWith(shown.shownText().chopped(1).trimmed()));
        // Measures the cut text in a rectangle far taller than needed, so the height found is the
        // real one. Wrapping is switched on only for labels that may use more than one line.
        const int flags = lines == 1 ? 0 : int(Qt::TextWordWrap);
        QVERIFY(metrics.boundingRect(QRect(0, 0, width, 10000), flags, shown.shownText()).height() <=
                metrics.lineSpacing() * lines);
    } else {
        QCOMPARE(shown.shownText(), text);
    }
}

// Refits one label through narrow, wide and narrow again. Each fit has to start from the full
// text: if it worked on the text already cut, the wide step could not bring the address back.
void TestDeliveryCard::cardTextFitsAgainWhenItChanges()
{
    const QString address = QStringLiteral("2150 Lakeshore Boulevard West, Etobicoke, Toronto ON M8V 4B5");
    DeliveryCardText shown(2);
    shown.setFullText(address);
    shown.show();
    shown.resize(90, shown.height());
    const QString narrow = shown.shownText();
    QVERIFY(narrow.endsWith(QStringLiteral("…")));
    shown.resize(2000, shown.height());
    QCOMPARE(shown.shownText(), address);
    QCOMPARE(shown.height(), shown.fontMetrics().lineSpacing() + 2);
    shown.resize(90, shown.height());
    QCOMPARE(shown.shownText(), narrow);
    shown.setFullText(QStringLiteral("Dock 4"));
    QCOMPARE(shown.shownText(), QStringLiteral("Dock 4"));
    // A font change alone must refit the text, with no resize in between. At 40 pixels "Dock 4" is
    // too wide for 90 pixels and wraps at its space, so the height becomes two lines plus 2.
    QFont larger = shown.font();
    larger.setPixelSize(40);
    shown.setFont(larger);
    QCOMPARE(shown.height(), QFontMetrics(larger).lineSpacing() * 2 + 2);
}

// The dates are built from the current day so that the rows hold whenever the test runs. The two
// edges show that the calendar day decides and not the hours in between: 23:59 today counts, 00:00
// tomorrow does not. A delivery without a date counts as today.
void TestDeliveryCard::todayBadge_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("today");
    const QDate today = QDate::currentDate();
    QTest::newRow("today 23:59") << today.toString(Qt::ISODate) + "T23:59:00" << true;
    QTest::newRow("tomorrow 00:00") << today.addDays(1).toString(Qt::ISODate) + "T00:00:00" << false;
    QTest::newRow("no date") << QString() << true;
}

void TestDeliveryCard::todayBadge()
{
    QFETCH(QString, date);
    QFETCH(bool, today);
    Json::Object record = row(plainRow);
    // For the "no date" row the key is left out entirely instead of being set to an empty text.
    if (!date.isEmpty())
        record["delivered_date"] = Json::fromQString(date);
    DeliveryCard *made = card(record);
    QCOMPARE(made->todayBadge()->isVisibleTo(made), today);
}

// The "storage/" part is added only where the path lacks it, a slash at the end of the link is not
// doubled, a full address is kept as it is, and an empty path stays empty instead of becoming the
// bare link.
void TestDeliveryCard::fullImageUrl_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("address");
    QTest::newRow("storage path") << "https://h/app"
                                  << "storage/x/a.jpg"
                                  << "https://h/app/storage/x/a.jpg";
    QTest::newRow("bare path") << "https://h/app"
                               << "x/a.jpg"
                               << "https://h/app/storage/x/a.jpg";
    QTest::newRow("link with slash") << "https://h/app/"
                                     << "x/a.jpg"
                                     << "https://h/app/storage/x/a.jpg";
    QTest::newRow("full address") << "https://h/app"
                                  << "https://o/p.png"
                                  << "https://o/p.png";
    QTest::newRow("empty") << "https://h/app"
                           << ""
                           << "";
}

void TestDeliveryCard::fullImageUrl()
{
    QFETCH(QString, link);
    QFETCH(QString, path);
    QFETCH(QString, address);
    // The function is given only the path and takes the base from the cached link, so the link
    // must be saved before the call.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(link))));
    QCOMPARE(DeliveryCard::_getFullImageUrl(path), address);
}

// Pages count from 0 and the counter from 1, so opening at index 2 reads "3 / 4". With a single
// picture the counter's panel is hidden, since there is nothing to page through.
void TestDeliveryCard::viewerCounter()
{
    QList<QUrl> four;
    for (int index = 1; index <= 4; ++index) {
        const QString path = QStringLiteral("/storage/deliveries/p%1.png").arg(index);
        _fx.server->script("GET", path, ScriptedAnswer::text(200, png({20, 20}), "image/png"));
        // Without its leading slash the path resolves relative to the base URL instead of from the
        // root of the host.
        four.append(_fx.server->baseUrl().resolved(QUrl(path.mid(1))));
    }
    DeliveryImageViewer single({four.front()}, 0);
    QVERIFY(!single.counter()->parentWidget()->isVisibleTo(&single));

    DeliveryImageViewer viewer(four, 2);
    viewer.resize(800, 600);
    viewer.show();
    QVERIFY(viewer.counter()->parentWidget()->isVisibleTo(&viewer));
    QCOMPARE(viewer.counter()->text(), QStringLiteral("3 / 4"));
    viewer.showPage(3);
    QTRY_COMPARE(viewer.counter()->text(), QStringLiteral("4 / 4"));
    // Goes from the last page straight to the first, which also checks a jump over several pages.
    // The counter may follow a little later, so it is polled.
    viewer.showPage(0);
    QTRY_COMPARE(viewer.counter()->text(), QStringLiteral("1 / 4"));
    QTRY_COMPARE(viewer.page(0)->state(), DeliveryImagePage::State::Shown);
}

// One missing picture fails on its own page and leaves the next one working. It also checks that
// picture requests carry no Authorization header, unlike uploads, which send the bearer token.
void TestDeliveryCard::viewerFailsAndSendsNoToken()
{
    _fx.server->script("GET", QStringLiteral("/storage/deliveries/gone.png"), ScriptedAnswer::text(404, "missing"));
    _fx.server->script("GET", QStringLiteral("/storage/deliveries/ok.png"),
                       ScriptedAnswer::text(200, png({20, 20}), "image/png"));
    // One path lacks the "storage/" part and the other has it. Both must end up under /storage/,
    // where the script answers.
    DeliveryCard *made = card(row(R"({"id":3,"images":["deliveries/gone.png","storage/deliveries/ok.png"]})"));
    made->_showImageFullScreen(0);
    QTRY_VERIFY(qobject_cast<DeliveryImageViewer *>(_fx.navigator->top()));
    auto *viewer = qobject_cast<DeliveryImageViewer *>(_fx.navigator->top());
    QTRY_COMPARE(viewer->page(0)->state(), DeliveryImagePage::State::Failed);
    QVERIFY(viewer->page(0)->failedPanel()->findChild<QLabel *>(QStringLiteral("failedText")));
    QCOMPARE(viewer->page(0)->failedPanel()->findChild<QLabel *>(QStringLiteral("failedText"))->text(),
             QStringLiteral("Failed to load image"));
    // The viewer was opened at page 0 and not moved, so page 1 reaching Shown means that it is
    // loaded ahead of being looked at.
    QTRY_COMPARE(viewer->page(1)->state(), DeliveryImagePage::State::Shown);
    viewer->closeButton()->click();
    QTRY_VERIFY(!qobject_cast<DeliveryImageViewer *>(_fx.navigator->top()));
    int images = 0;
    for (const RecordedRequest &request : _fx.server->requests()) {
        if (!request.path.startsWith(QLatin1String("/storage/")))
            continue;
        ++images;
        QVERIFY(request.header("Authorization").isEmpty());
    }
    // Without this count the header check would also pass if no picture had been requested. It
    // also shows that each picture was asked for once, the failed one included.
    QCOMPARE(images, 2);
}

// Opens the sheet from a card with a recurring delivery due today, checks what it shows and in
// which order, then follows Edit to the form.
void TestDeliveryCard::cardDetailsSheet()
{
    const QString today = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("T10:00:00");
    Json::Object record = row(R"({"id":4,"receiver_name":"Harbor Dental","receiver_phone":"4165550123",)"
                              R"("images":["a.png","b.png","c.png"],"is_recurring":1,)"
                              R"("repeat_info":{"frequency":"WEEKLY","interval":2}})");
    record["delivered_date"] = Json::fromQString(today);
    DeliveryCard *made = card(record);
    made->_showDeliveryDetails();
    QTRY_VERIFY(qobject_cast<DeliveryDetailsSheet *>(_fx.navigator->top()));
    auto *sheet = qobject_cast<DeliveryDetailsSheet *>(_fx.navigator->top());
    QCOMPARE(sheet->title(), QStringLiteral("Harbor Dental"));
    const QStringList texts = sheet->texts();
    QVERIFY(texts.contains(QStringLiteral("Delivery scheduled for today")));
    // Unformatted in the sheet.
    QVERIFY(texts.contains(QStringLiteral("4165550123")));
    QCOMPARE(sheet->findChildren<DeliveryImageTile *>().size(), 3);
    // texts() is in display order, so positions can be compared: the today banner, then the image
    // count, then the name. indexOf() gives -1 for a missing text, so the two comparisons also
    // prove that the count and the name are there.
    const qsizetype count = texts.indexOf(QStringLiteral("3 Images"));
    QVERIFY(count > texts.indexOf(QStringLiteral("Delivery scheduled for today")));
    QVERIFY(count < texts.indexOf(QStringLiteral("Harbor Dental")));
    // The plan box without ends and occurrences rows.
    QVERIFY(texts.contains(QStringLiteral("WEEKLY")));
    QVERIFY(!texts.contains(QStringLiteral("Ends")) && !texts.contains(QStringLiteral("Occurrences")));

    sheet->editButton()->click();
    QTRY_VERIFY(qobject_cast<DeliveryControlFormScreen *>(_fx.navigator->top()));
    // Edit takes the sheet off the navigator instead of leaving it under the form. The pointer is
    // only compared here, as the sheet may already be gone.
    QVERIFY(!_fx.navigator->routes().contains(sheet));
    // Waits until the form has its save button, not merely until it is on top, so the form is
    // known to have been built.
    QTRY_VERIFY(qobject_cast<DeliveryControlFormScreen *>(_fx.navigator->top())->saveButton());
}

// repeat_info may be an object or a text that holds JSON, and is_recurring may be 1 or true, while
// the text "0" means no plan and hides the plan box even though repeat_info is filled. A missing
// name falls back to the title "Delivery Details", and a date that cannot be read shows "N/A" and
// not its raw text.
void TestDeliveryCard::boardDetailsSheet_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("plan as JSON text")
        << R"({"receiver_name":"Ada","is_recurring":1,"repeat_info":"{\"frequency\":\"WEEKLY\",\"interval\":2}",)"
           R"("delivered_date":"2025-06-11T15:00:00"})"
        << "Ada" << QStringList{"Recurring Delivery", "WEEKLY", "Every 2", "Jun 11, 2025 • 15:00"}
        << QStringList{"Ends", "Remaining"};
    QTest::newRow("true is a plan")
        << R"({"receiver_name":"Ada","is_recurring":true,"repeat_info":{"frequency":"DAILY"}})"
        << "Ada" << QStringList{"Delivery Information", "Recurring Delivery", "DAILY"} << QStringList{};
    QTest::newRow("text 0 is no plan")
        << R"({"receiver_name":"Ada","is_recurring":"0","repeat_info":{"frequency":"DAILY"}})"
        << "Ada" << QStringList{"Delivery Information"} << QStringList{"Recurring Delivery", "DAILY"};
    QTest::newRow("no name, unreadable date")
        << R"({"delivered_date":"soon","receiver_phone":"4165550123"})"
        << "Delivery Details" << QStringList{"N/A", "4165550123"} << QStringList{"soon"};
}

void TestDeliveryCard::boardDetailsSheet()
{
    QFETCH(QString, record);
    QFETCH(QString, title);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    DeliveryControlViewScreen::_showDeliveryDetails(_fx.navigator->top(), parsed(record).as_object());
    QTRY_VERIFY(qobject_cast<DeliveryDetailsSheet *>(_fx.navigator->top()));
    auto *sheet = qobject_cast<DeliveryDetailsSheet *>(_fx.navigator->top());
    QCOMPARE(sheet->title(), title);
    const QStringList texts = sheet->texts();
    for (const QString &text : present)
        QVERIFY2(texts.contains(text), qPrintable(text));
    for (const QString &text : absent)
        QVERIFY2(!texts.contains(text), qPrintable(text));
    // Applies only to the row without a name. The contains() check above is met by a single "N/A",
    // so a second one is searched for after the first: if none follows, indexOf() gives -1 and the
    // check fails.
    if (title == QLatin1String("Delivery Details")) {
        // Name and scheduled date both read "N/A".
        const qsizetype firstNa = texts.indexOf(QStringLiteral("N/A"));
        QVERIFY(texts.indexOf(QStringLiteral("N/A"), firstNa + 1) > firstNa);
    }
    QCOMPARE(sheet->editButton()->text(), QStringLiteral("Edit Delivery"));
    sheet->editButton()->click();
    // As on the card, choosing Edit removes the sheet, so closing the form does not lead back to
    // it.
    QTRY_VERIFY(!_fx.navigator->routes().contains(sheet));
    QVERIFY(qobject_cast<DeliveryControlFormScreen *>(_fx.navigator->top()));
    QTRY_VERIFY(qobject_cast<DeliveryControlFormScreen *>(_fx.navigator->top())->saveButton());
}

// The quick-action sheet stays open beneath whatever it opens, unlike the details sheet, which
// goes away on Edit. After the details or the form is closed, the very same sheet must be on top
// again, and only its own close button removes it.
void TestDeliveryCard::quickActions()
{
    const Json::Object record = row(R"({"id":5,"receiver_name":"Ada Lovelace","is_recurring":1})");
    DeliveryControlViewScreen::_showQuickActions(_fx.navigator->top(), record);
    QTRY_COMPARE(_fx.navigator->top()->objectName(), QStringLiteral("quickActionsSheet"));
    QWidget *sheet = _fx.navigator->top();
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("quickActionsReceiver"))->text(),
             QStringLiteral("Ada Lovelace"));
    QStringList enabled;
    QStringList labels;
    // All six tiles are listed with their labels, and the enabled ones are gathered separately, so
    // a tile that is shown but cannot be pressed is told apart from one that is absent.
    for (auto *tile : sheet->findChildren<DeliveryTintButton *>()) {
        labels.append(tile->text());
        if (tile->isEnabled())
            enabled.append(tile->text());
    }
    QCOMPARE(labels, (QStringList{"View Details", "Edit", "Clone", "Pause", "Cancel", "History"}));
    // Clone, Pause, Cancel and History are shown but disabled. Enabling one of them means changing
    // this list.
    QCOMPARE(enabled, (QStringList{"View Details", "Edit"}));

    sheet->findChild<DeliveryTintButton *>(QStringLiteral("viewDetailsTile"))->click();
    QTRY_VERIFY(qobject_cast<DeliveryDetailsSheet *>(_fx.navigator->top()));
    // Checked while the details sheet is on top, so the quick actions must be covered and not
    // closed and opened again later.
    QVERIFY(_fx.navigator->routes().contains(sheet));
    _fx.navigator->close(_fx.navigator->top());
    QTRY_COMPARE(_fx.navigator->top(), sheet);

    sheet->findChild<DeliveryTintButton *>(QStringLiteral("editTile"))->click();
    QTRY_VERIFY(qobject_cast<DeliveryControlFormScreen *>(_fx.navigator->top()));
    QVERIFY(_fx.navigator->routes().contains(sheet));
    QTRY_VERIFY(qobject_cast<DeliveryControlFormScreen *>(_fx.navigator->top())->saveButton());
    _fx.navigator->close(_fx.navigator->top());
    QTRY_COMPARE(_fx.navigator->top(), sheet);

    sheet->findChild<QPushButton *>(QStringLiteral("closeQuickActions"))->click();
    QTRY_VERIFY(!_fx.navigator->routes().contains(sheet));
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestDeliveryCard)
#include "test_delivery_card.moc"
