/*
 * Lists quotes as table rows or cards and leads from there to a quote's details page or its
 * document. The constructor builds the bar, the search field and the list frame once; after that
 * the page model's stateChanged signal runs _buildContent, which picks the visible page and hands
 * the loaded rows to the search field. Search matches travel back into the loader. Callbacks that
 * may run after the screen is gone hold a QPointer to it, or to the loader, and test it first.
 */
#include "modules/quotes/quote_view_screen.h"

#include "core/translations/app_translations.h"
#include "modules/customer_portal/pdf_viewer_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/quotes/quote_details_screen.h"
#include "modules/quotes/quote_form.h"
#include "modules/quotes/quote_parts.h"
#include "platform/app_session.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/list_frame.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/shimmer_card.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/document_download.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/formFields/text_custom_field.h"
#include "widgets/text/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

const QString routeName = QStringLiteral("quotes");
// The bar takes this path as it is; the empty panel puts ":/" in front, the prefix of Qt
// resources.
const QString quoteIcon = QStringLiteral("assets/icons/duotone-icons/shopping/price-1.svg");

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// A stored value that is not a string counts as no token and gives an empty text. The constructor
// reads it once into the const _token, so a token stored later does not reach a screen that is
// already open.
QString storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

// Pairs a quote's key with its translated label. The list is built once with the screen, so its
// labels keep the language that was set at that moment.
QList<SearchFilter> buildSearchOptions()
{
    return {{QStringLiteral("name"), translated("Models.Quote.name")},
            {QStringLiteral("phone"), translated("Models.Quote.phone")},
            {QStringLiteral("email"), translated("Models.Quote.email")},
            {QStringLiteral("quote_number"), translated("Models.Quote.quote_number")}};
}

// Turns an absent key and a null value into the same nullptr. The pointer refers into the quote
// itself, so it must not be kept longer than the quote.
const Json::Value *present(const Json::Object &quote, std::string_view key)
{
    const Json::Value *value = quote.if_contains(key);
    return value && !value->is_null() ? value : nullptr;
}

// A card that runs its action when clicked.
class TappableCard : public QFrame {
public:
    explicit TappableCard(std::function<void()> onTap) : _onTap(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The action runs last, so the handler touches nothing of the card after it.
        QFrame::mouseReleaseEvent(event);
        // Qt sends the release to the widget that got the press, even when the pointer has left
        // it. The rect test therefore lets the user cancel a click by dragging off the card before
        // letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// Makes a new label without a parent at each call, so the caller has to place it in a layout or
// delete it.
QWidget *noMatch()
{
    auto *label = new PlainLabel(translated("Resources.Sections.empty"));
    label->setObjectName(QStringLiteral("noMatchText"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// The order of the steps counts: _pages must exist before dataFetcher() is used, and _stack,
// _content, _busy and _search must be set before _buildContent runs, because it uses all four.
QuoteViewScreen::QuoteViewScreen(QWidget *parent)
    : QWidget(parent), _token(storedToken()), _searchOptions(buildSearchOptions()),
      _pages(new ListPageModel(this, QStringLiteral("Quote")))
{
    setObjectName(QStringLiteral("QuoteViewScreen"));
    setAutoFillBackground(true);
    _stack = new QStackedLayout(this);

    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Becomes null when the screen is destroyed, so the bar's refresh callback then does nothing.
    const QPointer<QuoteViewScreen> self(this);
    _appBar = new CustomScreenBar(
        quoteIcon, Json::Value(), [] { return new QuoteCreateScreen; }, true,
        [self] {
            if (self)
                self->dataFetcher().refreshData();
        },
        AppSession::instance().notificationCount(), _content);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    // The search starts on "name", one of the keys in _searchOptions. Its result rows go to the
    // loader, not straight to the frame, so the loader stays the one place that holds the list's
    // state.
    _search =
        new SearchFieldWithFilter({}, _searchOptions, QStringLiteral("name"),
                                  [this](const Json::Array &rows, bool) { dataFetcher().updateSearchResults(rows); });
    // The search field is made without a parent; it gets _content as its parent when this row is
    // added to the column.
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 12, 16, 0);
    searchRow->addWidget(_search);
    column->addLayout(searchRow);

    ListFrameLayout layout;
    // These titles and the values from _cells are matched by position, so both lists must change
    // together.
    layout.columns = {translated("Models.Quote.quote_number"),
                      translated("Models.Quote.name"),
                      translated("Models.Quote.email"),
                      translated("Models.Quote.phone"),
                      translated("Models.Quote.state"),
                      translated("Models.Quote.total_cost"),
                      QStringLiteral("Actions")};
    layout.cells = [this](const Json::Object &quote) { return _cells(quote); };
    layout.cardAt = [this](const Json::Object &quote, int position) { return _buildQuoteCard(quote, position); };
    layout.onTap = [this](const Json::Object &quote) { _openQuote(quote); };
    layout.tableOptions.allowWidgets = true;
    // Columns count from 0, so 4 is the state. Putting a new column in front of it means raising
    // this index and the key of badgeColors too.
    layout.tableOptions.badgeColumns = {4};
    layout.tableOptions.badgeColors = {{4, ColorManager::mainColor}};
    layout.maxCardColumns = 1;
    layout.emptyPanel = [] {
        return new MessageNoDataScreen(
            QStringLiteral(":/") + quoteIcon, [] { return new QuoteCreateScreen; }, QStringLiteral("Quotes"), true);
    };
    layout.footerAlways = true;
    layout.emptyFromLoader = true;
    layout.footerPageOfLast = true;
    layout.loadingPanel = [] {
        auto *shimmer = new ShimmerCard(1, 110);
        shimmer->setContentsMargins(16, 16, 16, 16);
        return shimmer;
    };
    layout.onRefresh = [this] { dataFetcher().refreshData(); };
    layout.noMatchPanel = noMatch;
    _frame = new ListFrame(_pages, std::move(layout), _content);
    column->addWidget(_frame, 1);
    _stack->addWidget(_content);

    auto *busy = new QWidget(this);
    auto *centred = new QVBoxLayout(busy);
    centred->addWidget(rateLimitDialog(this), 0, Qt::AlignCenter);
    _busy = busy;
    _stack->addWidget(_busy);

    // Connected before the loader starts, so the state changes of the first load already reach
    // _buildContent.
    connect(_pages, &ListPageModel::stateChanged, this, &QuoteViewScreen::_buildContent);
    // Sets the first state by hand, since no signal has arrived yet to choose a page or hide the
    // search field.
    _buildContent();
    dataFetcher().initialize();
}

QuoteViewScreen::~QuoteViewScreen()
{
    // The page model is still alive here, because Qt deletes a widget's children only after this
    // body has run.
    dataFetcher().dispose();
}

// The loader belongs to _pages, so the reference is good only as long as the page model lives. The
// method is const, yet callers can change the loader through it.
GenericDataFetcher &QuoteViewScreen::dataFetcher() const
{
    return _pages->loader();
}

// Brings the screen in line with the loader. It runs at each state change, so it only switches and
// fills widgets that exist already and creates none.
void QuoteViewScreen::_buildContent()
{
    AppSession::instance().setCurrentPage(routeName);
    const GenericDataFetcher &loader = dataFetcher();
    // An error hides the whole content, the bar included, behind the busy page; the next state
    // change without an error brings the content back.
    _stack->setCurrentWidget(loader.error() ? _busy : _content);
    _search->setItems(loader.rows());
    // Shown only when there are rows and no load is running: 20 rows during a reload still hide
    // the field, and so does a finished load with 0 rows.
    _search->setVisible(!loader.rows().empty() && !loader.loading());
}

QString QuoteViewScreen::formatDate(const Json::Value *value)
{
    if (!value || value->is_null())
        return QStringLiteral("N/A");
    // Values that are not strings are written out as text first, so the parser below has one kind
    // of input.
    const QString text =
        value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
    const std::optional<DateTimeValue> date = DateText::parse(text);
    return date ? DateText::format(*date, u"MMM d, yyyy") : text;
}

// Both ends missing give one fixed text. With one end missing, the start falls back to the "N/A"
// of formatDate and the end to its own wording: no start and an end on 5 March 2025 give "N/A →
// Mar 5, 2025".
QString QuoteViewScreen::_formatDateRange(const Json::Value *start, const Json::Value *end)
{
    const bool noStart = !start || start->is_null();
    const bool noEnd = !end || end->is_null();
    if (noStart && noEnd)
        return QStringLiteral("No Dates Available");
    return formatDate(start) + QStringLiteral(" \u2192 ") +
           (noEnd ? QStringLiteral("Not Expiry Date!") : formatDate(end));
}

QVariantList QuoteViewScreen::_cells(const Json::Object &quote)
{
    const QString na = QStringLiteral("N/A");
    // The button keeps this copy of the id, so it does not depend on the quote object after the
    // row is built.
    const QString id = QuoteParts::text(quote, "id");
    QPushButton *download = QuoteParts::downloadButton(quote, [self = QPointer<QuoteViewScreen>(this), id] {
        if (self)
            self->_viewQuote(id);
    });
    // Same order as layout.columns. The state becomes part of a translation key: "draft" is looked
    // up as "Resources.Selects.draft". The button travels as a QWidget pointer in the last cell,
    // which needs the table's allowWidgets option.
    return {QuoteParts::text(quote, "quote_number", na),
            QuoteParts::text(quote, "name", na),
            QuoteParts::text(quote, "email", na),
            QuoteParts::text(quote, "phone", na),
            AppTranslations::tr(QStringLiteral("Resources.Selects.") + QuoteParts::text(quote, "state", na)),
            QStringLiteral("$") + QuoteParts::text(quote, "total_cost", na),
            QVariant::fromValue<QWidget *>(download)};
}

QWidget *QuoteViewScreen::_modernInfoRow(char32_t icon, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(MaterialIcon::label(MaterialIcon::Glyph(icon), 18, ColorManager::mainColor, row));
    auto *label = new ElidedLabel(text, row);
    label->setObjectName(QStringLiteral("infoText"));
    // The text comes from the quote's data, so any markup in it is shown as characters and not
    // rendered.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: #424242;"));
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    alignToLeadingEdge(label);
    line->addWidget(label, 1);
    return row;
}

QWidget *QuoteViewScreen::_buildQuoteCard(const Json::Object &quote, int position)
{
    const QString na = QStringLiteral("N/A");
    // The card holds its own copy of the quote, so a click opens the data the card was drawn from
    // even if the loader's rows have changed since.
    auto *card = new TappableCard([self = QPointer<QuoteViewScreen>(this), quote] {
        if (self)
            self->_openQuote(quote);
    });
    // The style below selects "#quoteCard", which keeps border and background off the labels
    // inside the card. Renaming the object here without the selector would leave the card
    // unstyled.
    card->setObjectName(QStringLiteral("quoteCard"));
    QColor tint = ColorManager::mainColor;
    tint.setAlpha(26);
    QColor edge = ColorManager::mainColor;
    edge.setAlpha(77);
    // QColor::name() gives only red, green and blue, so the tinted colours are written with their
    // alpha. On the scale of 255, 26 is about 10 % and 77 about 30 %.
    const auto rgba = [](const QColor &c) {
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    // Even positions (0, 2, 4) get the tinted look, odd ones a white card with a border in the
    // full main colour.
    card->setStyleSheet(
        position % 2 == 0 ? QStringLiteral("#quoteCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                                .arg(rgba(tint), rgba(edge))
                          : QStringLiteral("#quoteCard { background: white; border: 1px solid %1; border-radius: "
                                           "16px; }")
                                .arg(ColorManager::mainColor.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *avatar = MaterialIcon::label(MaterialIcon::person, 24, ColorManager::white, card);
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    // A radius of 22 is half of the fixed size of 44, which makes the square a circle.
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 22px;").arg(ColorManager::mainColor.name()));
    head->addWidget(avatar);
    QLabel *name = QuoteParts::label(QuoteParts::text(quote, "name", na), 18, QFont::Bold, card, ColorManager::black);
    name->setObjectName(QStringLiteral("quoteName"));
    head->addWidget(name, 1);
    column->addLayout(head);

    column->addWidget(_modernInfoRow(MaterialIcon::category, QuoteParts::text(quote, "select_leads_or_add", na), card));
    column->addWidget(_modernInfoRow(MaterialIcon::email, QuoteParts::text(quote, "email", na), card));
    column->addWidget(_modernInfoRow(MaterialIcon::phone, QuoteParts::text(quote, "phone", na), card));

    auto *halves = new QHBoxLayout;
    // The card shows the stored state itself in capitals, "draft" as "DRAFT", whereas the table
    // shows its translation. A missing state leaves the label empty.
    QLabel *state = QuoteParts::label(QuoteParts::text(quote, "state").toUpper(), 13, QFont::DemiBold, card,
                                      ColorManager::mainColor);
    state->setObjectName(QStringLiteral("quoteState"));
    halves->addWidget(state, 1);
    QLabel *number =
        QuoteParts::label(QStringLiteral("#") + QuoteParts::text(quote, "quote_number"), 13, QFont::DemiBold, card);
    number->setObjectName(QStringLiteral("quoteNumber"));
    halves->addWidget(number, 1);
    column->addLayout(halves);

    QWidget *range = _modernInfoRow(MaterialIcon::calendarToday,
                                    _formatDateRange(present(quote, "date"), present(quote, "valid_until")), card);
    range->setObjectName(QStringLiteral("validity"));
    column->addWidget(range);

    auto *bottom = new QHBoxLayout;
    QLabel *total = QuoteParts::label(QStringLiteral("$") + QuoteParts::text(quote, "total_cost", na), 16, QFont::Bold,
                                      card, ColorManager::black);
    total->setObjectName(QStringLiteral("quoteTotal"));
    bottom->addWidget(total, 1);
    const QString id = QuoteParts::text(quote, "id");
    QPushButton *download = QuoteParts::downloadButton(quote, [self = QPointer<QuoteViewScreen>(this), id] {
        if (self)
            self->_viewQuote(id);
    });
    // downloadButton takes no parent, so the button is handed to the card, which then deletes it
    // along with its other children.
    download->setParent(card);
    bottom->addWidget(download);
    column->addLayout(bottom);

    return card;
}

void QuoteViewScreen::_openQuote(const Json::Object &quote)
{
    // Without a navigator above this widget there is nowhere to open the page, and the click has
    // no effect.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Guards the loader rather than the screen, because the loader is all the details page's
    // callback needs to fetch the list again.
    QPointer<GenericDataFetcher> loader(&dataFetcher());
    navigator->open(new QuoteDetailScreen(quote, [loader] {
        if (loader)
            loader->fetchData();
    }));
}

void QuoteViewScreen::_showError(const QString &message)
{
    SnackBar bar;
    bar.text = message;
    bar.background = QuoteParts::errorRed;
    bar.duration = 4s;
    Messenger::show(nullptr, bar);
}

// A QCoro task starts at once and goes on when its caller drops the returned Task, as both
// download buttons do. The id is taken by value because the coroutine can outlive the lambda that
// passed it.
QCoro::Task<> QuoteViewScreen::_viewQuote(QString id)
{
    // The user may leave the screen during the download, so after the co_await no member may be
    // touched before this pointer is tested.
    QPointer<QuoteViewScreen> self(this);
    const QString token = _token;
    const std::optional<QString> fallbackName = DocumentDownload::quoteFileName(id);
    const DocumentDownload::Outcome outcome = co_await DocumentDownload::fetch(
        QStringLiteral("downloadQuote"), id, token, DocumentDownload::Answer::Encoded, fallbackName);
    using Failure = DocumentDownload::Failure;
    QString message;
    // A refusal and an answer without a file have their own message. Other failures share a
    // general one, and their details go to the log only.
    switch (outcome.failure) {
    case Failure::None: break;
    case Failure::Refused: message = QStringLiteral("Failed to get file from server"); break;
    case Failure::NoFile: message = QStringLiteral("File not found in response"); break;
    default:
        qCInfo(lcQuotes).noquote() << QStringLiteral("Error viewing file: ") + outcome.error;
        qCInfo(lcQuotes).noquote() << QStringLiteral("Stack trace: ") + outcome.step;
        message = QStringLiteral("Failed to view file");
        break;
    }
    // Logging is done by now and needs no screen; with the screen gone, neither the document nor
    // an error bar appears.
    if (!self)
        co_return;
    if (outcome.ok())
        PdfViewerScreen::open(self, outcome.path);
    else
        _showError(message);
}
