#pragma once

#include <QLabel>
#include <QWidget>

// One line of text that ends in an ellipsis when its space is too narrow.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    QString fullText() const { return _full; }
    void setFullText(const QString &text);
    // The text as drawn in the label's width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString _full;
};

// A plain text label that shows at most maxLines lines of its width, the last cut with an ellipsis.
class ClampedLabel : public QLabel {
    Q_OBJECT
public:
    ClampedLabel(QString text, int maxLines, QWidget *parent = nullptr);

    QString fullText() const { return _full; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString _clamped(int width) const;

    QString _full;
    int _maxLines;
};

// A read-only label over its value, centred on each other, one line each.
class TextCustomfield : public QWidget {
    Q_OBJECT
public:
    TextCustomfield(const QString &label, const QString &value, QWidget *parent = nullptr);

    ElidedLabel *label() const { return _label; }
    ElidedLabel *value() const { return _value; }

private:
    ElidedLabel *_label;
    ElidedLabel *_value;
};
