#pragma once

#include "modules/filters/multi_choice_field.h"
#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ProgressCircle;

// A drop-down of fixed options under its label: first the hint ("Select "
// and the label by default), which means no choice, then the options in
// their order.
class SingleChoiceField : public QWidget {
    Q_OBJECT
public:
    SingleChoiceField(const QString &label, const QPixmap &icon, const QList<ChoiceItem> &options,
                      QWidget *parent = nullptr, const QString &hint = {});

    // The chosen option's id; nothing while the first entry is shown.
    std::optional<QString> value() const;
    QComboBox *box() const { return _box; }

private:
    QComboBox *_box;
};

// The page frame of the saved-filter editors: app bar "Filter" with a back
// arrow, the filter-name field, a divider, the editor's own entries and Save.
// An editor may give the frame's fixed texts its own (Texts).
// Save asks for a name first, then sends the editor's saved filter through
// Filter::createFilter and tells the outcome in a green or red toast.
class FilterEditorFrame : public QWidget {
    Q_OBJECT
public:
    // How the page ends a save: closed whatever came of it, or closed only
    // after an accepted save (a failed one leaves it open for another try).
    enum class Closing { Always, OnSuccess };
    // The look of the empty-name dialog's title and button.
    enum class DialogLook { MainColour, BlueAccent };
    // The fixed texts of the page; the defaults are those of the first editors.
    struct Texts {
        QString title = QStringLiteral("Filter");
        // The label over the name field; empty: none.
        QString nameLabel;
        // The tick dialog's search hint and button; an empty button: "Done".
        QString searchHint = QStringLiteral("Search");
        QString confirm;
        // An empty choice shows the field's label alone instead of "Select " and the label.
        bool labelAsHint = false;
        QString save = QStringLiteral("Save");
    };

    // The saved filter: "name" as typed, "filter_model", the stored "id" as
    // "user_id", and the editor's criteria object as "filter".
    Json::Object savedFilter() const;
    bool saving() const { return _saving; }
    QLineEdit *nameField() const { return _name; }

    // Save's action: the empty-name dialog, or createFilter.
    QCoro::Task<> save();
    QCoro::Task<> createFilter();

    // A criterion {"value", "attribute"}.
    static Json::Object criterion(const char *attribute, Json::Value value);
    static Json::Array idList(const QStringList &ids);
    // The choice as a text, or an empty list when there is none.
    static Json::Value choiceOrEmpty(const std::optional<QString> &choice);
    // "asc" "Ascending", "desc" "Descending".
    static const QList<ChoiceItem> &directions();
    // An asset picture in the main colour, that many pixels high.
    static QPixmap picture(const QString &asset, int height = 30);

signals:
    void savingChanged(bool saving);

protected:
    FilterEditorFrame(QString filterModel, Closing closing, DialogLook look, QWidget *parent = nullptr);
    FilterEditorFrame(QString filterModel, Closing closing, DialogLook look, Texts texts, QWidget *parent = nullptr);

    virtual Json::Object criteria() const = 0;

    MultiChoiceField *_buildDropdown(const QPixmap &icon, const QString &label);
    SingleChoiceField *_buildDropdownFieldSingleValue(const QPixmap &icon, const QList<ChoiceItem> &options,
                                                      const QString &label);
    void addEntry(QWidget *entry);
    // Ends the entries with Save; called once the editor's own entries stand.
    void addSaveButton();
    // Fills the fields with the items of a look-up once it ends, if they still exist.
    static QCoro::Task<> fill(QList<QPointer<MultiChoiceField>> fields, QCoro::Task<Json::Array> load);

private:
    QWidget *_buildTextField(const QPixmap &icon);
    QWidget *_appBar();
    void _showEmptyNameDialog();
    void _setSaving(bool saving);

    QString _filterModel;
    Closing _closing;
    DialogLook _look;
    Texts _texts;
    bool _saving = false;
    QVBoxLayout *_entries;
    QLineEdit *_name;
    QWidget *_saveButton = nullptr;
    ProgressCircle *_progress = nullptr;
};
