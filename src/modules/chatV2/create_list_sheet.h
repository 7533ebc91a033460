#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class CreateListRow;
class OutlinedTextField;
class QCheckBox;
class QPushButton;
class QVariantAnimation;
class TextEditingController;

// The sheet "Create List Filter": a name and a checklist of the rooms; Create
// stores the new room list and closes the sheet.
class CreateListSheet : public QWidget {
    Q_OBJECT
public:
    // One room of the checklist.
    struct Room {
        std::optional<qint64> id; // none: the room cannot be chosen
        QString displayName;
        // A partner picture over the display name's initials, or the room's
        // initials on the dark main colour.
        bool picture = false;
        QString image; // stored path of the partner's picture; empty for none
    };

    explicit CreateListSheet(QList<Room> rooms, QWidget *parent = nullptr);

    // Adds the id to the selection, or removes it when it is there.
    void toggleRoomSelection(qint64 id);
    const QList<qint64> &selection() const { return _selection; }
    TextEditingController *nameController() const { return _name; }
    QList<CreateListRow *> rows() const { return _rows; }
    QPushButton *createButton() const { return _create; }

    // Stores the list and closes the sheet; refuses without a name or a room.
    QCoro::Task<> create();

signals:
    void refused(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _redraw();

    TextEditingController *_name;
    OutlinedTextField *_nameField;
    QList<CreateListRow *> _rows;
    QPushButton *_create;
    QList<qint64> _selection;
};

// A checklist row: avatar, display name and checkbox; a selected row fades
// to a faint indigo-to-violet ground with an indigo bar at its left edge.
class CreateListRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int selectMs = 200;

    CreateListRow(const CreateListSheet::Room &room, QWidget *parent = nullptr);

    const CreateListSheet::Room &room() const { return _room; }
    void setSelected(bool selected);
    bool isChecked() const;
    // 0 unselected, 1 selected; in between while it changes.
    double selectedness() const { return _selectedness; }

signals:
    void toggled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool _selected = false;
    CreateListSheet::Room _room;
    QCheckBox *_check;
    QVariantAnimation *_look;
    double _selectedness = 0;
};
