#pragma once

#include <QAbstractScrollArea>
#include <QTimer>

#include <optional>
#include <vector>

class GenericTableEdgeShadow;
class GenericTableWidget;
class QPainter;

// The table's scrolling rows: drawn as they come into view, with the taps,
// long presses, edge shadows and the scroll thumb. Part of GenericTableWidget.
class GenericTableBody : public QAbstractScrollArea {
public:
    explicit GenericTableBody(GenericTableWidget *table);

    // Measures every row again (new data or a new width), then restacks.
    void relayout();
    // Places the rows in their shown order.
    void restack();
    // Fades the edge shadows to the table's flags.
    void showShadows(bool top, bool bottom);

    // In viewport coordinates.
    QRect rowRect(int position) const;
    QRect cellRect(int position, int column) const;
    int positionAt(int y) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int _rowHeight(int row, double cellWidth) const;
    void _paintRow(QPainter &painter, int position, const QRect &row) const;
    void _placeWidgets();
    void _placeOverlays();
    void _longPressed();
    double _cellWidth() const;

    GenericTableWidget *_table;
    std::vector<int> _heights; // per row as handed in
    std::vector<int> _tops;    // per shown position, then the total height
    QTimer _longPress;
    std::optional<QPoint> _pressedAt;
    GenericTableEdgeShadow *_topShadow;
    GenericTableEdgeShadow *_bottomShadow;
    QWidget *_thumb;
    QTimer _thumbHide;
};
