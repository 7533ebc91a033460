#pragma once

#include "modules/AppCubit/account_ui.h"

#include <QPointer>
#include <QWidget>

// The screens the account state holder works with: the sign-out, a file
// picker for pictures, the "Processing..." dialog and the picture editor.
class AccountScreens : public AccountUi {
public:
    void signOut(QPointer<QObject> context) override;
    QCoro::Task<std::optional<QString>> choosePicture(QPointer<QObject> context) override;
    void showProcessing(QPointer<QObject> context) override;
    void closeProcessing() override;
    QCoro::Task<Result<std::optional<QByteArray>>> editPicture(QString path, QPointer<QObject> context) override;

private:
    QPointer<QWidget> _processing;
};
