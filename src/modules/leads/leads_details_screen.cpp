/*
 * Shows one lead read-only in two tabs, details and notes, under an app bar that can build the
 * edit screen. The constructor sets up the frame, starts the look-ups and then the notes list.
 * initializeFunctions keeps a loading panel up until the look-ups have ended and the lead's
 * members are read. Only then is the details tab built, because its drop-downs and names are
 * filled from the lists at that moment and do not follow later changes. Coroutines that touch the
 * screen after a wait first check a QPointer, since the screen may be gone by then.
 */
#include "modules/leads/leads_details_screen.h"

#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "modules/leads/lead_documents.h"
#include "modules/leads/lead_record.h"
#include "modules/leads/leads_edit_screen.h"
#include "modules/leads/leads_view_screen.h"
#include "platform/leading_edge.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/address/address_leads_view_widget.h"
#include "widgets/address/province_lookup.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/text_custom_field.h"
#include "widgets/text/plain_label.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

// Look-ups that fail or answer in the wrong shape are reported here at debug level; the screen
// itself shows no message for them.
Q_LOGGING_CATEGORY(lcLeadDetails, "orvane.leads.details")

namespace {

const QColor grey = QColor::fromRgba(0xFF9E9E9E);

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    // Plain text is set because QLabel otherwise guesses the format, and a lead text with markup
    // in it would be rendered instead of shown as typed.
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    alignToLeadingEdge(label);
    return label;
}

// A bordered box with an icon, a label and its value under it, and an action at the end.
QWidget *iconBox(MaterialIcon::Glyph glyph, const QString &label, QWidget *value, QWidget *action, const char *name)
{
    auto *box = new QFrame;
    box->setObjectName(QLatin1String(name));
    // The selector names the object because QLabel is itself a QFrame: a rule for QFrame alone
    // would draw the border around the title and the value too.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 8px; }")
                           .arg(QLatin1String(name), ColorManager::gray.name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(MaterialIcon::label(glyph, 22, ColorManager::mainColor, box), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *title = plainLabel(label, box);
    QFont medium = title->font();
    medium.setWeight(QFont::Medium);
    title->setFont(medium);
    texts->addWidget(title);
    // Callers hand the value over without a parent; from here on the box owns it and deletes it.
    value->setParent(box);
    texts->addWidget(value);
    row->addLayout(texts, 1);
    // The action may be null, as for the assignees, and then the texts run to the end of the box.
    if (action)
        row->addWidget(action, 0, Qt::AlignVCenter);
    return box;
}

// A drop-down that shows the value's item in place and does not open.
LabelledDropdown *readOnlyDropdown(const char *labelKey, const char *name, const Json::Array &items,
                                   const std::optional<QString> &value, QPixmap icon, QString placeholder = {})
{
    LabelledDropdown::Options options;
    options.icon = std::move(icon);
    options.placeholder = std::move(placeholder);
    auto *field = new LabelledDropdown(translated(labelKey), nullptr, std::move(options));
    field->setObjectName(QLatin1String(name));
    // The items and the value go in together, so the field has its final content before it is
    // disabled. Nothing updates it afterwards; a change of the lists needs a new field.
    field->setItems(items, value);
    field->setEnabled(false);
    return field;
}

// One row of the file list: its icon and its name; a tap anywhere opens it.
class FileRow : public QWidget {
public:
    FileRow(const QString &path, std::function<void()> onTap) : _onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("fileRow"));
        setCursor(Qt::PointingHandCursor);
        // The full path is kept as a property, since the label shows only the file name taken from
        // it.
        setProperty("path", path);
        const QString name = LeadDocuments::fileName(path);
        // The icon is chosen from the name and not from the path, so a dot in a folder name cannot
        // be taken for the start of an extension.
        const LeadsDetailsScreen::FileIcon icon = LeadsDetailsScreen::_getFileIcon(name);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 6, 4, 6);
        row->setSpacing(10);
        QLabel *mark = MaterialIcon::label(icon.glyph, 24, icon.color, this);
        mark->setObjectName(QStringLiteral("fileIcon"));
        mark->setProperty("glyph", uint(icon.glyph));
        row->addWidget(mark);
        auto *label = new ElidedLabel(name, this);
        label->setObjectName(QStringLiteral("fileName"));
        label->setToolTip(name);
        label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        row->addWidget(label, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QWidget::mouseReleaseEvent(event);
        // Acts on the release inside the row, so a press that is dragged away opens nothing. Other
        // buttons are ignored.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
    }

private:
    // Must hold a callable: the release handler runs it without a test, and an empty std::function
    // throws when called.
    std::function<void()> _onTap;
};

} // namespace

// The lead is moved into _lead first, so the body has to read the member and not the emptied
// parameter. An empty clock falls back to the current time; passing one fixes what the screen
// takes for now.
LeadsDetailsScreen::LeadsDetailsScreen(Json::Object lead, std::function<void()> reload, QWidget *parent, Clock now)
    : QWidget(parent), _lead(std::move(lead)), _reload(std::move(reload)), _storageUrl(LeadDocuments::storageUrl()),
      _now(now ? std::move(now) : Clock(&QDateTime::currentDateTime)), _provinceLookup(new ProvinceLookup(this))
{
    setObjectName(QStringLiteral("LeadsDetailsScreen"));
    setAutoFillBackground(true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The edit factory captures a copy of its own, so it needs neither this screen nor its members
    // when it is called.
    const Json::Object record = _lead;
    page->addWidget(new DetailsAppBar([record] { return new LeadsEditScreen(record); },
                                      [] { return new LeadsViewScreen; }, translated("Models.FaxGroup.details"),
                                      std::nullopt, this));

    _body = new QStackedWidget(this);
    _loadingPanel = new QWidget(_body);
    _loadingPanel->setObjectName(QStringLiteral("loadingPanel"));
    auto *centre = new QVBoxLayout(_loadingPanel);
    centre->addWidget(new ProgressCircle(40, 4, ColorManager::mainColor, _loadingPanel), 0, Qt::AlignCenter);
    _body->addWidget(_loadingPanel);
    _buildTabBar();
    _body->addWidget(_tabs);
    page->addWidget(_body, 1);

    // Has to follow the building of the stack: the coroutine begins to run inside this call and
    // switches to the loading panel right away.
    initializeFunctions();

    // Ties the notes to this lead by its id as text. A lead without an id gives an empty value
    // here.
    GenericDataFetcher::Scope scope;
    scope.fieldId = QStringLiteral("Leads_id");
    scope.valueFieldId = LeadRecord::textOrEmpty(_lead, "id");
    _notes = new ListPageModel(this, QStringLiteral("LeadsNote"), scope);
    // Connected before the loader starts, so its first change of state already reaches the badge
    // and the notes tab.
    connect(_notes, &ListPageModel::stateChanged, this, [this] {
        _showBadge();
        _buildNotesTab();
    });
    // Draws both once for the state before any answer; later redraws come through the signal
    // above.
    _buildNotesTab();
    _showBadge();
    _notes->loader().initialize();
}

LeadsDetailsScreen::~LeadsDetailsScreen()
{
    // Counterpart of the initialize call in the constructor. It stands in the destructor's body,
    // where the child objects still exist; QWidget deletes them only afterwards.
    _notes->loader().dispose();
}

GenericDataFetcher &LeadsDetailsScreen::dataFetcher() const
{
    // Valid only once the constructor has made _notes, which is why the badge is first drawn after
    // that point.
    return _notes->loader();
}

bool LeadsDetailsScreen::showsLoadingPanel() const
{
    // Asks the stack which page is up instead of reading _isLoading, so the answer matches what
    // the user sees.
    return _body->currentWidget() == _loadingPanel;
}

// ---- opening ----

QCoro::Task<> LeadsDetailsScreen::initializeFunctions()
{
    // Kept in the coroutine's frame, so it can still be asked after the screen is destroyed;
    // reading a member through this could not.
    const QPointer<LeadsDetailsScreen> self(this);
    _isLoading = true;
    _body->setCurrentWidget(_loadingPanel);
    // Each starts at once; the awaits below only wait for all of them.
    QCoro::Task<> teams = fetchTeamNames();
    QCoro::Task<> employees = fetchEmployees();
    QCoro::Task<> countries = fetchCountries();
    QCoro::Task<> statuses = fetchStatus();
    QCoro::Task<> fields = initializeFields();
    co_await teams;
    co_await employees;
    co_await countries;
    co_await statuses;
    co_await fields;
    // One check after the last wait is enough, because the waits above touch only local tasks and
    // no member of the screen.
    if (!self)
        co_return;
    _isLoading = false;
    // Built while the loading panel is still up, so the tab appears complete instead of filling in
    // before the user's eyes.
    _buildDetailsTab();
    // The avatars need the employees.
    _buildNotesTab();
    _body->setCurrentWidget(_tabs);
}

QCoro::Task<> LeadsDetailsScreen::initializeFields()
{
    const QPointer<LeadsDetailsScreen> self(this);
    // Each member on its own: one of an unexpected kind leaves only itself empty.
    _isBusiness = Json::isOn(_lead, "is_business");
    _texts.insert(QStringLiteral("organization_name"), LeadRecord::textOrEmpty(_lead, "organization_name"));
    _texts.insert(QStringLiteral("department"), LeadRecord::textOrEmpty(_lead, "department"));
    // Ids are turned into texts because _getSelectedNames compares them with the texts that
    // LabelledDropdown::idOf gives for the list entries.
    _assignTo = LeadRecord::idTexts(_lead, "assign_to");
    _status = LeadRecord::textOrEmpty(_lead, "status");
    // Stays optional, unlike the status: a lead without an assign type is not the same as one
    // whose type is an empty text.
    _assignType = LeadRecord::textOf(_lead, "assign_type");
    _country = LeadRecord::textOrEmpty(_lead, "country");
    // Without a country no request is sent and the province list stays as it was, empty on a first
    // run.
    if (!_country.isEmpty()) {
        co_await fetchProvinces(_country);
        // The wait for the provinces is the only point where the screen can vanish here, so the
        // members below are written after this check.
        if (!self)
            co_return;
    }
    _prov = LeadRecord::textOrEmpty(_lead, "prov");
    // The map keys are the lead's own member names; _buildTextField looks the texts up under the
    // same keys, so a new field has to be added in both places.
    for (const char *key : {"name", "email", "phone", "fax_number", "website", "unit", "branch", "leads_department",
                            "postal", "city", "description"})
        _texts.insert(QLatin1String(key), LeadRecord::textOrEmpty(_lead, key));
    // Emptied first, so that running this again does not list the documents twice.
    _files.clear();
    if (const Json::Array *files = Json::array(_lead, "file")) {
        for (const Json::Value &entry : *files) {
            const QString path = LeadDocuments::pathOf(entry);
            // An entry that yields no path is dropped, as a row for it would have neither a name
            // nor anything to open.
            if (!path.isEmpty())
                _files.append(path);
        }
    }
}

QCoro::Task<> LeadsDetailsScreen::fetchStatus()
{
    // The member pointer tells _lookup which list to replace, so the five look-ups share one body
    // and differ in endpoint, content type flag, target and log text.
    return _lookup(QStringLiteral("getLeadsStatus"), false, &LeadsDetailsScreen::_statuses,
                   QStringLiteral("Error fetching status: "));
}

QCoro::Task<> LeadsDetailsScreen::fetchEmployees()
{
    return _lookup(QStringLiteral("getEmployees"), false, &LeadsDetailsScreen::_employees,
                   QStringLiteral("Error fetching employees: "));
}

QCoro::Task<> LeadsDetailsScreen::fetchTeamNames()
{
    return _lookup(QStringLiteral("getTeamNames"), false, &LeadsDetailsScreen::_teams,
                   QStringLiteral("Error fetching teams: "));
}

QCoro::Task<> LeadsDetailsScreen::fetchCountries()
{
    return _lookup(QStringLiteral("getCountries"), true, &LeadsDetailsScreen::_countries,
                   QStringLiteral("Error fetching countries: "));
}

QCoro::Task<> LeadsDetailsScreen::fetchProvinces(QString countryCode)
{
    // The only look-up with a body: the country code goes along, so the answer holds the provinces
    // of that one country.
    return _lookup(QStringLiteral("getProvinces"), true, &LeadsDetailsScreen::_provinces,
                   QStringLiteral("Error fetching provinces: "),
                   Json::Object{{"countryCode", Json::fromQString(countryCode)}});
}

// The parameters are taken by value on purpose: a coroutine copies them into its frame, while
// references to the callers' temporaries would dangle after the first suspension.
QCoro::Task<> LeadsDetailsScreen::_lookup(QString endpoint, bool sendsContentType,
                                          Json::Array LeadsDetailsScreen::*list, QString errorLine,
                                          std::optional<Json::Object> body)
{
    const QPointer<LeadsDetailsScreen> self(this);
    GetListApi::LookupRequest request;
    request.endpoint = std::move(endpoint);
    request.body = std::move(body);
    request.sendsContentType = sendsContentType;
    const GetListApi::LookupOutcome outcome = co_await GetListApi::lookup(std::move(request));
    // The target list is a member of the screen, so writing to it after the screen is destroyed
    // would touch freed memory.
    if (!self)
        co_return;
    using Kind = GetListApi::LookupOutcome::Kind;
    // Another status keeps the list as it is, without a word.
    if (outcome.kind == Kind::Read)
        this->*list = outcome.items;
    else if (outcome.kind == Kind::Failed || outcome.kind == Kind::WrongShape)
        qCDebug(lcLeadDetails).noquote() << errorLine + outcome.error;
}

// ---- rules ----

QString LeadsDetailsScreen::_getValidStatusValue() const
{
    // Gives the status back only when the loaded list has it. With ids "1" and "2" loaded, a lead
    // with "7" gets the empty text, which selects the first item that _buildStatusDropdown puts
    // in. If the look-up failed, every lead ends there.
    for (const Json::Value &item : _statuses) {
        if (LabelledDropdown::idOf(item) == _status)
            return _status;
    }
    return {};
}

QStringList LeadsDetailsScreen::_getSelectedNames() const
{
    // Only "0" means employees. A lead with "10", any other type or none at all is matched against
    // the teams, as an empty optional never equals "0".
    const Json::Array &items = _assignType == QLatin1String("0") ? _employees : _teams;
    QStringList names;
    // Walks the list and not the chosen ids, so names come in list order and an id without an
    // entry is left out. For ids "7", "3" and "9" and a list holding 3 and 7, the result is the
    // name of 3, then that of 7.
    for (const Json::Value &item : items) {
        const Json::Object *entry = item.if_object();
        if (entry && _assignTo.contains(LabelledDropdown::idOf(item)))
            names.append(LeadRecord::textOrEmpty(*entry, "name"));
    }
    return names;
}

LeadsDetailsScreen::FileIcon LeadsDetailsScreen::_getFileIcon(const QString &fileName)
{
    // Takes what follows the last dot, in lower case: "Offer.PDF" gives "pdf" and "a.tar.gz" gives
    // "gz". Without a dot lastIndexOf is -1, so the cut starts at 0 and the whole name is
    // compared; "notes" then falls through to the general icon.
    const QString extension = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (extension == QLatin1String("pdf"))
        return {MaterialIcon::pictureAsPdf, QColor::fromRgba(0xFFF44336)};
    if (extension == QLatin1String("doc") || extension == QLatin1String("docx"))
        return {MaterialIcon::description, QColor::fromRgba(0xFF2196F3)};
    if (extension == QLatin1String("xls") || extension == QLatin1String("xlsx"))
        return {MaterialIcon::tableChart, QColor::fromRgba(0xFF4CAF50)};
    if (extension == QLatin1String("ppt") || extension == QLatin1String("pptx"))
        return {MaterialIcon::slideshow, QColor::fromRgba(0xFFFF9800)};
    return {MaterialIcon::insertDriveFile, grey};
}

// ---- frame ----

void LeadsDetailsScreen::_buildTabBar()
{
    _tabs = new QTabWidget(_body);
    _tabs->setObjectName(QStringLiteral("tabs"));
    _tabs->setDocumentMode(true);
    _tabs->tabBar()->setExpanding(false);
    _tabs->setStyleSheet(QStringLiteral("QTabWidget::pane { border: none; } QTabWidget::tab-bar { alignment: center; }"
                                        "QTabBar::tab { padding: 10px 16px; border: none; color: #757575; }"
                                        "QTabBar::tab:selected { color: %1; border-bottom: 3px solid %1; }")
                             .arg(ColorManager::mainColor.name()));
    // Stays empty until _buildDetailsTab puts the finished tab in. Its content follows the width
    // of the view, which is why no horizontal bar is needed.
    _detailsScroll = new QScrollArea(_tabs);
    _detailsScroll->setObjectName(QStringLiteral("detailsScroll"));
    _detailsScroll->setWidgetResizable(true);
    _detailsScroll->setFrameShape(QFrame::NoFrame);
    _detailsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _tabs->addTab(_detailsScroll, translated("Models.FaxGroup.details"));
    _notesTab = new QWidget(_tabs);
    _notesTab->setObjectName(QStringLiteral("notesTab"));
    _tabs->addTab(_notesTab, translated("Resources.Labels.notes"));
    // Made without a parent; the tab bar takes it over when it is set as a tab button below.
    _notesBadge = new PlainLabel(QStringLiteral("0"));
    _notesBadge->setObjectName(QStringLiteral("notesBadge"));
    _notesBadge->setAlignment(Qt::AlignCenter);
    _notesBadge->setMinimumWidth(18);
    QFont small = _notesBadge->font();
    small.setPixelSize(11);
    small.setBold(true);
    _notesBadge->setFont(small);
    _notesBadge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 9px;"
                                              " padding: 1px 5px; }")
                                   .arg(ColorManager::mainColor.name()));
    // Index 1 is the notes tab, so both tabs have to be added before this call, and in this order.
    _tabs->tabBar()->setTabButton(1, QTabBar::RightSide, _notesBadge);
    _tabs->setCurrentIndex(0);
}

void LeadsDetailsScreen::_showBadge()
{
    // The rows of the page shown, not the total.
    _notesBadge->setText(QString::number(dataFetcher().rows().size()));
}

// ---- details tab ----

void LeadsDetailsScreen::_buildDetailsTab()
{
    // Expects the lists and the lead's members to be loaded: each part below copies what it shows
    // while it is being built.
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("detailsTab"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    // Puts the parts under each other in the order given. Adding them to the layout makes the new
    // widget their parent, so the builders can return widgets without one.
    const auto stack = [](std::initializer_list<QWidget *> parts) {
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(12);
        for (QWidget *part : parts)
            rows->addWidget(part);
        return content;
    };

    QWidget *businessFields =
        stack({_buildTextField(QStringLiteral("organization_name"), "Models.Leads.organization_name"),
               _buildTextField(QStringLiteral("department"), "Models.Leads.department")});
    businessFields->setObjectName(QStringLiteral("businessFields"));
    businessFields->setVisible(_isBusiness);
    column->addWidget(_buildSection(
        stack({_buildTextField(QStringLiteral("name"), "Models.Leads.name"), _buildBusinessToggle(), businessFields}),
        translated("Resources.Sections.business")));
    column->addWidget(
        _buildSection(stack({_buildStatusDropdown(), _buildAssignTypeDropdown(), _buildAssignToSection()}),
                      translated("Resources.Sections.basic_information")));
    column->addWidget(
        _buildSection(stack({_buildTextField(QStringLiteral("email"), "Models.Leads.email"), _buildPhoneSection(),
                             _buildFaxSection(), _buildTextField(QStringLiteral("website"), "Models.Leads.website")}),
                      translated("Resources.Sections.contact_information")));
    // The keys "leads_department" here and "department" among the business fields carry the same
    // label but are two members of the lead, so they must not be merged.
    column->addWidget(_buildSection(
        stack({_buildTextField(QStringLiteral("unit"), "Models.Leads.unit"),
               _buildTextField(QStringLiteral("branch"), "Models.Leads.branch"),
               _buildTextField(QStringLiteral("leads_department"), "Models.Leads.department"),
               _buildTextField(QStringLiteral("city"), "Models.Leads.city"), _buildCountryDropdown(),
               _buildProvinceDropdown(), _buildTextField(QStringLiteral("postal"), "Models.Leads.postal")}),
        translated("Resources.Sections.address_information")));

    // The whole section is left out when the lead has no further address, whether the member is
    // missing, is no list or is empty.
    const Json::Array *others = Json::array(_lead, "others_address");
    if (others && !others->empty()) {
        auto *addresses = new QWidget;
        auto *rows = new QVBoxLayout(addresses);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(16);
        for (const Json::Value &entry : *others) {
            // An entry that is no object still gets a block, filled from an empty object, so there
            // are as many blocks as entries. All of them share the screen's one ProvinceLookup.
            auto *block = new AddressLeadsViewWidget(entry.is_object() ? entry.get_object() : Json::Object(),
                                                     _provinceLookup, addresses);
            block->setObjectName(QStringLiteral("otherAddress"));
            rows->addWidget(block);
        }
        QWidget *section = _buildSection(addresses, translated("Models.Leads.others_address"));
        section->setObjectName(QStringLiteral("othersAddressSection"));
        column->addWidget(section);
    }
    column->addWidget(
        _buildSection(stack({_buildFilesSection(), _buildDescriptionField()}), translated("Models.Leads.files")));
    column->addStretch();

    // The scroll area becomes the owner and deletes the widget it held before, so pointers into an
    // earlier details tab are invalid from here on.
    _detailsScroll->setWidget(tab);
    _detailsTab = tab;
}

QWidget *LeadsDetailsScreen::_buildSection(QWidget *content, const QString &title)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("section"));
    // Sections share one object name, so the title is kept as a property to tell them apart.
    card->setProperty("title", title);
    card->setStyleSheet(QStringLiteral("QFrame#section { background: white; border: 1px solid %1;"
                                       " border-radius: 12px; }")
                            .arg(ColorManager::gray.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    QLabel *heading = plainLabel(title, card);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    heading->setFont(bold);
    column->addWidget(heading);
    auto *line = new QFrame(card);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(ColorManager::gray.name()));
    column->addWidget(line);
    // The card takes over the content, so a caller must not delete it or put it in a second
    // section.
    content->setParent(card);
    column->addWidget(content);
    return card;
}

QWidget *LeadsDetailsScreen::_buildTextField(const QString &key, const char *labelKey)
{
    // A key that initializeFields has not filled gives an empty text, so a misspelt key shows up
    // as an empty field and not as an error.
    auto *controller = new TextEditingController(_texts.value(key));
    auto *field = new GeneralField::CustomTextFormField(controller, translated(labelKey), {}, false);
    // The field needs the controller when it is constructed, so ownership can only be handed over
    // afterwards; the two are then deleted together.
    controller->setParent(field);
    field->setObjectName(key);
    return field;
}

QWidget *LeadsDetailsScreen::_buildBusinessToggle()
{
    auto *box = new QCheckBox(translated("Models.Leads.is_business"));
    box->setObjectName(QStringLiteral("businessBox"));
    box->setChecked(_isBusiness);
    box->setEnabled(false);
    return box;
}

LabelledDropdown *LeadsDetailsScreen::_buildStatusDropdown()
{
    // The item with the empty id has to be there: it is what _getValidStatusValue selects for an
    // unknown status, and it shows the word for the status itself instead of a status name.
    Json::Array items{Json::Object{{"id", ""}, {"name", Json::fromQString(translated("Models.Leads.status"))}}};
    for (const Json::Value &status : _statuses)
        items.push_back(status);
    return readOnlyDropdown("Models.Leads.status", "status", items, _getValidStatusValue(),
                            MaterialIcon::pixmap(MaterialIcon::flag, 20, ColorManager::mainColor));
}

LabelledDropdown *LeadsDetailsScreen::_buildAssignTypeDropdown()
{
    // The ids are the texts "0" and "10"; the first has to stay in step with _getSelectedNames,
    // which looks among the employees for exactly that value.
    const Json::Array items{
        Json::Object{{"id", "0"}, {"name", Json::fromQString(translated("Resources.Selects.employee"))}},
        Json::Object{{"id", "10"}, {"name", Json::fromQString(translated("Resources.Selects.team"))}}};
    return readOnlyDropdown("Models.Leads.assign_type", "assignType", items, _assignType,
                            MaterialIcon::pixmap(MaterialIcon::group, 20, ColorManager::mainColor));
}

QWidget *LeadsDetailsScreen::_buildAssignToSection()
{
    const QStringList names = _getSelectedNames();
    // When no chosen id is found in the list, the prompt text stands in, so the box is never
    // without a line. This also happens when the look-up for that list failed.
    QLabel *value =
        plainLabel(names.isEmpty() ? translated("Actions.select_assignee") : names.join(QStringLiteral(", ")), nullptr);
    value->setObjectName(QStringLiteral("assignToNames"));
    value->setWordWrap(true);
    return iconBox(MaterialIcon::person, translated("Models.Leads.assign_to"), value, nullptr, "assignToBox");
}

QWidget *LeadsDetailsScreen::_buildPhoneSection()
{
    const QString phone = _texts.value(QStringLiteral("phone"));
    QLabel *value = plainLabel(phone, nullptr);
    value->setObjectName(QStringLiteral("phoneValue"));
    // The action gets the same text that is shown, which is empty when the lead has no phone
    // number.
    return iconBox(MaterialIcon::phone, translated("Models.Leads.phone"), value,
                   new SendSmsUsingNumberWidget(phone, QStringLiteral("lead")), "phoneBox");
}

QWidget *LeadsDetailsScreen::_buildFaxSection()
{
    const QString fax = _texts.value(QStringLiteral("fax_number"));
    QLabel *value = plainLabel(fax, nullptr);
    value->setObjectName(QStringLiteral("faxValue"));
    return iconBox(MaterialIcon::print, translated("Models.Leads.fax_number"), value,
                   new SendFaxUsingNumberWidget(fax, QStringLiteral("leads")), "faxBox");
}

LabelledDropdown *LeadsDetailsScreen::_buildCountryDropdown()
{
    // Unlike the status, the country is passed on as the lead has it, without a check against the
    // loaded list.
    return readOnlyDropdown("Models.Leads.country", "country", _countries, _country, {},
                            translated("Resources.Sections.empty"));
}

LabelledDropdown *LeadsDetailsScreen::_buildProvinceDropdown()
{
    // The items are those fetched for the lead's own country, so the province is offered only
    // beside its neighbours from that country. With no country the list is empty.
    return readOnlyDropdown("Models.Leads.prov", "province", _provinces, _prov, {}, translated("Actions.select"));
}

QWidget *LeadsDetailsScreen::_buildFilesSection()
{
    auto *files = new QWidget;
    files->setObjectName(QStringLiteral("files"));
    auto *column = new QVBoxLayout(files);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel *heading = plainLabel(translated("Models.Leads.files"), files);
    QFont medium = heading->font();
    medium.setWeight(QFont::Medium);
    heading->setFont(medium);
    column->addWidget(heading);
    // An empty list ends the method early with an icon and a text in place of the rows.
    if (_files.isEmpty()) {
        QLabel *mark = MaterialIcon::label(MaterialIcon::attachFile, 48, grey, files);
        mark->setObjectName(QStringLiteral("noFilesIcon"));
        column->addWidget(mark, 0, Qt::AlignHCenter);
        QLabel *empty = plainLabel(translated("Resources.Sections.empty"), files);
        empty->setObjectName(QStringLiteral("noFiles"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
        return files;
    }
    // The rows hold this guard instead of the bare pointer, so a tap handled after the screen is
    // gone does nothing.
    const QPointer<LeadsDetailsScreen> self(this);
    for (const QString &path : std::as_const(_files)) {
        // The path is captured by value: the loop's reference points into _files, which
        // initializeFields may empty and refill while the row still exists.
        column->addWidget(new FileRow(path, [self, path] {
            if (self)
                self->_openFile(path);
        }));
    }
    return files;
}

QWidget *LeadsDetailsScreen::_buildDescriptionField()
{
    auto *place = new QWidget;
    auto *row = new QHBoxLayout(place);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(MaterialIcon::label(MaterialIcon::note, 22, ColorManager::mainColor, place), 0, Qt::AlignTop);
    auto *controller = new TextEditingController(_texts.value(QStringLiteral("description")));
    auto *field = new OutlinedTextField(controller, translated("Models.Leads.description"), {}, false,
                                        GeneralField::look(), true, 4, 0, place);
    // As in _buildTextField, the controller is made first and then given to the field, so both go
    // when the details tab is replaced.
    controller->setParent(field);
    field->setObjectName(QStringLiteral("description"));
    row->addWidget(field, 1);
    return place;
}

void LeadsDetailsScreen::_openFile(const QString &path)
{
    // Uses the storage address read once in the constructor, so a change of it while the screen is
    // open has no effect on its rows.
    LeadDocuments::open(_storageUrl, path);
}
