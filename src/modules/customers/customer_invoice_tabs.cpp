// The account summary and invoices tabs of the customer details: the
// invoice totals, the invoice cards with their due badges, and the download
// of an invoice into the document page.
#include "Api/api_client.h"
#include "Api/form_body.h"
#include "core/translations/app_translations.h"
#include "models/invoice_record.h"
#include "modules/customer_portal/pdf_viewer_screen.h"
#include "modules/customers/customer_details_screen.h"
#include "modules/customers/customer_details_views.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/overview_widget/invoice_card_overview.h"
#include "platform/leading_edge.h"
#include "platform/progress_circle.h"
#include "shared/components/dialogs.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/document_download.h"
#include "shared/utilities/list_page_model.h"
#include "shared/utilities/messenger.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>

Q_DECLARE_LOGGING_CATEGORY(lcCustomerDetails)

using namespace std::chrono_literals;
using CustomerDetailsView::text;
using CustomerDetailsView::translated;

namespace {

// Takes the items off one by one until takeAt gives null. A layout item does not own its widget,
// so both are deleted, the widget first because it is reached through the item; a stretch has no
// widget, and deleting null does nothing. The deletion is immediate, so this must not run inside a
// signal handler of a widget that sits in the slot.
void clear(QVBoxLayout *slot)
{
    while (QLayoutItem *item = slot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// The first three colour the due badges, and overdueRed is also the background of the error bar.
// greyText is for the icon and caption of a detail item.
constexpr QColor overdueRed(0xF4, 0x43, 0x36);
constexpr QColor soonOrange(0xFF, 0x98, 0x00);
constexpr QColor activeGreen(0x4C, 0xAF, 0x50);
constexpr QColor greyText(0x75, 0x75, 0x75);

} // namespace

// ---- invoice totals ----

QCoro::Task<> CustomerDetailsScreen::_fetchInvoiceTotalDue()
{
    // The screen can be destroyed while the request is awaited. The guarded pointer then turns
    // null, and it is tested before a member is touched again.
    QPointer<CustomerDetailsScreen> self(this);
    // The token is read from the cache on each call; a stored value that is not a string gives an
    // empty token, and the request is still sent.
    const Json::Value stored = CacheHelper::getData(QStringLiteral("token"));
    const QString token = stored.is_string() ? Json::toQString(stored.get_string()) : QString();
    // Raised before the redraw, because _showSummary chooses between the progress ring and the
    // card by this flag.
    _totalsLoading = true;
    _showSummary();

    const QUrl url = ApiClient::endpoint(QStringLiteral("getTotalDueInvoices"));
    const HttpHeaders headers{ApiHeaders::authorization(token), ApiHeaders::acceptJson, FormBody::contentType};
    const QByteArray body = FormBody::encode({{QStringLiteral("customer_id"), text(_customer, "id")}});
    const ApiResponse response = co_await ApiClient::post(url, headers, body);
    if (!self)
        co_return;
    // Lowered whatever the outcome, so that the redraw at the end replaces the ring even after a
    // failure.
    _totalsLoading = false;
    // A successful answer without a "data" object empties the totals, while a failed request
    // leaves the earlier ones in place. A request that got no answer at all leaves no line in the
    // log here.
    if (response.isSuccess()) {
        const std::optional<Json::Value> decoded = response.json();
        const Json::Object *answer = decoded ? decoded->if_object() : nullptr;
        const Json::Object *data = answer ? Json::object(*answer, "data") : nullptr;
        _invoiceTotals = data ? *data : Json::Object();
    } else if (response.answered()) {
        qCDebug(lcCustomerDetails) << "Failed to load quotes cost";
    }
    _showSummary();
}

void CustomerDetailsScreen::_showSummary()
{
    // Without a slot there is nothing to draw into; the flag and the totals are kept in members,
    // so a later call shows the current state.
    if (!_summarySlot)
        return;
    clear(_summarySlot);
    if (_totalsLoading) {
        auto *progress = new ProgressCircle(50);
        progress->setFixedSize(50, 50);
        _summarySlot->addWidget(progress, 0, Qt::AlignCenter);
        return;
    }
    auto *card = new InvoiceCardOverview(_invoiceTotals);
    card->setObjectName(QStringLiteral("invoiceOverview"));
    _summarySlot->addWidget(card);
    _summarySlot->addStretch();
}

// ---- invoices ----

std::optional<CustomerDetailsScreen::DueBadge> CustomerDetailsScreen::dueBadge(const Json::Object &invoice,
                                                                               const QDateTime &now)
{
    // An invoice for which no due state can be given has no badge at all.
    const std::optional<InvoiceRecord::Due> due = InvoiceRecord::dueState(invoice, now);
    if (!due)
        return std::nullopt;
    // Soon leaves the switch and is served by the last return, which also gives the function a
    // result on every path. An invoice that is due soon thus gets the "days" text in orange.
    switch (*due) {
    case InvoiceRecord::Due::Overdue: return DueBadge{QStringLiteral("Models.CustomerInvoice.overdue"), overdueRed};
    case InvoiceRecord::Due::Active: return DueBadge{QStringLiteral("Resources.Selects.active"), activeGreen};
    case InvoiceRecord::Due::Soon: break;
    }
    return DueBadge{QStringLiteral("Resources.Selects.days"), soonOrange};
}

QString CustomerDetailsScreen::invoiceAmount(const Json::Object &invoice)
{
    return InvoiceRecord::amountDue(invoice);
}

QString CustomerDetailsScreen::lastUpdated(const Json::Object &invoice)
{
    // A date of 5 March 2024 reads "Mar 5, 2024".
    return DateText::reformat(text(invoice, "updated_at"), u"MMM d, yyyy");
}

// Gives null when the invoice has no due state, so the caller must test the result before adding
// it to a layout. The clock is read here, so a badge shows the state at the moment its card was
// built and changes only when the cards are built again.
QWidget *CustomerDetailsScreen::_buildStatusBadge(const Json::Object &invoice)
{
    const std::optional<DueBadge> badge = dueBadge(invoice, QDateTime::currentDateTime());
    if (!badge)
        return nullptr;
    auto *label = new QLabel(AppTranslations::tr(badge->key));
    label->setObjectName(QStringLiteral("dueBadge"));
    label->setTextFormat(Qt::PlainText);
    // One base colour serves three strengths: full for the text, a tenth for the background and
    // three tenths for the border.
    QColor background = badge->color;
    background.setAlphaF(0.1f);
    QColor border = badge->color;
    border.setAlphaF(0.3f);
    // QColor::name() writes only red, green and blue, so the alpha has to be spelled out. For the
    // background of an overdue badge this gives 244, 67, 54 and an alpha of about 0.1.
    const auto rgba = [](const QColor &colour) {
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue())
            .arg(colour.alphaF());
    };
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                        " border-radius: 12px; padding: 4px 10px; font-size: 12px; }")
                             .arg(badge->color.name(), rgba(background), rgba(border)));
    return label;
}

// Stacks a small icon and caption over the value. The widget is made without a parent, and the
// layout the caller adds it to takes it over; a highlighted value is bold and in the main colour
// instead of medium black.
QWidget *CustomerDetailsScreen::_buildDetailItem(MaterialIcon::Glyph icon, const QString &label, const QString &value,
                                                 bool highlighted)
{
    auto *item = new QWidget;
    item->setObjectName(QStringLiteral("detailItem"));
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(MaterialIcon::label(icon, 14, greyText));
    top->addWidget(CustomerDetailsView::label(label, 12, QFont::Normal, "label", greyText), 1);
    column->addLayout(top);
    column->addWidget(CustomerDetailsView::label(value, 14, highlighted ? QFont::Bold : QFont::Medium, "value",
                                                 highlighted ? ColorManager::mainColor : QColor(Qt::black)));
    return item;
}

QWidget *CustomerDetailsScreen::_buildInvoiceCard(const Json::Object &invoice)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("invoiceCard"));
    // The selector names the card's own object, so the border and background do not spread to the
    // labels inside it. It works only while the object name set above stays the same.
    card->setStyleSheet(QStringLiteral("#invoiceCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                            .arg(ColorManager::gray.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->addWidget(MaterialIcon::label(MaterialIcon::receipt, 20, ColorManager::mainColorDark));
    top->addWidget(CustomerDetailsView::label(QStringLiteral("#") + text(invoice, "invoice_id"), 16, QFont::Bold,
                                              "invoiceNumber", ColorManager::mainColorDark),
                   1);
    // The number label has the row's only stretch, so it pushes a badge to the right edge and
    // takes the full width when there is none.
    if (QWidget *badge = _buildStatusBadge(invoice))
        top->addWidget(badge);
    column->addLayout(top);

    // Both cells get the same stretch, so each takes half the width and the two rows of details
    // line up.
    const auto pair = [column](QWidget *first, QWidget *second) {
        auto *row = new QHBoxLayout;
        row->addWidget(first, 1);
        row->addWidget(second, 1);
        column->addLayout(row);
    };
    pair(_buildDetailItem(MaterialIcon::calendarToday, translated("Models.CustomerInvoice.invoice_date"),
                          text(invoice, "invoice_date")),
         _buildDetailItem(MaterialIcon::event, translated("Models.CustomerInvoice.invoice_due_date"),
                          text(invoice, "invoice_due_date")));
    pair(_buildDetailItem(MaterialIcon::receipt, translated("Models.CustomerInvoice.total_due"), invoiceAmount(invoice),
                          true),
         _buildDetailItem(MaterialIcon::schedule, translated("Models.FaxGroup.last_updated"), lastUpdated(invoice)));

    auto *download = new QPushButton(MaterialIcon::icon(MaterialIcon::download, 18, Qt::white),
                                     translated("Resources.Actions.download"));
    download->setObjectName(QStringLiteral("download"));
    download->setCursor(Qt::PointingHandCursor);
    download->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                           " border-radius: 8px; padding: 8px; }")
                                .arg(ColorManager::mainColor.name()));
    // The card shows "invoice_id", but the download asks by "id". The text is copied into the
    // handler because the invoice is only a reference to a row of the loader, which need not exist
    // any more when the button is pressed.
    const QString id = text(invoice, "id");
    connect(download, &QPushButton::clicked, this, [this, id] { _viewInvoice(id); });
    column->addWidget(download);
    return card;
}

// Rebuilds the whole list from the loader's state. While it is loading only the ring is shown,
// even if rows are already held.
void CustomerDetailsScreen::_showInvoices()
{
    if (!_invoicesSlot)
        return;
    clear(_invoicesSlot);
    const GenericDataFetcher &loader = _invoices->loader();
    if (loader.loading()) {
        _invoicesSlot->addWidget(new ProgressCircle, 0, Qt::AlignHCenter | Qt::AlignTop);
        _invoicesSlot->addStretch();
        return;
    }
    // This test and the error test below are independent: a failed load without rows shows both
    // widgets, and after an error the rows still held are not drawn.
    if (loader.rows().empty())
        _invoicesSlot->addWidget(new NotFoundDataScreen);
    if (loader.error()) {
        _invoicesSlot->addWidget(rateLimitDialogForCustomerDetails());
    } else {
        // A row that is not a JSON object is passed over.
        for (const Json::Value &row : loader.rows()) {
            if (const Json::Object *invoice = row.if_object())
                _invoicesSlot->addWidget(_buildInvoiceCard(*invoice));
        }
    }
    _invoicesSlot->addStretch();
}

// Finds the buttons by the object name that _buildInvoiceCard gives them, so the list is empty
// while no card is shown. The tab must have been built before this is called.
QList<QPushButton *> CustomerDetailsScreen::downloadButtons() const
{
    return _invoicesTab->findChildren<QPushButton *>(QStringLiteral("download"));
}

// The id is taken by value because the coroutine outlives the click that started it, and a
// reference could dangle after the first wait.
QCoro::Task<> CustomerDetailsScreen::_viewInvoice(QString id)
{
    QPointer<CustomerDetailsScreen> self(this);
    const QString endpoint = QStringLiteral("downloadCustomerInvoice");
    const QString token = _token;
    // For the id 42 this is "invoice_42.pdf".
    const std::optional<QString> fallback = QStringLiteral("invoice_") + id + QStringLiteral(".pdf");
    const DocumentDownload::Outcome outcome =
        co_await DocumentDownload::fetch(endpoint, id, token, DocumentDownload::Answer::Encoded, fallback);
    // The failure is turned into text and logged before the screen is checked, so the log line is
    // written even if the user has left in the meantime. An empty message goes with success and is
    // not shown.
    QString message;
    switch (outcome.failure) {
    case DocumentDownload::Failure::None: break;
    case DocumentDownload::Failure::NoFile: message = QStringLiteral("File not found in response"); break;
    case DocumentDownload::Failure::Refused:
        message = QStringLiteral("Failed to get file from server: ") + QString::fromUtf8(outcome.body);
        break;
    // The remaining failures put their details in the log only, and the user reads a general line.
    // A refusal, by contrast, shows the server's own body.
    default:
        qCDebug(lcCustomerDetails).noquote() << "Error viewing invoice:" << outcome.error;
        qCDebug(lcCustomerDetails).noquote() << "Stack trace:" << outcome.step;
        message = QStringLiteral("Error viewing file");
        break;
    }
    if (!self)
        co_return;
    if (outcome.ok())
        PdfViewerScreen::open(self, outcome.path);
    else
        _showError(message);
}

void CustomerDetailsScreen::_showError(const QString &message)
{
    SnackBar bar;
    bar.text = message;
    bar.background = overdueRed;
    bar.duration = 4s;
    Messenger::show(nullptr, bar);
}
