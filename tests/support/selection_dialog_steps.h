// Steps on the multi-selection dialog of the note forms: its rows, their
// ticks and a tick by name.
#pragma once

#include <QListWidget>
#include <QStringList>
#include <QWidget>

inline QStringList rowNames(QWidget *dialog)
{
    QStringList names;
    const auto *rows = dialog->findChild<QListWidget *>(QStringLiteral("rows"));
    for (int index = 0; index < rows->count(); ++index)
        names.append(rows->item(index)->text());
    return names;
}

inline QStringList ticked(QWidget *dialog)
{
    QStringList names;
    const auto *rows = dialog->findChild<QListWidget *>(QStringLiteral("rows"));
    for (int index = 0; index < rows->count(); ++index) {
        if (rows->item(index)->checkState() == Qt::Checked)
            names.append(rows->item(index)->text());
    }
    return names;
}

// Flips the tick of the row of that name.
inline void tick(QWidget *dialog, const QString &name)
{
    auto *rows = dialog->findChild<QListWidget *>(QStringLiteral("rows"));
    for (int index = 0; index < rows->count(); ++index) {
        QListWidgetItem *row = rows->item(index);
        if (row->text() == name)
            row->setCheckState(row->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}
