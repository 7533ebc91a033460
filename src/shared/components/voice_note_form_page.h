#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class ProgressCircle;
class VoiceRecorder;

// The box of employees to notify: one chip per chosen id, in order, with the
// employee's name and a close mark; the label as a grey hint while none is
// chosen. A press elsewhere on the box asks for the choice dialog.
class NotifyField : public QWidget {
    Q_OBJECT
public:
    NotifyField(const QString &label, QWidget *parent = nullptr);

    // The {"id", "name"} employees and the chosen ids.
    void setChoice(const Json::Array &employees, const QStringList &selected);
    // The chips' names, in order.
    QStringList chipNames() const;
    // The close mark of the chip of that index; null outside the chips.
    QAbstractButton *chipClose(int index) const;

signals:
    void opened();
    void removed(const QString &id);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const QString _label;
    QWidget *_chips;
};

// The page on which a note is written for one record with the employees to
// notify and, when a recording is at hand, a voice note: the bar with its
// close icon and Save, a header with the record's name, the notify box, the
// voice-note section, the note field ending in the recorder button, Cancel
// and Create. Saving uploads the voice note, hands the note to the outbox as
// a create, asks for a synchronisation run, awaits the after-save action,
// closes and confirms; a note the outbox refuses keeps the page open with a
// red bar.
class VoiceNoteFormPage : public QWidget {
    Q_OBJECT
public:
    using AfterSave = std::function<QCoro::Task<>()>;

    // What the note belongs to.
    struct Target {
        QString objectName;
        QString model;         // the server model of the note
        std::string parentKey; // the body's key of the record's id
        Json::Value parentId;  // the record's "id" as it holds it
        QString header;        // the text beside the person icon
    };

    // The largest voice file uploaded, in bytes.
    static constexpr qint64 maxVoiceBytes = 3 * 1024 * 1024;

    VoiceNoteFormPage(Target target, AfterSave afterSave, QWidget *parent = nullptr);

    const QString &notes() const { return _notes; }
    const QStringList &notifyIds() const { return _selectedEmployees; }
    const Json::Array &employees() const { return _employees; }
    bool isLoading() const { return _isLoading; }
    bool isSaving() const { return _isSaving; }
    const std::optional<QString> &voiceFilePath() const { return _voiceFilePath; }

    // The one way a recording reaches the form: its local path.
    void setVoiceNote(const QString &path);

    QToolButton *closeButton() const { return _closeButton; }
    // Present only while the note is not empty.
    QAbstractButton *saveAction() const { return _saveAction; }
    QAbstractButton *cancelButton() const { return _cancelButton; }
    QAbstractButton *createButton() const { return _createButton; }
    QPlainTextEdit *noteField() const { return _noteField; }
    NotifyField *notifyField() const { return _notifyField; }
    QWidget *voiceSection() const { return _voiceSection; }
    QLabel *header() const { return _header; }
    // Whether the busy panel stands in place of the form.
    bool showsBusyPanel() const;

    // Fills the employees from the look-up; the Create button spins meanwhile.
    QCoro::Task<> fetchEmployees();
    // The choice dialog over copies of the list and the ids; onChanged gets
    // the ticked ids when it is confirmed.
    QCoro::Task<> showSelectionDialog(Json::Array items, std::function<void(QStringList)> onChanged,
                                      QStringList selected, QString title);
    // Uploads the held voice file; what the answer names, or nothing.
    QCoro::Task<std::optional<Json::Value>> _uploadVoice(QString token);
    // The save; a second one while one runs does nothing.
    QCoro::Task<> addNote();

    // The stored voice note an upload answer gives; nothing for a refusal or
    // an answer that is not JSON.
    static std::optional<Json::Value> voiceNoteOf(int status, const QByteArray &body);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *_buildDropdown(const QString &label);
    QWidget *_buildVoiceNoteSection();
    QWidget *_buildNoteField();
    void _noteChanged();
    void _fitNoteField();
    bool _validate();
    void _redraw();
    void _close();

    const Target _target;
    const AfterSave _afterSave;
    const QString _baseUrl; // the stored "link" followed by "api/"
    QString _notes;
    QStringList _selectedEmployees;
    Json::Array _employees;
    std::optional<QString> _voiceFilePath;
    bool _hasVoiceNote = false;
    bool _isLoading = false;
    bool _isSaving = false;

    QToolButton *_closeButton = nullptr;
    QAbstractButton *_saveAction = nullptr;
    QStackedWidget *_body = nullptr;
    QWidget *_form = nullptr;
    QWidget *_uploading = nullptr;
    QLabel *_header = nullptr;
    NotifyField *_notifyField = nullptr;
    QWidget *_voiceSection = nullptr;
    QAbstractButton *_voiceDelete = nullptr;
    QPlainTextEdit *_noteField = nullptr;
    QAbstractButton *_cancelButton = nullptr;
    QAbstractButton *_createButton = nullptr;
    ProgressCircle *_createSpinner = nullptr;
};
