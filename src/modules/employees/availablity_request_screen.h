#pragma once

#include "models/timeoff/type_leave.h"
#include "platform/material_icon.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>

class DefaultButton;
class OutlinedTextField;
class ProgressCircle;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QStackedLayout;
class TextEditingController;

// The page on which a time-off request is filed for an employee: a date
// range, a leave type and a reason of at least 10 characters. It closes with
// the server's answer text once the create was accepted, or with nothing.
class AvailabilityRequestScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("EmployeeAvailabilityForm");
    static constexpr int reasonMaxLength = 500;
    static constexpr int reasonMinLength = 10;

    explicit AvailabilityRequestScreen(QDateTime selectedDate, QWidget *parent = nullptr);

    // "yyyy-MM-dd" in en_US, Western digits whatever the language.
    static QString getEnglishDateFormat(QDate date);

    QCoro::Task<> fetchEmployees();
    // Picks the date of the "start" or "end" field.
    QCoro::Task<> _selectDate(TextEditingController *controller, QString field);
    void _validateStartDate();
    void _validateEndDate();
    void _updateSubmitButtonState();
    bool _isFormValid() const;
    QCoro::Task<> _submitForm();
    // The create body, all values texts, in the server's key order.
    Json::Object _requestBody() const;

    bool isLoadingEmployees() const { return _isLoadingEmployees; }
    bool isSubmitting() const { return _isSubmitting; }
    const Json::Array &employees() const { return _employees; }
    TextEditingController *startDateController() const { return _startDateController; }
    TextEditingController *endDateController() const { return _endDateController; }
    TextEditingController *reasonController() const { return _reasonController; }

private:
    void _initializeLeaveTypes();
    void _showErrorSnackBar(const QString &message);
    QWidget *_buildAppBar();
    QWidget *_choiceBox(const char *captionKey, MaterialIcon::Glyph glyph, const QString &name, QFrame **box,
                        QComboBox **combo);
    QWidget *_buildDropdownField();
    QWidget *_buildDateRangeSection();
    QWidget *_buildDateField(const QString &label, TextEditingController *controller, const QString &name, QFrame **box,
                             QLabel **mark);
    QWidget *_buildLeaveTypeDropdown();
    QWidget *_buildReasonField();
    QWidget *_buildActionButtons();
    void _showEmployees();
    // Shows the state: borders, marks, texts and buttons.
    void _redraw();
    void _close(const QVariant &result);

    QDateTime _selectedDate;
    TextEditingController *_startDateController;
    TextEditingController *_endDateController;
    TextEditingController *_reasonController;
    QList<LeaveType> _leaveTypes;
    std::optional<QString> _selectedEmployeeId;
    Json::Array _employees;
    bool _isLoadingEmployees = true;
    bool _isSubmitting = false;
    std::optional<LeaveType> _selectedLeaveType;
    bool _isStartDateValid = true;
    bool _isEndDateValid = true;
    bool _isEmployeeValid = true;
    bool _isLeaveTypeValid = true;
    bool _closed = false;

    QStackedLayout *_stack = nullptr;
    QWidget *_loading = nullptr;
    QWidget *_form = nullptr;
    QFrame *_employeeBox = nullptr;
    QComboBox *_employeeCombo = nullptr;
    QLabel *_employeeMark = nullptr;
    QFrame *_startBox = nullptr;
    QLabel *_startMark = nullptr;
    QLabel *_startText = nullptr;
    QFrame *_endBox = nullptr;
    QLabel *_endMark = nullptr;
    QLabel *_endText = nullptr;
    QFrame *_typeBox = nullptr;
    QComboBox *_typeCombo = nullptr;
    OutlinedTextField *_reasonField = nullptr;
    QLabel *_reasonHint = nullptr;
    QPushButton *_cancelButton = nullptr;
    QPushButton *_createButton = nullptr;
    ProgressCircle *_submitSpinner = nullptr;
};
