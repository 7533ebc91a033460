#pragma once

#include "platform/material_icon.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/json.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>

class DefaultButton;
class OutlinedTextField;
class ProgressCircle;
class QLabel;
class TextEditingController;

Q_DECLARE_LOGGING_CATEGORY(lcTaskForm)

// The form of one task: due date, title, description, state, type, project
// (only under the type "10"), priority and owners, with Save, over the five
// look-ups it loads as it opens. The create and edit screens build on it and
// differ in how they fill it, check the state and save.
class TaskFormFrame : public QWidget {
    Q_OBJECT
public:
    // The task type under which a project can be chosen.
    static inline const QString typeWithProject = QStringLiteral("10");
    // The server model of tasks.
    static inline const QString model = QStringLiteral("Task");

    QCoro::Task<> fetchTypes();
    QCoro::Task<> fetchStatus();
    QCoro::Task<> fetchParents();
    QCoro::Task<> fetchPriorities();
    QCoro::Task<> fetchEmployees();

    // The date dialog from 1 January 2000 to 1 January 2100; a picked day
    // other than the held value becomes the due date at local midnight.
    QCoro::Task<> _pickDueDate();
    // The owners dialog; "Done" replaces the owners with the ticked ids.
    QCoro::Task<> _chooseOwners();

    // The eight members of a request in their order; unset choices are null.
    Json::Object _requestBody() const;

    bool isLoading() const { return _isLoading; }
    // Look-ups started and not yet answered.
    int loadsRunning() const { return _loadsRunning; }
    const Json::Array &statuses() const { return _statuses; }
    const Json::Array &types() const { return _types; }
    const Json::Array &parents() const { return _parents; }
    const Json::Array &priorities() const { return _priorities; }
    const Json::Array &employees() const { return _employees; }
    const std::optional<QString> &selectedState() const { return _selectedState; }
    const std::optional<QString> &selectedType() const { return _selectedType; }
    const std::optional<QString> &selectedParent() const { return _selectedParent; }
    const std::optional<QString> &selectedPriority() const { return _selectedPriority; }
    const QStringList &selectedEmployees() const { return _selectedEmployees; }
    const std::optional<DateTimeValue> &dueDate() const { return _dueDate; }
    TextEditingController *titleController() const { return _titleController; }
    TextEditingController *descriptionController() const { return _descriptionController; }

protected:
    // What the two screens do differently.
    struct Differences {
        // Held in the owners' place while no employee is listed.
        QString ownersEmptyText;
        // The owners dialog's title font.
        QString dialogTitleFamily;
        // A held state that no listed item carries counts as missing.
        bool stateMustBeShown = false;
    };
    enum class Loader { types, status, parents, priorities, employees };

    TaskFormFrame(const QString &title, Differences differences, QWidget *parent);

    // A record's member as text; none when it is absent or null.
    static std::optional<QString> _textOf(const Json::Object &record, std::string_view key);

    // Starts the loaders in that order without waiting for any of them.
    void _startLoaders(std::initializer_list<Loader> order);
    // Marks the title and the state when they fail their checks; true when both pass.
    bool _validate();
    void _setLoading(bool loading);
    // Shows the held values: choices, project field, owners, due date, Save or its spinner.
    void _redraw();
    void _close();
    // The outbox refused the request: the form stays as it is, the reason
    // goes to the console and a red bar tells the user.
    void _showRefused(const QString &reason);

    // Save's action.
    virtual QCoro::Task<> _save() = 0;

    TextEditingController *_titleController;
    TextEditingController *_descriptionController;
    bool _isLoading = true;
    Json::Array _statuses;
    Json::Array _types;
    Json::Array _parents;
    Json::Array _priorities;
    Json::Array _employees;
    std::optional<QString> _selectedState;
    std::optional<QString> _selectedType;
    std::optional<QString> _selectedParent;
    std::optional<QString> _selectedPriority;
    QStringList _selectedEmployees;
    std::optional<DateTimeValue> _dueDate;

private:
    QCoro::Task<> _load(Json::Array TaskFormFrame::*list, QCoro::Task<Json::Array> lookup);
    QWidget *_buildDueDateField();
    // A single choice held in the member: choosing sets it, the × clears it.
    LabelledDropdown *_buildDropdownField(MaterialIcon::Glyph icon, const QString &label,
                                          std::optional<QString> TaskFormFrame::*value, const QString &name);
    QWidget *_buildDropdown(const QString &label);
    QWidget *_buildSaveButton();
    void _showItems();
    void _showOwners();
    // The type items with their names as the form shows them.
    Json::Array _typeItems() const;

    Differences _differences;
    int _loadsRunning = 0;
    QWidget *_dueDateField;
    QLabel *_dueDateText;
    OutlinedTextField *_titleField;
    OutlinedTextField *_descriptionField;
    LabelledDropdown *_stateField;
    LabelledDropdown *_typeField;
    LabelledDropdown *_parentField;
    LabelledDropdown *_priorityField;
    QString _ownersLabel;
    QLabel *_ownersEmpty;
    QWidget *_ownersBox;
    QLabel *_ownersText;
    DefaultButton *_saveButton;
    ProgressCircle *_saving;
};
