/*
 * Builds the booking card from the view model's item and style, and keeps its input widgets and
 * the model in step. Text lives in the model's text controllers: the fields start from them and
 * follow their textChanged signals, while typed quantity and notes are written back at once. Date
 * and time come from dialogs started by clicks on read-only fields, so a choice passes through the
 * model before it shows. Confirm runs the field checks and hands the form to the model for
 * submission, and the model's changed signal then switches the buttons between idle and busy. The
 * builder methods must run before any state is shown, because they create the widgets the later
 * methods use.
 */
#include "modules/marketplace/booking_form.h"

#include "modules/marketplace/market_place_details_view_model.h"
#include "modules/marketplace/market_place_parts.h"
#include "modules/marketplace/market_place_picture.h"
#include "platform/date_dialogs.h"
#include "platform/material_icon.h"
#include "platform/progress_circle.h"
#include "shared/components/form_page.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace MarketPlaceParts;

namespace {

// This QColor constructor ignores the alpha byte, so the colour is fully opaque.
const QColor errorRed = QColor(0xFFD32F2Fu);

} // namespace

// The view model must not be null, since its style is read straight away. onClose must hold a
// callable, because the buttons invoke it without a check and an empty std::function throws.
BookingForm::BookingForm(MarketPlaceDetailsViewModel *viewModel, std::function<void()> onClose, QWidget *parent)
    : QFrame(parent), _viewModel(viewModel), _onClose(std::move(onClose))
{
    // The object name limits the stylesheet to this frame; a rule without it would also restyle
    // the child widgets.
    setObjectName(QStringLiteral("bookingForm"));
    const MarketPlaceStyle &style = viewModel->style();
    setStyleSheet(QStringLiteral("#bookingForm { background: %1; border-radius: %2px; }")
                      .arg(css(style.generalBackgroundColor))
                      .arg(style.generalBorderRadius));
    auto *column = new QVBoxLayout(this);
    const int padding = px(style.generalPadding);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(16);
    column->addWidget(_buildHeader());
    column->addWidget(_buildServiceSummary());
    // Only one branch runs, so a product form keeps null date and time fields and a service form
    // keeps a null quantity field. The checks in validate() and eventFilter() rely on those nulls.
    column->addWidget(viewModel->isProduct() ? _buildProductFields() : _buildServiceFields());
    column->addWidget(_buildNotesField());
    column->addWidget(_buildTotalAmount());
    column->addWidget(_buildActionButtons());

    // Connected after the builders because _showSubmitting() uses the close, cancel, confirm and
    // progress widgets without null checks. The direct call that follows covers a form opened
    // while a submission is already running.
    connect(viewModel, &MarketPlaceDetailsViewModel::changed, this, &BookingForm::_showSubmitting);
    _showSubmitting();
    // The start time is written once the form shows.
    QTimer::singleShot(0, this, [this] {
        // This runs from the event loop after the constructor has returned, so the model may
        // already be gone and the QPointer is tested first. With no chosen time the controller is
        // emptied, which also clears text left from earlier. A time field, if there is one,
        // follows through its textChanged connection.
        if (_viewModel && _viewModel->selectedTime)
            _viewModel->startTimeController->setText(
                QLocale().toString(*_viewModel->selectedTime, QLocale::ShortFormat));
        else if (_viewModel)
            _viewModel->startTimeController->setText(QString());
    });
}

QString BookingForm::errorText(QLineEdit *field) const
{
    if (!field)
        return {};
    // The label is found through the property that _field() sets. isHidden() reports only an
    // explicit hide, so the message can be read even while the form itself is not on screen, where
    // isVisible() would be false.
    const auto *error = field->property("errorLabel").value<QLabel *>();
    return error && !error->isHidden() ? error->text() : QString();
}

QWidget *BookingForm::_buildHeader()
{
    const MarketPlaceStyle &style = _viewModel->style();
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(text(QStringLiteral("Book Now"), QStringLiteral("formTitle"), style.generalTitleFontSize,
                        style.generalTitleFontColor, style.generalTitleFontWeight),
                   1);
    _close = new QToolButton;
    _close->setObjectName(QStringLiteral("close"));
    _close->setAutoRaise(true);
    _close->setIcon(MaterialIcon::icon(MaterialIcon::close, 24, style.infoBadgeTextColor));
    _close->setIconSize(QSize(24, 24));
    // The form neither hides nor deletes itself; closing is left entirely to the callback, which
    // Cancel shares.
    connect(_close, &QToolButton::clicked, this, [this] { _onClose(); });
    row->addWidget(_close);
    return header;
}

QWidget *BookingForm::_buildServiceSummary()
{
    const MarketPlaceStyle &style = _viewModel->style();
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("summary"));
    box->setStyleSheet(QStringLiteral("#summary { background: %1; border: 1px solid %2; border-radius: %3px; }")
                           .arg(css(style.infoBadgeBackground), css(style.generalBorderColor))
                           .arg(style.generalBorderRadius));
    auto *row = new QHBoxLayout(box);
    const int padding = px(style.generalPadding);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(12);
    // An item without main_image, or with a value that is not a string, leaves the address empty.
    const Json::Value *main = styleValue(_viewModel->item(), "main_image");
    const QString address =
        main && main->is_string() ? _viewModel->imageAddress(Json::toQString(main->get_string())) : QString();
    auto *picture = new MarketPlacePicture(address, style.imageFit, style.imageBorderRadius, {}, {});
    picture->setFixedSize(60, 60);
    // Nothing is drawn for a picture that cannot load.
    connect(picture, &MarketPlacePicture::stateChanged, picture, [picture] {
        if (picture->state() == MarketPlacePicture::State::failed)
            picture->setVisible(false);
    });
    // The picture may have failed inside its constructor, before the connection above existed, so
    // the current state is checked once as well.
    if (picture->state() == MarketPlacePicture::State::failed)
        picture->setVisible(false);
    row->addWidget(picture);
    auto *details = new QVBoxLayout;
    details->setSpacing(4);
    QLabel *title = text(_viewModel->title(QStringLiteral("Unknown")), QStringLiteral("summaryTitle"),
                         style.generalTitleFontSize * 0.8, style.generalTitleFontColor, style.generalTitleFontWeight);
    title->setWordWrap(true);
    // Caps the wrapped title at two lines plus 2 pixels: a line spacing of 20 gives 42. Longer
    // titles are cut off.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    details->addWidget(title);
    // The price is read once while building; later quantity changes update only the total.
    details->addWidget(text(MarketPlaceDetailsViewModel::money(_viewModel->finalPrice), QStringLiteral("unitPrice"),
                            style.priceFontSize, style.priceColor, style.priceFontWeight));
    row->addLayout(details, 1);
    return box;
}

// Builds a caption, a line edit and a hidden error label in one holder. The edit is handed back
// through field so the caller can keep it in a member, and the returned holder has no parent until
// the caller adds it to a layout.
QWidget *BookingForm::_field(const QString &label, const QString &hint, int icon, QLineEdit **field)
{
    const MarketPlaceStyle &style = _viewModel->style();
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(text(label, QStringLiteral("fieldLabel"), 13, style.infoBadgeTextColor, 500));
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(hint);
    edit->setFont(FormPage::dmSans(14));
    edit->addAction(MaterialIcon::icon(MaterialIcon::Glyph(icon), 20, style.infoBadgeTextColor),
                    QLineEdit::LeadingPosition);
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: %2px; padding: 10px 8px;"
                                       " background: white; color: black; }"
                                       "QLineEdit:focus { border: 2px solid %3; }")
                            .arg(css(style.generalBorderColor))
                            .arg(style.generalBorderRadius)
                            .arg(css(style.productBadgeColor)));
    column->addWidget(edit);
    QLabel *error = text(QString(), QStringLiteral("fieldError"), 12, errorRed);
    // A hidden label takes no room in the layout, so the form grows only when a message appears.
    error->hide();
    column->addWidget(error);
    // Ties the label to its edit, so validate() and errorText() can reach it from the field alone.
    edit->setProperty("errorLabel", QVariant::fromValue(error));
    *field = edit;
    return holder;
}

QWidget *BookingForm::_buildServiceFields()
{
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(_field(QStringLiteral("Booking Date *"), QStringLiteral("Select date"),
                             MaterialIcon::calendarToday, &_dateField));
    _dateField->setObjectName(QStringLiteral("bookingDate"));
    // Typing is blocked, so the text can change only through the controller; the event filter
    // turns a click into the date dialog.
    _dateField->setReadOnly(true);
    _dateField->setText(_viewModel->bookingDateController->text());
    _dateField->installEventFilter(this);
    // One direction is enough here, because the user never edits this field directly.
    connect(_viewModel->bookingDateController, &TextEditingController::textChanged, _dateField, &QLineEdit::setText);
    column->addWidget(_field(QStringLiteral("Start Time (Optional)"), QStringLiteral("Select time"),
                             MaterialIcon::schedule, &_timeField));
    _timeField->setObjectName(QStringLiteral("startTime"));
    _timeField->setReadOnly(true);
    _timeField->setText(_viewModel->startTimeController->text());
    _timeField->installEventFilter(this);
    connect(_viewModel->startTimeController, &TextEditingController::textChanged, _timeField, &QLineEdit::setText);
    return fields;
}

QWidget *BookingForm::_buildProductFields()
{
    QWidget *holder = _field(QStringLiteral("Quantity *"), QStringLiteral("Enter quantity"), MaterialIcon::shoppingCart,
                             &_quantityField);
    _quantityField->setObjectName(QStringLiteral("quantity"));
    // This is only a hint for on-screen keyboards. Other characters can still be entered, and
    // validateQuantity() judges them on confirm.
    _quantityField->setInputMethodHints(Qt::ImhDigitsOnly);
    _quantityField->setText(_viewModel->quantityController->text());
    TextEditingController *controller = _viewModel->quantityController;
    // textEdited fires for user input but not for setText(), so a value coming from the controller
    // is not sent back to it.
    connect(_quantityField, &QLineEdit::textEdited, controller, &TextEditingController::setText);
    connect(controller, &TextEditingController::textChanged, _quantityField, [this](const QString &shown) {
        // setText() moves the cursor to the end, so equal text is left alone. Typing 1 in front of
        // 25 sends 125 to the controller; when 125 comes back it matches, and the cursor stays
        // behind the 1.
        if (_quantityField->text() != shown)
            _quantityField->setText(shown);
    });
    connect(controller, &TextEditingController::textChanged, this, &BookingForm::_showTotal);
    return holder;
}

QWidget *BookingForm::_buildNotesField()
{
    const MarketPlaceStyle &style = _viewModel->style();
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(text(QStringLiteral("Additional Notes (Optional)"), QStringLiteral("fieldLabel"), 13,
                           style.infoBadgeTextColor, 500));
    auto *row = new QHBoxLayout;
    _notesField = new QPlainTextEdit;
    _notesField->setObjectName(QStringLiteral("notes"));
    _notesField->setPlaceholderText(QStringLiteral("Any special requirements or notes..."));
    _notesField->setFont(FormPage::dmSans(14));
    // Tab moves on to the next widget instead of inserting a tab character into the notes.
    _notesField->setTabChangesFocus(true);
    // Two to three lines.
    const int line = _notesField->fontMetrics().lineSpacing();
    // The extra 24 pixels leave room for padding and border: a line spacing of 18 gives a height
    // between 60 and 78.
    _notesField->setMinimumHeight(line * 2 + 24);
    _notesField->setMaximumHeight(line * 3 + 24);
    _notesField->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: %2px;"
                                              " padding: 6px 6px 6px 32px; background: white; color: black; }"
                                              "QPlainTextEdit:focus { border: 2px solid %3; }")
                                   .arg(css(style.generalBorderColor))
                                   .arg(style.generalBorderRadius)
                                   .arg(css(style.productBadgeColor)));
    // Filled before the connections are made, so the initial text is not written back to the
    // controller.
    _notesField->setPlainText(_viewModel->notesController->text());
    TextEditingController *controller = _viewModel->notesController;
    // This signal carries no text and also fires for setPlainText(), unlike textEdited on a line
    // edit. The comparison in the next connection therefore stops the two sides from triggering
    // each other, and keeps the cursor in place while typing.
    connect(_notesField, &QPlainTextEdit::textChanged, controller,
            [this, controller] { controller->setText(_notesField->toPlainText()); });
    connect(controller, &TextEditingController::textChanged, _notesField, [this](const QString &shown) {
        if (_notesField->toPlainText() != shown)
            _notesField->setPlainText(shown);
    });
    // The icon is a child of the edit itself, not of its scrolling viewport, so it stays put. At x
    // 8 and 20 pixels wide it ends at 28, inside the 32 pixels of left padding.
    QLabel *icon = MaterialIcon::label(MaterialIcon::note, 20, style.infoBadgeTextColor, _notesField);
    icon->move(8, 10);
    row->addWidget(_notesField);
    column->addLayout(row);
    return holder;
}

QWidget *BookingForm::_buildTotalAmount()
{
    const MarketPlaceStyle &style = _viewModel->style();
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("totalBox"));
    box->setStyleSheet(QStringLiteral("#totalBox { background: %1; border: 1px solid %2; border-radius: %3px; }")
                           .arg(css(style.infoBadgeBackground), css(style.generalBorderColor))
                           .arg(style.generalBorderRadius));
    auto *column = new QVBoxLayout(box);
    const int padding = px(style.generalPadding);
    column->setContentsMargins(padding, padding, padding, padding);
    column->addWidget(
        text(QStringLiteral("Total Amount"), QStringLiteral("totalCaption"), 14, style.infoBadgeTextColor));
    _total =
        text(QString(), QStringLiteral("total"), style.priceFontSize * 1.5, style.priceColor, style.priceFontWeight);
    column->addWidget(_total);
    // Fills in the starting amount, as the signal reports only later changes. A service form has
    // no quantity connection, so this is its only call.
    _showTotal();
    return box;
}

void BookingForm::_showTotal()
{
    // If the model is gone, the last amount stays on display.
    if (_viewModel)
        _total->setText(_viewModel->totalText());
}

QWidget *BookingForm::_buildActionButtons()
{
    const MarketPlaceStyle &style = _viewModel->style();
    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    _cancel = new QPushButton(QStringLiteral("Cancel"));
    _cancel->setObjectName(QStringLiteral("cancel"));
    _cancel->setFont(FormPage::dmSans(14, QFont::DemiBold));
    _cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                          " border-radius: %3px; padding: 16px 8px; }"
                                          "QPushButton:disabled { color: #9E9E9E; }")
                               .arg(css(style.infoBadgeTextColor), css(style.generalBorderColor))
                               .arg(style.clickThroughActionBorderRadius));
    connect(_cancel, &QPushButton::clicked, this, [this] { _onClose(); });
    row->addWidget(_cancel, 1);

    _confirm = new QPushButton(QStringLiteral("Confirm Booking"));
    _confirm->setObjectName(QStringLiteral("confirm"));
    _confirm->setFont(FormPage::dmSans(px(style.clickThroughActionFontSize), style.clickThroughActionFontWeight));
    _confirm->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: %3px;"
                                           " padding: 16px 8px; }")
                                .arg(css(style.clickThroughActionColor), css(style.clickThroughActionBackgroundColor))
                                .arg(style.clickThroughActionBorderRadius));
    auto *raised = new QGraphicsDropShadowEffect(_confirm);
    raised->setOffset(0, 2);
    raised->setBlurRadius(4);
    raised->setColor(QColor(0, 0, 0, 60));
    _confirm->setGraphicsEffect(raised);
    // The layout sits inside the button, which centres the progress circle over the place where
    // the caption normally stands.
    auto *progressRow = new QHBoxLayout(_confirm);
    progressRow->setContentsMargins(0, 0, 0, 0);
    _confirmProgress = new ProgressCircle(20, 2, style.clickThroughActionColor);
    _confirmProgress->setObjectName(QStringLiteral("confirmProgress"));
    progressRow->addWidget(_confirmProgress, 0, Qt::AlignCenter);
    connect(_confirm, &QPushButton::clicked, this, [this] {
        // validate() shows its messages as a side effect, and the model is called only when every
        // check passes.
        if (_viewModel && validate())
            _viewModel->submitBooking(this);
    });
    row->addWidget(_confirm, 1);
    return buttons;
}

// Derives the state of all the buttons from isSubmitting on each change signal, so repeated calls
// do no harm. While busy, neither a second submission nor closing through these buttons is
// possible.
void BookingForm::_showSubmitting()
{
    if (!_viewModel)
        return;
    const bool busy = _viewModel->isSubmitting;
    _close->setEnabled(!busy);
    _cancel->setEnabled(!busy);
    _confirm->setEnabled(!busy);
    // The caption is emptied while busy so that it does not show behind the progress circle, and
    // it is restored afterwards.
    _confirm->setText(busy ? QString() : QStringLiteral("Confirm Booking"));
    _confirmProgress->setVisible(busy);
}

// Checks the fields this form actually has; the start time is optional and is not checked. A
// quantity field needs a living model, which the confirm handler tests before calling.
bool BookingForm::validate()
{
    // Shows or clears one field's message and returns whether it passed. A field that was not
    // built counts as passed, and no message means the label is hidden again, so errors from an
    // earlier attempt disappear.
    const auto mark = [](QLineEdit *field, const std::optional<QString> &message) {
        if (!field)
            return true;
        auto *error = field->property("errorLabel").value<QLabel *>();
        error->setText(message.value_or(QString()));
        error->setVisible(message.has_value());
        return !message.has_value();
    };
    bool passed = true;
    // Combining with &= does not stop at the first failure, so each existing field gets its
    // message in the same pass. The date is tested only for being empty, since it cannot be typed
    // by hand.
    if (_dateField)
        passed &= mark(_dateField, _dateField->text().isEmpty()
                                       ? std::optional<QString>(QStringLiteral("Please select a booking date"))
                                       : std::nullopt);
    // validateQuantity() returns the message to show, or nothing when the text is acceptable.
    if (_quantityField)
        passed &= mark(_quantityField, _viewModel->validateQuantity(_quantityField->text()));
    return passed;
}

bool BookingForm::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on release of any mouse button over the date or time field. The returned task is
    // dropped: a QCoro task starts at once and carries on without its handle.
    if (event->type() == QEvent::MouseButtonRelease && (watched == _dateField || watched == _timeField)) {
        if (watched == _dateField)
            _selectDate();
        else
            _selectTime();
        // Returning true keeps the release from reaching the line edit.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

QCoro::Task<> BookingForm::_selectDate()
{
    // The dialog is awaited, and the form or the model can be destroyed meanwhile. These guarded
    // copies live in the coroutine, so they can be tested afterwards without touching a member.
    // The model must exist on entry.
    const QPointer<BookingForm> self(this);
    const QPointer<MarketPlaceDetailsViewModel> model(_viewModel);
    const QDate today = model->now().date();
    DateDialogOptions options;
    // The range runs from the model's current day to 1 January 2100, and the dialog opens on the
    // earlier choice, or on today if there is none.
    options.firstDate = today;
    options.lastDate = QDate(2100, 1, 1);
    options.initialDate = model->selectedDate.isValid() ? model->selectedDate.date() : today;
    options.accent = model->style().productBadgeColor;
    // Captures the guarded pointer by value, so a day simply becomes unselectable if the model
    // disappears while the dialog is open.
    options.selectable = [model](QDate day) { return model && model->_isDateAllowed(day); };
    options.today = today;
    const std::optional<QDate> picked = co_await showDateDialog(this, options);
    // The form is checked along with the model, so a dialog that outlives its form changes
    // nothing. A dialog ended without a choice leaves the previous date as it was.
    if (!self || !model || !picked)
        co_return;
    // The field's text is not set here; it follows bookingDateController.
    model->setSelectedDate(*picked);
}

QCoro::Task<> BookingForm::_selectTime()
{
    const QPointer<BookingForm> self(this);
    const QPointer<MarketPlaceDetailsViewModel> model(_viewModel);
    TimeDialogOptions options;
    // Opens on the time chosen before, or on 09:00 when there is none.
    options.initialTime = model->selectedTime.value_or(QTime(9, 0));
    options.accent = model->style().productBadgeColor;
    const std::optional<QTime> picked = co_await showTimeDialog(this, options);
    if (!self || !model || !picked)
        co_return;
    // Unlike the date, the time text is written here by the form, in the same short locale format
    // the constructor uses, so reopening the form shows the same string. The time itself is stored
    // separately, right after.
    model->startTimeController->setText(QLocale().toString(*picked, QLocale::ShortFormat));
    model->setSelectedTime(*picked);
}
