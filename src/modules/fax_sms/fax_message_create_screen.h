#pragma once

#include "modules/fax_sms/fax_form_screen.h"

// Sends one more fax in a conversation: its sender and recipient are the
// conversation's, so only the document or photo is chosen here.
class FaxMessageCreateScreen : public FaxFormScreen {
    Q_OBJECT
public:
    // conversation: the fax conversation record ("FaxGroup") as the list holds it.
    explicit FaxMessageCreateScreen(Json::Object conversation, QWidget *parent = nullptr);

    QCoro::Task<> createNewFaxMessage();

    // The conversation card's bold line, state and owner.
    QString titleText() const;
    QString stateText() const;
    QString ownerText() const;

protected:
    Json::Object _body(const QString &faxPath) const override;

private:
    QWidget *_buildConversationCard();

    Json::Object _conversation;
};
