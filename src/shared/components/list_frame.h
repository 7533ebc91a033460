#pragma once

#include "shared/components/generic_table_widget.h"
#include "shared/utilities/json.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class ListPageModel;
class QGridLayout;

// The paging row under a list: "Showing page-last of total" with its suffix
// and the previous and next buttons; on demand "page / last" between the
// buttons and a refresh button. Follows its model; also usable on its own
// under a list the screen draws itself.
class ListFooter : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString suffix; // e.g. " results"
        // "page / last" between the buttons, which are then blue on light blue while enabled.
        bool pageOfLast = false;
        // Shown only when given; disabled while a page loads.
        std::function<void()> onRefresh;
    };

    ListFooter(ListPageModel *model, Options options, QWidget *parent = nullptr);

    QLabel *label() const { return _label; }
    // Null unless asked for.
    QLabel *pageLabel() const { return _page; }
    QToolButton *refreshButton() const { return _refresh; }
    QToolButton *previousButton() const { return _previous; }
    QToolButton *nextButton() const { return _next; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void _pointArrows();
    void _refreshFigures();

    QPointer<ListPageModel> _model;
    Options _options;
    QLabel *_label;
    QLabel *_page = nullptr;
    QToolButton *_refresh = nullptr;
    QToolButton *_previous;
    QToolButton *_next;
};

// What a list screen supplies to its frame: the table's columns and cells, and its card.
// The options after the card are off unless set.
struct ListFrameLayout {
    QStringList columns;
    std::function<QVariantList(const Json::Object &record)> cells;
    std::function<QWidget *(const Json::Object &record)> card;
    // In place of card: the card of the record at that index of the shown rows.
    std::function<QWidget *(const Json::Object &record, int index)> cardAt;
    // When set, a change of the shown rows (a search, a reload) keeps the
    // card of every record that shows again, the same record, and tells it
    // its new index, rather than building it anew. rebuild() still builds
    // every card.
    std::function<void(QWidget *card, int index)> moveCard;
    // A tap on a table row; none: rows do nothing.
    std::function<void(const Json::Object &record)> onTap;
    GenericTableOptions tableOptions;
    int maxCardColumns = 4; // 0: as many as the width gives
    QString footerSuffix;   // e.g. " results"
    // Shown in place of the list while it holds no record and no page is loading.
    std::function<QWidget *()> emptyPanel;

    // The footer shows in every state but the loader's error, also over the empty panel.
    bool footerAlways = false;
    // The empty panel follows the loader's rows rather than the shown ones:
    // a search that matches nothing leaves an empty area instead.
    bool emptyFromLoader = false;
    // "page / last" between the paging buttons.
    bool footerPageOfLast = false;
    // Every card this high; 0: its own height.
    int cardHeight = 0;
    // Between cards in both directions.
    int cardGap = 16;
    // Card columns from the window's width rather than the frame's; the
    // frame's width still chooses between table and cards.
    bool cardColumnsFromWindow = false;
    // Shown alone in place of the list while a page loads (a shimmer).
    std::function<QWidget *()> loadingPanel;
    // A refresh button in the footer, the desktop's pull-to-refresh.
    std::function<void()> onRefresh;
    // With emptyFromLoader: shown in the area a search that matches nothing leaves.
    std::function<QWidget *()> noMatchPanel;
    // Cards at every width: the table never shows.
    bool cardsOnly = false;
    // With footerAlways: the footer shows while the loader is in error too.
    bool footerInError = false;
};

// The body of a list screen: its model's rows as a table when wider than
// 1000 px, else as a grid of cards, over the footer "Showing page-last of
// total" with the previous and next buttons.
class ListFrame : public QWidget {
    Q_OBJECT
public:
    ListFrame(ListPageModel *model, ListFrameLayout layout, QWidget *parent = nullptr);

    static bool tableFits(int width) { return width > 1000; }
    // width / 350, at least 1 and at most maxColumns (0: no upper limit).
    static int cardColumns(int width, int maxColumns = 4);
    static QString footerText(qint64 page, qint64 lastPage, qint64 total, const QString &suffix = {});

    // Builds the table rows and the cards again, for a change that is not in
    // the rows themselves (a look-up the cells show has arrived). Cards are
    // built once they show.
    void rebuild();

    bool showsTable() const;
    bool showsEmptyPanel() const { return _empty && !_empty->isHidden(); }
    bool showsLoadingPanel() const { return _loading && !_loading->isHidden(); }
    // Columns of the card grid now laid out; 0 while the table shows.
    int shownCardColumns() const { return showsTable() ? 0 : _gridColumns; }
    GenericTableWidget *table() const { return _table; }
    QScrollArea *cards() const { return _cards; }
    ListFooter *footerRow() const { return _footerRow; }
    QLabel *footer() const { return _footerRow->label(); }
    QToolButton *previousButton() const { return _footerRow->previousButton(); }
    QToolButton *nextButton() const { return _footerRow->nextButton(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _showMode();
    void _fillShownCards();
    void _fillTable();
    void _fillCards();
    void _rowsChanged();
    static void _dropCard(QWidget *card);
    int _columnsNow() const;
    bool _tableWanted() const { return !_layout.cardsOnly && tableFits(width()); }
    QList<Json::Object> _records() const;

    QPointer<ListPageModel> _model;
    ListFrameLayout _layout;
    GenericTableWidget *_table;
    QScrollArea *_cards;
    QGridLayout *_grid;
    int _gridColumns = 0;
    // The rows changed since the cards were last built.
    bool _cardsStale = true;
    // The cards now in the grid may serve the next fill (moveCard is set and
    // nothing but the rows changed).
    bool _cardsReusable = false;
    // The cards in the grid with the JSON text of their records.
    std::vector<std::pair<std::string, QPointer<QWidget>>> _builtCards;
    QWidget *_empty = nullptr;
    QWidget *_loading = nullptr;
    // The empty area left when nothing matches a search.
    QWidget *_blank;
    ListFooter *_footerRow;
    QPointer<QWidget> _window;
};
