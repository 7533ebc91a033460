/*
 * Lets the user edit the account in two tabs, one for photo and contact data and one for username,
 * password and account deletion. The constructor builds both tabs and then starts prepareData,
 * which fills the text controllers and the photo from the stored user record. Edits travel as a
 * ProfileUpdate, in which only the set fields count as given, to the AppCubit found from this
 * widget. The password path waits for the answer, while the other saves send their update without
 * waiting. _isPasswordForm decides what the security tab shows and what _validate checks.
 */
#include "modules/profile/profile_screen.h"

#include "core/translations/app_translations.h"
#include "models/user/auth_user.h"
#include "modules/profile/profile_photo.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/default_button.h"
#include "shared/components/dialogs.h"
#include "shared/components/form_check.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/app_theme.h"
#include "shared/utilities/messenger.h"
#include "widgets/text/plain_label.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// Counted in QString characters and used by the password field's validator; the empty text is
// exempt there.
constexpr int passwordMinLength = 6;

// Gives an empty text when no link is cached or the cached value is not a text.
QString storedLink()
{
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    return link.is_string() ? Json::toQString(link.get_string()) : QString();
}

// Accepts JSON texts only: a number or null under the key gives an empty text, which leaves the
// field blank.
QString textOf(const Json::Object &record, const char *key)
{
    const Json::Value *value = record.if_contains(key);
    return value && value->is_string() ? Json::toQString(value->get_string()) : QString();
}

QVBoxLayout *tabColumn(QWidget *tab)
{
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    return column;
}

QScrollArea *scrolling(QWidget *content)
{
    auto *area = new QScrollArea;
    // Lets the content follow the width of the area, so that fields stretch and long texts wrap;
    // without it the content would keep its own size.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the content, which is why the tabs are created without a
    // parent.
    area->setWidget(content);
    return area;
}

QLabel *text(const QString &content, int size, int weight, const QColor &color)
{
    auto *label = new PlainLabel(content);
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

QPushButton *textButton(const QString &label, const QString &name)
{
    auto *button = new QPushButton(label);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 6px 12px; }")
            .arg(ColorManager::mainColor.name()));
    return button;
}

} // namespace

ProfileScreen::ProfileScreen(QWidget *parent)
    : TitledPage(AppTranslations::tr(QStringLiteral("Resources.Labels.edit_profile")), parent),
      _storageBase(storedLink() + QStringLiteral("storage/")),
      _nameController(new TextEditingController(QString(), this)),
      _emailController(new TextEditingController(QString(), this)),
      _phoneController(new TextEditingController(QString(), this)),
      _usernameController(new TextEditingController(QString(), this)),
      _passwordController(new TextEditingController(QString(), this)), _tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("profileScreen"));
    body()->setContentsMargins(0, 0, 0, 0);
    _tabs->setDocumentMode(true);
    // The tab bar is the bottom of the app bar: its colours, the tabs sharing its width.
    const AppBarTheme &bar = AppTheme::appBarTheme();
    _tabs->tabBar()->setExpanding(true);
    _tabs->tabBar()->setDrawBase(false);
    // An unselected tab has a bottom border in the bar's own colour, so selecting it recolours the
    // 2px line without moving the text. The third colour is white with alpha 179 of 255, about
    // 70%, and needs HexArgb because the default name() leaves the alpha out.
    _tabs->setStyleSheet(
        QStringLiteral("QTabWidget::pane { border: none; }"
                       "QTabWidget::tab-bar { left: 0px; right: 0px; }"
                       "QTabBar { background: %1; }"
                       "QTabBar::tab { background: %1; color: %3; border: none; border-bottom: 2px solid %1;"
                       " padding: 14px 16px; font-size: 14px; font-weight: 600; }"
                       "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }")
            .arg(bar.backgroundColor.name(), bar.foregroundColor.name(),
                 QColor(255, 255, 255, 179).name(QColor::HexArgb)));
    _tabs->addTab(scrolling(_buildAccountTab()),
                  AppTranslations::tr(QStringLiteral("Resources.Sections.account_information")));
    _tabs->addTab(scrolling(_buildSecurityTab()),
                  AppTranslations::tr(QStringLiteral("Models.OrganizationGeneralSettings.security")));
    body()->addWidget(_tabs, 1);
    // Must come after both tabs are built, since it writes to _photo, which _buildAccountTab
    // creates. The constructor does not wait for it, so the fields can be empty at first.
    prepareData();
}

// Fills the form from the record in local storage. If there is no stored map, the fields stay
// empty and the photo keeps its placeholder.
QCoro::Task<> ProfileScreen::prepareData()
{
    const QPointer<ProfileScreen> self(this);
    const QString key = QString::fromLatin1(AuthUser::boxKey.data(), qsizetype(AuthUser::boxKey.size()));
    const Json::Value stored = co_await HiveService::readData(key);
    // The screen can be closed during the read, so self is tested before any member is touched.
    if (!self || !stored.is_object())
        co_return;
    const Json::Object &record = stored.get_object();
    _imagePath = textOf(record, "image");
    _nameController->setText(textOf(record, "name"));
    _usernameController->setText(textOf(record, "username"));
    _phoneController->setText(textOf(record, "phone"));
    _emailController->setText(textOf(record, "email"));
    // The record holds a path relative to the storage folder. An empty path is passed on as an
    // empty address, as the base alone would be fetched as if it were a picture.
    _photo->showPicture(_imagePath.isEmpty() ? QString() : _storageBase + _imagePath);
}

// Creates a form field and gives it an object name by which it can be found and styled. The
// controller stays owned by the screen, so the save methods read texts from the controllers and
// not from the fields.
DefaultFormField *ProfileScreen::_field(TextEditingController *controller, const QString &label, const QString &name,
                                        std::function<void(const QString &)> onSubmitted, KeyboardType keyboard,
                                        FieldValidator validator, const DefaultFormFieldOptions &options)
{
    DefaultFormField *field =
        defaultFormField(controller, label, std::move(onSubmitted), keyboard, std::move(validator), options);
    field->setObjectName(name);
    return field;
}

QWidget *ProfileScreen::_buildAccountTab()
{
    const S strings = AppSession::strings();
    auto *tab = new QWidget;
    QVBoxLayout *column = tabColumn(tab);

    _photo = new ProfilePhoto(120, tab);
    column->addWidget(_photo, 0, Qt::AlignHCenter);
    auto *photoActions = new QHBoxLayout;
    photoActions->addStretch();
    QPushButton *edit =
        textButton(AppTranslations::tr(QStringLiteral("Resources.Actions.edit")), QStringLiteral("editPhoto"));
    QPushButton *remove =
        textButton(AppTranslations::tr(QStringLiteral("Resources.Actions.delete")), QStringLiteral("deletePhoto"));
    connect(edit, &QPushButton::clicked, this, [this] {
        // The account is looked up at the click and not when the tab is built, since at that time
        // the screen may not yet be placed under its holder.
        if (AppCubit *account = AppCubit::get(this))
            account->pickImage(this);
    });
    connect(remove, &QPushButton::clicked, this, &ProfileScreen::_removePhoto);
    photoActions->addWidget(edit);
    photoActions->addWidget(remove);
    photoActions->addStretch();
    column->addLayout(photoActions);

    // Makes the submit handler for a field from a pointer to the matching ProfileUpdate member.
    // For the name field, submitting "Ann" sends an update with name set to "Ann" and the other
    // members left unset. The Save button below sends the fields together instead.
    const auto one = [this](std::optional<QString> AppCubit::ProfileUpdate::*member) {
        return [this, member](const QString &value) {
            AppCubit::ProfileUpdate update;
            update.*member = value;
            _update(update);
        };
    };
    column->addWidget(_field(_nameController, AppTranslations::tr(QStringLiteral("Models.Customer.name")),
                             QStringLiteral("name"), one(&AppCubit::ProfileUpdate::name), KeyboardType::name));
    column->addWidget(_field(_emailController, AppTranslations::tr(QStringLiteral("Models.Customer.email")),
                             QStringLiteral("email"), one(&AppCubit::ProfileUpdate::email),
                             KeyboardType::emailAddress));
    column->addWidget(_field(_phoneController, AppTranslations::tr(QStringLiteral("Models.Customer.phone")),
                             QStringLiteral("phone"), one(&AppCubit::ProfileUpdate::phone), KeyboardType::number));
    DefaultButton *save = defaultButton([this] { _saveAccount(); }, strings.save());
    save->setObjectName(QStringLiteral("saveAccount"));
    column->addSpacing(8);
    column->addWidget(save);
    column->addStretch();
    return tab;
}

// Builds the username field, the password form that folds out, the general Save button and the
// deletion block. The form has its own Save button, and _showPasswordForm hides the general one
// while the form is open.
QWidget *ProfileScreen::_buildSecurityTab()
{
    const S strings = AppSession::strings();
    auto *tab = new QWidget;
    QVBoxLayout *column = tabColumn(tab);

    _usernameField = _field(
        _usernameController, AppTranslations::tr(QStringLiteral("Models.Customer.username")),
        QStringLiteral("username"),
        [this](const QString &value) {
            // Submitting this field sends the username alone.
            AppCubit::ProfileUpdate update;
            update.username = value;
            _update(update);
        },
        KeyboardType::text,
        // Marked as wrong without a text.
        [](const QString &value) { return value.isEmpty() ? std::optional<QString>(QString()) : std::nullopt; });
    column->addWidget(_usernameField);

    _changePassword = new QPushButton(AppTranslations::tr(QStringLiteral("Resources.Actions.change_password")));
    _changePassword->setObjectName(QStringLiteral("changePassword"));
    _changePassword->setFlat(true);
    _changePassword->setCursor(Qt::PointingHandCursor);
    connect(_changePassword, &QPushButton::clicked, this, &ProfileScreen::_togglePasswordForm);
    column->addWidget(_changePassword, 0, Qt::AlignLeading);

    _passwordForm = new QWidget(tab);
    _passwordForm->setObjectName(QStringLiteral("passwordForm"));
    auto *form = new QVBoxLayout(_passwordForm);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(16);
    DefaultFormFieldOptions hidden;
    // Makes the field a password field with an eye button at its end. The icon set here is only
    // the first one: _showPasswordVisibility replaces it to match the current state.
    hidden.isPassword = true;
    hidden.suffix = MaterialIcon::visibility;
    hidden.suffixIconColor = ColorManager::mainColor;
    hidden.suffixPressed = [this] { _togglePasswordVisibility(); };
    _passwordField = _field(
        _passwordController, strings.password(), QStringLiteral("password"),
        [this](const QString &value) {
            // Submitting the field sends the password alone, while the button below adds the name
            // and username. Both go through _savePassword, so both are validated and wait for the
            // answer.
            AppCubit::ProfileUpdate update;
            update.password = value;
            _savePassword(update);
        },
        KeyboardType::visiblePassword,
        [message = strings.validate_password_length()](const QString &value) {
            // Five characters give the message and six pass. An empty text passes too, so an
            // untouched field is not marked.
            return !value.isEmpty() && value.size() < passwordMinLength ? std::optional<QString>(message)
                                                                        : std::nullopt;
        },
        hidden);
    form->addWidget(_passwordField);
    DefaultButton *savePassword = defaultButton(
        [this] {
            AppCubit::ProfileUpdate update;
            update.name = _nameController->text();
            update.username = _usernameController->text();
            update.password = _passwordController->text();
            _savePassword(update);
        },
        strings.save());
    savePassword->setObjectName(QStringLiteral("savePassword"));
    form->addWidget(savePassword);
    // A child widget has no opacity of its own to animate, so the fade runs on the opacity
    // property of this effect.
    auto *opacity = new QGraphicsOpacityEffect(_passwordForm);
    _passwordForm->setGraphicsEffect(opacity);
    _fade = new QPropertyAnimation(opacity, "opacity", this);
    _fade->setDuration(300);
    // Hides the form once a fade-out is over, so that it no longer takes up room or focus. Reading
    // the flag at that moment keeps the form visible after a fade-in.
    connect(_fade, &QPropertyAnimation::finished, this, [this] { _passwordForm->setVisible(_isPasswordForm); });
    _passwordForm->hide();
    column->addWidget(_passwordForm);

    _securitySave = defaultButton([this] { _saveSecurity(); }, strings.save());
    _securitySave->setObjectName(QStringLiteral("saveSecurity"));
    column->addWidget(_securitySave);
    column->addSpacing(24);
    column->addWidget(_buildDeletionBlock());
    column->addStretch();
    // Comes last because it styles _changePassword and shows or hides _securitySave, which must
    // both exist by then.
    _showPasswordForm();
    return tab;
}

QWidget *ProfileScreen::_buildDeletionBlock()
{
    const S strings = AppSession::strings();
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(text(strings.delete_account(), 18, QFont::DemiBold, ColorManager::black));
    column->addWidget(text(strings.delete_account_warning_message(), 14, QFont::Normal, QColor(117, 117, 117)));
    // Gives an outlined red button on a transparent ground, which sets it apart from the save
    // buttons. The click only opens the confirmation dialog.
    DefaultButtonOptions look;
    look.color = QColor(Qt::transparent);
    look.borderColor = ColorManager::red;
    look.textColor = ColorManager::red;
    look.isUpperCase = false;
    look.fontSize = 16;
    look.height = 44;
    DefaultButton *remove =
        defaultButton([this] { showDeleteConfirmationDialog(this); }, strings.delete_account(), look);
    remove->setObjectName(QStringLiteral("deleteAccount"));
    column->addWidget(remove);
    return block;
}

// Sends an update without waiting for the outcome. Without an account above this widget nothing is
// sent, so callers need no check of their own.
void ProfileScreen::_update(const AppCubit::ProfileUpdate &update)
{
    if (AppCubit *account = AppCubit::get(this))
        account->updateUserData(update);
}

void ProfileScreen::_removePhoto()
{
    AppCubit::ProfileUpdate update;
    update.name = _nameController->text();
    update.phone = _phoneController->text();
    update.email = _emailController->text();
    // This is the text "null" and not an unset member, so the update does carry a value for the
    // image.
    update.image = QStringLiteral("null");
    _update(update);
    CacheHelper::saveData(QStringLiteral("image"), Json::Value(""));
}

void ProfileScreen::_saveAccount()
{
    AppCubit::ProfileUpdate update;
    update.name = _nameController->text();
    update.phone = _phoneController->text();
    update.email = _emailController->text();
    // The account's image can be unset, in which case the update goes out without one.
    if (AppCubit *account = AppCubit::get(this))
        update.image = account->image();
    _update(update);
    _close();
}

void ProfileScreen::_saveSecurity()
{
    const AppCubit *account = AppCubit::get(this);
    // An image held by the account is sent alone and needs no check of the fields. Without one,
    // the username must pass _validate before the name and username are sent.
    if (account && account->image()) {
        AppCubit::ProfileUpdate update;
        update.image = account->image();
        _update(update);
    } else if (_validate()) {
        AppCubit::ProfileUpdate update;
        update.name = _nameController->text();
        update.username = _usernameController->text();
        _update(update);
    }
    _close();
}

// Checks the visible fields, sends the update and reports success. The update is taken by value
// because the coroutine still needs it after the caller's handler has returned.
QCoro::Task<> ProfileScreen::_savePassword(AppCubit::ProfileUpdate update)
{
    const QPointer<ProfileScreen> self(this);
    const QPointer<AppCubit> account = AppCubit::get(this);
    // Nothing is sent without an account or with an invalid field; _validate has then already
    // marked the field and brought it into view.
    if (!account || !_validate())
        co_return;
    const bool accepted = co_await account->updateUserData(std::move(update));
    // The screen may have been closed during the request, and a refused update shows no success
    // message. The typed password then stays in the field for another try.
    if (!self || !accepted)
        co_return;
    _passwordController->setText(QString());
    Messenger::show(nullptr, SnackBar{QStringLiteral("Successfully!"), QColor::fromRgba(0xFF4CAF50), 4s});
}

bool ProfileScreen::_validate()
{
    // The fields of the security tab that are on display.
    bool valid = _usernameField->validate();
    // A closed form is left out, as the user could not see its error. validate() stands before &&
    // so that the password is checked and marked even when the username has already failed.
    if (_isPasswordForm)
        valid = _passwordField->validate() && valid;
    if (!valid)
        FormCheck::revealFirstMarked(this);
    return valid;
}

// Opens or closes the password form with a fade. The flag is flipped first because the button's
// look, the direction of the fade and the handler at its end all read it.
void ProfileScreen::_togglePasswordForm()
{
    _isPasswordForm = !_isPasswordForm;
    _showPasswordForm();
    // A quick second click can arrive within the 300 ms, so the running fade is stopped before its
    // values are swapped.
    _fade->stop();
    _fade->setStartValue(_isPasswordForm ? 0.0 : 1.0);
    _fade->setEndValue(_isPasswordForm ? 1.0 : 0.0);
    // When opening, the form must be visible before the fade starts. When closing, it stays
    // visible here and is hidden by the finished handler, or the fade-out would not be seen.
    if (_isPasswordForm)
        _passwordForm->show();
    _fade->start();
}

// Brings the toggle button and the general Save button in line with _isPasswordForm. While the
// form is open the button is grey and struck out, as a click would now cancel the change;
// otherwise it is red. It does not show or hide the form itself.
void ProfileScreen::_showPasswordForm()
{
    const QColor colour = _isPasswordForm ? QColor(158, 158, 158) : ColorManager::red;
    _changePassword->setIcon(MaterialIcon::icon(MaterialIcon::lockReset, 20, colour));
    _changePassword->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 6px 0px; }")
            .arg(colour.name()));
    // font() gives a copy, so the change takes effect only through setFont.
    QFont font = _changePassword->font();
    font.setStrikeOut(_isPasswordForm);
    _changePassword->setFont(font);
    _securitySave->setVisible(!_isPasswordForm);
}

void ProfileScreen::_togglePasswordVisibility()
{
    // With an empty field there is nothing to reveal, so the click leaves the flag as it is.
    if (_passwordController->text().isEmpty())
        return;
    if (AppCubit *account = AppCubit::get(this))
        account->changePasswordVisibility();
    _showPasswordVisibility();
}

// Applies the account's visibility flag to the field. The flag lives in the account and not in
// this screen, so it must be applied again after each change.
void ProfileScreen::_showPasswordVisibility()
{
    const AppCubit *account = AppCubit::get(this);
    // Without an account the password stays hidden.
    const bool hidden = !account || account->isPassword();
    _passwordField->edit()->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // The icon shows what a click will do: the open eye while the text is hidden, the crossed one
    // while it is readable.
    _passwordField->suffixButton()->setIcon(MaterialIcon::icon(
        hidden ? MaterialIcon::visibility : MaterialIcon::visibilityOff, 24, ColorManager::mainColor));
}

void ProfileScreen::showEvent(QShowEvent *event)
{
    // The holder keeps the flag for the run: show the field as the user left it.
    _showPasswordVisibility();
    TitledPage::showEvent(event);
}

// Asks the navigator that holds this screen to close it; without one the screen stays open.
void ProfileScreen::_close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}
