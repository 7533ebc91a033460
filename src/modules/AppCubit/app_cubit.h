#pragma once

#include "modules/AppCubit/account_ui.h"
#include "modules/AppCubit/app_states.h"
#include "platform/cubit.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

// The signed-in user's account: profile update with picture upload, picture
// choice and editing, account deletion, logout and the server-side language.
// One for the whole run, created by the application root.
class AppCubit : public Cubit {
    Q_OBJECT
public:
    // Pictures larger than this many bytes are refused.
    static constexpr qint64 maxPictureBytes = 2000000;

    // ui: what the holder asks of the screens. Every call goes to the stored
    // "link" of its own moment.
    explicit AppCubit(AccountUi &ui, QObject *parent = nullptr);

    // The holder provided above the context; null when none is.
    static AppCubit *get(const QObject *context);

    const AppStates &state() const { return _state; }
    // The picture chosen or edited last; nothing at first.
    std::optional<QString> image() const { return _image; }
    // Whether the profile screen's password field hides its text.
    bool isPassword() const { return _isPassword; }

    // The changes of one profile update; an absent or empty value changes nothing.
    struct ProfileUpdate {
        std::optional<QString> name;
        std::optional<QString> email;
        std::optional<QString> phone;
        std::optional<QString> username;
        std::optional<QString> password;
        std::optional<QString> language;
        // A picture file to upload, or "null" to remove the picture.
        std::optional<QString> image;
    };
    // True when the server accepted the update. A picked picture is
    // forgotten once an accepted update carried it.
    QCoro::Task<bool> updateUserData(ProfileUpdate update);
    QCoro::Task<> pickImage(QPointer<QObject> context);
    QCoro::Task<> openImageEditor(QString path, QPointer<QObject> context);
    void changePasswordVisibility();
    // Returns at once; the request runs on and ends in a state.
    void deleteUser(QPointer<QObject> context);
    // Returns at once when not awaited; true once the language was applied.
    QCoro::Task<bool> changeLanguageServer(QString code);
    // Always ends by signing out.
    QCoro::Task<> logout(QPointer<QObject> context);

    // The answer's "message" when it is a text, else the whole body.
    static QString _parseError(const QString &body);

signals:
    void stateChanged(const AppStates &state);

private:
    void _emit(AppStates next);
    QCoro::Task<> _deleteUser(QPointer<QObject> context);
    // The uploaded picture's address, when the server gave one.
    QCoro::Task<std::optional<QString>> _uploadImage(QString path, QString token);
    // The stored "link" followed by "api/" and the name; empty without a link.
    static QUrl _endpoint(const QString &name);

    AccountUi &_ui;
    AppStates _state;
    std::optional<QString> _image;
    bool _isPassword = true;
};
