/*
 * Builds the sign-in form and keeps it in step with a LoginCubit. Each LoginField mirrors its line
 * edit into a text controller, checks the text with its validator and shows the error below the
 * box. The eye button and the remember-me row only call the cubit; its stateChanged signal leads
 * to _redraw, which sets the echo mode, check box, button and spinner. Submitting validates both
 * fields, pauses 100 ms and then starts userLogin. Without a cubit the form still draws, with the
 * password hidden, but signs nobody in.
 */
#include "modules/login/login_form.h"

#include "core/translations/app_translations.h"
#include "modules/login/cubit/login_cubit.h"
#include "platform/app_session.h"
#include "platform/material_icon.h"
#include "platform/progress_circle.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoroTimer>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

constexpr int iconSize = 22;

QColor iconColor(bool focused)
{
    QColor color = focused ? ColorManager::mainColor : QColor(Qt::black);
    if (!focused)
        color.setAlphaF(0.5);
    return color;
}

// "Remember Me" with its check box, tappable as a whole.
class RememberMeRow : public QWidget {
public:
    RememberMeRow(QCheckBox *box, const QString &text, std::function<void()> tapped, QWidget *parent)
        : QWidget(parent), _tapped(std::move(tapped))
    {
        setObjectName(QStringLiteral("login_remember_me"));
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // Clicks pass through the box to the row, so the box never toggles itself. Its tick
        // changes only when _redraw copies the cubit's value; otherwise one click could count
        // twice.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        row->addWidget(box);
        auto *label = new PlainLabel(text, this);
        row->addWidget(label);
        row->addStretch();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the row and released outside does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _tapped();
    }

private:
    std::function<void()> _tapped;
};

} // namespace

LoginField::LoginField(TextEditingController *controller, const QString &key, const QString &placeholder,
                       MaterialIcon::Glyph icon, Validator validator, QWidget *parent)
    : QWidget(parent), _glyph(icon), _validator(std::move(validator))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _box = new QFrame(this);
    _box->setObjectName(QStringLiteral("loginFieldBox"));
    // The selector by object name keeps the border on this frame; a rule without it would also
    // reach the icon, edit and button inside.
    _box->setStyleSheet(QStringLiteral("#loginFieldBox { background: white; border: 1px solid #E0E0E0; "
                                       "border-radius: 12px; }"));
    auto *row = new QHBoxLayout(_box);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(10);
    _icon = new PlainLabel(_box);
    row->addWidget(_icon);
    _edit = new QLineEdit(controller->text(), _box);
    _edit->setObjectName(key);
    _edit->setPlaceholderText(placeholder);
    _edit->setFrame(false);
    _edit->setFixedHeight(40);
    _edit->setStyleSheet(QStringLiteral("QLineEdit, QLineEdit:focus, QLineEdit:hover { background: transparent; "
                                        "border: none; padding: 0px; font-size: 15px; }"));
    row->addWidget(_edit, 1);
    column->addWidget(_box);
    _error = new PlainLabel(this);
    _error->setObjectName(key + QStringLiteral("_error"));
    _error->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    _error->setWordWrap(true);
    _error->hide();
    column->addWidget(_error);

    // textEdited reports the user's typing and not setText, so a text that comes from the
    // controller is not sent back to it.
    connect(_edit, &QLineEdit::textEdited, controller, &TextEditingController::setText);
    connect(controller, &TextEditingController::textChanged, _edit, [this](const QString &text) {
        // Typed text returns here through the controller. Setting it again would move the cursor
        // to the end, for instance while the user types in the middle of a word.
        if (_edit->text() != text)
            _edit->setText(text);
    });
    _edit->installEventFilter(this);
    _updateFocusLook();
}

QToolButton *LoginField::suffixButton()
{
    // Made on the first call, so a field that never asks has no button. Later calls return the
    // same one, which is why _redraw can use this as a getter.
    if (!_suffix) {
        _suffix = new QToolButton(_box);
        _suffix->setAutoRaise(true);
        _suffix->setCursor(Qt::PointingHandCursor);
        // Without this a click on the button would take the focus, and with it the cursor, away
        // from the edit.
        _suffix->setFocusPolicy(Qt::NoFocus);
        _box->layout()->addWidget(_suffix);
    }
    return _suffix;
}

bool LoginField::validate()
{
    // No value means the text is valid, and a field without a validator accepts any text. The
    // message stays until the next call, which hides it once the text passes.
    const std::optional<QString> error = _validator ? _validator(_edit->text()) : std::nullopt;
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
    return !error;
}

bool LoginField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        _updateFocusLook();
    // The filter only watches: the base returns false, so the edit still handles its own focus
    // events.
    return QWidget::eventFilter(watched, event);
}

void LoginField::_updateFocusLook()
{
    const bool focused = _edit->hasFocus();
    _icon->setPixmap(MaterialIcon::pixmap(_glyph, iconSize, iconColor(focused)));
    if (focused) {
        // The box owns its effect and deletes the old one when another is set, so a fresh shadow
        // is needed for each focus, and a null one below removes it.
        auto *shadow = new QGraphicsDropShadowEffect(_box);
        QColor color = ColorManager::mainColor;
        color.setAlphaF(0.25);
        shadow->setColor(color);
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 4);
        _box->setGraphicsEffect(shadow);
    } else {
        _box->setGraphicsEffect(nullptr);
    }
}

LoginForm::LoginForm(bool compact, TextEditingController *userName, TextEditingController *password, LoginCubit *cubit,
                     QWidget *parent)
    : QWidget(parent), _compact(compact), _userNameController(userName), _passwordController(password), _cubit(cubit)
{
    setObjectName(QStringLiteral("loginForm"));
    const S strings = AppSession::strings();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(compact ? 12 : 18);

    _userName = new LoginField(
        userName, QStringLiteral("login_username"), AppTranslations::tr(QStringLiteral("Models.Customer.username")),
        MaterialIcon::person,
        [](const QString &text) -> std::optional<QString> {
            if (text.isEmpty())
                return QStringLiteral("Please enter your username");
            return std::nullopt;
        },
        this);
    column->addWidget(_userName);

    // The validator holds its own copy of strings, because it runs long after the constructor's
    // local is gone.
    _password = new LoginField(
        password, QStringLiteral("login_password"), AppTranslations::tr(QStringLiteral("Models.Customer.password")),
        MaterialIcon::lock,
        [strings](const QString &text) -> std::optional<QString> {
            // Tested first, since an empty text is also shorter than six and would get the length
            // message. Five characters fail, six pass.
            if (text.isEmpty())
                return strings.validate_password_empty();
            if (text.size() < 6)
                return strings.validate_password_length();
            return std::nullopt;
        },
        this);
    QToolButton *eye = _password->suffixButton();
    eye->setObjectName(QStringLiteral("login_password_visibility"));
    connect(eye, &QToolButton::clicked, this, [this] {
        if (_cubit)
            _cubit->changePasswordVisibility();
    });
    column->addWidget(_password);

    // Created without a parent; the row's layout makes it a child of the row, which then owns it.
    _rememberMe = new QCheckBox;
    column->addWidget(new RememberMeRow(
        _rememberMe, strings.remember_me(),
        [this] {
            if (_cubit)
                _cubit->changeRememberMe();
        },
        this));

    _submit = new QPushButton(strings.sign_in(), this);
    _submit->setObjectName(QStringLiteral("login_submit"));
    _submit->setCursor(Qt::PointingHandCursor);
    _submit->setMinimumHeight(compact ? 46 : 52);
    _submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                          "border-radius: 12px; font-size: 16px; font-weight: 600; }"
                                          "QPushButton:disabled { background: %2; }")
                               .arg(ColorManager::mainColor.name(), ColorManager::mainColor.lighter(130).name()));
    // A layout inside the button centres the spinner where the caption stands; _redraw empties the
    // caption while the spinner shows.
    auto *inside = new QHBoxLayout(_submit);
    inside->setContentsMargins(0, 0, 0, 0);
    _spinner = new ProgressCircle(24, 3, Qt::white, _submit);
    _spinner->setObjectName(QStringLiteral("login_spinner"));
    inside->addWidget(_spinner, 0, Qt::AlignCenter);
    connect(_submit, &QPushButton::clicked, this, &LoginForm::submit);
    column->addWidget(_submit);

    connect(_userName->edit(), &QLineEdit::returnPressed, this, [this] { _password->edit()->setFocus(); });
    connect(_password->edit(), &QLineEdit::returnPressed, this, &LoginForm::submit);
    if (_cubit)
        connect(_cubit, &LoginCubit::stateChanged, this, &LoginForm::_redraw);
    // The signal reports only later changes, so the first look, with the spinner hidden, has to be
    // set here.
    _redraw();
}

void LoginForm::_redraw()
{
    // The whole look is worked out anew from the cubit, whichever state arrived, so repeated calls
    // do no harm. Without a cubit the password is hidden, the box ticked and the button enabled.
    const bool loading = _cubit && std::holds_alternative<LoginLoadingState>(_cubit->state());
    const bool hidden = !_cubit || _cubit->isPassword();
    _password->edit()->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    _password->suffixButton()->setIcon(
        MaterialIcon::icon(hidden ? MaterialIcon::visibilityOff : MaterialIcon::visibility, 22, QColor(0, 0, 0, 128)));
    _rememberMe->setChecked(!_cubit || _cubit->rememberMe());
    _submit->setEnabled(!loading);
    _submit->setText(loading ? QString() : AppSession::strings().sign_in());
    _spinner->setVisible(loading);
}

void LoginForm::submit()
{
    // Return in the password field arrives here even while the button is disabled, hence the first
    // test. The button is disabled only once the loading state is drawn; _starting covers the 100
    // ms before that.
    if (!_submit->isEnabled() || _starting)
        return;
    // Both results are taken before they are combined. Joined directly with &&, a wrong user name
    // would keep the password's message from showing.
    const bool userNameValid = _userName->validate();
    const bool passwordValid = _password->validate();
    if (userNameValid && passwordValid)
        _performLogin();
}

QCoro::Task<> LoginForm::_performLogin()
{
    // The form may be closed during the pause; the check after it keeps the coroutine off a
    // deleted object.
    const QPointer<LoginForm> self(this);
    _starting = true;
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
    co_await QCoro::sleepFor(100ms);
    if (!self)
        co_return;
    // No gap opens for a second submit: userLogin runs at once up to its first wait and emits the
    // loading state on the way, which disables the button before the event loop runs again.
    _starting = false;
    if (!_cubit)
        co_return;
    // Not waited for, as the outcome comes back through stateChanged. The form goes along as the
    // context from which the cubit finds the messenger for the failure bar.
    _cubit->userLogin(QPointer<QObject>(this), _userNameController->text(), _passwordController->text());
}
