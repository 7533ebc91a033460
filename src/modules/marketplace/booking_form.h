#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QPointer>

#include <functional>

class MarketPlaceDetailsViewModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The booking card over the details page: a quantity for a product, a day
// and a start time for a service, notes, the total, and the send buttons.
// Its values live in the page's view model; the fields are checked only
// when "Confirm Booking" is pressed.
class BookingForm : public QFrame {
    Q_OBJECT
public:
    BookingForm(MarketPlaceDetailsViewModel *viewModel, std::function<void()> onClose, QWidget *parent = nullptr);

    QLineEdit *dateField() const { return _dateField; }
    QLineEdit *timeField() const { return _timeField; }
    QLineEdit *quantityField() const { return _quantityField; }
    QPlainTextEdit *notesField() const { return _notesField; }
    QLabel *totalLabel() const { return _total; }
    QPushButton *confirmButton() const { return _confirm; }
    QPushButton *cancelButton() const { return _cancel; }
    QToolButton *closeButton() const { return _close; }
    // The message under the field; empty while it passes.
    QString errorText(QLineEdit *field) const;

    // Checks every field and shows their messages; true when all pass.
    bool validate();
    QCoro::Task<> _selectDate();
    QCoro::Task<> _selectTime();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_buildHeader();
    QWidget *_buildServiceSummary();
    QWidget *_buildServiceFields();
    QWidget *_buildProductFields();
    QWidget *_buildNotesField();
    QWidget *_buildTotalAmount();
    QWidget *_buildActionButtons();
    QWidget *_field(const QString &label, const QString &hint, int icon, QLineEdit **field);
    void _showSubmitting();
    void _showTotal();

    QPointer<MarketPlaceDetailsViewModel> _viewModel;
    std::function<void()> _onClose;
    QLineEdit *_dateField = nullptr;
    QLineEdit *_timeField = nullptr;
    QLineEdit *_quantityField = nullptr;
    QPlainTextEdit *_notesField = nullptr;
    QLabel *_total = nullptr;
    QPushButton *_confirm = nullptr;
    QPushButton *_cancel = nullptr;
    QToolButton *_close = nullptr;
    QWidget *_confirmProgress = nullptr;
};
