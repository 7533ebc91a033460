#pragma once

#include "modules/services/service_form.h"

#include <QCoroTask>

// The edit form of one catalogue service: starts from the record with the
// markup of its description and invoice footer removed, and queues an edit
// of "Service" with the record as loaded, then closes. Those two texts are
// sent only when typed in (or absent from the record), so a save elsewhere
// keeps their formatting. A request the outbox could not store keeps the
// form open with a red bar. A system back closes it as any page.
class ServiceEditScreen : public ServiceForm {
    Q_OBJECT
public:
    explicit ServiceEditScreen(Json::Object service, QWidget *parent = nullptr);

    QCoro::Task<> editService();
    const Json::Object &service() const { return _service; }
    // The body handed to the outbox, before it drops what equals the record.
    Json::Object editBody() const;

protected:
    void _save() override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const Json::Object _service;
    const QString _startDescription;
    const QString _startInvoiceFooter;
};
