#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollBar;
class ScrollIndicator;
class GenericTableBody;
class GenericTableHeader;

struct GenericTableOptions {
    // A cell holding a QWidget* is placed as it is (else its text form is shown).
    bool allowWidgets = false;
    bool alternateRowColors = true;
    // Columns drawn as badges, and their colours; a column without a valid colour is blue.
    QList<int> badgeColumns;
    QHash<int, QColor> badgeColors;
};

// The wide-screen form of a list: a coloured header that sorts by the tapped
// column, rows under it that run their own action on a tap and copy a cell or
// the row on a long press, badge columns and edge shadows while scrolling.
//
// Cells are QVariants: texts, numbers, or (with allowWidgets) a QWidget*,
// which the table takes over. Row i and action i belong to the same record.
class GenericTableWidget : public QWidget {
    Q_OBJECT
public:
    using RowAction = std::function<void()>;

    GenericTableWidget(QStringList columnTitles, std::optional<QList<RowAction>> rowActions, QList<QVariantList> rows,
                       GenericTableOptions options = {}, QWidget *parent = nullptr);
    ~GenericTableWidget() override;

    // The rebuild with fresh lists, shown in the order given; the sort column,
    // its direction and the scroll position stay.
    void setData(QStringList columnTitles, std::optional<QList<RowAction>> rowActions, QList<QVariantList> rows);

    // Whether a title names the actions column ("actions", any case, blanks around).
    static bool isActionsColumn(const QString &title);
    // The text form of a cell: a widget's class name, else the value as text.
    static QString cellText(const QVariant &value);
    // The widget a cell holds; null for any other value.
    static QWidget *cellWidget(const QVariant &value);
    static QColor badgeColor(const GenericTableOptions &options, int column);
    // A badge cell's box width for the text in the font, at most available
    // (its padding included), and the text as it fits in it.
    struct Badge {
        int width;
        QString text;
    };
    static Badge badgeFor(const QString &value, const QFont &font, int available);

    std::optional<int> sortColumnIndex() const { return _sortColumnIndex; }
    bool sortAscending() const { return _sortAscending; }
    int rowCount() const { return int(_order.size()); }
    // The row shown at that position, as handed in.
    QVariantList shownRow(int position) const;
    QStringList columnTitles() const { return _titles; }

    bool topShadowShown() const { return _topShadow; }
    bool bottomShadowShown() const { return _bottomShadow; }
    bool showsScrollIndicator() const;
    QScrollBar *verticalScrollBar() const;

    // Geometry in the table's own coordinates, for the screens' tests.
    QRect headerCellRect(int column) const;
    // The shown row's rectangle as now scrolled, and one of its cells.
    QRect rowRect(int position) const;
    QRect cellRect(int position, int column) const;

    // A badge's room between its text and its edges.
    static constexpr int badgePaddingX = 8;

    // How long a press must be held to copy.
    static constexpr int longPressMs = 500;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class GenericTableBody;
    friend class GenericTableHeader;

    void _sortColumn(int column);
    void _updateShadows();
    void _rowTapped(int position);
    void _copyCell(int position, int column);
    void _copyRow(int position);
    void _placeIndicator();
    void _adoptWidgets(const QList<QVariantList> &previous);

    const QString &_text(int row, int column) const { return _texts[std::size_t(row) * _columns + column]; }

    QStringList _titles;
    std::optional<QList<RowAction>> _actions;
    QList<QVariantList> _rows;
    std::vector<QString> _texts; // the text form of each drawn cell, row by row
    std::size_t _columns = 0;
    std::vector<int> _order; // shown position -> row as handed in
    GenericTableOptions _options;

    std::optional<int> _sortColumnIndex;
    bool _sortAscending = true;
    bool _topShadow = false;
    bool _bottomShadow = true;

    GenericTableHeader *_header;
    GenericTableBody *_body;
    ScrollIndicator *_indicator;
};
