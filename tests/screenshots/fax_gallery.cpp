#include "fax_gallery.h"

#include "demo_backend.h"
#include "modules/fax_sms/fax_create_screen.h"
#include "modules/fax_sms/fax_message_create_screen.h"
#include "modules/home/home_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "support/picker_fakes.h"

#include <QToolButton>

namespace {

enum class Shown { Empty, Document, Sheet };

// The screen pushed over the home screen as its own page, mirrored for Arabic.
std::unique_ptr<QWidget> over(ScreenshotContext &context, FaxFormScreen *screen, Shown shown)
{
    auto root = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    root->setLayoutDirection(context.language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    root->navigator()->open(screen);
    if (shown == Shown::Empty)
        return root;
    // Through the upload area and its sheet, as the user attaches a document.
    screen->findChild<QToolButton *>(QStringLiteral("uploadArea"))->click();
    if (shown == Shown::Sheet)
        return root;
    RecordingFilePicker picker;
    picker.answer = QStringList{QStringLiteral("/home/ann/Documents/Signed consent forms.pdf")};
    screen->attachmentSheet()->findChild<QToolButton *>(QStringLiteral("uploadFile"))->click();
    return root;
}

// Opened by a customer's send-fax action.
FaxCreateScreen *newFax()
{
    return new FaxCreateScreen(QStringLiteral("+1 416 555 0143"), QStringLiteral("customers"));
}

// The demo's first conversation.
FaxMessageCreateScreen *furtherFax(ScreenshotContext &context)
{
    const Json::Array &groups = context.demo.rows(QStringLiteral("FaxGroup"));
    return new FaxMessageCreateScreen(groups.empty() ? Json::Object() : groups.front().get_object());
}

} // namespace

std::unique_ptr<QWidget> faxCreateEmpty(ScreenshotContext &context)
{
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
