#pragma once

#include "shared/local/manager_queue.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>
#include <QLoggingCategory>
#include <QWidget>

class DefaultButton;
class OutlinedTextField;
class ProgressCircle;
class TextEditingController;

Q_DECLARE_LOGGING_CATEGORY(lcServiceContactForm)

// The body of the service contact create and edit forms: company, the
// what-for area, contact person, e-mail, phone and address, each required,
// and Save, which gives way to a progress circle while the request is
// queued. Both forms stay open after a save; a request the outbox could not
// store brings Save back with the texts kept and a red bar.
class ServiceContactForm : public QWidget {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("ServicesContacts");

    // The fields' texts, in the form's order.
    struct Texts {
        QString companyName, whatFor, contactName, email, phone, address;
    };

    // Marks every empty field; true when none is.
    bool validate();
    // "what_for" to "address", each as typed.
    Json::Object body() const;

    bool isSaving() const { return _saving; }
    OutlinedTextField *companyNameField() const { return _fields.at(0); }
    OutlinedTextField *whatForField() const { return _fields.at(1); }
    OutlinedTextField *contactNameField() const { return _fields.at(2); }
    OutlinedTextField *emailField() const { return _fields.at(3); }
    OutlinedTextField *phoneField() const { return _fields.at(4); }
    OutlinedTextField *addressField() const { return _fields.at(5); }
    const QList<OutlinedTextField *> &fields() const { return _fields; }
    DefaultButton *saveButton() const { return _saveButton; }
    ProgressCircle *savingIndicator() const { return _savingIndicator; }

protected:
    ServiceContactForm(const QString &title, const Texts &start, QWidget *parent = nullptr);

    // Save's action.
    virtual void _save() = 0;
    // Hands the request to the outbox while the circle shows; a failure is
    // written to the console and shown in a red bar, starting with the prefix.
    QCoro::Task<> _queue(QueueRequest request, QString failurePrefix);

private:
    TextEditingController *_companyName;
    TextEditingController *_whatFor;
    TextEditingController *_contactName;
    TextEditingController *_email;
    TextEditingController *_phone;
    TextEditingController *_address;
    QList<OutlinedTextField *> _fields;
    bool _saving = false;
    DefaultButton *_saveButton;
    ProgressCircle *_savingIndicator;
};
