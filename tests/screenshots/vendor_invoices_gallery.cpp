/*
 * Builds pictures of the vendor invoice forms over the vendor list and of a plain page of invoice
 * cards. The create form gets files written to a temporary folder through a fake file picker; the
 * edit form and the cards start from demo invoices looked up by id.
 */
#include "vendor_invoices_gallery.h"

#include "demo_backend.h"
#include "modules/vendors/invoice_card.h"
#include "modules/vendors/vender_invoice_edit_screen.h"
#include "modules/vendors/vendor_invoice_create_screen.h"
#include "modules/vendors/vendor_view_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "support/picker_fakes.h"

#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// The files the create form attaches, kept for the whole run.
const QTemporaryDir &invoiceFolder()
{
    // A function-local static is made on first use and destroyed at program exit, which also
    // removes the folder. The attached paths stay valid until then.
    static const QTemporaryDir folder;
    return folder;
}

// A photographed receipt: a white slip on a dark desk.
QString receiptPhoto()
{
    const QString path = invoiceFolder().filePath(QStringLiteral("receipt.jpg"));
    QImage photo(360, 480, QImage::Format_RGB32);
    photo.fill(QColor(0x37, 0x47, 0x4F));
    QPainter painter(&photo);
    painter.fillRect(QRect(60, 30, 240, 420), QColor(0xFA, 0xFA, 0xFA));
    painter.setPen(QPen(QColor(0x42, 0x42, 0x42), 4));
    // The lines stand for text of uneven length: y % 72 alternates between 8 and 44, so the right
    // end alternates between 268 (y = 80) and 232 (y = 116).
    for (int y = 80; y < 420; y += 36)
        painter.drawLine(84, y, 276 - (y % 72), y);
    // Painting has to end before the image is saved.
    painter.end();
    photo.save(path, "JPG");
    return path;
}

QString invoicePdf()
{
    const QString path = invoiceFolder().filePath(QStringLiteral("INV-2211.pdf"));
    QFile file(path);
    // Just a PDF header and end mark, without pages. The path is returned even if the file cannot
    // be opened.
    if (file.open(QIODevice::WriteOnly))
        file.write("%PDF-1.4\n%%EOF\n");
    return path;
}

// The form over the vendor list; mirrored for Arabic.
std::unique_ptr<MyApp> app(ScreenshotContext &context, QWidget *over)
{
    auto made = std::make_unique<MyApp>(new VendorViewScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        made->setLayoutDirection(Qt::RightToLeft);
    made->navigator()->open(over);
    return made;
}

// Returns a copy, so callers can change fields without touching the demo's rows; an unknown id
// gives an empty object.
Json::Object demoInvoice(ScreenshotContext &context, qint64 id)
{
    for (const Json::Value &row : context.demo.rows(QStringLiteral("VendorInvoices"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    return {};
}

std::unique_ptr<QWidget> cards(ScreenshotContext &context, int columns)
{
    auto page = std::make_unique<QWidget>();
    if (context.language == QLatin1String("ar"))
        page->setLayoutDirection(Qt::RightToLeft);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    page->setPalette(palette);
    auto *grid = new QGridLayout(page.get());
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(16);
    Json::Object complete = demoInvoice(context, 501);
    Json::Object noNumber = demoInvoice(context, 503);
    noNumber.erase("invoice_number");
    Json::Object textAmount = demoInvoice(context, 504);
    // Text in place of a number, to show how a card copes with it.
    textAmount["tax"] = "1164";
    Json::Object noFiles = demoInvoice(context, 502);
    const Json::Object shown[] = {complete, noNumber, textAmount, noFiles};
    int index = 0;
    for (const Json::Object &record : shown) {
        // Fills row by row: with two columns, index 3 lands in row 1, column 1; with one column,
        // in row 3.
        grid->addWidget(new InvoiceCard(record), index / columns, index % columns, Qt::AlignTop);
        ++index;
    }
    // The row below the last card takes the spare height and keeps the cards at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

} // namespace

std::unique_ptr<QWidget> vendorInvoiceCreateForm(ScreenshotContext &context)
{
    auto *form = new VendorInvoiceCreateScreen(QStringLiteral("31"), []() -> QCoro::Task<> { co_return; });
    RecordingFilePicker picker;
    picker.answer = QStringList{receiptPhoto(), invoicePdf()};
    // Waits until the pick has ended, so both files are attached before the form is opened.
    QCoro::waitFor(form->_pickFiles());
    return app(context, form);
}

std::unique_ptr<QWidget> vendorInvoiceEditForm(ScreenshotContext &context)
{
    return app(context, new VendorInvoiceEditScreen(QStringLiteral("501"), demoInvoice(context, 501)));
}

std::unique_ptr<QWidget> vendorInvoiceCards(ScreenshotContext &context)
{
    return cards(context, 2);
}

std::unique_ptr<QWidget> vendorInvoiceCardsNarrow(ScreenshotContext &context)
{
    return cards(context, 1);
}
