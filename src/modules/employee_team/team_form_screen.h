#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class DefaultButton;
class FlowLayout;
class LabelledDropdown;
class OutlinedTextField;
class ProgressCircle;
class QLabel;
class TextEditingController;

// The form through which a team is created (no record) or edited (the record
// as the list handed it): name, description, manager and members. Save hands
// a create or an edit of "Team" to the outbox and the form stays open.
class TeamFormScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("Team");

    TeamFormScreen(QString title, std::optional<Json::Object> team, QWidget *parent = nullptr);

    QString title() const { return _title; }
    bool isEditMode() const { return _team.has_value(); }
    bool isLoading() const { return _isLoading; }
    bool isSaving() const { return _isSaving; }

    // Loading on, the employees and the record prepared, loading off.
    QCoro::Task<> prepareData();
    // The employee look-up: entries with an "id", one per id text, in first-seen order.
    QCoro::Task<> loadEmployees();
    // Edit mode: the fields from the record.
    void prepareFormData();
    // For each id the employee's name, or "Unknown".
    QStringList getEmployeeNames(const QList<qint64> &ids) const;
    // The member dialog; a confirmed choice becomes the selected members.
    QCoro::Task<> showSelectionDialog();
    // Checks the three required fields and queues the request.
    QCoro::Task<> save();
    Json::Object _requestBody() const;
    // A chip's delete: the first employee of that name leaves the selection.
    void _removeChip(const QString &label);

    TextEditingController *nameController() const { return _nameController; }
    TextEditingController *descriptionController() const { return _descriptionController; }
    const std::optional<QString> &selectedManager() const { return _selectedManager; }
    const QList<qint64> &selectedMembers() const { return _selectedMembers; }
    const Json::Array &allEmployees() const { return _allEmployees; }
    void setSelectedMembers(QList<qint64> members);

    OutlinedTextField *nameField() const { return _nameField; }
    OutlinedTextField *descriptionField() const { return _descriptionField; }
    LabelledDropdown *managerField() const { return _managerField; }
    DefaultButton *saveButton() const { return _saveButton; }
    QLabel *membersTitle() const { return _membersTitle; }
    QStringList chipLabels() const;

private:
    QWidget *_buildNameField();
    QWidget *_buildDescriptionField();
    QWidget *_buildManagerDropdown();
    QWidget *_buildEmployeesMultiSelect();
    QWidget *_buildSaveButton();
    QWidget *_buildLoadingScreen();
    bool _validate();
    void _showEmployees();
    void _showMembers();
    void _redraw();

    QString _title;
    std::optional<Json::Object> _team;
    TextEditingController *_nameController;
    TextEditingController *_descriptionController;
    std::optional<QString> _selectedManager;
    QList<qint64> _selectedMembers;
    Json::Array _allEmployees;
    bool _isLoading = false;
    bool _isSaving = false;

    QWidget *_form = nullptr;
    QWidget *_loadingScreen = nullptr;
    OutlinedTextField *_nameField = nullptr;
    OutlinedTextField *_descriptionField = nullptr;
    LabelledDropdown *_managerField = nullptr;
    QLabel *_membersBadge = nullptr;
    QLabel *_membersTitle = nullptr;
    QWidget *_chips = nullptr;
    FlowLayout *_chipsLayout = nullptr;
    DefaultButton *_saveButton = nullptr;
    ProgressCircle *_spinner = nullptr;
};
