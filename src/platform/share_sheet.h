#pragma once

#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

// Hands a file on to the user. On the desktop this asks where to save a copy
// of it; a failed save is shown in a red snack bar.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;

    // Resolves once the user is done; text says what the file is.
    virtual QCoro::Task<> shareFile(QString path, QString text, QPointer<QWidget> context);

    // The share step of the run; tests install their own (null: the desktop one).
    static ShareSheet &instance();
    static void setInstance(ShareSheet *sheet);

    // Copies the file to the target, replacing it, readable by its owner only.
    static Status saveCopy(const QString &source, const QString &target);
};
