#pragma once

#include "shared/utilities/json.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <functional>

class SelectableLinkText;

// One customer of the list as a card: the organisation as its heading, the
// account number, name, billing start and last transaction in two columns,
// the e-mail and phone as link texts, and the add-payment button while the
// last transaction is not a payment. A tap outside the texts and the button
// opens the record. Even and odd cards differ in colour only.
class CustomerCard : public QWidget {
    Q_OBJECT
public:
    // The translated field labels, looked up once for a whole page of cards.
    struct Labels {
        QString accountId, name, billingStartDate, accountSummary, email, phone, addPayment;
        static Labels translated();
    };

    CustomerCard(const Json::Object &customer, int index, const Labels &labels, std::function<void()> onTap,
                 std::function<void(double amount)> onAddPayment, QWidget *parent = nullptr);

    // Null without an organisation name.
    QLabel *heading() const { return _heading; }
    QLabel *accountSummary() const { return _summary; }
    SelectableLinkText *emailText() const { return _email; }
    SelectableLinkText *phoneText() const { return _phone; }
    // Null while the last transaction is a payment.
    QAbstractButton *addPaymentButton() const { return _addPayment; }

    // A link of the phone text opens only as a "tel:" address.
    static bool isPhoneLink(const QUrl &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool _even;
    std::function<void()> _onTap;
    QLabel *_heading = nullptr;
    QLabel *_summary;
    SelectableLinkText *_email;
    SelectableLinkText *_phone;
    QAbstractButton *_addPayment = nullptr;
    QWidget *_left;
    QWidget *_right;
    bool _pressed = false;
};
