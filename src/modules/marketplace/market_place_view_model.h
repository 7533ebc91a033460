#pragma once

#include "platform/text_editing_controller.h"
#include "shared/utilities/json.h"
#include "shared/utilities/timer_source.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Runs the last action handed to it once its delay has passed without another.
class Debouncer {
public:
    explicit Debouncer(int milliseconds, TimerSource *timers = nullptr);

    // Cancels the pending action, if any, and waits the delay for this one.
    void run(std::function<void()> action);
    void cancel();
    bool pending() const { return bool(_timer); }

private:
    std::chrono::milliseconds _delay;
    TimerSource *_timers;
    std::unique_ptr<SingleShotTimer> _timer;
};

enum class SortOption { priceLowToHigh, priceHighToLow, nameAZ, nameZA, dateNewest, dateOldest };

// The catalogue's rows, pages, filters, search and order. Shown rows are
// positions in the loaded rows, so sorting and filtering move no records.
class MarketPlaceViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;
    static inline const QString all = QStringLiteral("All");

    // now: the moment a missing "created_at" sorts as; the wall clock when empty.
    explicit MarketPlaceViewModel(std::function<QDateTime()> now = {}, QObject *parent = nullptr);
    ~MarketPlaceViewModel() override;

    // The full load. A reload starts again at page 1 and reads it, and every
    // later page, from the server; the first load reads the stored pages when
    // there are some. Answers of an earlier load are dropped.
    QCoro::Task<> loadingData(QPointer<QObject> context, bool reload = false);
    QCoro::Task<> getData(QPointer<QObject> context, bool fromServer = false);
    QCoro::Task<> getConfig(QPointer<QObject> context);
    QCoro::Task<> loadMoreData(QPointer<QObject> context);

    // Replaces the loaded rows, as a first page does.
    void setRows(Json::Array list);

    void applyFilters();
    void applySorting(SortOption option);
    void toggleStockFilter();
    void toggleTypeFilter(const QString &type);
    void removeStockStatusFilter();
    void removeTypeFilter();
    void clearAllFilters();
    void resetFilters();
    void onSearchChanged(const QString &text);
    void clearSearch();
    void dispose();

    bool hasActiveFilters() const { return selectedStockStatus != all || selectedType != all; }
    int shownCount() const { return int(shown.size()); }
    const Json::Object &shownRow(int index) const { return rows[shown[std::size_t(index)]].get_object(); }
    Json::Array shownRows() const;
    // The first configuration record, or an empty one.
    Json::Object configuration() const;

    // The rows of a page answer: its "data" as a page object holding a list,
    // or as a list itself; none for any other answer.
    static const Json::Array *answerRows(const Json::Object &answer);
    // The stored key and the request body of a catalogue page, for the signed-in user.
    static QString pageKey(int page);
    static Json::Object pageBody(int page);
    // A number as is, a text read as a decimal number (0 when it is none), anything else 0.
    static double amount(const Json::Object &row, std::string_view key);
    // Sale amount less discount, not raised to 0.
    static double finalPrice(const Json::Object &row);
    // "booking_title", else "name", else the empty text.
    static QString title(const Json::Object &row);

    bool isMarketPlaceEnabled = false;
    // Whether the stored user record was read at least once.
    bool enabledKnown = false;
    bool isLoading = true;
    bool hasError = false;
    bool hasMoreData = true;
    QString searchQuery;
    QString selectedStockStatus = all;
    QString selectedType = all;
    double maxPrice = 1000;
    int currentPage = 1;
    Json::Array rows;
    // Counts the times the rows were replaced rather than appended to.
    int rowsGeneration = 0;
    std::vector<std::size_t> shown;
    Json::Array configurations;
    // The order last applied; none while the rows are in the server's order.
    std::optional<SortOption> appliedSort;
    TextEditingController *searchController;

signals:
    void changed();
    // The search field is to give up the keyboard focus.
    void searchFocusReleased();

private:
    QDateTime _now() const;
    // The final price of every loaded row, read once per row.
    const std::vector<double> &_prices();
    // The positions of all loaded rows from the cheapest, equal prices in
    // the rows' order; sorted once, and merged with the rows of each page
    // appended, so that a sort by price is one pass over it.
    const std::vector<std::size_t> &_byPrice();

    std::function<QDateTime()> _clock;
    bool _disposed = false;
    // Counts the full loads; a page answer of an earlier one lands nowhere.
    int _loads = 0;
    // Set by a reload: later pages no longer come from the store.
    bool _pagesFromServer = false;
    std::vector<double> _finalPrices;
    int _pricedGeneration = -1;
    std::vector<std::size_t> _priceOrder;
    int _priceOrderGeneration = -1;
};
