/*
 * Shows one quote from a JSON object that the caller already holds. The constructor builds the
 * whole page from it: the app bar, the state and number boxes, the recipient panel with the total,
 * and one card per service line. The object is constant and is not read again, so the page keeps
 * showing the values it was opened with. The same object and the reload callback are handed to the
 * edit form when the bar asks for it. The download button leads to _viewQuote, which fetches the
 * document and then opens the PDF page or shows an error.
 */
#include "modules/quotes/quote_details_screen.h"

#include "core/translations/app_translations.h"
#include "modules/customer_portal/pdf_viewer_screen.h"
#include "modules/quotes/quote_form.h"
#include "modules/quotes/quote_parts.h"
#include "modules/quotes/quote_view_screen.h"
#include "platform/leading_edge.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/html_view.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/document_download.h"
#include "widgets/container/custom_container_border.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

} // namespace

// Both arguments are moved into the members, so the body has to read _quote and _reload; the
// parameters are left empty or unspecified.
QuoteDetailScreen::QuoteDetailScreen(Json::Object quote, std::function<void()> reload, QWidget *parent)
    : QWidget(parent), _quote(std::move(quote)), _reload(std::move(reload))
{
    setObjectName(QStringLiteral("QuoteDetailScreen"));
    setAutoFillBackground(true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The pages are made when the bar calls these functions, not now. The bar is a child of this
    // screen, so the captured this stays valid while the bar exists.
    page->addWidget(new DetailsAppBar([this] { return new QuoteEditScreen(_quote, _reload); },
                                      [] { return new QuoteViewScreen; },
                                      QStringLiteral("#") + QuoteParts::text(_quote, "quote_number"), true, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("details"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->addWidget(scroll, 1);
    // Has no parent here because setWidget below hands it to the scroll area, which then owns it.
    auto *area = new QWidget;
    auto *across = new QHBoxLayout(area);
    across->setContentsMargins(0, 32, 0, 16);
    across->setSpacing(0);
    // The column takes 90 % of the width, centred.
    auto *content = new QWidget(area);
    // Ignoring the width hint keeps a long text from widening the column, which matters as the
    // horizontal scroll bar is off. The stretches 5, 90 and 5 then decide: an area of 1000 pixels
    // gives margins of 50 and a column of 900.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    across->addStretch(5);
    across->addWidget(content, 90, Qt::AlignTop);
    across->addStretch(5);
    scroll->setWidget(area);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *top = new QHBoxLayout;
    // The state is the last part of the translation key, so "accepted" is looked up as
    // "Resources.Selects.accepted".
    QWidget *state = _buildDetailContainer(
        AppTranslations::tr(QStringLiteral("Resources.Selects.") + QuoteParts::text(_quote, "state")), 100);
    state->setObjectName(QStringLiteral("stateBox"));
    top->addWidget(state);
    top->addStretch();
    QWidget *number = _buildDetailContainer(QuoteParts::text(_quote, "quote_number"), 100);
    number->setObjectName(QStringLiteral("numberBox"));
    top->addWidget(number);
    column->addLayout(top);

    QLabel *quoteFor = QuoteParts::label(translated("Models.Quote.quote_for"), 18, QFont::Bold, content);
    quoteFor->setAlignment(Qt::AlignCenter);
    quoteFor->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::mainColorDark.name()));
    column->addWidget(quoteFor);

    auto *panel = new QFrame(content);
    panel->setObjectName(QStringLiteral("recipientPanel"));
    panel->setStyleSheet(QStringLiteral("#recipientPanel { border: 1px solid %1; border-radius: 16px; }")
                             .arg(ColorManager::gray.name()));
    auto *values = new QVBoxLayout(panel);
    values->setContentsMargins(16, 16, 16, 16);
    values->setSpacing(8);
    // Each key is used twice, to read the value and to name its box. The values appear as stored:
    // neither the date nor the recipient type is reformatted or translated. QWIDGETSIZE_MAX is
    // Qt's own upper bound, so these boxes have no width limit.
    for (const char *key : {"name", "select_leads_or_add", "phone", "email", "date"}) {
        QWidget *box = _buildDetailContainer(QuoteParts::text(_quote, key), QWIDGETSIZE_MAX);
        box->setObjectName(QLatin1String(key));
        values->addWidget(box);
    }
    auto *divider = new QFrame(panel);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(ColorManager::mainColor.name()));
    values->addWidget(divider);
    auto *totals = new QHBoxLayout;
    // The dollar sign is put in front of the fallback too, so a quote without a total reads
    // "$N/A".
    QWidget *total =
        _buildDetailContainer(QStringLiteral("$") + QuoteParts::text(_quote, "total_cost", QStringLiteral("N/A")), 150);
    total->setObjectName(QStringLiteral("totalBox"));
    totals->addWidget(total, 10);
    totals->addStretch(1);
    const QString id = QuoteParts::text(_quote, "id");
    // The click handler holds a guarded pointer and its own copy of the id, so a click after the
    // screen is gone does nothing.
    _download = QuoteParts::downloadButton(_quote, [self = QPointer<QuoteDetailScreen>(this), id] {
        if (self)
            self->_viewQuote(id);
    });
    _download->setParent(panel);
    totals->addWidget(_download, 8);
    values->addLayout(totals);
    column->addWidget(panel);

    column->addWidget(QuoteParts::label(translated("Resources.Labels.services"), 22, QFont::Bold, content));
    // Json::array may give null; an empty array then leaves the heading with no cards under it.
    const Json::Array *services = Json::array(_quote, "list_services");
    column->addWidget(_buildServiceList(services ? *services : Json::Array()));
    column->addStretch();
}

// Returns a box without a parent, so the caller has to put it into a layout. Plain text format
// shows any markup in a value literally instead of rendering it.
QWidget *QuoteDetailScreen::_buildDetailContainer(const QString &text, int maxWidth)
{
    auto *box = new QLabel(text);
    box->setTextFormat(Qt::PlainText);
    box->setAlignment(Qt::AlignCenter);
    box->setWordWrap(true);
    box->setMaximumWidth(maxWidth);
    box->setMinimumHeight(40);
    box->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 10px; padding: 8px; }")
                           .arg(ColorManager::primaryBTNColorYellowCard.name()));
    return box;
}

QWidget *QuoteDetailScreen::_buildServiceList(const Json::Array &services)
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("services"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Entries that are not objects are skipped, so there can be fewer cards than entries.
    for (const Json::Value &service : services) {
        if (const Json::Object *line = service.if_object())
            column->addWidget(_buildServiceCard(*line));
    }
    return list;
}

// Each value is wrapped in a captioned border. The two helpers below capture the card and make it
// the parent of what they create.
QWidget *QuoteDetailScreen::_buildServiceCard(const Json::Object &service)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("serviceCard"));
    card->setStyleSheet(QStringLiteral("#serviceCard { border: 1px solid %1; border-radius: 12px; }")
                            .arg(ColorManager::primaryBTNColorYellowCard.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    const auto captioned = [card](const QString &caption, QWidget *value) {
        return new CustomContainerBorder(Qt::transparent, CrossAxisAlignment::stretch, caption, value, std::nullopt,
                                         card);
    };
    const auto plain = [card](const QString &text, const char *name) {
        auto *label = new QLabel(text, card);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        alignToLeadingEdge(label);
        return label;
    };
    column->addWidget(
        captioned(translated("Models.Quote.name"), plain(QuoteParts::text(service, "name"), "serviceName")));
    // The description is rendered as HTML, whereas the other values of the card go through the
    // plain text helper.
    auto *description = new HtmlView(QuoteParts::text(service, "description"), card);
    description->setObjectName(QStringLiteral("serviceDescription"));
    column->addWidget(captioned(translated("Models.Quote.description"), description));
    column->addWidget(captioned(translated("Models.Service.category"),
                                plain(QuoteParts::text(service, "category"), "serviceCategory")));
    // Equal stretches give quantity and amount half of the row each.
    auto *halves = new QHBoxLayout;
    halves->addWidget(captioned(translated("Models.Service.quantity"),
                                plain(QuoteParts::text(service, "quantity"), "serviceQuantity")),
                      1);
    halves->addWidget(
        captioned(translated("Models.Service.amount"), plain(QuoteParts::text(service, "amount"), "serviceAmount")), 1);
    column->addLayout(halves);
    return card;
}

// The id is taken by value because the coroutine outlives the call and needs its own copy after it
// resumes.
QCoro::Task<> QuoteDetailScreen::_viewQuote(QString id)
{
    // The screen may be closed while the download runs. The guard is made before the wait, and no
    // member may be used after it until the guard has been tested.
    QPointer<QuoteDetailScreen> self(this);
    // A missing token, or one that is not a string, becomes an empty string and the request is
    // still made.
    const Json::Value stored = CacheHelper::getData(QStringLiteral("token"));
    const QString token = stored.is_string() ? Json::toQString(stored.get_string()) : QString();
    const std::optional<QString> name = DocumentDownload::quoteFileName(id);
    const DocumentDownload::Outcome outcome = co_await DocumentDownload::fetch(
        QStringLiteral("downloadQuote"), id, token, DocumentDownload::Answer::Raw, name);
    QString message;
    // A refusal carries its explanation in the body, the other failures in the error text, so it
    // has to be tested first. A refusal is shown to the user but not written to the log.
    if (outcome.failure == DocumentDownload::Failure::Refused) {
        message = QStringLiteral("Failed to download file: ") + QString::fromUtf8(outcome.body);
    } else if (!outcome.ok()) {
        message = QStringLiteral("Error viewing file: ") + outcome.error;
        qCInfo(lcQuotes).noquote() << message;
    }
    // Up to here only local values were used, so a failure is logged even when the screen has
    // gone. Without a screen, neither the viewer nor the message appears.
    if (!self)
        co_return;
    if (outcome.ok())
        PdfViewerScreen::open(self, outcome.path);
    else
        QuoteViewScreen::_showError(message);
}
