#pragma once

#include "shared/utilities/json.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <optional>
#include <utility>

class QHBoxLayout;
class QLabel;
class QToolButton;

// One room list as a rounded chip; a press held for 500 ms is a long press.
class ChatRoomListChip : public QFrame {
    Q_OBJECT
public:
    ChatRoomListChip(Json::Object list, bool selected, QWidget *parent = nullptr);

    const Json::Object &list() const { return _list; }
    QString label() const;
    bool isSelected() const { return _selected; }

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Json::Object _list;
    bool _selected;
    QLabel *_label;
    QTimer _longPress;
    bool _longPressed = false;
};

// The chips of the stored room lists, scrolling sideways, followed by the
// "Add List" button. The chip whose lower-cased name is the filter name is
// drawn selected.
class ChatRoomListChips : public QScrollArea {
    Q_OBJECT
public:
    explicit ChatRoomListChips(QWidget *parent = nullptr);

    // Draws the chips again when the lists or the filter name changed.
    void setLists(const Json::Array &lists, const QString &filterName);
    QList<ChatRoomListChip *> chips() const;
    QToolButton *addButton() const { return _add; }

signals:
    void listTapped(const Json::Object &list);
    void listLongPressed(const Json::Object &list);
    void addListRequested();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QHBoxLayout *_row;
    QToolButton *_add;
    QList<QPointer<ChatRoomListChip>> _chips;
    std::optional<std::pair<Json::Array, QString>> _drawn;
};
