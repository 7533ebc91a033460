#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

// One entry of a choice list: the id sent, the name shown and, for rows
// with a subtitle, the line under the name.
struct ChoiceItem {
    QString id;
    QString name;
    QString subtitle = {};

    bool operator==(const ChoiceItem &) const = default;
};

// Look-up items {"id", "name"} as choice items, in their order.
QList<ChoiceItem> choiceItems(const Json::Array &items);
// The icon on a light main-colour disc, as the avatar rows show it.
QPixmap choiceAvatar(const QPixmap &icon);

enum class SelectionRowLook {
    plain,    // the name
    avatar,   // a round avatar with the avatar icon before the name
    subtitle, // the name over the item's subtitle, when it has one
};

enum class SelectionButtons {
    done,               // one "Done" action
    cancelConfirm,      // "Cancel" and "Confirm" actions
    cancelConfirmCount, // "Cancel" (outlined) and "Confirm (n)" (filled) of equal width
    cancelSave,         // "Cancel" and "Save" actions
};

// How the tick dialog looks; the defaults are the saved-filter editors' dialog.
struct SelectionDialogOptions {
    QString title;
    QString titleFamily; // empty: "ABeeZee"
    QPixmap titleIcon;   // null: the title alone
    // The search field's hint; none: no search field.
    std::optional<QString> searchHint = QStringLiteral("Search");
    bool filledSearch = false; // a light grey field without border and a divider under it
    int listHeight = 200;
    SelectionRowLook rowLook = SelectionRowLook::plain;
    QPixmap avatarIcon;
    // Shown in the list's place while no row is visible; both empty: an empty list.
    QPixmap emptyIcon;
    QString emptyText;
    SelectionButtons buttons = SelectionButtons::done;
    QString cancelText;    // empty: "Cancel"
    QString confirmText;   // empty: "Done", "Confirm" or "Save" after the buttons
    double widthShare = 0; // the share of the window's width; 0: the dialog's own width
};

// The searchable tick dialog: resolves to the ticked ids, in the order they
// were ticked, when its confirming button closes it, or to nothing when it is
// cancelled or dismissed. Searching keeps the ticks of the rows it hides.
QCoro::Task<std::optional<QStringList>> showSelectionDialog(QObject *context, QList<ChoiceItem> items,
                                                            QStringList selectedIds, SelectionDialogOptions options);
QCoro::Task<std::optional<QStringList>> showSelectionDialog(QObject *context, QList<ChoiceItem> items,
                                                            QStringList selectedIds, QString title);
