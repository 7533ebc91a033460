/*
 * Builds the form that starts an SMS conversation and keeps its widgets in step with a small
 * state: organisation phone, client type, client phone, whether the message is empty, and whether
 * a send is running. Picks and list answers change that state and then call _showChoices or
 * _showSendButton, which redraw from it. Each phone list is loaded twice on opening, from the
 * store and from the server, and tickets keep a late older answer from replacing a newer one.
 * Sending locks the form's button until the server answers, then closes the screen or shows an
 * error bar.
 */
#include "modules/fax_sms/smschat_create_screen.h"

#include "Api/sync_stream_manager.h"
#include "core/translations/app_translations.h"
#include "platform/material_icon.h"
#include "platform/picture_label_button.h"
#include "platform/progress_circle.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/form_page.h"
#include "shared/network/color_manager.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/phone_number_field.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Must equal the id of the last entry in clientTypes; _showChoices compares it with the chosen
// type to decide on the typed number field.
const QString manualType = QStringLiteral("manual");
// The message field grows with its text up to this many lines and keeps that height beyond them.
constexpr int maxMessageLines = 12;
constexpr int entryWidth = 200;

// The client drop-downs in their order: the client type, its list and its label.
struct ClientField {
    // Must equal an id in clientTypes, since the chosen id is compared with it to find the
    // drop-down to show.
    const char *type;
    SmsPhoneLists::List list;
    const char *label;
};
// The position in this table is also the position in _clientDropdowns, which has room for four, so
// a further row needs a larger array in the header.
constexpr ClientField clientFields[] = {
    {"customer", SmsPhoneLists::List::Customers, "Resources.Labels.customers"},
    {"lead", SmsPhoneLists::List::Leads, "Resources.Labels.leads"},
    {"vendor", SmsPhoneLists::List::Vendors, "Resources.Labels.vendors"},
    {"contact", SmsPhoneLists::List::Contacts, "Resources.Labels.service_contacts"},
};

QPixmap fieldIcon(MaterialIcon::Glyph glyph)
{
    return MaterialIcon::pixmap(glyph, 24, ColorManager::mainColor);
}

QString sendButtonStyle()
{
    // The disabled colour is the same blue-print colour at 30 % opacity; it is written with
    // HexArgb because the plain name() leaves the alpha out.
    QColor pale = ColorManager::mainColorDark;
    pale.setAlphaF(0.3f);
    return QStringLiteral("QPushButton { background: %1; border: none; border-radius: 12px; }"
                          "QPushButton:disabled { background: %2; }")
        .arg(ColorManager::mainColorDark.name(), pale.name(QColor::HexArgb));
}

} // namespace

// The labels are translated on every call, so the result follows the translations in force at that
// moment.
Json::Array SmschatCreateScreen::clientTypes()
{
    Json::Array types;
    for (const auto &[id, label] :
         {std::pair{"customer", "Resources.Selects.customers"}, std::pair{"lead", "Resources.Selects.leads"},
          std::pair{"vendor", "Resources.Selects.vendors"}, std::pair{"contact", "Resources.Selects.contacts"},
          std::pair{"manual", "Resources.Selects.manual"}})
        types.push_back(
            Json::Object{{"id", id}, {"name", Json::fromQString(AppTranslations::tr(QLatin1String(label)))}});
    return types;
}

// Public and static because the details screen shows the same bar when a reply fails.
SnackBar SmschatCreateScreen::failedBar()
{
    return {QStringLiteral("Failed to send the SMS. Please try again."), ColorManager::red, 3s};
}

// Builds all widgets before starting any load, because an answer runs _showChoices, which touches
// every drop-down and the send button. The coroutines are started without being awaited and go on
// after the constructor returns.
SmschatCreateScreen::SmschatCreateScreen(std::optional<QString> clientPhone, std::optional<QString> clientType,
                                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SmschatCreateScreen"));
    // A QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("SmschatCreateScreen { background: white; }"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // noteBar hands its close button back through _close, so it has to run before the connect
    // below.
    page->addWidget(FormPage::noteBar(this, QStringLiteral("New Sms Chat"), &_close));
    connect(_close, &QToolButton::clicked, this, [this] { AppBarParts::closeRouteOf(this); });

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("smsForm"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    scroll->setWidget(content);
    page->addWidget(scroll, 1);

    _orgDropdown = _buildDropdownField(fieldIcon(MaterialIcon::phone),
                                       AppTranslations::tr(QStringLiteral("Models.FaxGroup.org_number")),
                                       [this](const QString &phone) {
                                           _orgPhone = phone;
                                           _showChoices();
                                       });
    _orgDropdown->setObjectName(QStringLiteral("orgPhone"));
    column->addWidget(_orgDropdown);
    _typeDropdown = _buildDropdownField(fieldIcon(MaterialIcon::people),
                                        AppTranslations::tr(QStringLiteral("Resources.Placeholder.client_type")),
                                        [this](const QString &type) { _chooseType(type); });
    _typeDropdown->setObjectName(QStringLiteral("clientType"));
    _typeDropdown->setItems(clientTypes(), std::nullopt);
    column->addWidget(_typeDropdown);

    // Holds the four client drop-downs, of which at most one is shown, and later the typed number
    // field, so that either appears in the same place between the type and the message.
    _clientSlot = new QVBoxLayout;
    _clientSlot->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < std::size(clientFields); ++i) {
        LabelledDropdown *dropdown = _buildDropdownField(fieldIcon(MaterialIcon::person),
                                                         AppTranslations::tr(QLatin1String(clientFields[i].label)),
                                                         [this](const QString &phone) {
                                                             _clientPhone = phone;
                                                             _showSendButton();
                                                         });
        dropdown->setObjectName(QLatin1String(clientFields[i].type) + QStringLiteral("Phones"));
        // Hidden explicitly, because clientDropdown tells the shown one by isHidden.
        dropdown->hide();
        _clientSlot->addWidget(dropdown);
        _clientDropdowns[i] = dropdown;
    }
    column->addLayout(_clientSlot);

    _message = _buildMessageInputField();
    column->addWidget(_message);
    // Gives the empty field its first height, since textChanged has not fired yet.
    _fitMessage();

    _send = pictureLabelButton(MaterialIcon::pixmap(MaterialIcon::send, 20, ColorManager::white),
                               QStringLiteral("Send SMS"), 16, QMargins(24, 12, 24, 12), content);
    _send->setObjectName(QStringLiteral("sendButton"));
    _send->setCursor(Qt::PointingHandCursor);
    _send->setStyleSheet(sendButtonStyle());
    connect(_send, &QPushButton::clicked, this, [this] { sendMessage(); });
    column->addWidget(_send);
    _progress = new ProgressCircle(36, 4, ColorManager::mainColorDark, content);
    _progress->setObjectName(QStringLiteral("sending"));
    _progress->hide();
    column->addWidget(_progress, 0, Qt::AlignHCenter);
    column->addStretch();

    // The stored copies first, then the server's; neither waits for the other.
    for (List list : SmsPhoneLists::all)
        _loadCachedList(list);
    _listenForPhoneUpdates();
    // Each fetch starts after the stored read of its list and so holds the higher ticket. With
    // read 1 and fetch 2, a read that ends last is dropped, as 1 is below the shown 2.
    fetchCustomers();
    fetchLeads();
    fetchOrgPhones();
    fetchVendors();
    fetchContacts();
    // The preset values are set directly and not through _chooseType, which would clear the phone.
    _clientType = std::move(clientType);
    _clientPhone = std::move(clientPhone);
    _showChoices();
}

// sendMessage tests this again before it dereferences both numbers, so the rule must keep
// requiring them.
bool SmschatCreateScreen::canSend() const
{
    return _orgPhone && _clientPhone && _clientType && !_messageEmpty;
}

LabelledDropdown *SmschatCreateScreen::clientDropdown() const
{
    // isHidden reflects the drop-down's own setting, so the answer is right even while the whole
    // screen is not on display; isVisible would be false then.
    for (LabelledDropdown *dropdown : _clientDropdowns) {
        if (!dropdown->isHidden())
            return dropdown;
    }
    return nullptr;
}

QCoro::Task<> SmschatCreateScreen::_loadCachedList(List list)
{
    const QPointer<SmschatCreateScreen> self(this);
    // The ticket is drawn before the wait, so it marks when the read began and not when it ended.
    const int ticket = _answers[std::size_t(list)].start();
    std::optional<QList<Json::Object>> rows = co_await SmsPhoneLists::readStored(list);
    if (self && rows)
        _take(list, ticket, std::move(*rows));
}

void SmschatCreateScreen::_listenForPhoneUpdates()
{
    connect(&SyncStreamManager::instance(), &SyncStreamManager::dataUpdates, this, [this](const Json::Object &event) {
        // refetchedBy returns lists from all only, so the index into the five-element arrays stays
        // in range. The connection ends with the screen, its context object.
        if (const std::optional<List> list = SmsPhoneLists::refetchedBy(event))
            _fetch(*list);
    });
}

// Fetches one list, shows it and then stores it. A failed fetch leaves both the shown rows and the
// stored copy as they were.
QCoro::Task<> SmschatCreateScreen::_fetch(List list)
{
    const QPointer<SmschatCreateScreen> self(this);
    const int ticket = _answers[std::size_t(list)].start();
    std::optional<QList<Json::Object>> rows = co_await SmsPhoneLists::fetch(list);
    // self is tested first because _take uses members. _take gets a copy of the rows, as the
    // originals are still needed for the store; a dropped answer is not stored either, so it
    // cannot overwrite newer rows there.
    if (!self || !rows || !_take(list, ticket, *rows))
        co_return;
    // No member is used from here on, so the write can finish after the screen is gone.
    co_await SmsPhoneLists::store(list, std::move(*rows));
}

bool SmschatCreateScreen::_take(List list, int ticket, QList<Json::Object> rows)
{
    // The list's number is the index: Customers is 0 and Organisation 4. Employees would be 5,
    // past the end, and must not be passed here.
    if (!_answers[std::size_t(list)].take(ticket))
        return false;
    _phones[std::size_t(list)] = std::move(rows);
    _showChoices();
    return true;
}

LabelledDropdown *SmschatCreateScreen::_buildDropdownField(const QPixmap &icon, const QString &label,
                                                           std::function<void(const QString &)> onChanged)
{
    LabelledDropdown::Options options;
    options.icon = icon;
    return new LabelledDropdown(label, std::move(onChanged), options);
}

QPlainTextEdit *SmschatCreateScreen::_buildMessageInputField()
{
    auto *field = new QPlainTextEdit;
    field->setObjectName(QStringLiteral("message"));
    field->setPlaceholderText(AppTranslations::tr(QStringLiteral("Models.SmsForm.message")));
    // Tab leaves the field instead of typing a tab character.
    field->setTabChangesFocus(true);
    field->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1.5px solid %1; border-radius: 8px; padding: 8px; "
                                        "background: white; color: black; }")
                             .arg(ColorManager::primaryBTNColorYellow.name()));
    // _message is assigned only when this method returns, so the text must not be changed between
    // this connect and the return. _messageEmpty is updated before _showSendButton, which reads it
    // through canSend.
    connect(field, &QPlainTextEdit::textChanged, this, [this] {
        _messageEmpty = _message->toPlainText().isEmpty();
        _fitMessage();
        _showSendButton();
    });
    return field;
}

void SmschatCreateScreen::_fitMessage()
{
    // The document of a QPlainTextEdit gives its height in lines, not pixels. With a line spacing
    // of 16, a document margin of 4 and no contents margins, 3 lines give 48 + 8 + 16 = 72 pixels;
    // 20 lines are counted as 12.
    const int lines = std::clamp(int(_message->document()->size().height()), 1, maxMessageLines);
    const QMargins margins = _message->contentsMargins();
    _message->setFixedHeight(lines * _message->fontMetrics().lineSpacing() +
                             int(_message->document()->documentMargin() * 2) + margins.top() + margins.bottom() + 16);
}

void SmschatCreateScreen::_chooseType(const QString &type)
{
    // A phone belongs to the type it was picked under, so it is dropped before the new type is
    // shown and sending stays off until another is chosen.
    _clientPhone.reset();
    _clientType = type;
    // A new type starts with an empty number field.
    if (_phoneField) {
        // deleteLater acts only once the event loop runs, so the field is hidden now. Clearing the
        // pointer lets _showChoices make a fresh one if the type is manual again.
        _phoneField->hide();
        _phoneField->deleteLater();
        _phoneField = nullptr;
    }
    _showChoices();
}

// Reduces the records to id and clipped name for display; _phones keeps the full names.
void SmschatCreateScreen::_setEntries(LabelledDropdown *dropdown, const QList<Json::Object> &entries,
                                      const std::optional<QString> &value)
{
    Json::Array items;
    for (const Json::Object &entry : entries) {
        items.push_back(
            Json::Object{{"id", Json::fromQString(LabelledDropdown::idOf(Json::Value(entry)))},
                         {"name", Json::fromQString(dropdown->clippedName(Json::text(entry, "name"), entryWidth))}});
    }
    dropdown->setItems(items, value);
}

void SmschatCreateScreen::_showChoices()
{
    _setEntries(_orgDropdown, phones(List::Organisation), _orgPhone);
    _typeDropdown->setValue(_clientType);
    // Every client drop-down is refilled, but the phone goes to the one of the chosen type. With
    // "lead" the second is shown with _clientPhone and the other three are hidden without a value;
    // with "manual" or no type all four are hidden.
    for (std::size_t i = 0; i < std::size(clientFields); ++i) {
        const bool shown = _clientType == QLatin1String(clientFields[i].type);
        _setEntries(_clientDropdowns[i], phones(clientFields[i].list), shown ? _clientPhone : std::nullopt);
        _clientDropdowns[i]->setVisible(shown);
    }
    // The field is made once per choice of type. List answers also run this method, and the test
    // on _phoneField keeps them from replacing a field the user is typing in.
    if (_clientType == manualType && !_phoneField) {
        _phoneField = new PhoneNumberField(QStringLiteral("US"));
        connect(_phoneField, &PhoneNumberField::changed, this, [this](const QString &number) {
            _clientPhone = number;
            _showSendButton();
        });
        _clientSlot->addWidget(_phoneField);
    }
    _showSendButton();
}

// The button and the progress circle take turns: one of them is hidden whenever the other is
// shown.
void SmschatCreateScreen::_showSendButton()
{
    _send->setEnabled(canSend());
    _send->setVisible(!_sending);
    _progress->setVisible(_sending);
}

QCoro::Task<> SmschatCreateScreen::sendMessage()
{
    // The keyboard or another caller can get here without the button, so the rule is checked again
    // and a second send is refused while one runs.
    if (_sending || !canSend())
        co_return;
    const QPointer<SmschatCreateScreen> self(this);
    _sending = true;
    _showSendButton();
    // The values are copied before the wait, since the fields stay editable while the message is
    // on its way.
    const QString from = *_clientPhone;
    const QString to = *_orgPhone;
    const QString text = _message->toPlainText();
    const bool sent = co_await SmsPhoneLists::sendFirstMessage(from, to, text);
    // The screen can be closed during the wait; after that no member may be touched.
    if (!self)
        co_return;
    _sending = false;
    _showSendButton();
    // A refused or failed send keeps everything typed for another try.
    if (!sent) {
        Messenger::show(nullptr, failedBar());
        co_return;
    }
    AppBarParts::closeRouteOf(this);
}
