/*
 * Builds the quote screens and the document page, each with the quote list as the app's first
 * route and, where another screen is wanted, that screen opened over it by the navigator. The
 * filled-in form is made by driving its real fields through choose() and type(), after the service
 * catalogue has been fetched. Two functions block in QCoro::waitFor, so their work is finished
 * before the widget is handed back.
 */
#include "quotes_gallery.h"

#include "demo_backend.h"
#include "modules/customer_portal/pdf_viewer_screen.h"
#include "modules/quotes/quote_details_screen.h"
#include "modules/quotes/quote_form.h"
#include "modules/quotes/quote_view_screen.h"
#include "modules/quotes/services_widget.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "shared/utilities/document_download.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QComboBox>
#include <QLineEdit>

#include <QCoroTask>
#include <QDir>

namespace {

// The root with the screen as its first route, mirrored for Arabic.
std::unique_ptr<MyApp> rootWith(ScreenshotContext &context, QWidget *first)
{
    auto app = std::make_unique<MyApp>(first, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    return app;
}

// The demo's first quote, with its service lines.
Json::Object firstQuote(ScreenshotContext &context)
{
    // An empty list, or a first row that is not an object, gives an empty quote.
    const Json::Array &quotes = context.demo.rows(QStringLiteral("Quote"));
    return !quotes.empty() && quotes.front().is_object() ? quotes.front().get_object() : Json::Object();
}

// Picks the entry as a user would.
void choose(LabelledDropdown *field, const QString &id)
{
    if (!field)
        return;
    // findData gives -1 for an id the combo does not hold, and the pick is then silently skipped.
    // Entries therefore have to be loaded before this is called.
    const int index = field->combo()->findData(id);
    // QComboBox sends activated only for a user's pick, not for setCurrentIndex, so the signal is
    // emitted by hand to reach the slots that listen for it.
    if (index >= 0)
        emit field->combo()->activated(index);
}

void type(OutlinedTextField *field, const QString &text)
{
    if (field && field->lineEdit()) {
        // Selecting first makes the insert replace what is there: typing 2 over a 1 gives 2, not
        // 12.
        field->lineEdit()->selectAll();
        field->lineEdit()->insert(text);
    }
}

} // namespace

std::unique_ptr<QWidget> quoteCreateEmpty(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = rootWith(context, new QuoteViewScreen);
    app->navigator()->open(new QuoteCreateScreen);
    return app;
}

std::unique_ptr<QWidget> quoteCreateNewLeads(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = rootWith(context, new QuoteViewScreen);
    auto *form = new QuoteCreateScreen;
    app->navigator()->open(form);
    // The lines offer the catalogue once it has come.
    QCoro::waitFor(form->fetchServices());
    choose(form->choiceField(), QStringLiteral("New Leads"));
    const std::pair<const char *, const char *> texts[] = {{"name", "Nova Dental Studio"},
                                                           {"email", "hello@novadental.example"},
                                                           {"phone", "+1 416 555 0177"},
                                                           {"unit", "12"},
                                                           {"branch", "Midtown"},
                                                           {"department", "Front desk"},
                                                           {"city", "Toronto"},
                                                           {"postal", "M4S 2B8"},
                                                           {"prov", "ON"}};
    for (const auto &[field, text] : texts)
        type(form->recipientField(QLatin1String(field)), QString::fromUtf8(text));
    // The new line is read back as the last of lineRows, so each line is filled in before the next
    // one is added.
    form->addService();
    choose(form->lineRows.constLast()->serviceField(), QStringLiteral("12"));
    form->addService();
    ServicesWidget *custom = form->lineRows.constLast();
    choose(custom->serviceField(), QStringLiteral("14"));
    type(custom->quantityField(), QStringLiteral("2"));
    return app;
}

std::unique_ptr<QWidget> quoteEditForm(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = rootWith(context, new QuoteViewScreen);
    app->navigator()->open(new QuoteEditScreen(firstQuote(context), {}));
    return app;
}

std::unique_ptr<QWidget> quoteListGallery(ScreenshotContext &context)
{
    return rootWith(context, new QuoteViewScreen);
}

std::unique_ptr<QWidget> quoteDetailsGallery(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = rootWith(context, new QuoteViewScreen);
    app->navigator()->open(new QuoteDetailScreen(firstQuote(context), {}));
    return app;
}

std::unique_ptr<QWidget> documentPageGallery(ScreenshotContext &context)
{
    // The harness runs in a temporary home: the documents and downloads go there.
    const QString temporary = QDir::homePath() + QStringLiteral("/tmp");
    const QString downloads = QDir::homePath() + QStringLiteral("/Downloads");
    QDir().mkpath(temporary);
    QDir().mkpath(downloads);
    // Has to come before the write and the save below, so that both use the folders just created.
    DocumentDownload::setFoldersForTesting(DocumentDownload::Folders{temporary, downloads});
    // The content is only a PDF header line, with no pages behind it.
    const Result<QString> file = DocumentDownload::write(QStringLiteral("Quote-1042.pdf"), "%PDF-1.4\n");
    std::unique_ptr<MyApp> app = rootWith(context, new QuoteViewScreen);
    // If the write failed, the viewer gets the bare file name, so a page is still built.
    auto *page = new PdfViewerScreen(file ? file.value() : QStringLiteral("Quote-1042.pdf"));
    app->navigator()->open(page);
    // Waits for the save to end, so that the shot is not taken halfway through it.
    QCoro::waitFor(page->_saveToDownloads());
    return app;
}
