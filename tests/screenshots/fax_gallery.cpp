/*
 * Shows the fax screens in two settings: the forms for writing a fax over the home screen, and the
 * reading pages over the conversation list. The forms go through over, which can click its way to
 * the attachment sheet or on to an attached document. The reading pages take their content from
 * the first conversation on the demo's first page and from that conversation's first fax. The
 * clicks run directly and not from timers, so those steps are done when the function returns.
 */
#include "fax_gallery.h"

#include "demo_backend.h"
#include "modules/fax_sms/fax_create_screen.h"
#include "modules/fax_sms/fax_details_screen.h"
#include "modules/fax_sms/fax_message_create_screen.h"
#include "modules/fax_sms/fax_message_details_screen.h"
#include "modules/fax_sms/fax_view_screen.h"
#include "modules/fax_sms/pdf_viewer_fax_screen.h"
#include "modules/home/home_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "support/picker_fakes.h"

#include <QAbstractButton>
#include <QToolButton>

namespace {

// Tells how far over goes. Sheet stops after the first click and leaves the sheet open, while
// Document goes on to choose a file in it.
enum class Shown { Empty, Document, Sheet };

// The screen pushed over the home screen as its own page, mirrored for Arabic.
std::unique_ptr<QWidget> over(ScreenshotContext &context, FaxFormScreen *screen, Shown shown)
{
    auto root = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    root->setLayoutDirection(context.language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // The screen is opened before anything is clicked, so the sheet has an app and a navigator to
    // open in.
    root->navigator()->open(screen);
    if (shown == Shown::Empty)
        return root;
    // Through the upload area and its sheet, as the user attaches a document.
    screen->findChild<QToolButton *>(QStringLiteral("uploadArea"))->click();
    if (shown == Shown::Sheet)
        return root;
    // The picker has to exist before the upload button is clicked. It lives only until this
    // function returns, so its answer must be taken during the click.
    RecordingFilePicker picker;
    picker.answer = QStringList{QStringLiteral("/home/ann/Documents/Signed consent forms.pdf")};
    // The sheet is asked for only here, after the click on the upload area has opened it.
    screen->attachmentSheet()->findChild<QToolButton *>(QStringLiteral("uploadFile"))->click();
    return root;
}

// Opened by a customer's send-fax action.
FaxCreateScreen *newFax()
{
    return new FaxCreateScreen(QStringLiteral("+1 416 555 0143"), QStringLiteral("customers"));
}

// The demo's first conversation as the list shows it, with its faxes and owner.
Json::Object firstConversation(ScreenshotContext &context)
{
    // Asks for the page through the same kind of request the list makes, by model and page number,
    // instead of reading the raw rows.
    const Json::Object page =
        context.demo.page(QStringLiteral("FaxGroup"), Json::Object{{"model", "FaxGroup"}, {"page", 1}});
    const Json::Array *rows = Json::array(page, "data");
    // A missing or empty list gives an empty object, so the pages built from it open without
    // content. A first entry, if there is one, must be an object.
    return rows && !rows->empty() ? rows->front().get_object() : Json::Object();
}

// Follows the same rule for the conversation's messages, so an empty conversation leads to an
// empty fax and not to a failure.
Json::Object firstFax(const Json::Object &conversation)
{
    const Json::Array *faxes = Json::array(conversation, "messages");
    return faxes && !faxes->empty() ? faxes->front().get_object() : Json::Object();
}

FaxMessageCreateScreen *furtherFax(ScreenshotContext &context)
{
    return new FaxMessageCreateScreen(firstConversation(context));
}

// The conversation list as the first screen, mirrored for Arabic, with the page on top.
std::unique_ptr<QWidget> overTheList(ScreenshotContext &context, QWidget *page)
{
    auto root = std::make_unique<MyApp>(new FaxViewScreen, MyAppPlatform{});
    root->setLayoutDirection(context.language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // With no page the conversation list stays on top.
    if (page)
        root->navigator()->open(page);
    return root;
}

} // namespace

std::unique_ptr<QWidget> faxCreateEmpty(ScreenshotContext &context)
{
    // This form is built without a number or a source, so its fields are blank too, unlike the two
    // below.
    return over(context, new FaxCreateScreen, Shown::Empty);
}

std::unique_ptr<QWidget> faxCreateWithDocument(ScreenshotContext &context)
{
    return over(context, newFax(), Shown::Document);
}

std::unique_ptr<QWidget> faxCreateSheet(ScreenshotContext &context)
{
    return over(context, newFax(), Shown::Sheet);
}

std::unique_ptr<QWidget> faxMessageCreateEmpty(ScreenshotContext &context)
{
    return over(context, furtherFax(context), Shown::Empty);
}

std::unique_ptr<QWidget> faxMessageCreateWithDocument(ScreenshotContext &context)
{
    return over(context, furtherFax(context), Shown::Document);
}

std::unique_ptr<QWidget> faxMessageCreateSheet(ScreenshotContext &context)
{
    return over(context, furtherFax(context), Shown::Sheet);
}

std::unique_ptr<QWidget> faxList(ScreenshotContext &context)
{
    return overTheList(context, nullptr);
}

std::unique_ptr<QWidget> faxDetails(ScreenshotContext &context)
{
    return overTheList(context, new FaxDetailsScreen(firstConversation(context)));
}

std::unique_ptr<QWidget> faxMessageDetails(ScreenshotContext &context)
{
    // Read once and used for both arguments, so the fax shown belongs to the conversation passed
    // with it.
    const Json::Object conversation = firstConversation(context);
    return overTheList(context, new FaxMessageDetailsScreen(conversation, firstFax(conversation)));
}

std::unique_ptr<QWidget> faxNoteWarning(ScreenshotContext &context)
{
    auto *note = new NoteScreen(firstFax(firstConversation(context)));
    // The note is opened before its save button is clicked, so the warning has a page to appear
    // on.
    std::unique_ptr<QWidget> root = overTheList(context, note);
    // Saved empty: the warning shows.
    note->saveButton()->click();
    return root;
}

std::unique_ptr<QWidget> faxPreview(ScreenshotContext &context)
{
    return overTheList(context, new PdfViewerFaxScreen(Json::text(firstFax(firstConversation(context)), "preview")));
}
