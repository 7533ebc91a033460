#pragma once

#include "modules/tickets/ticket_lookups.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QStringList>
#include <QWidget>

#include <functional>

class DefaultButton;
class LabelledDropdown;
class OutlinedTextField;
class QBoxLayout;
class QLabel;
class QVBoxLayout;
class TextEditingController;

Q_DECLARE_LOGGING_CATEGORY(lcCustomerTicketCreate)

// The page on which a signed-in customer writes a new ticket: subject,
// content, images from files or the camera, type and priority. Create
// uploads the images one at a time and hands the ticket to the outbox as a
// create of "CustomerTicket"; once it is stored the page closes and
// onCreated runs. An image that does not go up, or a ticket the outbox
// cannot store, keeps the page as entered and says so in a red bar.
class CustomerTicketCreateScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int subjectLength = 255;
    static constexpr int contentHeight = 300;

    explicit CustomerTicketCreateScreen(std::function<void()> onCreated, QWidget *parent = nullptr);

    const std::function<void()> &onCreated() const { return _onCreated; }

    // The two look-ups, started priority first when the page opens.
    QCoro::Task<> fetchTypesTicket();
    QCoro::Task<> fetchPriorityTicket();

    // Whether the choice is given and is the id of one of the entries.
    static bool _isValueValid(const QString &value, const Json::Array &entries);

    void _showAttachmentDialog();
    QCoro::Task<> _pickImages();
    QCoro::Task<> _takePhoto();
    void _removeImage(qsizetype index);
    QCoro::Task<> createTicket();

    // Look-ups started and not yet answered.
    int loadsRunning() const { return _loadsRunning; }
    bool submitting() const { return _submitting; }
    const QString &apiAddress() const { return _apiAddress; }
    const QStringList &images() const { return _images; }
    const Json::Array &types() const { return _types; }
    const Json::Array &priorities() const { return _priorities; }
    TextEditingController *subjectController() const { return _subjectController; }
    TextEditingController *contentController() const { return _contentController; }
    OutlinedTextField *subjectField() const { return _subjectField; }
    OutlinedTextField *contentField() const { return _contentField; }
    LabelledDropdown *typeField() const { return _typeField; }
    LabelledDropdown *priorityField() const { return _priorityField; }
    DefaultButton *createButton() const { return _createButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    using Choice = QString CustomerTicketCreateScreen::*;

    LabelledDropdown *_buildDropdownField(const QString &label, Choice choice, const QString &name);
    QCoro::Task<> _load(QString name, Json::Array CustomerTicketCreateScreen::*entries, LabelledDropdown *field,
                        Choice choice, QCoro::Task<TicketLookups::Outcome> lookup);
    QWidget *_buildMediaBox();
    void _showImages();
    void _showSubmitting();
    bool _validate();
    Json::Object _body(Json::Array imageUrls) const;
    void _close();

    std::function<void()> _onCreated;
    QString _apiAddress;
    TextEditingController *_subjectController;
    TextEditingController *_contentController;
    QString _selectedTicketTypes;
    QString _selectedTicketPriority;
    Json::Array _types;
    Json::Array _priorities;
    QStringList _images;
    bool _submitting = false;
    int _loadsRunning = 0;

    OutlinedTextField *_subjectField;
    OutlinedTextField *_contentField;
    LabelledDropdown *_typeField;
    LabelledDropdown *_priorityField;
    QBoxLayout *_row;
    QVBoxLayout *_imageRows;
    QLabel *_noImages;
    DefaultButton *_createButton;
    QWidget *_progress;
};
