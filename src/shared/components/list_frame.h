#pragma once

#include "shared/components/generic_table_widget.h"
#include "shared/utilities/json.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

#include <functional>

class ListPageModel;
class QGridLayout;

// What a list screen supplies to its frame: the table's columns and cells, and its card.
struct ListFrameLayout {
    QStringList columns;
    std::function<QVariantList(const Json::Object &record)> cells;
    std::function<QWidget *(const Json::Object &record)> card;
    // A tap on a table row; none: rows do nothing.
    std::function<void(const Json::Object &record)> onTap;
    GenericTableOptions tableOptions;
    int maxCardColumns = 4; // 0: as many as the width gives
    QString footerSuffix;   // e.g. " results"
    // Shown in place of the list while it holds no record and no page is loading.
    std::function<QWidget *()> emptyPanel;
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

    bool showsTable() const;
    bool showsEmptyPanel() const { return _empty && !_empty->isHidden(); }
    // Columns of the card grid now laid out; 0 while the table shows.
    int shownCardColumns() const { return showsTable() ? 0 : _gridColumns; }
    GenericTableWidget *table() const { return _table; }
    QScrollArea *cards() const { return _cards; }
    QLabel *footer() const { return _footer; }
    QToolButton *previousButton() const { return _previous; }
    QToolButton *nextButton() const { return _next; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _refresh();
    void _showMode();
    void _fillTable();
    void _fillCards();
    QList<Json::Object> _records() const;

    QPointer<ListPageModel> _model;
    ListFrameLayout _layout;
    GenericTableWidget *_table;
    QScrollArea *_cards;
    QGridLayout *_grid;
    int _gridColumns = 0;
    QWidget *_empty = nullptr;
    QWidget *_footerRow;
    QLabel *_footer;
    QToolButton *_previous;
    QToolButton *_next;
};
