#pragma once

#include "modules/services/service_form.h"

#include <QCoroTask>

#include <functional>

// The new-service form: queues a create of "Service", waits for onCreated and
// closes. A request the outbox could not store keeps the form open with its
// values and a red bar. A system back runs onCreated without waiting and closes.
class ServiceCreateScreen : public ServiceForm {
    Q_OBJECT
public:
    using OnCreated = std::function<QCoro::Task<>()>;

    explicit ServiceCreateScreen(OnCreated onCreated, QWidget *parent = nullptr);

    QCoro::Task<> createService();
    void requestBack();

protected:
    void _save() override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const OnCreated _onCreated;
};
