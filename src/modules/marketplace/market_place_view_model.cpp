/*
 * Loads the catalogue page by page and turns it into the list of row positions that is shown. A
 * load first reads the stored user record, and only when that switches the marketplace on does it
 * read the configuration and a page side by side. Page answers go into the loaded rows, filtering
 * rebuilds the shown positions from those rows, and sorting reorders the positions. Because
 * filtering puts the rows back in loaded order, a sort has to be applied after it. Rows that are
 * replaced raise a generation number, which tells the cached prices and price order whether to
 * start over or merely grow.
 */
#include "modules/marketplace/market_place_view_model.h"

#include "Api/crud_api.h"
#include "models/user/auth_user.h"
#include "modules/marketplace/market_place_style.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/messenger.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMarketPlace, "orvane.marketplace")

namespace {

const QColor catalogueFailureRed = QColor::fromRgba(0xFFF44336);

QString storedText(const char *key)
{
    const Json::Value value = CacheHelper::getData(QString::fromLatin1(key));
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// A missing, non-text or unreadable date counts as the moment passed in, so such a row sorts among
// the newest. The caller passes one moment for the whole sort, which gives all undated rows the
// same key.
QDateTime createdAt(const Json::Object &row, const QDateTime &now)
{
    const Json::Value *value = row.if_contains("created_at");
    if (!value || !value->is_string())
        return now;
    const std::optional<DateTimeValue> moment = DateText::parse(Json::toQString(value->get_string()));
    return moment ? moment->dateTime : now;
}

} // namespace

Debouncer::Debouncer(int milliseconds, TimerSource *timers) : _delay(milliseconds), _timers(timers) {}

void Debouncer::run(std::function<void()> action)
{
    _timer.reset();
    // Without a source of its own the wait uses the system timers; a source passed in has to
    // outlive this object, as only its pointer is kept.
    TimerSource &timers = _timers ? *_timers : TimerSource::system();
    _timer = timers.startSingleShot(_delay, [this, action = std::move(action)] {
        // The handle goes first: the action may start another wait.
        const std::function<void()> now = action;
        // Dropping the handle may destroy the closure that is running, captures included, which is
        // why the action was first copied to a local. From here on pending() is false, so the
        // action sees no wait of its own.
        _timer.reset();
        now();
    });
}

void Debouncer::cancel()
{
    _timer.reset();
}

// The result points into the answer and is valid only as long as the answer is; getData copies the
// list before using it.
const Json::Array *MarketPlaceViewModel::answerRows(const Json::Object &answer)
{
    const Json::Value *data = answer.if_contains("data");
    if (!data)
        return nullptr;
    if (const Json::Object *page = data->if_object())
        return Json::array(*page, "data");
    return data->if_array();
}

QString MarketPlaceViewModel::pageKey(int page)
{
    // User 7's second page is stored under "ServiceUserId7P2". With the user's id in the key, one
    // user's stored pages are not found under another's.
    return QStringLiteral("ServiceUserId") +
           QString::fromStdString(Json::mapText(CacheHelper::getData(QStringLiteral("id")))) + QStringLiteral("P") +
           QString::number(page);
}

Json::Object MarketPlaceViewModel::pageBody(int page)
{
    return Json::Object{
        {"page", page},
        {"model", "Service"},
        {"filters", Json::Array{Json::Object{{"value", Json::Array{true}}, {"attribute", "available_for_booking"}}}},
        {"sorting", Json::Array()},
        {"search", Json::Array()},
        {"period", Json::Array()}};
}

MarketPlaceViewModel::MarketPlaceViewModel(std::function<QDateTime()> now, QObject *parent)
    : QObject(parent), searchController(new TextEditingController({}, this)), _clock(std::move(now))
{
}

MarketPlaceViewModel::~MarketPlaceViewModel() = default;

QDateTime MarketPlaceViewModel::_now() const
{
    return _clock ? _clock() : QDateTime::currentDateTime();
}

double MarketPlaceViewModel::amount(const Json::Object &row, std::string_view key)
{
    const Json::Value *value = row.if_contains(key);
    if (!value)
        return 0;
    if (value->is_number())
        return value->to_number<double>();
    if (value->is_string()) {
        bool ok = false;
        const double number = Json::toQString(value->get_string()).trimmed().toDouble(&ok);
        return ok ? number : 0;
    }
    return 0;
}

double MarketPlaceViewModel::finalPrice(const Json::Object &row)
{
    // A sale amount of 50 with a discount of 60 gives -10. Sorting uses that value as it is;
    // applyFilters counts it as 0 when comparing with maxPrice.
    return amount(row, "sale_amount") - amount(row, "discount_amount");
}

QString MarketPlaceViewModel::title(const Json::Object &row)
{
    for (const char *key : {"booking_title", "name"}) {
        const Json::Value *value = row.if_contains(key);
        // Only a missing or null entry moves on to the next key. An empty "booking_title" is taken
        // as the title, and "name" is then not looked at.
        if (value && !value->is_null())
            return value->is_string() ? Json::toQString(value->get_string())
                                      : QString::fromStdString(Json::mapText(*value));
    }
    return {};
}

Json::Array MarketPlaceViewModel::shownRows() const
{
    Json::Array list;
    list.reserve(shown.size());
    for (const std::size_t index : shown)
        list.push_back(rows[index]);
    return list;
}

Json::Object MarketPlaceViewModel::configuration() const
{
    return MarketPlaceConfig::first(configurations);
}

QCoro::Task<> MarketPlaceViewModel::loadingData(QPointer<QObject> context, bool reload)
{
    const QPointer<MarketPlaceViewModel> self(this);
    // The number marks this load as the current one. After each wait a differing number means a
    // newer load has begun, so this one stops and leaves isLoading for the newer load to clear.
    const int load = ++_loads;
    isLoading = true;
    hasError = false;
    emit changed();

    const QString key = QString::fromLatin1(AuthUser::boxKey.data(), qsizetype(AuthUser::boxKey.size()));
    const Json::Value record = co_await HiveService::readData(key);
    // The model may be destroyed during the wait, so the guarded pointer is tested before any
    // member is read.
    if (!self || _disposed || load != _loads)
        co_return;
    isMarketPlaceEnabled = record.is_object() && AuthUser::marketPlace(record.get_object());
    enabledKnown = true;
    // With the marketplace off, neither the configuration nor a page is requested, and the load
    // ends here with the rows as they were.
    if (isMarketPlaceEnabled) {
        if (reload) {
            // The page number has to be set before getData is called, since getData reads it at
            // its start.
            currentPage = 1;
            _pagesFromServer = true;
        }
        // Both reads run at once; each task starts at its call.
        QCoro::Task<> config = getConfig(context);
        QCoro::Task<> page = getData(context, reload);
        co_await std::move(config);
        co_await std::move(page);
        if (!self || _disposed || load != _loads)
            co_return;
    }
    isLoading = false;
    emit changed();
}

QCoro::Task<> MarketPlaceViewModel::getConfig(QPointer<QObject> context)
{
    const QPointer<MarketPlaceViewModel> self(this);
    // The read gets a copy, so configuration() keeps answering from the earlier records until the
    // new ones have arrived.
    Json::Array earlier = configurations;
    Json::Array records = co_await MarketPlaceConfig::getConfig(std::move(earlier));
    Q_UNUSED(context)
    if (!self || _disposed)
        co_return;
    configurations = std::move(records);
}

QCoro::Task<> MarketPlaceViewModel::getData(QPointer<QObject> context, bool fromServer)
{
    const QPointer<MarketPlaceViewModel> self(this);
    // Load number and page are fixed before the wait, as both members may change while the answer
    // is on its way.
    const int load = _loads;
    const int page = currentPage;
    const QString key = pageKey(page);
    const Json::Object body = pageBody(page);
    const QString token = storedText("token");
    // One awaited call per branch: no temporary lives across the suspension.
    // A later page is fetched alone: the stored copy that a failed fetch falls
    // back to may be older than the first page shown.
    Json::Object answer;
    if (fromServer && page == 1)
        answer = co_await CrudApi::reloadPage(key, body, token);
    else if (fromServer)
        answer = co_await CrudApi::index(body, key, token);
    else
        answer = co_await CrudApi::getData(key, body, token);
    if (!self || _disposed || load != _loads)
        co_return;
    Q_UNUSED(context)

    // A failed later page keeps the rows shown and ends the paging.
    const auto fail = [this, page](const QString &why) {
        qCWarning(lcMarketPlace).noquote() << QStringLiteral("Data Fetch Error: ") + why;
        if (page > 1) {
            hasMoreData = false;
            Messenger::show(nullptr, SnackBar{QStringLiteral("Failed to load more items"), catalogueFailureRed});
            emit changed();
            return;
        }
        // A failed first page empties the list and raises the generation, so cached prices are
        // dropped too. No signal is sent here; loadingData sends it once both reads are done.
        hasError = true;
        ++rowsGeneration;
        rows.clear();
        shown.clear();
    };
    // The fallback answer of a page that could not be read is no empty shop.
    if (Json::integer(answer, "statusCode") != 200) {
        fail(QStringLiteral("the page could not be read (status ") +
             QString::number(Json::integer(answer, "statusCode")) + QLatin1Char(')'));
        co_return;
    }
    Json::Array pageRowsRead;
    if (const Json::Array *list = answerRows(answer))
        pageRowsRead = *list;
    double highest = 0;
    // The whole page is checked before any row is stored, so one bad row rejects the page and no
    // part of it gets in. Filtering and pricing rely on this, as they read each loaded row as an
    // object without testing it.
    for (const Json::Value &row : pageRowsRead) {
        if (!row.is_object()) {
            fail(QStringLiteral("a row is not a map: ") + QString::fromStdString(Json::mapText(row)));
            co_return;
        }
        highest = std::max(highest, amount(row.get_object(), "sale_amount"));
    }
    const auto count = pageRowsRead.size();
    // Page 1 replaces the rows and raises the generation. Later pages are appended without raising
    // it, which lets the price caches keep their work and add only the new rows.
    if (page == 1) {
        setRows(std::move(pageRowsRead));
        maxPrice = highest;
    } else {
        for (Json::Value &row : pageRowsRead)
            rows.push_back(std::move(row));
        // A dearer row of a later page would otherwise never show.
        maxPrice = std::max(maxPrice, highest);
    }
    // Exactly 20 rows mean there may be another page; 19 or none end the paging. The request body
    // does not send this size, so the constant has to match what the server returns.
    hasMoreData = count == std::size_t(pageSize);
    applyFilters();
    hasError = false;
}

QCoro::Task<> MarketPlaceViewModel::loadMoreData(QPointer<QObject> context)
{
    if (!hasMoreData || _disposed)
        co_return;
    // The number goes up before the fetch because getData asks for currentPage. Callers should let
    // one call finish before starting the next.
    ++currentPage;
    co_await getData(context, _pagesFromServer);
}

void MarketPlaceViewModel::setRows(Json::Array list)
{
    rows = std::move(list);
    ++rowsGeneration;
}

const std::vector<double> &MarketPlaceViewModel::_prices()
{
    // A new generation drops all prices; the size test also covers rows that shrank without one.
    // Otherwise only the tail is priced: with 20 cached and 40 loaded, positions 20 to 39. A row
    // edited in place keeps its old price until setRows runs.
    if (_pricedGeneration != rowsGeneration || _finalPrices.size() > rows.size()) {
        _finalPrices.clear();
        _pricedGeneration = rowsGeneration;
    }
    for (std::size_t index = _finalPrices.size(); index < rows.size(); ++index)
        _finalPrices.push_back(finalPrice(rows[index].get_object()));
    return _finalPrices;
}

const std::vector<std::size_t> &MarketPlaceViewModel::_byPrice()
{
    const std::vector<double> &prices = _prices();
    if (_priceOrderGeneration != rowsGeneration || _priceOrder.size() > prices.size()) {
        _priceOrder.clear();
        _priceOrderGeneration = rowsGeneration;
    }
    // Taken after the possible clearing above, this is the length of the part already in order,
    // and so the point where the merge joins the two runs.
    const auto sorted = std::ptrdiff_t(_priceOrder.size());
    if (_priceOrder.size() < prices.size()) {
        for (std::size_t index = _priceOrder.size(); index < prices.size(); ++index)
            _priceOrder.push_back(index);
        const auto cheaper = [&prices](std::size_t a, std::size_t b) { return prices[a] < prices[b]; };
        std::stable_sort(_priceOrder.begin() + sorted, _priceOrder.end(), cheaper);
        // For prices 30, 10 the order is 1, 0. When 20, 10 are appended, the new tail sorts to 3,
        // 2 and the merge gives 1, 3, 2, 0. Both steps are stable, so position 1 stays ahead of
        // the equally priced 3.
        std::inplace_merge(_priceOrder.begin(), _priceOrder.begin() + sorted, _priceOrder.end(), cheaper);
    }
    return _priceOrder;
}

void MarketPlaceViewModel::applyFilters()
{
    const std::vector<double> &prices = _prices();
    const QString search = searchQuery.toLower();
    const QString stock = selectedStockStatus.toLower();
    shown.clear();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Json::Object &row = rows[index].get_object();
        // A row passes when either its title or its category contains the search text, in any
        // letter case.
        if (!search.isEmpty() && !title(row).toLower().contains(search) &&
            !Json::text(row, "category").toLower().contains(search))
            continue;
        // Only the chosen status is lowered; the row's own text is compared as it stands.
        if (selectedStockStatus != all && Json::text(row, "stock_status") != stock)
            continue;
        if (selectedType != all) {
            const Json::Value *mark = row.if_contains("is_product");
            // Only the number 1 marks a product. A row without the mark, or with a text there,
            // counts as not a product and shows under any type other than "Product".
            const bool product = mark && mark->is_number() && mark->to_number<double>() == 1;
            if ((selectedType == QLatin1String("Product")) != product)
                continue;
        }
        if (std::max(0.0, prices[index]) > maxPrice)
            continue;
        shown.push_back(index);
    }
    // The shown rows are back in loaded order, so the earlier sort no longer describes them.
    appliedSort.reset();
    emit changed();
}

void MarketPlaceViewModel::applySorting(SortOption option)
{
    // Only positions already shown are reordered, so the filters stay in force.
    std::vector<std::size_t> order = shown;
    const auto by = [&](auto keyOf, bool descending) {
        using Key = decltype(keyOf(std::size_t()));
        // Each key is worked out once per row and kept beside its position, rather than parsed or
        // lowered again at every comparison.
        std::vector<std::pair<Key, std::size_t>> keyed;
        keyed.reserve(order.size());
        for (const std::size_t index : order)
            keyed.emplace_back(keyOf(index), index);
        std::sort(keyed.begin(), keyed.end(), [descending](const auto &a, const auto &b) {
            return descending ? b.first < a.first : a.first < b.first;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            order[i] = keyed[i].second;
    };
    const auto name = [this](std::size_t index) { return title(rows[index].get_object()).toLower(); };
    const QDateTime now = _now();
    const auto date = [this, &now](std::size_t index) {
        return createdAt(rows[index].get_object(), now).toMSecsSinceEpoch();
    };
    const auto byPrice = [&](bool descending) {
        // Marks the shown positions, then walks the full price order and keeps the marked ones.
        // With 4, 1, 3 shown and a price order of 3, 0, 4, 1, 2 the result is 3, 4, 1.
        std::vector<bool> kept(rows.size());
        for (const std::size_t index : order)
            kept[index] = true;
        order.clear();
        for (const std::size_t index : _byPrice()) {
            if (kept[index])
                order.push_back(index);
        }
        if (descending)
            std::reverse(order.begin(), order.end());
    };
    switch (option) {
    case SortOption::priceLowToHigh: byPrice(false); break;
    case SortOption::priceHighToLow: byPrice(true); break;
    case SortOption::nameAZ: by(name, false); break;
    case SortOption::nameZA: by(name, true); break;
    case SortOption::dateNewest: by(date, true); break;
    case SortOption::dateOldest: by(date, false); break;
    }
    shown = std::move(order);
    appliedSort = option;
    emit changed();
}

void MarketPlaceViewModel::toggleStockFilter()
{
    selectedStockStatus = selectedStockStatus == QLatin1String("in_stock") ? all : QStringLiteral("in_stock");
    applyFilters();
}

void MarketPlaceViewModel::toggleTypeFilter(const QString &type)
{
    // Choosing the active type again switches the filter off; choosing another replaces it
    // directly.
    selectedType = selectedType == type ? all : type;
    applyFilters();
}

void MarketPlaceViewModel::removeStockStatusFilter()
{
    selectedStockStatus = all;
    applyFilters();
}

void MarketPlaceViewModel::removeTypeFilter()
{
    selectedType = all;
    applyFilters();
}

// Clears search, stock and type in one pass, but leaves maxPrice alone, since that follows from
// the loaded pages.
void MarketPlaceViewModel::clearAllFilters()
{
    searchQuery.clear();
    if (searchController)
        searchController->setText({});
    selectedStockStatus = all;
    selectedType = all;
    applyFilters();
}

void MarketPlaceViewModel::resetFilters()
{
    clearAllFilters();
    emit searchFocusReleased();
}

void MarketPlaceViewModel::onSearchChanged(const QString &text)
{
    // Filters at once on every call; any wait between keystrokes is up to the caller.
    searchQuery = text;
    applyFilters();
}

void MarketPlaceViewModel::clearSearch()
{
    searchQuery.clear();
    if (searchController)
        searchController->setText({});
    applyFilters();
}

void MarketPlaceViewModel::dispose()
{
    // Loads still waiting see this flag when they resume and end without touching the model. The
    // controller is set to null so that clearing the search or filters afterwards skips it.
    _disposed = true;
    delete searchController;
    searchController = nullptr;
}
