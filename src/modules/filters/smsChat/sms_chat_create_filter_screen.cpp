/*
 * Sets up the page for an SMS conversation filter with translated texts and turns its fields into
 * the criteria object. The statuses are a fixed list, so they are filled in while the page is
 * built and no look-up runs. The sorting goes out as one entry in "sorting", with defaults
 * standing in for missing choices, and the page closes after a save even when that save failed.
 */
#include "modules/filters/smsChat/sms_chat_create_filter_screen.h"

#include "Api/filter_api.h"
#include "core/translations/app_translations.h"

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// The translations are looked up when a page is built, so a page already open keeps the texts it
// was given.
FilterEditorFrame::Texts texts()
{
    FilterEditorFrame::Texts made;
    made.title = translated("Resources.Actions.add_filter");
    made.nameLabel = made.title;
    made.searchHint = translated("Models.Ticket.text_search");
    made.confirm = translated("Resources.Actions.confirm");
    made.labelAsHint = true;
    made.save = translated("Resources.Actions.save");
    return made;
}

// Only the second text of each pair is translated; the id is kept as written, since it is what the
// saved filter carries. {"10", "Resources.Selects.active"} gives the id "10" and a translated
// name.
QList<ChoiceItem> options(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QList<ChoiceItem> made;
    for (const auto &[id, key] : entries)
        made.append({QLatin1String(id), translated(key)});
    return made;
}

} // namespace

SmsChatCreateFilterScreen::SmsChatCreateFilterScreen(QWidget *parent)
    : FilterEditorFrame(Filter::modelClassName(QStringLiteral("Chatgroup")), Closing::Always, DialogLook::MainColour,
                        texts(), parent)
{
    setObjectName(QStringLiteral("SmsChatCreateFilterScreen"));
    _statuses =
        _buildDropdown(picture(QStringLiteral("assets/icons/filter/status.svg")), translated("Models.FaxGroup.status"));
    _statuses->setItems(statusOptions());
    _direction = _buildDropdownFieldSingleValue(
        picture(QStringLiteral("assets/icons/filter/sorting_type.svg")),
        options({{"asc", "Resources.Selects.ascending"}, {"desc", "Resources.Selects.descending"}}),
        translated("Models.Ticket.sort_type"));
    _sortAttribute = _buildDropdownFieldSingleValue(
        picture(QStringLiteral("assets/icons/filter/sorting_field.svg"), 20),
        options({{"created_at", "Resources.Selects.created_at"}, {"updated_at", "Resources.Selects.updated_at"}}),
        translated("Models.Ticket.sort_by"));
    addSaveButton();
}

QList<ChoiceItem> SmsChatCreateFilterScreen::statusOptions()
{
    return options({{"0", "Resources.Selects.new"},
                    {"10", "Resources.Selects.active"},
                    {"20", "Resources.Selects.finished"},
                    {"30", "Resources.Selects.spam"}});
}

Json::Object SmsChatCreateFilterScreen::criteria() const
{
    Json::Object sorting;
    // The defaults apply separately: choosing only "desc" gives "created_at" with "desc", and
    // choosing nothing gives "created_at" with "asc". The drop-downs still show their hints in
    // that case.
    sorting["attribute"] = Json::fromQString(_sortAttribute->value().value_or(QStringLiteral("created_at")));
    sorting["direction"] = Json::fromQString(_direction->value().value_or(QStringLiteral("asc")));
    Json::Object filter;
    filter["period"] = nullptr;
    filter["search"] = nullptr;
    filter["filters"] = Json::Array{criterion("status", idList(_statuses->selectedIds()))};
    filter["sorting"] = Json::Array{std::move(sorting)};
    return filter;
}
