#pragma once

#include "shared/utilities/json.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QLabel>
#include <QListView>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class CustomScreenBar;
class GenericTableWidget;
class InvoiceCardModel;
class QStackedLayout;

// The paging figures of one invoice page as the server answered them.
struct PaginationInfo {
    qint64 currentPage = 1;
    qint64 lastPage = 1;
    qint64 perPage = 1000;
    qint64 total = 0;

    // Row numbers of the current page: (page - 1) * per page + 1, and
    // page * per page held between 0 and the total.
    qint64 firstRow() const;
    qint64 lastRow() const;
    bool operator==(const PaginationInfo &) const = default;
};

// One invoice as loaded, with its ordering moment read once.
struct LoadedInvoice {
    Json::Object record;
    std::optional<qint64> createdAt; // ms since the epoch; none: unreadable or absent
    quint64 serial = 0;              // tells rows apart across loads
};

// The signed-in customer's own invoices, newest first: pages of the model
// "CustomerInvoice" read cache-first without a list loader, every page
// loaded so far kept in one list; a table on wide windows, else one column
// of cards that loads the next page near its end. Each invoice's document
// opens in the document page.
class CustomerInvoiceViewScreen : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    enum class PageRead { CacheFirst, Server };

    static inline const QString routeName = QStringLiteral("InvoiceCustomer");
    static inline const QString icon = QStringLiteral("assets/icons/duotone-icons/shopping/wallet.svg");
    static constexpr int cardHeight = 250;
    static constexpr int cardGap = 12;

    // now: the moment badges and rows without a creation time count from;
    // empty means the system clock.
    explicit CustomerInvoiceViewScreen(QWidget *parent = nullptr, Clock now = {});
    ~CustomerInvoiceViewScreen() override;

    // The due badge of a card; none for a due date that is no date.
    struct Badge {
        QString text;
        QColor color;
    };
    static std::optional<Badge> statusBadge(const Json::Object &invoice, const QDateTime &now);
    // "updated_at" in the pattern; a zoned moment in UTC, another as written.
    static QString formatUpdated(const Json::Object &invoice, QStringView pattern);
    // "Showing first-last of total".
    static QString rowRange(const PaginationInfo &pagination);

    bool loading() const { return _loading; }
    bool busy() const { return _isLoading; }
    // What the content area shows, and everything loaded so far.
    const std::vector<LoadedInvoice> &invoices() const;
    const std::vector<LoadedInvoice> &loadedInvoices() const { return _allInvoices; }
    const PaginationInfo &pagination() const { return _pagination; }
    const QString &baseUrl() const { return _baseUrl; }

    // Loads a page unless one is loading. Page 1 and replace put its rows in
    // place of the loaded ones; any other page is added after them.
    QCoro::Task<> _fetchInvoices(qint64 page = 1, PageRead read = PageRead::CacheFirst, bool replace = false);
    // Fails, changing nothing, when a row is not a map.
    bool _processInvoiceResponse(const Json::Object &answer, qint64 page, bool replace);
    // The next page, when the card list has been scrolled near its end.
    void _loadMoreInvoices();
    // The footer's buttons: a page before the current one replaces the rows.
    void _goToPage(qint64 page);
    // Page 1 from the server first.
    QCoro::Task<> _refresh();
    QCoro::Task<> _viewInvoice(QString id);
    void _openPdfFile(const QString &path);
    // A red floating bar.
    static void _showError(const QString &message);

    CustomScreenBar *appBar() const { return _appBar; }
    QListView *cardList() const { return _cards; }
    GenericTableWidget *table() const { return _table; }
    QWidget *emptyPanel() const { return _empty; }
    QWidget *progress() const { return _progress; }
    QWidget *footer() const { return _footer; }
    QLabel *rowRangeLabel() const { return _rowRange; }
    QLabel *pageLabel() const { return _pageOfLast; }
    QToolButton *previousButton() const { return _previous; }
    QToolButton *nextButton() const { return _next; }
    QToolButton *refreshButton() const { return _refreshButton; }
    bool showsTable() const;
    bool showsCards() const;
    bool showsEmptyPanel() const;
    bool showsProgress() const;
    // The card's download button within the card list's item rectangle.
    static QRect downloadButtonRect(const QRect &item, Qt::LayoutDirection direction);

signals:
    void loadingChanged();
    void invoicesChanged();
    void paginationChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _initializeData();
    void _setupScrollListener();
    void _setLoading(bool loading);
    void _showInvoices(bool shown);
    void _setPagination(PaginationInfo pagination);
    void _sortInvoices();
    void _buildContent();
    void _buildMobileView();
    void _buildDesktopView();
    void _buildPagination();
    void _redrawPagination();
    QWidget *_buildEmptyState();
    QWidget *_buildActionButton(const QString &id);

    Clock _now;
    QString _token;
    QString _baseUrl;
    bool _isLoading = false;
    bool _loading = true;
    bool _showsLoaded = false;
    std::vector<LoadedInvoice> _allInvoices;
    PaginationInfo _pagination;
    quint64 _serial = 0;
    bool _tableStale = true;

    CustomScreenBar *_appBar;
    QStackedLayout *_content;
    QWidget *_progress;
    QWidget *_empty;
    GenericTableWidget *_table;
    QListView *_cards;
    InvoiceCardModel *_cardModel;
    QWidget *_footer;
    QLabel *_rowRange;
    QLabel *_pageOfLast;
    QToolButton *_refreshButton;
    QToolButton *_previous;
    QToolButton *_next;
};
