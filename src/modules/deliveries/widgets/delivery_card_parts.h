#pragma once

#include "platform/material_icon.h"
#include "shared/utilities/json.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <optional>

class ProgressCircle;
class QLabel;

// A rounded chip: an optional icon and a text on a filled ground, painted
// in one widget so a list of cards stays light.
class DeliveryPill : public QWidget {
    Q_OBJECT
public:
    DeliveryPill(QWidget *parent = nullptr);

    void set(const QString &text, const QColor &foreground, const QColor &ground,
             std::optional<MaterialIcon::Glyph> icon = std::nullopt, bool bold = true);
    QString text() const { return _text; }
    QColor foreground() const { return _foreground; }
    QColor ground() const { return _ground; }
    std::optional<MaterialIcon::Glyph> icon() const { return _icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    QColor _foreground;
    QColor _ground;
    std::optional<MaterialIcon::Glyph> _icon;
    bool _bold = true;
    // Measured on first need: lists ask for it many times.
    mutable QSize _hint;
};

// A button of an icon and a label on its colour at 10 % (30 % while busy).
// Stacked puts the icon over the label, as a quick-action tile; busy shows
// a small progress circle in place of the label and no icon.
class DeliveryTintButton : public QAbstractButton {
    Q_OBJECT
public:
    DeliveryTintButton(MaterialIcon::Glyph glyph, const QString &label, const QColor &color, bool stacked,
                       QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool busy() const { return _busy; }
    QColor color() const { return _color; }
    MaterialIcon::Glyph glyph() const { return _glyph; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    MaterialIcon::Glyph _glyph;
    QColor _color;
    bool _stacked;
    bool _busy = false;
    ProgressCircle *_spinner = nullptr;
    // Measured for the text it was measured with.
    mutable QSize _hint;
    mutable QString _hintText;
};

// Plain text on at most `lines` lines of its width, the last cut with an
// ellipsis; one line high, or as many lines as the text takes up to that.
// It paints itself as a label would, but lays its text out once per width:
// a word-wrapping label lays it out again for every size a layout asks.
class DeliveryCardText : public QWidget {
    Q_OBJECT
public:
    DeliveryCardText(int lines, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return _full; }
    // The text as drawn at the present width.
    QString shownText() const { return _shown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _fit();
    int _lineCount(const QFontMetrics &metrics, int room) const;

    int _lines;
    QString _full;
    QString _shown;
    int _fittedWidth = -1;
};

// The light grey bordered box of the card's dates and of the sheets' rows.
class DeliveryBox : public QWidget {
    Q_OBJECT
public:
    explicit DeliveryBox(QColor ground = QColor::fromRgba(0xFFFAFAFA), QColor border = QColor::fromRgba(0xFFE0E0E0),
                         QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _ground;
    QColor _border;
};

// A plain-text label of that size and colour.
QLabel *deliveryLabel(const QString &text, QWidget *parent, int pixels, const QColor &color, bool bold = false);
// The translated text of a dotted key.
QString deliveryText(const char *key);
// A row's value as text; an absent or null value is empty.
QString deliveryRowText(const Json::Object &row, std::string_view key);
