/*
 * Builds an editable address block and keeps its country and province in step. Choosing a country
 * tells the owner, clears the province and its list, and starts a look-up whose answer refills the
 * province drop-down. The _lookup counter, shared by chooseCountry and _fetchProvinces, marks
 * older answers as stale. The constructor only builds the widgets; a derived class starts the
 * first look-up through getCountries.
 */
#include "widgets/address/address_editor.h"

#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QPointer>

AddressEditor::AddressEditor(const Layout &layout, Json::Array countries, std::optional<QString> country,
                             std::optional<QString> province, AddressCallbacks callbacks, QWidget *parent)
    : QWidget(parent), _countries(std::move(countries)), _country(std::move(country)), _province(std::move(province)),
      _callbacks(std::move(callbacks))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const AddressField &field : layout.beforeCountry)
        _addField(column, field);
    _countryField = new AddressDropdown(AppTranslations::tr(layout.countryKey),
                                        [this](const QString &value) { chooseCountry(value); });
    _countryField->setObjectName(QStringLiteral("country"));
    _countryField->setItems(_countries, _country);
    column->addWidget(_countryField);
    column->addSpacing(16);
    _provinceField = new AddressDropdown(AppTranslations::tr(layout.provinceKey),
                                         [this](const QString &value) { chooseProvince(value); });
    _provinceField->setObjectName(QStringLiteral("province"));
    _provinceField->setItems(_provinces, _province);
    column->addWidget(_provinceField);
    column->addSpacing(16);
    for (const AddressField &field : layout.afterProvince)
        _addField(column, field);
    _delete = new QPushButton(AppTranslations::tr(QStringLiteral("Resources.Actions.delete")));
    _delete->setObjectName(QStringLiteral("delete"));
    _delete->setCursor(Qt::PointingHandCursor);
    _delete->setStyleSheet(layout.deleteStyle);
    QFont font = _delete->font();
    font.setPixelSize(14);
    font.setBold(true);
    _delete->setFont(font);
    connect(_delete, &QPushButton::clicked, this, [this] {
        if (_callbacks.onDelete)
            _callbacks.onDelete();
    });
    column->addWidget(_delete);
    column->addSpacing(16);
}

void AddressEditor::_addField(QVBoxLayout *column, const AddressField &field)
{
    // An address is never invalid.
    column->addWidget(new GeneralField::CustomTextFormField(
        field.controller, AppTranslations::tr(field.labelKey), [](const QString &) { return std::optional<QString>(); },
        true));
    column->addSpacing(8);
}

QCoro::Task<> AddressEditor::getCountries(std::optional<Json::Array> initialProvinces)
{
    if (initialProvinces)
        _setProvinces(std::move(*initialProvinces));
    // The province is not reset here, unlike in chooseCountry, so one given at construction is
    // still passed to the drop-down along with the fetched list.
    if (_country && !_country->isEmpty())
        co_await _fetchProvinces(*_country);
}

void AddressEditor::setCountries(Json::Array countries)
{
    _countries = std::move(countries);
    _countryField->setItems(_countries, _country);
}

void AddressEditor::chooseCountry(const QString &value)
{
    // The owner hears of the new country first and then of the cleared province. Both calls come
    // before the fields change, so country() read inside a callback still gives the old choice.
    if (_callbacks.countryChanged)
        _callbacks.countryChanged(value);
    if (_callbacks.provinceChanged)
        _callbacks.provinceChanged(std::nullopt);
    _country = value;
    _province.reset();
    // Counted up here as well as in _fetchProvinces: an empty country starts no look-up, yet the
    // answer to an earlier one must still be dropped.
    ++_lookup;
    _setProvinces({});
    if (!value.isEmpty())
        _fetchProvinces(value);
}

void AddressEditor::chooseProvince(const QString &value)
{
    if (_callbacks.provinceChanged)
        _callbacks.provinceChanged(value);
    _province = value;
}

void AddressEditor::_setProvinces(Json::Array provinces)
{
    _provinces = std::move(provinces);
    _provinceField->setItems(_provinces, _province);
}

// The country is taken by value so that the coroutine keeps its own copy while it waits.
QCoro::Task<> AddressEditor::_fetchProvinces(QString country)
{
    QPointer<AddressEditor> self(this);
    const int lookup = ++_lookup;
    Json::Array provinces = co_await GetListApi::fetchProvinces(nullptr, country);
    // The block may be gone after the wait, so self is tested before _lookup is read. If look-ups
    // 1 and 2 are both under way, _lookup is 2 and answer 1 is dropped, whichever arrives first.
    if (!self || lookup != _lookup)
        co_return;
    _setProvinces(std::move(provinces));
    emit provincesLoaded();
}
