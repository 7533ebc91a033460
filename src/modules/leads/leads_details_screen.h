#pragma once

#include "platform/material_icon.h"
#include "shared/utilities/json.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class GenericDataFetcher;
class LabelledDropdown;
class ListPageModel;
class ProvinceLookup;
class QCheckBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

// One lead, given as the record map the list holds, read only: the details
// tab in sections (business, basic information, contact information with the
// send-SMS and send-fax actions, the main address, the other addresses, the
// files and the description) and the notes tab with the count of its page.
// The notes tab lists the page of the lead's notes with the employees
// notified, shows a note in a sheet with its voice note and opens the note
// form. It never reads the lead again; it loads the statuses, countries,
// employees and teams, and the provinces of the lead's country, behind a
// progress circle until all have ended. The edit icon opens the edit form,
// the back arrow a new lead list.
class LeadsDetailsScreen : public QWidget {
    Q_OBJECT
public:
    // The icon a file name shows.
    struct FileIcon {
        MaterialIcon::Glyph glyph;
        QColor color;
    };

    using Clock = std::function<QDateTime()>;

    // reload: the list's reload, kept and not called; now: the notes' clock,
    // empty for the system clock.
    LeadsDetailsScreen(Json::Object lead, std::function<void()> reload, QWidget *parent = nullptr, Clock now = {});
    ~LeadsDetailsScreen() override;

    // The four look-ups and the copying, side by side; the loading panel
    // gives way to the tabs once all five have ended. Each look-up fails
    // after the client's time-out, so a silent server does not hold it.
    QCoro::Task<> initializeFunctions();
    // Copies the lead's values, each on its own; waits for the provinces of its country.
    QCoro::Task<> initializeFields();
    QCoro::Task<> fetchStatus();
    QCoro::Task<> fetchCountries();
    QCoro::Task<> fetchEmployees();
    QCoro::Task<> fetchTeamNames();
    QCoro::Task<> fetchProvinces(QString countryCode);

    // The status when a loaded status has it as id, else the first entry's empty value.
    QString _getValidStatusValue() const;
    // The names of the employees (assign type "0") or teams (any other) whose
    // ids are assigned, in the look-up's order.
    QStringList _getSelectedNames() const;
    // By the extension after the name's last ".", without regard to case.
    static FileIcon _getFileIcon(const QString &fileName);

    // ---- notes tab ----
    // A note's age: minutes or hours within a day, days within a week, else
    // its calendar date; a text that cannot be read as it is.
    QString _formatDate(const std::optional<QString> &createdAt) const;
    // The names of the notified employees, in the employee list's order.
    QStringList _getEmployeeNames(const Json::Array &ids) const;
    static QString _getInitials(const QString &name);
    static QColor _getColorFromName(const QString &name);
    static QColor _darken(const QColor &color);
    static QWidget *_buildSingleAvatar(const QString &name, int diameter, bool showTooltip = true);
    // Null when no name resolves.
    QWidget *buildEmployeesAvatar(const Json::Array &ids);
    QWidget *buildHorizontalScrollableAvatars(const Json::Array &ids);
    QCoro::Task<> _showAllEmployeesDialog(QStringList names);
    QCoro::Task<> _showNoteDetails(Json::Object note);

    const Json::Object &lead() const { return _lead; }
    const std::function<void()> &reload() const { return _reload; }
    bool isLoading() const { return _isLoading; }
    const Json::Array &statuses() const { return _statuses; }
    const Json::Array &countries() const { return _countries; }
    const Json::Array &provinces() const { return _provinces; }
    const Json::Array &employees() const { return _employees; }
    const Json::Array &teams() const { return _teams; }
    bool isBusiness() const { return _isBusiness; }
    const QString &status() const { return _status; }
    const std::optional<QString> &assignType() const { return _assignType; }
    const QStringList &assignTo() const { return _assignTo; }
    const QString &country() const { return _country; }
    const QString &province() const { return _prov; }
    // The copied text of a record key ("name", "email", "leads_department", …).
    QString fieldText(const QString &key) const { return _texts.value(key); }
    const QStringList &storedFiles() const { return _files; }

    GenericDataFetcher &dataFetcher() const;
    QTabWidget *tabs() const { return _tabs; }
    QLabel *notesBadge() const { return _notesBadge; }
    // Null while the loading panel shows.
    QWidget *detailsTab() const { return _detailsTab; }
    QWidget *notesTab() const { return _notesTab; }
    bool showsLoadingPanel() const;

private:
    QCoro::Task<> _lookup(QString endpoint, bool sendsContentType, Json::Array LeadsDetailsScreen::*list,
                          QString errorLine, std::optional<Json::Object> body = std::nullopt);
    void _buildTabBar();
    void _showBadge();
    void _buildNotesTab();
    QWidget *_buildNoteCard(const Json::Object &note);
    QWidget *_buildNotesPanel(MaterialIcon::Glyph glyph, const char *textKey, bool retry);
    static QWidget *_buildRemainingCounter(int count);
    static QWidget *_buildDetailRow(const QString &label, const QString &value);
    void _buildDetailsTab();
    QWidget *_buildSection(QWidget *content, const QString &title);
    QWidget *_buildTextField(const QString &key, const char *labelKey);
    QWidget *_buildBusinessToggle();
    LabelledDropdown *_buildStatusDropdown();
    LabelledDropdown *_buildAssignTypeDropdown();
    QWidget *_buildAssignToSection();
    QWidget *_buildPhoneSection();
    QWidget *_buildFaxSection();
    LabelledDropdown *_buildCountryDropdown();
    LabelledDropdown *_buildProvinceDropdown();
    QWidget *_buildFilesSection();
    QWidget *_buildDescriptionField();
    void _openFile(const QString &path);

    const Json::Object _lead;
    const std::function<void()> _reload;
    const QString _storageUrl;
    bool _isLoading = true;
    Json::Array _statuses;
    Json::Array _countries;
    Json::Array _provinces;
    Json::Array _employees;
    Json::Array _teams;
    bool _isBusiness = false;
    QString _status;
    std::optional<QString> _assignType;
    QStringList _assignTo;
    QString _country;
    QString _prov;
    QHash<QString, QString> _texts;
    QStringList _files;

    const Clock _now;
    ListPageModel *_notes;
    QVBoxLayout *_notesList = nullptr;
    ProvinceLookup *_provinceLookup;
    QStackedWidget *_body;
    QWidget *_loadingPanel;
    QTabWidget *_tabs;
    QScrollArea *_detailsScroll;
    QWidget *_detailsTab = nullptr;
    QWidget *_notesTab;
    QLabel *_notesBadge;
};
