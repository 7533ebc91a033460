#pragma once

#include "modules/marketplace/market_place_view_model.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <vector>

class CustomScreenBar;
class ProgressCircle;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The catalogue's grid: tiles 320 high, 10 apart, 12 around, in as many
// columns as the width takes. Cards already shown stay when rows are
// appended; any other change builds them again.
class MarketPlaceGrid : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int tileHeight = 320;
    static constexpr int gap = 10;
    static constexpr int padding = 12;

    // Builds the card of the row at that position of the loaded rows.
    using CardMaker = std::function<QWidget *(std::size_t row)>;

    explicit MarketPlaceGrid(CardMaker makeCard, QWidget *parent = nullptr);

    // 5 above 1200, 4 above 900, 2 above 600, else 1.
    static int columnsFor(int width);
    int columns() const { return columnsFor(width()); }

    // Shows the rows' cards; rebuild forces every card to be built anew.
    void showRows(const std::vector<std::size_t> &rows, bool rebuild);
    // A small progress circle in one more cell while a further page loads.
    void setLoadingMore(bool loading);
    const std::vector<QWidget *> &cards() const { return _cards; }
    QWidget *loadingCell() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _place(std::size_t from);
    QRect _cell(std::size_t index) const;

    CardMaker _makeCard;
    QWidget *_content;
    std::vector<std::size_t> _rows;
    std::vector<QWidget *> _cards;
    ProgressCircle *_more;
    int _laidColumns = 0;
    int _laidWidth = 0;
};

// The sort sheet: one line per order, the chosen one marked; a choice is
// handed on at once and the sheet closes 200 ms later.
class SortOptionsBottomSheet : public QWidget {
    Q_OBJECT
public:
    SortOptionsBottomSheet(std::function<void(SortOption)> onSelected, SortOption selected,
                           TimerSource *timers = nullptr, QWidget *parent = nullptr);
    ~SortOptionsBottomSheet() override;

    static QString label(SortOption option);
    SortOption selected() const { return _selected; }
    QPushButton *line(SortOption option) const;
    // Opens the sheet over the context's navigator.
    static SortOptionsBottomSheet *open(QWidget *context, std::function<void(SortOption)> onSelected,
                                        SortOption selected, TimerSource *timers = nullptr);

private:
    void _choose(SortOption option);
    void _redraw();

    std::function<void(SortOption)> _onSelected;
    SortOption _selected;
    TimerSource *_timers;
    std::vector<QPushButton *> _lines;
    std::unique_ptr<SingleShotTimer> _closing;
};

// The customer's catalogue: the header with the search, sort and filter
// chips, the results line, and the grid of product cards that loads further
// pages as it is scrolled; a panel instead when the marketplace is off, while
// it loads, when a page failed and when nothing matches.
class MarketPlaceView : public QWidget {
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("MarketPlace");
    static inline const QString icon = QStringLiteral("assets/icons/duotone-icons/shopping/price-1.svg");

    // timers: the search wait and the sort sheet's closing; the event loop's when null.
    explicit MarketPlaceView(TimerSource *timers = nullptr, std::function<QDateTime()> now = {},
                             QWidget *parent = nullptr);
    ~MarketPlaceView() override;

    enum class Body { disabled, loading, error, grid, empty };
    Body body() const { return _body; }

    MarketPlaceViewModel *viewModel() const { return _viewModel; }
    MarketPlaceGrid *grid() const { return _grid; }
    QLineEdit *searchField() const { return _search; }
    QLabel *resultsLabel() const { return _results; }
    QPushButton *chip(const QString &name) const;
    QList<QPushButton *> removableChips() const;
    QToolButton *refreshButton() const { return _refresh; }
    QPushButton *tryAgainButton() const { return _tryAgain; }
    bool isLoadingMore() const { return _isLoadingMore; }
    SortOptionsBottomSheet *sortSheet() const { return _sortSheet; }

    // The results line's text for that many shown rows.
    static QString resultsText(int count);

    void _loadMoreData();
    void openSortSheet();
    void reload();

private:
    QWidget *_buildHeader();
    QWidget *_buildDisabled();
    void _redraw();
    void _onScroll();
    void _openItem(std::size_t row);

    MarketPlaceViewModel *_viewModel;
    TimerSource *_timers;
    Debouncer _debouncer;
    bool _isLoadingMore = false;
    Body _body = Body::loading;
    CustomScreenBar *_appBar;
    QStackedWidget *_pages;
    QWidget *_disabled;
    QWidget *_main;
    QLineEdit *_search;
    QToolButton *_clearSearch;
    QToolButton *_refresh;
    QPushButton *_resetChip;
    QPushButton *_productChip;
    QPushButton *_serviceChip;
    QPushButton *_stockChip;
    QWidget *_removableRow;
    QHBoxLayout *_removableChips;
    QWidget *_resultsRow;
    QLabel *_results;
    QPushButton *_clearResults;
    QStackedWidget *_content;
    QWidget *_loading;
    QWidget *_error;
    QPushButton *_tryAgain;
    QWidget *_empty;
    MarketPlaceGrid *_grid;
    QPointer<SortOptionsBottomSheet> _sortSheet;
    // What the grid was last built from.
    Json::Object _drawnConfiguration;
    int _drawnGeneration = -1;
};
