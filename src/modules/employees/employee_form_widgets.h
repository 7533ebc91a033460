#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QFrame>
#include <QLayout>
#include <QList>
#include <QStringList>

#include <functional>

// The application font at that pixel size.
QFont sizedFont(int size, int weight = QFont::Normal);

// Lays its items out in rows, left to right (right to left when mirrored),
// starting a new row where the width ends.
class FlowLayout : public QLayout {
public:
    FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect &rect) override;

private:
    int _arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> _items;
    int _horizontal;
    int _vertical;
};

// A material switch: a track with a round thumb that moves to the end when on.
class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchButton(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A frame that runs its action on a click anywhere in it that its children
// do not take, or on Space or Return while it has the focus.
class PressableFrame : public QFrame {
public:
    PressableFrame(const QString &name, std::function<void()> action, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> _action;
};

// Puts one chip per name in the layout, in order, each with a delete button
// ("removeChip") that runs onRemove with the chip's name; the chips are named
// chipName and their label "chipText". Chips already showing those names stay.
void showChips(FlowLayout *layout, QWidget *host, const QStringList &names, const QString &chipName,
               const std::function<void(const QString &name)> &onRemove);
// The names of the chips in the layout, in order.
QStringList chipNames(const FlowLayout *layout);
