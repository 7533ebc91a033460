#pragma once

#include "modules/AppCubit/app_cubit.h"
#include "platform/titled_page.h"
#include "shared/components/default_form_field.h"

#include <QCoroTask>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTabWidget>

class DefaultButton;
class ProfilePhoto;

// The signed-in user's account: photo, name, e-mail address and phone on the
// first tab; user name, password and account deletion on the second. Every
// change goes to the account state holder.
class ProfileScreen : public TitledPage {
    Q_OBJECT
public:
    explicit ProfileScreen(QWidget *parent = nullptr);

    // Fills the fields from the stored user record.
    QCoro::Task<> prepareData();

    bool isPasswordForm() const { return _isPasswordForm; }
    QString imagePath() const { return _imagePath; }
    QTabWidget *tabs() const { return _tabs; }
    ProfilePhoto *photo() const { return _photo; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *_buildAccountTab();
    QWidget *_buildSecurityTab();
    QWidget *_buildDeletionBlock();
    DefaultFormField *_field(TextEditingController *controller, const QString &label, const QString &name,
                             std::function<void(const QString &)> onSubmitted, KeyboardType keyboard = {},
                             FieldValidator validator = {}, const DefaultFormFieldOptions &options = {});

    // Hands the change to the account holder without waiting for it.
    void _update(const AppCubit::ProfileUpdate &update);
    void _removePhoto();
    void _saveAccount();
    void _saveSecurity();
    // Validates first; confirms only once the server accepted the password.
    QCoro::Task<> _savePassword(AppCubit::ProfileUpdate update);
    bool _validate();
    void _togglePasswordForm();
    // The change-password button and the security tab's Save as the form flag says.
    void _showPasswordForm();
    void _togglePasswordVisibility();
    void _showPasswordVisibility();
    void _close();

    bool _isPasswordForm = false;
    QString _imagePath;
    QString _storageBase;
    TextEditingController *_nameController;
    TextEditingController *_emailController;
    TextEditingController *_phoneController;
    TextEditingController *_usernameController;
    TextEditingController *_passwordController;

    QTabWidget *_tabs;
    ProfilePhoto *_photo = nullptr;
    DefaultFormField *_usernameField = nullptr;
    DefaultFormField *_passwordField = nullptr;
    QPushButton *_changePassword = nullptr;
    QWidget *_passwordForm = nullptr;
    QPropertyAnimation *_fade = nullptr;
    DefaultButton *_securitySave = nullptr;
};
