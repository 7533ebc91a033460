/*
 * Fills the shared lead form with an existing lead and builds the request that updates that
 * record. The constructor shows a progress circle in place of the form and starts
 * initializeFunctions, which awaits four look-ups in turn, has initializeFields copy the lead into
 * the form, then swaps the circle for the form. The lead is kept as it was given: the opening
 * values are read from it, and _request later takes the record id and the old data from it.
 */
#include "modules/leads/leads_edit_screen.h"

#include "core/translations/app_translations.h"
#include "modules/leads/lead_record.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/network/color_manager.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

LeadsEditScreen::LeadsEditScreen(Json::Object lead, QWidget *parent)
    : LeadFormFrame(
          Differences{AppTranslations::tr(QStringLiteral("Resources.Actions.edit")), QStringLiteral("Save"), true},
          parent),
      _lead(std::move(lead))
{
    setObjectName(QStringLiteral("LeadsEditScreen"));
    _initializing = new ProgressCircle(36, 4, ColorManager::mainColor, this);
    _initializing->setObjectName(QStringLiteral("initializing"));
    // The cast relies on the base having installed a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addWidget(_initializing, 1, Qt::AlignCenter);
    _scroll->hide();
    // Not awaited: the constructor returns at the first suspension and the rest runs from the
    // event loop.
    initializeFunctions();
}

QCoro::Task<> LeadsEditScreen::initializeFunctions()
{
    // The screen can be destroyed during any of the awaits, so self is tested after each one
    // before a member is touched.
    const QPointer<LeadsEditScreen> self(this);
    // One after the other; a look-up that fails does not stop the next.
    co_await fetchTeamNames();
    if (!self)
        co_return;
    co_await fetchEmployees();
    if (!self)
        co_return;
    co_await fetchCountries();
    if (!self)
        co_return;
    co_await fetchStatus();
    if (!self)
        co_return;
    initializeFields();
    _isInitializing = false;
    _initializing->hide();
    _scroll->show();
}

void LeadsEditScreen::initializeFields()
{
    _isBusiness = Json::isOn(_lead, "is_business");
    const std::pair<std::string_view, TextEditingController *> texts[] = {
        {"organization_name", _organizationNameController},
        {"department", _departmentController},
        {"name", _nameController},
        {"email", _emailController},
        {"phone", _phoneController},
        {"website", _websiteController},
        {"unit", _unitController},
        {"branch", _branchController},
        {"leads_department", _leadsDepartmentController},
        {"postal", _postalController},
        {"city", _cityController},
        {"description", _descriptionController}};
    for (const auto &[key, controller] : texts)
        controller->setText(LeadRecord::textOrEmpty(_lead, key));
    _assignTo = LeadRecord::idTexts(_lead, "assign_to");
    _status = LeadRecord::textOf(_lead, "status");
    _assignType = LeadRecord::textOf(_lead, "assign_type");
    _country = LeadRecord::textOrEmpty(_lead, "country");
    // Started without waiting, so the form can show before the provinces arrive. _prov is set
    // after the call, so the lead's own value replaces anything the call puts there before
    // returning.
    fetchProvinces(*_country);
    _prov = LeadRecord::textOrEmpty(_lead, "prov");
    // Copies: the lead as loaded stays as it is.
    const Json::Array *files = Json::array(_lead, "file");
    _files = files ? *files : Json::Array();
    if (const Json::Array *addresses = Json::array(_lead, "others_address")) {
        for (const Json::Value &entry : *addresses) {
            // An entry that is not an object still gets a row, read from an empty object: [{…}, 5]
            // gives two rows.
            const Json::Object address = entry.is_object() ? entry.get_object() : Json::Object();
            QStringList rowTexts;
            // The texts go by position, so this order must match what _addAddressRow expects.
            for (const char *key : {"unit", "branch", "department", "city", "postal"})
                rowTexts.append(LeadRecord::textOrEmpty(address, key));
            _addAddressRow(rowTexts, LeadRecord::textOf(address, "country"), LeadRecord::textOf(address, "prov"));
        }
    }
    if (const Json::Array *contacts = Json::array(_lead, "contact_person")) {
        for (const Json::Value &entry : *contacts) {
            const Json::Object contact = entry.is_object() ? entry.get_object() : Json::Object();
            _addContactRow(Leads::ContactPersonWidget::Opening{
                LeadRecord::textOf(contact, "name"), LeadRecord::textOf(contact, "email"),
                LeadRecord::textOf(contact, "title"), LeadRecord::textOf(contact, "phone")});
        }
    }
    _showItems();
    _showFiles();
    _redraw();
}

QCoro::Task<> LeadsEditScreen::editLeads()
{
    // Hands on the task of _save itself; this is no coroutine of its own.
    return _save();
}

QueueRequest LeadsEditScreen::_request(Json::Object body) const
{
    QueueRequest request;
    request.model = LeadRecord::model;
    request.body = std::move(body);
    request.isCreate = false;
    // The id comes from the loaded lead, not from the body.
    request.recordId = Json::fromQString(LeadRecord::textOrEmpty(_lead, "id"));
    request.oldData = _lead;
    return request;
}

void LeadsEditScreen::_queued()
{
    _close();
}
