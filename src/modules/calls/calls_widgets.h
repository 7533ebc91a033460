#pragma once

#include "platform/material_icon.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;
class QPainter;

// The calls page's own small widgets. They paint themselves, show every text
// as given (never as markup) and repaint only when what they show changes.
namespace CallsWidgets {

// Draws one line of text, elided to the box: the widget's direction decides
// the side it sits on, the text's own letters the way it runs.
void drawLine(QPainter &painter, const QWidget &widget, const QRect &box, Qt::Alignment alignment, const QString &text);
// The colour at the given opacity, for tints and washes.
QColor withAlpha(const QColor &color, double alpha);

} // namespace CallsWidgets

// Items in a grid whose column count follows the width the grid is given:
// from `breakpoint` on `wideColumns`, below it `narrowColumns`.
class ResponsiveGrid : public QWidget {
    Q_OBJECT
public:
    ResponsiveGrid(int breakpoint, int wideColumns, int narrowColumns, QWidget *parent = nullptr);

    // The items take the widths of their columns, whatever their own hints say.
    void addItem(QWidget *item);
    // The share of the width each column gets while wide (equal by default).
    void setWideWeights(QList<int> weights);
    // Items stand at the top of their cells, not stretched to the row's height.
    void setTopAligned(bool topAligned);
    void setMargins(int margin);
    void setSpacing(int spacing);

    int breakpoint() const { return _breakpoint; }
    int columns() const { return _columns; }
    bool isWide() const { return _columns == _wideColumns && _wideColumns != _narrowColumns; }
    const QList<QWidget *> &items() const { return _items; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _place(int columns);

    int _breakpoint;
    int _wideColumns;
    int _narrowColumns;
    int _columns;
    bool _topAligned = false;
    QList<int> _weights;
    QList<QWidget *> _items;
    QGridLayout *_grid;
};

// A light, rounded, bordered box with one message in grey, full width.
class EmptyPanel : public QWidget {
    Q_OBJECT
public:
    explicit EmptyPanel(QString message, QWidget *parent = nullptr);

    QString message() const { return _message; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _message;
};

// A rounded card that paints its fill and border behind its layout.
class CardFrame : public QWidget {
    Q_OBJECT
public:
    CardFrame(QColor fill, QColor border, int radius, QWidget *parent = nullptr);
    // A top-to-bottom wash from the fill to this colour.
    void setGradientEnd(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _fill;
    QColor _gradientEnd;
    QColor _border;
    int _radius;
};

// A caption above a coloured dot and a value.
class TopBadge : public QWidget {
    Q_OBJECT
public:
    explicit TopBadge(QString caption, QWidget *parent = nullptr);

    QString caption() const { return _caption; }
    QString value() const { return _value; }
    QColor dotColor() const { return _dot; }
    void setValue(const QString &value, const QColor &dot);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _caption;
    QString _value;
    QColor _dot;
};

// The round signal light of the desk phone.
class SignalOrb : public QWidget {
    Q_OBJECT
public:
    explicit SignalOrb(QWidget *parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _color;
};

// One keypad key: the key large, its letters small beneath.
class KeypadKey : public QAbstractButton {
    Q_OBJECT
public:
    KeypadKey(QString key, QString letters, QWidget *parent = nullptr);

    QString key() const { return _key; }
    QString letters() const { return _letters; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _key;
    QString _letters;
};

// A filled call button with an icon and a label; drawn at 45 % opacity, and
// deaf to taps, while disabled.
class ActionButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double disabledOpacity = 0.45;

    explicit ActionButton(QWidget *parent = nullptr);

    void setLook(const QString &label, MaterialIcon::Glyph glyph, const QColor &fill);
    QColor fill() const { return _fill; }
    MaterialIcon::Glyph glyph() const { return _glyph; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    MaterialIcon::Glyph _glyph = MaterialIcon::call;
    QColor _fill;
    QPixmap _icon;
};

// An icon, a caption and a value in the value's colour.
class InsightCard : public QWidget {
    Q_OBJECT
public:
    InsightCard(MaterialIcon::Glyph glyph, QString caption, QWidget *parent = nullptr);

    QString caption() const { return _caption; }
    QString value() const { return _value; }
    QColor color() const { return _color; }
    void setValue(const QString &value, const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MaterialIcon::Glyph _glyph;
    QString _caption;
    QString _value;
    QColor _color;
    QPixmap _icon;
};
