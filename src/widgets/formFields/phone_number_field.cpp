/*
 * Joins a country button and a text field into one phone input, where the chosen country and the
 * typed digits together decide the check and the reported number. An edit first passes the field's
 * formatter and then reaches _edited, which checks and emits changed; a new country takes the same
 * check and signal through _setCountry. The country list lives in a dialog, and a coroutine waits
 * for the region code of the row that closes it.
 */
#include "widgets/formFields/phone_number_field.h"

#include "platform/alert_dialog.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/network/color_manager.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int listHeight = 360;

// The flag of a region as its two regional-indicator letters.
QString flagOf(const QString &region)
{
    QString flag;
    for (const QChar letter : region) {
        // Works for the capitals A to Z only. In "US", U is 20 past A and gives U+1F1FA, S is 18
        // past A and gives U+1F1F8.
        const char32_t indicator = 0x1F1E6 + (letter.unicode() - u'A');
        // An indicator lies beyond 16 bits and takes two QChars, hence the conversion from UCS-4.
        flag += QString::fromUcs4(&indicator, 1);
    }
    return flag;
}

} // namespace

// A region that PhoneNumbers does not know still gives a country to show: the region string fills
// its first two members and the last is 0.
PhoneNumberField::PhoneNumberField(const QString &region, QWidget *parent)
    : QWidget(parent), _country(PhoneNumbers::country(region).value_or(PhoneNumbers::Country{region, region, 0})),
      _number(new TextEditingController(QString(), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _countryButton = new QToolButton(this);
    _countryButton->setObjectName(QStringLiteral("countryButton"));
    _countryButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _countryButton->setLayoutDirection(Qt::RightToLeft); // the arrow after the text
    _countryButton->setIcon(MaterialIcon::icon(MaterialIcon::keyboardArrowDown, 20, ColorManager::black));
    _countryButton->setAutoRaise(true);
    _countryButton->setCursor(Qt::PointingHandCursor);
    _countryButton->setFixedHeight(64);
    connect(_countryButton, &QToolButton::clicked, this, &PhoneNumberField::_openCountries);
    // Level with the field's box, under its floating label.
    auto *button = new QWidget(this);
    auto *place = new QVBoxLayout(button);
    place->setContentsMargins(0, 8, 0, 0);
    place->addWidget(_countryButton);
    row->addWidget(button, 0, Qt::AlignTop);

    // No length limit and so no counter: the country decides what is valid.
    _field = new OutlinedTextField(
        _number, label,
        [this](const QString &) {
            // Ignores the text passed in and reads the country and the controller at the time of
            // the check, so a change of country needs no new validator. No value means valid.
            return PhoneNumbers::isValid(_country.region, nationalNumber()) ? std::nullopt
                                                                            : std::optional<QString>(invalidText);
        },
        true, GeneralField::look(), false, 1, 0);
    _field->setObjectName(QStringLiteral("phoneNumber"));
    _field->setInputFormatters({[](const QString &, const QString &edited) { return PhoneNumbers::digitsOf(edited); }});
    _field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Runs after the field has kept the formatted text.
    connect(_field->lineEdit(), &QLineEdit::textEdited, this, &PhoneNumberField::_edited);
    row->addWidget(_field, 1);
    _showCountry();
}

QLineEdit *PhoneNumberField::lineEdit() const
{
    return _field->lineEdit();
}

QString PhoneNumberField::nationalNumber() const
{
    return _number->text();
}

QString PhoneNumberField::completeNumber() const
{
    return PhoneNumbers::completeNumber(_country, nationalNumber());
}

QString PhoneNumberField::errorText() const
{
    return _field->errorText();
}

void PhoneNumberField::_showCountry()
{
    _countryButton->setText(flagOf(_country.region) + QStringLiteral("  ") + _country.dialCode());
    _countryButton->setToolTip(_country.name);
}

void PhoneNumberField::_edited()
{
    // Set before _check, which does nothing without it. QLineEdit emits textEdited for the user's
    // edits and not for setText, so text set by code does not count as typing.
    _typed = true;
    _check();
    emit changed(completeNumber());
}

void PhoneNumberField::_check()
{
    // Keeps an untouched field free of an error when only the country changes.
    if (_typed)
        _field->validate();
}

void PhoneNumberField::_setCountry(const PhoneNumbers::Country &country)
{
    // Stored first, since the button text, the validator and completeNumber all read it. The
    // signal goes out even when the same country is picked again.
    _country = country;
    _showCountry();
    _check();
    emit changed(completeNumber());
}

void PhoneNumberField::_fillCountries(const QString &text)
{
    if (!_list)
        return;
    _list->clear();
    for (const PhoneNumbers::Country &country : PhoneNumbers::search(text)) {
        auto *item = new QListWidgetItem(flagOf(country.region) + QStringLiteral("  ") + country.name +
                                         QStringLiteral("  ") + country.dialCode());
        // The row carries its region code, because a search rebuilds the rows and their positions
        // change.
        item->setData(Qt::UserRole, country.region);
        _list->addItem(item);
    }
}

void PhoneNumberField::_openCountries()
{
    Navigator *navigator = Navigator::of(this);
    // A list that is still open blocks a second dialog.
    if (!navigator || _list)
        return;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *search = new QLineEdit(content);
    search->setObjectName(QStringLiteral("countrySearch"));
    search->setPlaceholderText(searchHint);
    search->addAction(MaterialIcon::icon(MaterialIcon::search, 20, ColorManager::gray), QLineEdit::LeadingPosition);
    search->setClearButtonEnabled(true);
    column->addWidget(search);
    auto *list = new QListWidget(content);
    list->setObjectName(QStringLiteral("countryList"));
    list->setFixedHeight(listHeight);
    list->setMinimumWidth(320);
    column->addWidget(list);
    auto *dialog = new AlertDialog(nullptr, content, {}, {});
    dialog->setObjectName(QStringLiteral("countryDialog"));
    // Both pointers must be set before the first fill, as _fillCountries returns without a list.
    // That fill is made by hand because textChanged comes only with a change.
    _search = search;
    _list = list;
    _fillCountries(QString());
    connect(search, &QLineEdit::textChanged, this, &PhoneNumberField::_fillCountries);
    // With the dialog as context the connection ends when the dialog does, so the plain dialog
    // pointer in the lambda stays valid.
    connect(list, &QListWidget::itemClicked, dialog,
            [navigator = QPointer<Navigator>(navigator), dialog](QListWidgetItem *item) {
                if (navigator)
                    navigator->close(dialog, item->data(Qt::UserRole));
            });
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    // Takes parameters instead of captures: a coroutine keeps copies of its parameters, while the
    // captures of this temporary lambda would be gone after the first suspension.
    [](QPointer<PhoneNumberField> self, QPointer<Navigator> navigator, QWidget *dialog,
       RouteOptions options) -> QCoro::Task<> {
        const QVariant chosen = co_await navigator->push(dialog, options);
        if (!self)
            co_return;
        // The field may have been destroyed during the wait, hence the check above. Clearing the
        // pointers lets the button open the list again, and a result that names no known region
        // leaves the country as it was.
        self->_search = nullptr;
        self->_list = nullptr;
        if (const std::optional<PhoneNumbers::Country> country = PhoneNumbers::country(chosen.toString()))
            self->_setCountry(*country);
    }(this, navigator, dialog, options);
}
