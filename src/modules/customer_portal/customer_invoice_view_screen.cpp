/*
 * Loads the customer's invoices page by page and shows them as a table where the width allows,
 * otherwise as painted cards, with a pager below and a download for each document. A fetch
 * coroutine hands its answer to a processing step that adds to or replaces the rows of one shared
 * vector, sorts it and sets the pagination; the signals emitted on the way redraw content and
 * footer. The card model only borrows that vector, so it must be told of changes and let go before
 * the vector dies. The widgets must exist before the signals are connected and the first fetch
 * starts.
 */
#include "modules/customer_portal/customer_invoice_view_screen.h"

#include "Api/crud_api.h"
#include "core/translations/app_translations.h"
#include "models/invoice_record.h"
#include "modules/customer_portal/pdf_viewer_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/app_session.h"
#include "platform/material_icon.h"
#include "platform/progress_circle.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/generic_table_widget.h"
#include "shared/components/list_frame.h"
#include "shared/components/screen_drawers.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/bidi_text.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/document_download.h"
#include "shared/utilities/messenger.h"
#include "widgets/text/plain_label.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCustomerInvoices, "orvane.customer_portal.invoices")

using namespace std::chrono_literals;

namespace {

// Serves the overdue badge and also the background of the error bar.
constexpr QColor overdueRed(0xF4, 0x43, 0x36);
constexpr QColor soonOrange(0xFF, 0x98, 0x00);
constexpr QColor activeGreen(0x4C, 0xAF, 0x50);
constexpr QColor greyText(0x75, 0x75, 0x75);
constexpr QColor pagerBlue(0x21, 0x96, 0xF3);
constexpr QColor pagerGrey(0xBD, 0xBD, 0xBD);
// The card list's scroll position from which the next page loads.
constexpr double loadMoreShare = 0.8;

QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// The stored customer id as text; "null" when none is stored.
QString storedCustomerId()
{
    const Json::Value id = CacheHelper::getData(QStringLiteral("customer_id"));
    return id.is_string() ? Json::toQString(id.get_string()) : QString::fromStdString(Json::mapText(id));
}

// A missing key and a null both give an empty text; without the null check a null would appear on
// screen as the word "null".
QString textOf(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// Parsed once when a row is loaded, so that sorting compares plain numbers. A record without a
// readable "created_at" gives nullopt, and _sortInvoices decides where it goes.
std::optional<qint64> createdAtOf(const Json::Object &record)
{
    const std::optional<DateTimeValue> created = DateText::parse(textOf(record, "created_at"));
    if (!created)
        return std::nullopt;
    return created->dateTime.toMSecsSinceEpoch();
}

} // namespace

// ---- the card list ----

// The shown invoices for the card list; rows added at the end are inserted,
// any other change resets it.
class InvoiceCardModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Counts the remembered serials, not the borrowed vector. The vector can grow or be cleared
    // before show() is called, and the view must not see another count until the begin and end
    // calls have announced it.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_serials.size()); }
    // Empty on purpose: the delegate fetches the whole record through at() and paints from that.
    QVariant data(const QModelIndex &, int) const override { return {}; }
    const LoadedInvoice *at(int row) const
    {
        // Both sizes are checked because they differ between a change of the vector and the next
        // show(): the view may still ask for a row that is gone, and gets nullptr instead.
        const bool inside = _rows && row >= 0 && std::size_t(row) < _serials.size() && std::size_t(row) < _rows->size();
        return inside ? &(*_rows)[std::size_t(row)] : nullptr;
    }

    // Compares the serials of the rows already announced with the vector as it is now. With
    // serials 1, 2 known and 1, 2, 3 given, only row 2 is inserted and the scroll position
    // survives; with 3, 1, 2 the order differs and the model resets. A null pointer lets go of the
    // vector and empties the list.
    void show(const std::vector<LoadedInvoice> *rows)
    {
        const std::size_t before = _serials.size();
        bool kept = rows == _rows && rows && rows->size() >= before;
        for (std::size_t row = 0; kept && row < before; ++row)
            kept = (*rows)[row].serial == _serials[row];
        // Nothing changed, so the view is left alone. This keeps repeated calls, such as one for
        // each resize, from disturbing it.
        if (kept && rows->size() == before)
            return;
        if (kept) {
            // The last row is inclusive: growing from 10 to 20 rows announces 10 to 19. The new
            // serials must be stored between the begin and end calls, since rowCount() reads them.
            beginInsertRows({}, int(before), int(rows->size()) - 1);
            _remember(rows);
            endInsertRows();
            return;
        }
        beginResetModel();
        _remember(rows);
        endResetModel();
    }

private:
    void _remember(const std::vector<LoadedInvoice> *rows)
    {
        _rows = rows;
        _serials.clear();
        if (rows) {
            _serials.reserve(rows->size());
            for (const LoadedInvoice &invoice : *rows)
                _serials.push_back(invoice.serial);
        }
    }

    // Borrowed from the screen, which must pass nullptr to show() before the vector is destroyed.
    // It points to the vector and not to its elements, so reallocation does no harm.
    const std::vector<LoadedInvoice> *_rows = nullptr;
    // What the view was last told, in order; the yardstick for telling added rows from changed
    // ones.
    std::vector<quint64> _serials;
};

namespace {

// Draws each invoice as its card, only while it is in view; a press on the
// card's button asks for the invoice's document.
class InvoiceCardDelegate : public QStyledItemDelegate {
public:
    InvoiceCardDelegate(InvoiceCardModel *model, CustomerInvoiceViewScreen::Clock now,
                        std::function<void(const QString &id)> onDownload, QObject *parent)
        : QStyledItemDelegate(parent), _model(model), _now(std::move(now)), _onDownload(std::move(onDownload)),
          _invoiceDate(translated("Models.CustomerInvoice.invoice_date")),
          _dueDate(translated("Models.CustomerInvoice.invoice_due_date")),
          _totalDue(translated("Models.CustomerInvoice.total_due_this_invoice")),
          _lastUpdated(translated("Models.FaxGroup.last_updated")), _download(translated("Resources.Actions.download"))
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The same height for each row, which the view's uniform item sizes rely on. The gap is
        // part of the item, and cardRect() puts half of it above the card and half below.
        return QSize(option.rect.width(), CustomerInvoiceViewScreen::cardHeight + CustomerInvoiceViewScreen::cardGap);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const LoadedInvoice *invoice = _model->at(index.row());
        if (!invoice)
            return;
        const Json::Object &record = invoice->record;
        const Qt::LayoutDirection direction = option.direction;
        const QRect card = cardRect(option.rect);
        // Takes a rectangle measured from the card's top left corner as in a left-to-right layout
        // and mirrors it inside the card when the layout runs right to left, so the positions
        // below are written only once.
        const auto place = [&](int x, int y, int w, int h) {
            return QStyle::visualRect(direction, card, QRect(card.left() + x, card.top() + y, w, h));
        };
        const Qt::Alignment leading = QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(ColorManager::gray, 1));
        painter->setBrush(Qt::white);
        // Moved in by half a pixel so that the outline, one pixel wide, falls on whole pixels and
        // stays inside the card.
        painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

        const int inner = card.width() - 2 * padding;
        // 1: the number and the badge.
        painter->drawPixmap(place(padding, 20, 20, 20),
                            MaterialIcon::pixmap(MaterialIcon::receipt, 20, ColorManager::mainColor));
        QFont bold = option.font;
        bold.setPixelSize(16);
        bold.setBold(true);
        // Stays 0 without a badge, which leaves its room to the number. The badge is therefore
        // measured before the number is drawn.
        int badgeWidth = 0;
        // The clock is asked at each paint, so a card that is redrawn later shows the state of
        // that moment.
        if (const std::optional<CustomerInvoiceViewScreen::Badge> badge =
                CustomerInvoiceViewScreen::statusBadge(record, _now())) {
            QFont small = option.font;
            small.setPixelSize(12);
            // Ten pixels of room on either side of the text: a text 60 wide gives a badge of 80.
            badgeWidth = QFontMetrics(small).horizontalAdvance(badge->text) + 20;
            const QRect pill = place(padding + inner - badgeWidth, 18, badgeWidth, 24);
            painter->setPen(QPen(withAlpha(badge->color, 0.3), 1));
            painter->setBrush(withAlpha(badge->color, 0.1));
            painter->drawRoundedRect(QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
            painter->setFont(small);
            painter->setPen(badge->color);
            painter->drawText(pill, Qt::AlignCenter, badge->text);
        }
        painter->setFont(bold);
        painter->setPen(ColorManager::mainColor);
        // What remains after the glyph with its gap (28), the badge and a gap of 8. An item 400
        // wide has a card of 368 and an inner width of 336; with a badge of 80 the number gets 220
        // and is cut with an ellipsis beyond that.
        const int numberWidth = inner - 28 - badgeWidth - 8;
        painter->drawText(place(padding + 28, 16, numberWidth, 28), leading,
                          BidiText::isolated(QFontMetrics(bold).elidedText(
                              QStringLiteral("#") + textOf(record, "invoice_id"), Qt::ElideRight, numberWidth)));

        // 2 and 3: the detail items, two side by side.
        const int half = (inner - 16) / 2;
        // Draws one label with its glyph and the value beneath it. With an inner width of 336 each
        // half is 160 wide, so column 0 starts at 16 and column 1 at 16 + 176 = 192.
        const auto item = [&](int column, int y, MaterialIcon::Glyph glyph, const QString &label, const QString &value,
                              bool highlighted) {
            const int x = padding + column * (half + 16);
            painter->drawPixmap(place(x, y + 2, 14, 14), MaterialIcon::pixmap(glyph, 14, greyText));
            QFont small = option.font;
            small.setPixelSize(12);
            painter->setFont(small);
            painter->setPen(greyText);
            painter->drawText(place(x + 18, y, half - 18, 18), leading,
                              QFontMetrics(small).elidedText(label, Qt::ElideRight, half - 18));
            QFont shown = option.font;
            shown.setPixelSize(14);
            shown.setWeight(highlighted ? QFont::Bold : QFont::Medium);
            painter->setFont(shown);
            painter->setPen(highlighted ? ColorManager::mainColor : QColor(Qt::black));
            // Cut first, then isolated, so the cut keeps the closing mark.
            painter->drawText(place(x, y + 22, half, 22), leading,
                              BidiText::isolated(QFontMetrics(shown).elidedText(value, Qt::ElideRight, half)));
        };
        item(0, 62, MaterialIcon::calendarToday, _invoiceDate, textOf(record, "invoice_date"), false);
        item(1, 62, MaterialIcon::event, _dueDate, textOf(record, "invoice_due_date"), false);
        item(0, 122, MaterialIcon::receipt, _totalDue, InvoiceRecord::amountDue(record), true);
        item(1, 122, MaterialIcon::schedule, _lastUpdated,
             CustomerInvoiceViewScreen::formatUpdated(record, u"MMM d, yyyy"), false);

        // 4: the download button.
        const QRect button = CustomerInvoiceViewScreen::downloadButtonRect(option.rect, direction);
        // The button is only painted, there is no widget behind it; editorEvent() finds presses
        // with the same rectangle.
        painter->setPen(Qt::NoPen);
        painter->setBrush(ColorManager::mainColor);
        painter->drawRoundedRect(button, 8, 8);
        QFont label = option.font;
        label.setPixelSize(14);
        label.setWeight(QFont::DemiBold);
        painter->setFont(label);
        const int textWidth = QFontMetrics(label).horizontalAdvance(_download);
        // Centres glyph and text as one group: 18 for the glyph, 8 for the gap, then the text. A
        // text 60 wide makes a group of 86, which starts 43 left of the centre.
        const int start = button.center().x() - (textWidth + 26) / 2;
        const QRect glyph = QStyle::visualRect(direction, button, QRect(start, button.center().y() - 9, 18, 18));
        painter->drawPixmap(glyph, MaterialIcon::pixmap(MaterialIcon::download, 18, Qt::white));
        painter->setPen(Qt::white);
        painter->drawText(
            QStyle::visualRect(direction, button, QRect(start + 26, button.top(), textWidth + 2, button.height())),
            Qt::AlignCenter, _download);
        painter->restore();
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Acts on the release of the left button inside the painted button. Everything else
        // returns false and is left to the view's own handling.
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const LoadedInvoice *invoice = _model->at(index.row());
        if (!invoice || mouse->button() != Qt::LeftButton ||
            !CustomerInvoiceViewScreen::downloadButtonRect(option.rect, option.direction)
                 .contains(mouse->position().toPoint()))
            return false;
        // The document is asked for by the record's "id", while the card shows "invoice_id"; the
        // two must not be mixed up.
        _onDownload(textOf(invoice->record, "id"));
        return true;
    }

    static constexpr int padding = 16;
    // The one definition of where the card lies within its item. Painting and the button's
    // rectangle both start from it, so a change here moves the picture and the press area
    // together.
    static QRect cardRect(const QRect &item)
    {
        return QRect(item.left() + 16, item.top() + CustomerInvoiceViewScreen::cardGap / 2, item.width() - 32,
                     CustomerInvoiceViewScreen::cardHeight);
    }

private:
    InvoiceCardModel *_model;
    CustomerInvoiceViewScreen::Clock _now;
    std::function<void(const QString &id)> _onDownload;
    // Translated once in the constructor, as paint() runs for each visible card on every redraw.
    const QString _invoiceDate, _dueDate, _totalDue, _lastUpdated, _download;
};

QToolButton *pagerButton(const char *name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// ---- figures and texts ----

qint64 PaginationInfo::firstRow() const
{
    return (currentPage - 1) * perPage + 1;
}

// The last page is seldom full: page 3 at 10 rows a page with 25 in total gives 25, not 30. The
// inner max keeps the upper bound from falling below 0, since std::clamp is undefined when its
// bounds are reversed.
qint64 PaginationInfo::lastRow() const
{
    return std::clamp<qint64>(currentPage * perPage, 0, std::max<qint64>(0, total));
}

QString CustomerInvoiceViewScreen::rowRange(const PaginationInfo &pagination)
{
    return QStringLiteral("Showing %1-%2 of %3")
        .arg(pagination.firstRow())
        .arg(pagination.lastRow())
        .arg(pagination.total);
}

std::optional<CustomerInvoiceViewScreen::Badge> CustomerInvoiceViewScreen::statusBadge(const Json::Object &invoice,
                                                                                       const QDateTime &now)
{
    // Without a due state there is no badge at all, and the card gives its room to the invoice
    // number.
    const std::optional<InvoiceRecord::Due> due = InvoiceRecord::dueState(invoice, now);
    if (!due)
        return std::nullopt;
    switch (*due) {
    case InvoiceRecord::Due::Overdue: return Badge{QStringLiteral("Overdue"), overdueRed};
    case InvoiceRecord::Due::Active: return Badge{QStringLiteral("Active"), activeGreen};
    // Leaves the switch for the return below, so that the function has a value on each path while
    // the compiler can still warn about a state that is not handled.
    case InvoiceRecord::Due::Soon: break;
    }
    return Badge{QStringLiteral("Due Soon"), soonOrange};
}

QString CustomerInvoiceViewScreen::formatUpdated(const Json::Object &invoice, QStringView pattern)
{
    // Shared by the cards, which show the date alone, and the table, which adds the time; the
    // caller chooses by the pattern.
    return DateText::reformat(textOf(invoice, "updated_at"), pattern, DateZone::UtcWhenZoned);
}

QRect CustomerInvoiceViewScreen::downloadButtonRect(const QRect &item, Qt::LayoutDirection direction)
{
    const QRect card = InvoiceCardDelegate::cardRect(item);
    const int padding = InvoiceCardDelegate::padding;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before counting up: the
    // button is 44 high and ends 16 above the card's lower edge. Painting and the press test both
    // call this, so they cannot drift apart.
    const QRect button(card.left() + padding, card.bottom() + 1 - padding - 44, card.width() - 2 * padding, 44);
    return QStyle::visualRect(direction, card, button);
}

// ---- the screen ----

CustomerInvoiceViewScreen::CustomerInvoiceViewScreen(QWidget *parent, Clock now)
    : QWidget(parent), _now(now ? std::move(now) : Clock(&QDateTime::currentDateTime))
{
    setObjectName(QStringLiteral("CustomerInvoiceViewScreen"));
    setAutoFillBackground(true);
    AppSession::instance().setCurrentPage(routeName);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar = new CustomScreenBar(icon, Json::Value(), {}, false, {}, AppSession::instance().notificationCount(), this);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    auto *area = new QWidget(this);
    _content = new QStackedLayout(area);
    auto *progressPage = new QWidget(area);
    auto *centred = new QVBoxLayout(progressPage);
    centred->addWidget(new ProgressCircle(36, 4, {}, progressPage), 0, Qt::AlignCenter);
    _progress = progressPage;
    _content->addWidget(_progress);
    _empty = _buildEmptyState();
    _empty->setParent(area);
    _content->addWidget(_empty);
    _buildDesktopView();
    // The builders create their widgets under the screen; here they move into the stacked area, of
    // which one page shows at a time.
    _table->setParent(area);
    _content->addWidget(_table);
    _buildMobileView();
    _cards->setParent(area);
    _content->addWidget(_cards);
    column->addWidget(area, 1);

    _buildPagination();
    column->addWidget(_footer);

    // Connected only after table, cards and footer are built, because _buildContent() touches all
    // of them. Both signals lead to the same redraw, which works out the page to show from the
    // current state.
    connect(this, &CustomerInvoiceViewScreen::loadingChanged, this, &CustomerInvoiceViewScreen::_buildContent);
    connect(this, &CustomerInvoiceViewScreen::invoicesChanged, this, &CustomerInvoiceViewScreen::_buildContent);
    _buildContent();

    // Comes after the first _buildContent(): the coroutine runs up to its first wait within this
    // call, and its loading signal switches the area to the progress page.
    _initializeData();
    _setupScrollListener();
}

CustomerInvoiceViewScreen::~CustomerInvoiceViewScreen()
{
    // The model is a child of the card list and so outlives the members of this class: QWidget's
    // destructor deletes the children after _allInvoices is gone. Letting go here keeps the model
    // from pointing to a destroyed vector.
    _cardModel->show(nullptr);
}

// The rows to display, not all that is held: after a failed read the loaded rows stay in
// _allInvoices but this returns the empty list. That list is static so that the returned reference
// stays valid.
const std::vector<LoadedInvoice> &CustomerInvoiceViewScreen::invoices() const
{
    static const std::vector<LoadedInvoice> none;
    return _showsLoaded ? _allInvoices : none;
}

void CustomerInvoiceViewScreen::_initializeData()
{
    // The token must be in place before the fetch below, which copies it into its request.
    _token = storedText(QStringLiteral("token"));
    _baseUrl = storedText(QStringLiteral("link")) + QStringLiteral("api/");
    _fetchInvoices();
}

void CustomerInvoiceViewScreen::_setupScrollListener()
{
    connect(_cards->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int position) {
        const int extent = _cards->verticalScrollBar()->maximum();
        // With nothing to scroll the maximum is 0, and without the first test position 0 would
        // count as the end. With a maximum of 1000 the next page loads from position 800.
        if (extent > 0 && position >= loadMoreShare * extent)
            _loadMoreInvoices();
    });
}

void CustomerInvoiceViewScreen::_loadMoreInvoices()
{
    // The scroll bar reports many positions beyond the threshold; the running read turns the
    // repeats away, and the last page ends the loading.
    if (_isLoading || _pagination.currentPage >= _pagination.lastPage)
        return;
    _fetchInvoices(_pagination.currentPage + 1);
}

// Forward adds to the rows, backward replaces them. With pages 1 to 3 loaded, next appends page 4,
// whereas previous drops all three and shows page 2 alone.
void CustomerInvoiceViewScreen::_goToPage(qint64 page)
{
    // Added after the loaded rows, a page before the current one would show
    // rows that are there already a second time.
    _fetchInvoices(page, PageRead::CacheFirst, page < _pagination.currentPage);
}

QCoro::Task<> CustomerInvoiceViewScreen::_refresh()
{
    // Page 1 replaces whatever is loaded, so a refresh also drops the later pages. It does nothing
    // while another read is running.
    return _fetchInvoices(1, PageRead::Server);
}

// Reads one page and lets _processInvoiceResponse() store it. Only one read runs at a time; a call
// during another returns without effect and is not queued. The screen may be destroyed during the
// wait, so members are used after it only once self has been checked.
QCoro::Task<> CustomerInvoiceViewScreen::_fetchInvoices(qint64 page, PageRead read, bool replace)
{
    if (_isLoading)
        co_return;
    const QPointer<CustomerInvoiceViewScreen> self(this);
    // Two flags: _isLoading is the lock against a second read and is held until the answer is
    // fully worked in, while _loading is what the display follows and announces its changes.
    _isLoading = true;
    _setLoading(true);

    // The key separates customers and pages: customer 42 and page 3 end in "42P3". Cached reads
    // and forced reloads use the same key.
    const QString customerId = storedCustomerId();
    const QString key =
        QStringLiteral("CustomerInvoiceModelIdCustomer_id") + customerId + QStringLiteral("P") + QString::number(page);
    // No sorting is requested; the order on screen comes from _sortInvoices().
    Json::Object body{{"model", "CustomerInvoice"},
                      {"page", page},
                      {"filters", Json::Array{Json::Object{{"value", Json::Array{Json::fromQString(customerId)}},
                                                           {"attribute", "customer_id"}}}},
                      {"sorting", Json::Array()},
                      {"search", Json::Array()},
                      {"period", Json::Array()}};
    // A copy in the coroutine's own frame, which lasts through the wait whatever becomes of the
    // screen.
    const QString token = _token;
    Json::Object answer;
    if (read == PageRead::Server)
        answer = co_await CrudApi::reloadPage(key, std::move(body), token);
    else
        answer = co_await CrudApi::getData(key, std::move(body), token);
    if (!self)
        co_return;
    if (!_processInvoiceResponse(answer, page, replace)) {
        qCDebug(lcCustomerInvoices).noquote() << QStringLiteral("Fetch-Error: a row of page %1 is not a map").arg(page);
        // The answer was refused before any row changed. The rows are hidden rather than deleted,
        // the empty panel takes their place, and the pagination keeps its former values.
        _setLoading(false);
        _showInvoices(false);
    }
    // Released last: the signals sent while the answer is worked in can move the scroll bar, and
    // the lock keeps that from starting another read.
    _isLoading = false;
}

// Takes the rows from "data" itself or, when that is an object, from the "data" inside it. An
// answer without such an array adds no rows and still counts as processed. False means that a row
// was not an object.
bool CustomerInvoiceViewScreen::_processInvoiceResponse(const Json::Object &answer, qint64 page, bool replace)
{
    const Json::Value *data = answer.if_contains("data");
    const Json::Value *rows = data;
    if (data && data->is_object())
        rows = data->get_object().if_contains("data");
    if (rows && rows->is_array()) {
        const Json::Array &list = rows->get_array();
        // All rows are checked before the first is stored, so a bad answer cannot leave the list
        // half changed.
        if (!std::all_of(list.begin(), list.end(), [](const Json::Value &row) { return row.is_object(); }))
            return false;
        if (page == 1 || replace) {
            _allInvoices.clear();
            // The new rows start at the top; a position kept near the end would load the next page at once.
            _cards->verticalScrollBar()->setValue(0);
        }
        _allInvoices.reserve(_allInvoices.size() + list.size());
        for (const Json::Value &row : list) {
            const Json::Object &record = row.get_object();
            // Each loaded row gets a fresh serial, even if the same record was loaded before.
            // After a refresh the card model therefore sees new rows and resets instead of keeping
            // stale ones.
            _allInvoices.push_back(LoadedInvoice{record, createdAtOf(record), ++_serial});
        }
    }
    // The whole list is sorted again, not just the new page, so an added row can move between
    // older ones; the card model then resets instead of inserting.
    _sortInvoices();
    _showInvoices(true);
    PaginationInfo pagination;
    pagination.currentPage = Json::integer(answer, "current_page", 1);
    pagination.lastPage = Json::integer(answer, "last_page", 1);
    pagination.perPage = Json::integer(answer, "per_page", 1000);
    pagination.total = Json::integer(answer, "total", 0);
    _setPagination(pagination);
    // Ended last: when no rows arrived, the progress page stays until the pagination is set and
    // only then gives way to the empty panel.
    _setLoading(false);
    return true;
}

void CustomerInvoiceViewScreen::_sortInvoices()
{
    // Newest first. A row without a creation time counts as created now and so comes before those
    // from the past. The time is read once for the whole sort, as a clock moving between
    // comparisons could make the order contradict itself; rows with equal times keep their
    // sequence.
    const qint64 now = _now().toMSecsSinceEpoch();
    std::stable_sort(_allInvoices.begin(), _allInvoices.end(), [now](const LoadedInvoice &a, const LoadedInvoice &b) {
        return a.createdAt.value_or(now) > b.createdAt.value_or(now);
    });
}

void CustomerInvoiceViewScreen::_setLoading(bool loading)
{
    // Silent when nothing changes, so that each signal stands for a real switch.
    if (_loading == loading)
        return;
    _loading = loading;
    emit loadingChanged();
}

void CustomerInvoiceViewScreen::_showInvoices(bool shown)
{
    _showsLoaded = shown;
    // Set before the signal, since _buildContent() runs within the emit and reads it. The signal
    // is sent even when the flag keeps its value, because the rows behind it may have changed.
    _tableStale = true;
    emit invoicesChanged();
}

void CustomerInvoiceViewScreen::_setPagination(PaginationInfo pagination)
{
    _pagination = pagination;
    emit paginationChanged();
}

// ---- drawing ----

bool CustomerInvoiceViewScreen::showsTable() const
{
    return _content->currentWidget() == _table;
}

bool CustomerInvoiceViewScreen::showsCards() const
{
    return _content->currentWidget() == _cards;
}

bool CustomerInvoiceViewScreen::showsEmptyPanel() const
{
    return _content->currentWidget() == _empty;
}

bool CustomerInvoiceViewScreen::showsProgress() const
{
    return _content->currentWidget() == _progress;
}

void CustomerInvoiceViewScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The choice between table and cards depends on the width. Repeating it on each resize is
    // cheap: the table is refilled only when stale, and the card model ignores unchanged rows.
    _buildContent();
}

void CustomerInvoiceViewScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Layouts mirror themselves, but the pager's chevrons are finished icons and must be chosen
    // anew.
    if (event->type() == QEvent::LayoutDirectionChange)
        _redrawPagination();
}

// Picks the page for the current state: progress or the empty panel without rows, else table or
// cards. Rows already on screen stay visible while a further page loads; the progress page appears
// only when there is nothing to show.
void CustomerInvoiceViewScreen::_buildContent()
{
    const std::vector<LoadedInvoice> &shown = invoices();
    _footer->setVisible(!shown.empty());
    if (shown.empty()) {
        _content->setCurrentWidget(_loading ? _progress : _empty);
        _cardModel->show(nullptr);
        return;
    }
    if (ListFrame::tableFits(width())) {
        // The table is filled only when it is about to be seen and its rows have changed. In the
        // narrow layout the flag simply stays set until the window grows wide enough.
        if (_tableStale) {
            _tableStale = false;
            QList<QVariantList> rows;
            rows.reserve(qsizetype(shown.size()));
            for (const LoadedInvoice &invoice : shown) {
                const Json::Object &record = invoice.record;
                auto *number = new QLabel(textOf(record, "invoice_id"));
                // Plain text keeps a value from the record from being read as markup; QLabel would
                // otherwise guess the format.
                number->setTextFormat(Qt::PlainText);
                number->setStyleSheet(QStringLiteral("font-weight: bold;"));
                auto *amount = new QLabel(InvoiceRecord::amountDue(record));
                amount->setTextFormat(Qt::PlainText);
                amount->setStyleSheet(QStringLiteral("font-weight: bold;"));
                // The cells must follow the order of the titles in _buildDesktopView(): number,
                // invoice date, due date, amount, last update, action.
                rows.append({QVariant::fromValue<QWidget *>(number), textOf(record, "invoice_date"),
                             textOf(record, "invoice_due_date"), QVariant::fromValue<QWidget *>(amount),
                             formatUpdated(record, u"yyyy-MM-dd hh:mm a"),
                             QVariant::fromValue<QWidget *>(_buildActionButton(textOf(record, "id")))});
            }
            _table->setData(_table->columnTitles(), std::nullopt, std::move(rows));
        }
        _content->setCurrentWidget(_table);
        return;
    }
    // Brings the model up to date with changes made while the table was showing, as it is not told
    // of them in the wide layout.
    _cardModel->show(&_allInvoices);
    _content->setCurrentWidget(_cards);
}

void CustomerInvoiceViewScreen::_buildMobileView()
{
    _cards = new QListView(this);
    _cards->setObjectName(QStringLiteral("invoiceCards"));
    _cards->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one item instead of every one; valid only as long as the delegate's
    // size hint has the same height for each row.
    _cards->setUniformItemSizes(true);
    _cards->setSelectionMode(QAbstractItemView::NoSelection);
    _cards->setFocusPolicy(Qt::NoFocus);
    // Positions count pixels rather than rows, which gives the load threshold a fine scale and
    // lets tall cards scroll smoothly.
    _cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _cards->setMouseTracking(true);
    _cards->viewport()->setAutoFillBackground(false);
    _cards->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    _cardModel = new InvoiceCardModel(_cards);
    _cards->setModel(_cardModel);
    const QPointer<CustomerInvoiceViewScreen> self(this);
    // Gets a copy of the clock, which the constructor has set before this runs.
    _cards->setItemDelegate(new InvoiceCardDelegate(
        _cardModel, _now,
        [self](const QString &id) {
            if (self)
                self->_viewInvoice(id);
        },
        _cards));
}

void CustomerInvoiceViewScreen::_buildDesktopView()
{
    GenericTableOptions options;
    // Needed because three of the columns are filled with widgets: the number, the amount and the
    // download button.
    options.allowWidgets = true;
    _table = new GenericTableWidget(
        {translated("Models.VendorForm.invoice"), translated("Models.CustomerInvoice.invoice_date"),
         translated("Models.CustomerInvoice.invoice_due_date"),
         translated("Models.CustomerInvoice.total_due_this_invoice"), translated("Models.FaxGroup.last_updated"),
         translated("Models.ActualTimeSheet.action")},
        std::nullopt, {}, options, this);
    _table->setObjectName(QStringLiteral("invoiceTable"));
}

QWidget *CustomerInvoiceViewScreen::_buildActionButton(const QString &id)
{
    auto *button = new QPushButton(MaterialIcon::icon(MaterialIcon::download, 16, Qt::white),
                                   translated("Resources.Actions.download"));
    button->setObjectName(QStringLiteral("download"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 6px; padding: 4px 10px; font-size: 12px; }")
                              .arg(ColorManager::mainColor.name()));
    const QPointer<CustomerInvoiceViewScreen> self(this);
    // The id is copied into the handler, since the record it came from may be replaced while the
    // button still exists.
    connect(button, &QPushButton::clicked, button, [self, id] {
        if (self)
            self->_viewInvoice(id);
    });
    return button;
}

QWidget *CustomerInvoiceViewScreen::_buildEmptyState()
{
    // Created without a parent; the constructor places it in the stacked area. The icon's path
    // becomes a resource path by the ":/" in front.
    return new MessageNoDataScreen(QStringLiteral(":/") + icon, {}, QStringLiteral("Invoices"), false);
}

void CustomerInvoiceViewScreen::_buildPagination()
{
    _footer = new QWidget(this);
    _footer->setObjectName(QStringLiteral("invoiceFooter"));
    auto *row = new QHBoxLayout(_footer);
    row->setContentsMargins(16, 8, 16, 8);
    _rowRange = new PlainLabel(_footer);
    _rowRange->setObjectName(QStringLiteral("rowRange"));
    row->addWidget(_rowRange);
    _refreshButton = pagerButton("refresh", _footer);
    _refreshButton->setIcon(MaterialIcon::icon(MaterialIcon::refresh, 20, ColorManager::mainColor));
    _refreshButton->setToolTip(QStringLiteral("Refresh"));
    // The returned task is dropped: the read goes on by itself and reports through the signals.
    connect(_refreshButton, &QToolButton::clicked, this, [this] { _refresh(); });
    row->addWidget(_refreshButton);
    row->addStretch();
    _previous = pagerButton("previousPage", _footer);
    _pageOfLast = new PlainLabel(_footer);
    _pageOfLast->setObjectName(QStringLiteral("pageOfLast"));
    _next = pagerButton("nextPage", _footer);
    row->addWidget(_previous);
    row->addWidget(_pageOfLast);
    row->addWidget(_next);
    // The page is taken from the pagination at the moment of the click. As the buttons are enabled
    // only when a neighbouring page exists, the step stays between 1 and the last page.
    connect(_previous, &QToolButton::clicked, this, [this] { _goToPage(_pagination.currentPage - 1); });
    connect(_next, &QToolButton::clicked, this, [this] { _goToPage(_pagination.currentPage + 1); });

    connect(this, &CustomerInvoiceViewScreen::paginationChanged, _footer, [this] { _redrawPagination(); });
    // Fills texts and buttons once from the initial values, as no signal has been sent yet.
    _redrawPagination();
}

void CustomerInvoiceViewScreen::_redrawPagination()
{
    _rowRange->setText(rowRange(_pagination));
    _pageOfLast->setText(QStringLiteral("%1 / %2").arg(_pagination.currentPage).arg(_pagination.lastPage));
    // On page 1 of 3 previous is grey and disabled and next is blue; on page 3 it is the other way
    // round. With a single page both are disabled.
    const bool back = _pagination.currentPage > 1;
    const bool forward = _pagination.currentPage < _pagination.lastPage;
    // Previous points to the start edge, next to the end edge.
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    const MaterialIcon::Glyph start = mirrored ? MaterialIcon::chevronRight : MaterialIcon::chevronLeft;
    const MaterialIcon::Glyph end = mirrored ? MaterialIcon::chevronLeft : MaterialIcon::chevronRight;
    _previous->setIcon(MaterialIcon::icon(start, 20, back ? pagerBlue : pagerGrey));
    _next->setIcon(MaterialIcon::icon(end, 20, forward ? pagerBlue : pagerGrey));
    _previous->setEnabled(back);
    _next->setEnabled(forward);
}

// ---- the document ----

QCoro::Task<> CustomerInvoiceViewScreen::_viewInvoice(QString id)
{
    // Between the wait and the check of self only the outcome and local values are used, so
    // working out the message does no harm if the screen has closed meanwhile.
    const QPointer<CustomerInvoiceViewScreen> self(this);
    const QString endpoint = QStringLiteral("downloadCustomerInvoice");
    const QString token = _token;
    const std::optional<QString> noFallback;
    const DocumentDownload::Outcome outcome =
        co_await DocumentDownload::fetch(endpoint, id, token, DocumentDownload::Answer::Encoded, noFallback);
    using Failure = DocumentDownload::Failure;
    QString message;
    switch (outcome.failure) {
    case Failure::None: break;
    case Failure::Refused: {
        // A refusal may carry its reason: {"error": "Not allowed"} shows "Not allowed". JSON
        // without a text under "error" shows "Download failed", and a body that is no JSON object
        // shows the general message.
        const std::optional<Json::Value> body = Json::parse(outcome.body);
        const Json::Object *object = body ? body->if_object() : nullptr;
        if (!object) {
            qCDebug(lcCustomerInvoices).noquote() << QStringLiteral("Error viewing invoice: the refusal is not JSON");
            message = QStringLiteral("Error viewing file");
            break;
        }
        const Json::Value *error = object->if_contains("error");
        message =
            error && error->is_string() ? Json::toQString(error->get_string()) : QStringLiteral("Download failed");
        break;
    }
    case Failure::NoFile: message = QStringLiteral("File not found in response"); break;
    case Failure::BadBase64:
    case Failure::NotWritten:
        // The technical detail goes to the log only; the user sees a short text.
        qCDebug(lcCustomerInvoices).noquote() << QStringLiteral("Error processing PDF: ") + outcome.error;
        message = QStringLiteral("Error processing PDF file");
        break;
    case Failure::NotDelivered:
    case Failure::NotJson:
    case Failure::NoFileName:
        qCDebug(lcCustomerInvoices).noquote() << QStringLiteral("Error viewing invoice: ") + outcome.error;
        message = QStringLiteral("Error viewing file");
        break;
    }
    if (!self)
        co_return;
    if (outcome.ok())
        _openPdfFile(outcome.path);
    else
        _showError(message);
}

void CustomerInvoiceViewScreen::_openPdfFile(const QString &path)
{
    PdfViewerScreen::open(this, path);
}

void CustomerInvoiceViewScreen::_showError(const QString &message)
{
    SnackBar bar;
    bar.text = message;
    bar.background = overdueRed;
    bar.duration = 4s;
    Messenger::show(nullptr, bar);
}
