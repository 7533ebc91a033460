#pragma once

#include "shared/utilities/result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

// What the account state holder asks of the screens. The context is the
// screen (or dialog) the operation was started from; it may be gone by the
// time it is used.
class AccountUi {
public:
    virtual ~AccountUi() = default;

    // The common sign-out, which leads to the sign-in screen.
    virtual void signOut(QPointer<QObject> context) = 0;
    // Lets the user choose a picture file; nothing when none was chosen.
    virtual QCoro::Task<std::optional<QString>> choosePicture(QPointer<QObject> context) = 0;
    // Shows a dialog that cannot be dismissed, with a spinner and
    // "Processing...", until closeProcessing.
    virtual void showProcessing(QPointer<QObject> context) = 0;
    virtual void closeProcessing() = 0;
    // Opens the image editor on the picture: the edited picture's bytes, or
    // nothing when the editor was left without finishing.
    virtual QCoro::Task<Result<std::optional<QByteArray>>> editPicture(QString path, QPointer<QObject> context) = 0;
};
