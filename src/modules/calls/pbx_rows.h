#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <algorithm>

class QPainter;

// What one row of the PBX panels shows, as texts and colours.
struct ExtensionRow {
    QString title;    // "Ext 201"
    QString employee; // empty: no second line
    QString state;    // the pill's text
    QColor tone;

    friend bool operator==(const ExtensionRow &, const ExtensionRow &) = default;
};

struct QueueCard {
    QString name;
    QString count; // "3 calls"
    QColor countColor;
    QString ring; // "Ring 600"; empty when the queue has no ring number
    // The waiting callers: "name (number)" and the wait.
    QList<QPair<QString, QString>> calls;
    QString emptyText; // shown when there is no call

    friend bool operator==(const QueueCard &, const QueueCard &) = default;
};

struct ParkedRow {
    QString slot;
    QString caller;
    QString parkedBy; // "Parked by 202"
    QString duration;

    friend bool operator==(const ParkedRow &, const ParkedRow &) = default;
};

// A column of rows painted by one widget: only the rows in view are drawn,
// and new rows of the same heights repaint only the rows that changed.
class PaintedRows : public QWidget {
    Q_OBJECT
public:
    static constexpr int gap = 8;

    using QWidget::QWidget;

    int rowCount() const { return int(_tops.size()) - 1; }
    // Where a row lies in the widget.
    QRect rowRect(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual void paintRow(QPainter &painter, const QRect &box, int row) const = 0;
    void paintEvent(QPaintEvent *event) override;

    // After the rows changed: the heights of the new rows and which of them
    // differ from the old ones (all when the count changed).
    void rowsChanged(const QList<int> &heights, const QList<bool> &changed);

private:
    QList<int> _tops{0};
};

// The rows of one kind, compared with the shown ones when they are set.
template <typename Row> class PaintedRowsOf : public PaintedRows {
public:
    using PaintedRows::PaintedRows;

    const QList<Row> &rows() const { return _rows; }
    void setRows(QList<Row> rows)
    {
        if (rows == _rows)
            return;
        QList<int> heights;
        QList<bool> changed;
        heights.reserve(rows.size());
        changed.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            heights.append(rowHeight(rows[i]));
            changed.append(rows.size() != _rows.size() || !(rows[i] == _rows[i]));
        }
        _rows = std::move(rows);
        rowsChanged(heights, changed);
    }

protected:
    virtual int rowHeight(const Row &row) const = 0;

    QList<Row> _rows;
};

class ExtensionRowsView : public PaintedRowsOf<ExtensionRow> {
    Q_OBJECT
public:
    using PaintedRowsOf::PaintedRowsOf;

protected:
    int rowHeight(const ExtensionRow &row) const override;
    void paintRow(QPainter &painter, const QRect &box, int row) const override;
};

class QueueCardsView : public PaintedRowsOf<QueueCard> {
    Q_OBJECT
public:
    using PaintedRowsOf::PaintedRowsOf;

protected:
    int rowHeight(const QueueCard &card) const override;
    void paintRow(QPainter &painter, const QRect &box, int row) const override;
};

class ParkedRowsView : public PaintedRowsOf<ParkedRow> {
    Q_OBJECT
public:
    using PaintedRowsOf::PaintedRowsOf;

protected:
    int rowHeight(const ParkedRow &row) const override;
    void paintRow(QPainter &painter, const QRect &box, int row) const override;
};
