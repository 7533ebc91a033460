#pragma once

#include <QFrame>
#include <QPixmap>

#include <functional>

// The customer's ticket card: icon, title, the two counts over their labels
// and a details button that opens the customer's ticket list.
class CustomerDashboardWidget : public QFrame {
    Q_OBJECT
public:
    CustomerDashboardWidget(int newCount, QPixmap icon, int overdueCount, QString title,
                            std::function<QWidget *()> screenBuilder, QString overdueLabel, QString newLabel,
                            QWidget *parent = nullptr);

    void openDetails();

private:
    std::function<QWidget *()> _screenBuilder;
};
