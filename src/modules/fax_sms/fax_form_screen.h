#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/messenger.h"

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

class DefaultButton;
class ProgressCircle;

// What the new-fax and further-fax screens share: the edit bar, one document
// and one photo as the attachment, the files box, the upload area with its
// attachment sheet, and the send button that a progress circle replaces
// while a fax is being sent.
class FaxFormScreen : public QWidget {
    Q_OBJECT
public:
    // The document kinds a fax takes.
    static const QStringList documentKinds;

    QString photoPath() const { return _photoPath; }
    QString documentPath() const { return _documentPath; }
    bool busy() const { return _busy; }

    // The send button; hidden while busy.
    DefaultButton *sendButton() const { return _sendButton; }
    // The attachment sheet while it is open.
    QWidget *attachmentSheet() const { return _sheet; }

    static SnackBar fillInFieldsBar();
    static SnackBar attachFirstBar();
    static SnackBar failedBar();
    static SnackBar sentBar();

protected:
    explicit FaxFormScreen(const QString &title, QWidget *parent = nullptr);

    // The column of the screen's own part, above the files box.
    QVBoxLayout *fields() const { return _fields; }
    // Lays out the files box, the upload area and the send button under the fields.
    void addAttachmentArea(const QString &filesTitle, const QString &emptyText, const QString &sendLabel,
                           std::function<void()> onSend);

    void _showAttachmentDialog();
    QCoro::Task<> _pickDocuments();
    QCoro::Task<> _takePhoto();

    // The send after the screen's own checks: the attachment step, then the
    // post of the screen's body. A refusal or a missing path keeps the screen
    // as it is and shows the failure; an accepted fax closes it.
    using Post = QCoro::Task<bool> (*)(Json::Object body, QString token);
    QCoro::Task<> _send(Post post);
    // The request body for the attachment's server path.
    virtual Json::Object _body(const QString &faxPath) const = 0;

    // Takes the slot's widgets away, for a redraw.
    static void _emptySlot(QLayout *slot);

    QString _token;

private:
    void _showFiles();
    void _setBusy(bool busy);

    QString _photoPath;
    QString _documentPath;
    bool _busy = false;

    QVBoxLayout *_column;
    QVBoxLayout *_fields;
    QWidget *_files = nullptr;
    QString _emptyText;
    DefaultButton *_sendButton = nullptr;
    ProgressCircle *_progress = nullptr;
    QPointer<QWidget> _sheet;
};
