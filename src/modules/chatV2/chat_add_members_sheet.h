#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class ChatProfileScreen;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The room profile's sheet for adding members: the chat partners who are not
// members yet, found by name or user name, picked by a tap. Its selection is
// the room's current members followed by the picks; "Clear all" drops the
// picks, and "Add Members" hands them to the profile.
class ChatAddMembersSheet : public QWidget {
    Q_OBJECT
public:
    explicit ChatAddMembersSheet(ChatProfileScreen &profile, QWidget *parent = nullptr);

    // The members' user names, then the picks in their order.
    QStringList selection() const;
    const QStringList &picks() const { return _picks; }
    // Picks or drops a partner; rows marked "You" or "Owner" do not react.
    void toggle(const QString &username);
    void clearAll();

    QLineEdit *searchField() const { return _search; }
    QLabel *countLabel() const { return _count; }
    QPushButton *clearAllButton() const { return _clearAll; }
    QPushButton *cancelButton() const { return _cancel; }
    QPushButton *addButton() const { return _add; }
    // The rows shown, in the partner list's order; each holds "username",
    // "selected" and "inert".
    QList<QWidget *> rows() const { return _rows; }

private:
    bool _isInert(const QString &username) const;
    void _refresh();
    void _buildRows();
    void _close();

    QPointer<ChatProfileScreen> _profile;
    QStringList _members;
    QStringList _picks;
    QLineEdit *_search = nullptr;
    QLabel *_count = nullptr;
    QPushButton *_clearAll = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_add = nullptr;
    QWidget *_list = nullptr;
    QVBoxLayout *_column = nullptr;
    QList<QWidget *> _rows;
};
