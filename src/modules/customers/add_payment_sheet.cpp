/*
 * Takes a customer's payment on a form of account, amount and date and reports how the server
 * answered. The account dropdown's callback fills _selectedAccount, the other two values live in
 * text controllers, and submit() validates, copies everything it needs, waits for the payment call
 * and then acts on the kind of outcome. The sheet may be closed during that wait, so the code
 * after it reaches the sheet only through a QPointer while the messages appear regardless.
 * _setPaying brackets the call and blocks a second press.
 */
#include "modules/customers/add_payment_sheet.h"

#include "core/translations/app_translations.h"
#include "modules/customers/customer_fields.h"
#include "modules/customers/customer_payment_api.h"
#include "platform/date_dialogs.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/form_check.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/messenger.h"
#include "widgets/address/address_dropdown.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/text/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// Opaque colours in ARGB order, one per kind of message: green for a payment that went through,
// blue for its amount, orange for no balance or an unknown result, red for a refusal.
constexpr QRgb green = 0xFF4CAF50;
constexpr QRgb blue = 0xFF2196F3;
constexpr QRgb orange = 0xFFFF9800;
constexpr QRgb red = 0xFFF44336;

// The amount as a number; nothing for an empty text, a signed one (the amount
// is a keypad's, without sign) or one that is not a finite number.
std::optional<double> amountOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+')))
        return std::nullopt;
    bool ok = false;
    const double amount = text.toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        return std::nullopt;
    return amount;
}

void showBar(const QString &text, QRgb color, std::chrono::milliseconds duration)
{
    SnackBar bar;
    bar.text = text;
    bar.background = QColor::fromRgba(color);
    bar.duration = duration;
    Messenger::show(nullptr, bar);
}

} // namespace

// Amount and date start filled in, with the given amount and today, and both controllers are
// children of the sheet. The account starts without a choice, so it has to be picked before
// submitting.
AddPaymentSheet::AddPaymentSheet(Json::Array accounts, Json::Object customer, double amount, QString token,
                                 QWidget *parent)
    : QWidget(parent), _customer(std::move(customer)), _token(std::move(token)),
      _amount(new TextEditingController(CustomerFields::amountText(amount), this)),
      _date(new TextEditingController(DateText::format(QDate::currentDate(), u"yyyy-MM-dd"), this))
{
    setObjectName(QStringLiteral("addPaymentSheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the form follow the width of the sheet; with the horizontal bar switched off, only the
    // height can scroll.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _form = new QWidget(scroll);
    scroll->setWidget(_form);
    outer->addWidget(scroll);
    auto *column = new QVBoxLayout(_form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *title = new PlainLabel(AppTranslations::tr(QStringLiteral("Resources.Actions.account_summary")), _form);
    title->setObjectName(QStringLiteral("title"));
    QFont font = title->font();
    font.setPixelSize(20);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    column->addWidget(title);

    _account = new AddressDropdown(
        AppTranslations::tr(QStringLiteral("Models.AccountingLedgerTransactions.account")),
        [this](const QString &value) { _selectedAccount = value; }, _form);
    _account->setObjectName(QStringLiteral("account"));
    _account->setItems(accounts, std::nullopt);
    // Marked without a message text.
    _account->setValidator([](const QString &value) -> std::optional<QString> {
        return value.isEmpty() ? std::optional(QString()) : std::nullopt;
    });
    column->addWidget(_account);

    _amountField = new OutlinedTextField(
        _amount, AppTranslations::tr(QStringLiteral("Models.AccountingLedgerTransactions.amount")),
        [](const QString &text) -> std::optional<QString> {
            // An optional holding an empty text means invalid and nullopt means valid, so the two
            // must not be swapped. Using amountOf here lets submit() rely on the same test.
            return amountOf(text) ? std::nullopt : std::optional(QString());
        },
        true, GeneralField::look(), false, 1, 0, _form);
    _amountField->setObjectName(QStringLiteral("amount"));
    _amountField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(_amountField);

    _dateField =
        new OutlinedTextField(_date, AppTranslations::tr(QStringLiteral("Models.AccountingLedgerTransactions.date")),
                              {}, true, GeneralField::look(), false, 1, 0, _form);
    _dateField->setObjectName(QStringLiteral("date"));
    // Typing is blocked, so the text changes only through pickDate and stays in yyyy-MM-dd form;
    // that is why the field has no validator. The event filter turns clicks and keys on it into
    // opening the dialog.
    _dateField->lineEdit()->setReadOnly(true);
    _dateField->lineEdit()->setCursor(Qt::PointingHandCursor);
    _dateField->lineEdit()->installEventFilter(this);
    column->addWidget(_dateField);

    _submit = new QPushButton(QStringLiteral("Submit Payment"), _form);
    _submit->setObjectName(QStringLiteral("submitPayment"));
    _submit->setCursor(Qt::PointingHandCursor);
    _submit->setMinimumHeight(48);
    _submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: "
                                          "10px; font-weight: 600; font-size: 16px; }")
                               .arg(ColorManager::mainColor.name()));
    // A layout inside the button centres the spinner where the label stands; _setPaying empties
    // the label while the spinner shows.
    auto *inside = new QHBoxLayout(_submit);
    inside->setContentsMargins(0, 0, 0, 0);
    _spinner = new ProgressCircle(24, 3, Qt::white, _submit);
    _spinner->setObjectName(QStringLiteral("paymentProgress"));
    _spinner->hide();
    inside->addWidget(_spinner, 0, Qt::AlignCenter);
    connect(_submit, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(_submit);
    column->addStretch();
}

QSize AddPaymentSheet::sizeHint() const
{
    // The form's own size, not that of the scroll area around it, so the host can give the sheet
    // the height its content needs and scrolling starts only when there is less room.
    return _form->sizeHint();
}

bool AddPaymentSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _dateField->lineEdit()) {
        const bool pressed = event->type() == QEvent::MouseButtonRelease;
        const bool key =
            event->type() == QEvent::KeyPress && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return ||
                                                  static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter ||
                                                  static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space);
        // The mouse counts on release, the keyboard on press of Return, Enter or Space; other
        // keys, such as Tab, go on to the field as usual.
        if (pressed || key) {
            pickDate();
            // A key is swallowed, so it cannot also act on the field or its parents; a mouse
            // release returns false and still reaches the line edit, which has seen the press and
            // needs its end.
            return key;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> AddPaymentSheet::pickDate()
{
    DateDialogOptions options;
    options.firstDate = QDate(2000, 1, 1);
    options.lastDate = QDate(2100, 1, 1);
    options.initialDate = QDate::currentDate();
    // The sheet can go away while the dialog is open, so it is tested before the field is written.
    // A cancelled dialog gives no date and leaves the text as it was.
    const QPointer<AddPaymentSheet> self(this);
    const std::optional<QDate> picked = co_await showDateDialog(this, options);
    if (self && picked)
        _date->setText(DateText::format(*picked, u"yyyy-MM-dd"));
}

// Flag, button, label and spinner change together here, so they cannot disagree. The label text
// repeats the one from the constructor and has to be changed in both places.
void AddPaymentSheet::_setPaying(bool paying)
{
    _paying = paying;
    _submit->setEnabled(!paying);
    _submit->setText(paying ? QString() : QStringLiteral("Submit Payment"));
    _spinner->setVisible(paying);
}

void AddPaymentSheet::close()
{
    // Without a navigator around the sheet this does nothing. Callers touch no member after it,
    // since closing may end the sheet's life.
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

QCoro::Task<> AddPaymentSheet::submit()
{
    // One payment of a customer at a time, also across a closed and reopened sheet.
    if (_paying || CustomerPaymentApi::isPaying(CustomerFields::textOrEmpty(_customer, "id")))
        co_return;
    // Both checks run before either result is looked at; joined in one condition, a bad account
    // would skip the amount and leave it unmarked.
    const bool accountValid = _account->validate();
    const bool amountValid = _amountField->validate();
    if (!accountValid || !amountValid) {
        FormCheck::revealFirstMarked(this);
        co_return;
    }
    _setPaying(true);
    // Copied before the wait, because the sheet and its controllers may be gone when the answer
    // comes. The copies also keep the request and the later message on the same amount, whatever
    // is typed meanwhile.
    const QString amountText = _amount->text();
    const QString account = _selectedAccount.value_or(QString());
    const QString customerId = CustomerFields::textOrEmpty(_customer, "id");
    const QString organizationId = CustomerFields::textOrEmpty(_customer, "organization_id");
    const QString date = _date->text();
    // Read without a test because the amount field's validator has just accepted this text through
    // the same function; with the validation moved or dropped, this would read an empty optional.
    const double amount = *amountOf(amountText);
    const QString token = _token;
    // The callback is copied too, so the balance can be read again even after the sheet is closed.
    const std::function<void()> readBalance = _readBalance;
    const QPointer<AddPaymentSheet> self(this);
    const Result<Json::Object> answer =
        co_await CustomerPaymentApi::addCustomerPayment(account, customerId, organizationId, date, amount, token);
    // Released before the outcome is handled, so that in the cases that leave the sheet open the
    // button works again.
    if (self)
        _setPaying(false);
    using Kind = CustomerPaymentApi::Outcome::Kind;
    const CustomerPaymentApi::Outcome outcome = CustomerPaymentApi::outcomeOf(answer, amountText);
    switch (outcome.kind) {
    case Kind::Recorded:
        if (self)
            close();
        // An empty text closes the sheet silently. Otherwise two bars are handed over in this
        // order, first the message for three seconds, then the amount for two; an amount text of
        // "50" ends in ": $50".
        if (!outcome.text.isEmpty()) {
            showBar(outcome.text, green, 3s);
            showBar(AppTranslations::tr(QStringLiteral("Models.AccountingLedgerTransactions.amount")) +
                        QStringLiteral(": $") + outcome.amountText,
                    blue, 2s);
        }
        break;
    // The sheet stays open here, and the bar's button is what closes it. That button can be
    // pressed much later, hence the test of self inside it.
    case Kind::NoBalance: {
        SnackBar bar;
        bar.text = outcome.text;
        bar.background = QColor::fromRgba(orange);
        bar.action = SnackBarAction{QStringLiteral("View Balance"), Qt::white, [self] {
                                        if (self)
                                            self->close();
                                    }};
        Messenger::show(nullptr, bar);
        break;
    }
    case Kind::Processed:
        if (self)
            close();
        showBar(QStringLiteral("Payment processed successfully!"), green, 3s);
        break;
    // The sheet stays open with its entries, so they can be corrected and sent again.
    case Kind::Refused: showBar(outcome.text, red, 4s); break;
    // Closing takes the filled-in form away, so the same payment is not simply submitted again
    // while its result is unclear; reading the balance then shows what the server holds. An unset
    // callback is skipped, as calling an empty std::function throws.
    case Kind::Unknown:
        if (self)
            close();
        showBar(outcome.text, orange, 4s);
        if (readBalance)
            readBalance();
        break;
    }
}
