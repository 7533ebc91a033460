/*
 * Shows one delivery as a painted card and carries out the actions offered on it: edit, stop or
 * play a recurrence, mark as delivered, cancel. The widgets are built once, and a refresh pours
 * the parsed delivery and its raw row into them, so one card can be given another delivery. The
 * parsed form feeds the display, while the raw row supplies the record id and old data for
 * requests, so both must describe the same record. Changes to a record go to the outbox through
 * coroutines; photos are uploaded first, and their addresses travel in the queued body. The card
 * can be destroyed during any wait, so a coroutine that touches it afterwards checks a guarded
 * pointer first.
 */
#include "modules/deliveries/widgets/delivery_card.h"

#include "Api/api_client.h"
#include "core/translations/app_translations.h"
#include "modules/deliveries/delivery_control_form_screen.h"
#include "modules/deliveries/widgets/delivery_card_parts.h"
#include "modules/deliveries/widgets/delivery_glyphs.h"
#include "platform/alert_dialog.h"
#include "platform/navigator.h"
#include "shared/components/navigation.h"
#include "shared/local/cache_helper.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/messenger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDeliveryCard, "orvane.deliveries.card")

using namespace std::chrono_literals;

namespace {

// fromRgba reads 0xAARRGGBB, so the leading FF means fully opaque.
const QColor plainBar = QColor::fromRgba(0xFF323232);
const QColor green = QColor::fromRgba(0xFF4CAF50);
const QColor textGrey = QColor::fromRgba(0xFF757575);
const QColor lightBlue = QColor::fromRgba(0xFFE3F2FD);
const QColor darkBlue = QColor::fromRgba(0xFF0D47A1);
constexpr int longPressMs = 500;
// The longest side, in pixels, that a photo keeps for upload; smaller photos are not enlarged.
constexpr int photoSide = 1080;
constexpr int photoQuality = 85;

QColor tinted(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// An icon before a text, in a row of the card's own layout: a list of cards
// is lighter without a widget around each row.
QHBoxLayout *iconRow(MaterialIcon::Glyph glyph, QWidget *text, QWidget *card)
{
    // The layout starts without a parent and belongs to the column once added there. A layout does
    // not own its widgets, which is why the icon is given the card as parent.
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Top alignment keeps the icon beside the first line when the text is taller than it.
    layout->addWidget(MaterialIcon::label(glyph, 16, textGrey, card), 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return layout;
}

// The record id the outbox is given: the row's "id" as text.
Json::Value recordIdOf(const Json::Object &row)
{
    const Json::Value *id = row.if_contains("id");
    // A row without an id and a row whose id is null both give a null id, not an empty text.
    if (!id || id->is_null())
        return Json::Value(nullptr);
    return Json::Value(Json::mapText(*id));
}

// The part after the last slash, as the messages name a photo: "/tmp/a.jpg" gives "a.jpg", and a
// path without a slash comes back whole.
QString baseName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

// Builds the widgets before filling them, since _show() writes into labels and buttons that
// _build() creates. The long press callback may be empty and is fixed for the life of the card;
// setDelivery() does not replace it.
DeliveryCard::DeliveryCard(Delivery delivery, Json::Object deliveryMap, bool isMaster,
                           std::function<void()> onLongPress, QWidget *parent)
    : QWidget(parent), _delivery(std::move(delivery)), _deliveryMap(std::move(deliveryMap)), _isMaster(isMaster),
      _onLongPress(std::move(onLongPress)), _longPress(new QTimer(this))
{
    setObjectName(QStringLiteral("deliveryCard"));
    setCursor(Qt::PointingHandCursor);
    _longPress->setSingleShot(true);
    _longPress->setInterval(longPressMs);
    connect(_longPress, &QTimer::timeout, this, [this] {
        // Set before the callback runs, so that the release ending this press does not open the
        // details as well.
        _longPressed = true;
        if (_onLongPress)
            _onLongPress();
    });
    _build();
    _show();
}

// Gives an existing card another delivery without rebuilding its fixed widgets. The record and its
// raw row must belong together, because the text is drawn from one and requests are made from the
// other. The busy flags are left alone: an action still running keeps its button busy.
void DeliveryCard::setDelivery(Delivery delivery, Json::Object deliveryMap, bool isMaster)
{
    _delivery = std::move(delivery);
    _deliveryMap = std::move(deliveryMap);
    _isMaster = isMaster;
    _show();
}

// Creates the widgets that last as long as the card; to be called once. Only texts that do not
// depend on the delivery are set here, the rest comes from _show(). The quick action tiles are the
// exception: their row is left empty for _rebuildQuickActions().
void DeliveryCard::_build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    _typeChip = new DeliveryPill(this);
    _typeChip->setObjectName(QStringLiteral("typeChip"));
    top->addWidget(_typeChip);
    top->addStretch(1);
    _todayBadge = _buildTodayIndicator();
    top->addWidget(_todayBadge);
    _statusChip = new DeliveryPill(this);
    _statusChip->setObjectName(QStringLiteral("statusChip"));
    top->addWidget(_statusChip);
    column->addLayout(top);

    auto *name = new DeliveryCardText(1, this);
    name->setObjectName(QStringLiteral("receiverName"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(16);
    nameFont.setBold(true);
    name->setFont(nameFont);
    _name = name;
    column->addWidget(_name);

    _phone = deliveryLabel(QString(), this, 13, textGrey);
    _phone->setObjectName(QStringLiteral("receiverPhone"));
    column->addLayout(iconRow(MaterialIcon::phone, _phone, this));
    auto *address = new DeliveryCardText(2, this);
    address->setObjectName(QStringLiteral("receiverAddress"));
    QFont addressFont = address->font();
    addressFont.setPixelSize(13);
    address->setFont(addressFont);
    QPalette greyText = address->palette();
    greyText.setColor(QPalette::WindowText, textGrey);
    address->setPalette(greyText);
    _address = address;
    column->addLayout(iconRow(DeliveryGlyphs::locationOn, _address, this));

    auto *box = new DeliveryBox(QColor::fromRgba(0xFFF7F7F9), QColor::fromRgba(0xFFE6E6EA), this);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 10, 12, 10);
    boxRow->setSpacing(12);
    // An icon spanning two rows with a small label over its value. The icon and label are children
    // of the box, as the value already is, because the grid only arranges them.
    const auto boxColumn = [box](MaterialIcon::Glyph glyph, const QString &label, QLabel *value) {
        auto *grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(2);
        grid->addWidget(MaterialIcon::label(glyph, 16, ColorManager::mainColor, box), 0, 0, 2, 1, Qt::AlignTop);
        grid->addWidget(deliveryLabel(label, box, 11, textGrey), 0, 1);
        grid->addWidget(value, 1, 1);
        grid->setColumnStretch(1, 1);
        return grid;
    };
    _date = deliveryLabel(QString(), box, 13, ColorManager::black, true);
    _date->setObjectName(QStringLiteral("scheduledDate"));
    _receiverFirstName = deliveryLabel(QString(), box, 13, ColorManager::black, true);
    _receiverFirstName->setObjectName(QStringLiteral("receiverFirstName"));
    boxRow->addLayout(boxColumn(MaterialIcon::calendarToday, deliveryText("Models.Delivery.scheduled_at"), _date), 1);
    boxRow->addLayout(boxColumn(MaterialIcon::person, deliveryText("Models.Delivery.receiver"), _receiverFirstName), 1);
    column->addWidget(box);

    // The badge and quick actions share one parent, so hiding it for a card that is not a master
    // removes both from the column at once.
    _masterArea = new QWidget(this);
    auto *master = new QVBoxLayout(_masterArea);
    master->setContentsMargins(0, 0, 0, 0);
    master->setSpacing(8);
    _recurrenceBadge = new DeliveryPill(_masterArea);
    _recurrenceBadge->setObjectName(QStringLiteral("recurrenceBadge"));
    master->addWidget(_recurrenceBadge, 0, Qt::AlignLeading);
    _quickActions = new QWidget(_masterArea);
    _quickActions->setObjectName(QStringLiteral("quickActions"));
    auto *quickRow = new QHBoxLayout(_quickActions);
    quickRow->setContentsMargins(0, 0, 0, 0);
    quickRow->setSpacing(8);
    master->addWidget(_quickActions);
    column->addWidget(_masterArea);

    // Takes up spare height, so the delivery buttons stay at the bottom edge when the card is
    // taller than its content.
    column->addStretch(1);
    _actions = new QWidget(this);
    auto *actionRow = new QHBoxLayout(_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    _deliveredButton =
        new DeliveryTintButton(MaterialIcon::check, deliveryText("Resources.Labels.delivered"), green, false, this);
    _deliveredButton->setObjectName(QStringLiteral("deliveredButton"));
    connect(_deliveredButton, &QAbstractButton::clicked, this, [this] { _showImageUploadSheet(); });
    _cancelButton = new DeliveryTintButton(MaterialIcon::cancel, deliveryText("Resources.Actions.cancel"),
                                           ColorManager::red, false, this);
    _cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on after its
    // handle is gone.
    connect(_cancelButton, &QAbstractButton::clicked, this, [this] { _confirmAndCancel(); });
    actionRow->addWidget(_deliveredButton, 1);
    actionRow->addWidget(_cancelButton, 1);
    column->addWidget(_actions);
}

QWidget *DeliveryCard::_buildTodayIndicator()
{
    auto *badge = new DeliveryPill(this);
    badge->setObjectName(QStringLiteral("todayBadge"));
    badge->set(AppTranslations::tr(QStringLiteral("Widgets.Calendar.today")), Qt::white, green);
    return badge;
}

// Makes a tile under the quick actions' widget but does not place it; the caller adds it to the
// row. The name becomes the object name that quickAction() searches by.
DeliveryTintButton *DeliveryCard::_buildQuickAction(MaterialIcon::Glyph icon, const QString &label, const QColor &color,
                                                    std::function<void()> action, const QString &name)
{
    auto *tile = new DeliveryTintButton(icon, label, color, true, _quickActions);
    tile->setObjectName(name);
    connect(tile, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    return tile;
}

// Replaces all tiles according to the recurrence. Edit is there in each case; a recurring delivery
// in state 10 also gets stop, which sets 0, and one in state 0 gets play, which sets 10. Any other
// state leaves edit alone.
void DeliveryCard::_rebuildQuickActions()
{
    // Later: the pressed tile may be the one going.
    for (DeliveryTintButton *tile : std::as_const(_quickButtons)) {
        // Hidden right away, since deletion waits for the event loop and the old tile would
        // otherwise show beside its replacement.
        tile->hide();
        tile->deleteLater();
    }
    _quickButtons.clear();
    auto *row = static_cast<QHBoxLayout *>(_quickActions->layout());
    // Deletes the layout's items, not the widgets they hold. This also removes the trailing
    // stretch, which would otherwise pile up with each rebuild.
    while (row->count() > 0)
        delete row->takeAt(0);
    _quickButtons.append(_buildQuickAction(
        MaterialIcon::edit, deliveryText("Resources.Actions.edit"), ColorManager::lessen, [this] { _openEditForm(); },
        QStringLiteral("editAction")));
    if (_delivery.isRecurring && _delivery.recurringState == 10)
        _quickButtons.append(_buildQuickAction(
            MaterialIcon::stop, deliveryText("Resources.Actions.stop"), QColor::fromRgba(0xFFF44336),
            [this] { _updateRecurringState(0); }, QStringLiteral("stopAction")));
    else if (_delivery.isRecurring && _delivery.recurringState == 0)
        _quickButtons.append(_buildQuickAction(
            MaterialIcon::playArrow, deliveryText("Resources.Actions.play"), green,
            [this] { _updateRecurringState(10); }, QStringLiteral("playAction")));
    for (DeliveryTintButton *tile : std::as_const(_quickButtons))
        row->addWidget(tile);
    row->addStretch(1);
}

// Searches only the current tiles. Replaced ones may still be children of the row while they wait
// for deletion, so a search among the children could return a dying tile. Gives null when the
// delivery's state does not offer that action.
DeliveryTintButton *DeliveryCard::quickAction(const QString &name) const
{
    for (DeliveryTintButton *tile : _quickButtons) {
        if (tile->objectName() == name)
            return tile;
    }
    return nullptr;
}

// Writes the current record into the widgets. Whatever a previous delivery may have set,
// visibility included, has to be set again here, because the card may be showing its second or a
// later record.
void DeliveryCard::_show()
{
    const QColor status = _getStatusColor(_delivery.stateDelivery);
    _typeChip->set(_delivery.typeDelivery.toUpper(), status, tinted(status, 0.1), _getTypeIcon(_delivery.typeDelivery));
    _todayBadge->setVisible(_isTodayDelivery(_delivery.deliveredDate));
    _statusChip->set(_delivery.stateDelivery, Qt::white, status);
    _name->setFullText(_delivery.receiverName);
    _phone->setText(_formatPhoneNumber(_delivery.receiverPhone));
    _address->setFullText(_delivery.receiverAddress);
    _date->setText(DateText::format(_delivery.deliveredDate, u"MMM dd, yyyy", DateZone::Local));
    // The first word only: "First Last" gives "First", and a name without a space is shown whole.
    _receiverFirstName->setText(_delivery.receiverName.section(QLatin1Char(' '), 0, 0));

    _masterArea->setVisible(_isMaster);
    // A delivery with a parent is an occurrence. Its badge carries the branch arrow instead of the
    // repeat icon, and has no text unless the delivery is itself recurring with repeat details.
    const bool occurrence = _delivery.parentDeliveryId.has_value();
    _recurrenceBadge->setVisible(_isMaster && (_delivery.isRecurring || occurrence));
    const QString repeats =
        _delivery.isRecurring && _delivery.repeatInfo ? deliveryText("Models.Delivery.repeats") : QString();
    _recurrenceBadge->set(repeats, QColor::fromRgba(0xFF1976D2), lightBlue,
                          occurrence ? DeliveryGlyphs::subdirectoryArrowRight : MaterialIcon::repeat);
    // On a card that is not a master the tiles sit in a hidden area, so making them is put off
    // until it shows a master.
    if (_isMaster)
        _rebuildQuickActions();

    _actions->setVisible(_offersDeliveryActions(_delivery.stateDelivery));
    // The flags belong to the card, so they are applied again after each refresh.
    _showBusy();
}

void DeliveryCard::_showBusy()
{
    _deliveredButton->setBusy(_delivering);
    _cancelButton->setBusy(_cancelling);
}

// ---- rules ----

QString DeliveryCard::_formatPhoneNumber(const QString &phone)
{
    // Only a ten-character number is regrouped, 5551234567 becoming (555) 123-4567. The characters
    // are not checked for being digits; any other length is shown as it came.
    if (phone.size() != 10)
        return phone;
    return QStringLiteral("(%1) %2-%3").arg(phone.left(3), phone.mid(3, 3), phone.mid(6));
}

// Compares calendar days after turning both times into local time, so a UTC time shortly before
// midnight can count as the next day. An invalid date matches no valid day, which keeps the badge
// hidden.
bool DeliveryCard::_isTodayDelivery(const QDateTime &date, const QDateTime &now)
{
    return date.toLocalTime().date() == now.toLocalTime().date();
}

// Matches the state without regard to case. An unknown or empty state gets grey, so a new state
// still shows as a chip.
QColor DeliveryCard::_getStatusColor(const QString &state)
{
    const QString key = state.toLower();
    if (key == QLatin1String("ready"))
        return green;
    if (key == QLatin1String("scheduled"))
        return QColor::fromRgba(0xFF2196F3);
    if (key == QLatin1String("in transit"))
        return QColor::fromRgba(0xFFFF9800);
    if (key == QLatin1String("delivered"))
        return tinted(green, 0.7);
    if (key == QLatin1String("canceled"))
        return QColor::fromRgba(0xFFF44336);
    if (key == QLatin1String("failed"))
        return QColor::fromRgba(0xFFFF5252);
    return QColor::fromRgba(0xFF9E9E9E);
}

MaterialIcon::Glyph DeliveryCard::_getTypeIcon(const QString &type)
{
    const QString key = type.toLower();
    if (key == QLatin1String("express"))
        return DeliveryGlyphs::flashOn;
    if (key == QLatin1String("scheduled"))
        return MaterialIcon::schedule;
    if (key == QLatin1String("standard"))
        return DeliveryGlyphs::localShipping;
    return DeliveryGlyphs::deliveryDining;
}

// Hides both buttons once a delivery is delivered or canceled. Any other state keeps them,
// "failed" and unknown ones included.
bool DeliveryCard::_offersDeliveryActions(const QString &state)
{
    const QString key = state.toLower();
    return key != QLatin1String("delivered") && key != QLatin1String("canceled");
}

QString DeliveryCard::_getFullImageUrl(const QString &path)
{
    if (path.isEmpty())
        return QString();
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return path;
    // The stored path may or may not begin with "storage/". Dropping those 8 characters first
    // means "storage/a.jpg" and "a.jpg" both end as "storage/a.jpg" under the stored link, with
    // the folder there once.
    QString relative = path;
    if (relative.startsWith(QLatin1String("storage/")))
        relative = relative.mid(8);
    const Json::Value stored = CacheHelper::getData(QStringLiteral("link"));
    QString link = stored.is_string() ? Json::toQString(stored.get_string()) : QString();
    // Adds the separating slash only when the link lacks it, so both spellings of the link give
    // the same address.
    if (!link.endsWith(QLatin1Char('/')))
        link += QLatin1Char('/');
    return link + QStringLiteral("storage/") + relative;
}

void DeliveryCard::_showSnackBar(const QString &message)
{
    Messenger::show(nullptr, SnackBar{message, plainBar, 2s});
}

// ---- actions ----

void DeliveryCard::_openEditForm()
{
    navigateTo(this, new DeliveryControlFormScreen(false, std::nullopt, _deliveryMap));
}

// Asks in a dialog and cancels the delivery only on a clear yes. Further taps do nothing while the
// question is open or a cancellation is running.
QCoro::Task<> DeliveryCard::_confirmAndCancel()
{
    if (_cancelling || _cancelAsked)
        co_return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QPointer<DeliveryCard> self(this);
    // Set only after the navigator is found: an early return above would leave it set and block
    // the button for good.
    _cancelAsked = true;
    QLabel *title = deliveryLabel(deliveryText("Resources.Actions.confirm"), nullptr, 20, ColorManager::black);
    auto *dismiss = new QPushButton(deliveryText("Resources.Actions.cancel"));
    dismiss->setObjectName(QStringLiteral("dismissCancel"));
    dismiss->setFlat(true);
    auto *confirm = new QPushButton(deliveryText("Resources.Actions.confirm"));
    confirm->setObjectName(QStringLiteral("confirmCancel"));
    confirm->setFlat(true);
    auto *dialog = new AlertDialog(title, nullptr, {dismiss, confirm}, {});
    dialog->setObjectName(QStringLiteral("cancelDeliveryDialog"));
    // The dialog's buttons hold the navigator through a guarded pointer, so a click after it is
    // gone does nothing.
    const QPointer<Navigator> route(navigator);
    connect(dismiss, &QPushButton::clicked, dialog, [route, dialog] {
        if (route)
            route->close(dialog, false);
    });
    connect(confirm, &QPushButton::clicked, dialog, [route, dialog] {
        if (route)
            route->close(dialog, true);
    });
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    const QVariant answer = co_await navigator->push(dialog, options);
    if (!self)
        co_return;
    // Cleared before the cancellation starts; from there _cancelling keeps a second one out.
    _cancelAsked = false;
    // The answer counts only if it is a true bool. A dialog closed with no value, or with one of
    // another type, leaves the delivery as it is.
    if (answer.typeId() == QMetaType::Bool && answer.toBool())
        co_await _markAsCanceled();
}

// Queues the new state with the row as old data. The request copies what it needs from the card
// before the wait, and the card is touched again only if it still exists.
QCoro::Task<> DeliveryCard::_markAsCanceled()
{
    if (_cancelling)
        co_return;
    const QPointer<DeliveryCard> self(this);
    _cancelling = true;
    _showBusy();
    // The card's own bar tells the outcome.
    QueueRequest request{QStringLiteral("Delivery"),
                         Json::Object{{"state_delivery", "Canceled"}},
                         false,
                         recordIdOf(_deliveryMap),
                         _deliveryMap,
                         true};
    const Status queued = co_await QueueSystem::add(std::move(request));
    if (!self)
        co_return;
    if (queued) {
        _showSnackBar(QStringLiteral("Delivery canceled successfully"));
    } else {
        qCDebug(lcDeliveryCard).noquote() << "Error canceling delivery: " << queued.error();
        _showSnackBar(QStringLiteral("Failed to cancel delivery"));
    }
    _cancelling = false;
    _showBusy();
}

// Uploads the photos, then queues the delivered state with their addresses. The list is taken by
// value because the coroutine outlives the caller's own list. Without photos the upload and its
// token are skipped and an empty image list is queued.
QCoro::Task<> DeliveryCard::_markAsDelivered(QStringList files)
{
    if (_delivering)
        co_return;
    const QPointer<DeliveryCard> self(this);
    _delivering = true;
    _showBusy();
    // A copy, since setDelivery() may put another record on this card during the uploads. The id
    // and old data must still be those of the delivery that was confirmed.
    const Json::Object loaded = _deliveryMap;

    Uploaded uploaded;
    QString failure;
    if (!files.isEmpty()) {
        const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
        if (!token.is_string()) {
            failure = QStringLiteral("no stored token");
        } else {
            Result<Uploaded> result = co_await _uploadImages(files, Json::toQString(token.get_string()));
            if (result)
                uploaded = std::move(result).value();
            else
                failure = result.error();
        }
    }
    // Nothing is queued when the token was missing or the upload ended in an error. Single photos
    // that were merely left out do not stop it: with two of three uploaded, the body holds two
    // addresses and the third is named in a message.
    if (failure.isEmpty()) {
        Json::Array images;
        for (const QString &address : std::as_const(uploaded.addresses))
            images.push_back(Json::fromQString(address));
        Json::Object body{{"images", std::move(images)}, {"state_delivery", "Delivered"}};
        QueueRequest request{QStringLiteral("Delivery"), std::move(body), false, recordIdOf(loaded), loaded, true};
        const Status queued = co_await QueueSystem::add(std::move(request));
        if (!queued)
            failure = queued.error();
    }
    // Checked only now, so that a card closed during the uploads still gets its change queued.
    // Nothing between the first wait and this point may use the card's members.
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        _showSnackBar(QStringLiteral("Marked as delivered successfully"));
        if (!uploaded.notUploaded.isEmpty())
            _showSnackBar(QStringLiteral("Photos not uploaded: ") + uploaded.notUploaded.join(QStringLiteral(", ")));
    } else {
        qCDebug(lcDeliveryCard).noquote() << "Error marking as delivered: " << failure;
        _showSnackBar(QStringLiteral("Failed to mark as delivered"));
    }
    _delivering = false;
    _showBusy();
}

// Uploads one file after another, so the addresses keep the order of the files. A missing file or
// a status other than 200 only adds the name to the skipped ones. No answer, or a 200 answer
// without a text address, ends the whole batch with an error, and the addresses gathered so far
// are not returned. It must not touch the card's members, as the card may go while it runs.
QCoro::Task<Result<DeliveryCard::Uploaded>> DeliveryCard::_uploadImages(QStringList files, QString token)
{
    Uploaded uploaded;
    for (const QString &path : std::as_const(files)) {
        const QUrl url = ApiClient::endpoint(QStringLiteral("upload-image"));
        if (!QFileInfo::exists(path)) {
            qCDebug(lcDeliveryCard).noquote() << "File does not exist: " << path;
            uploaded.notUploaded.append(baseName(path));
            continue;
        }
        qCDebug(lcDeliveryCard).noquote() << "Uploading image: " << path;
        const HttpHeaders headers{ApiHeaders::authorization(token)};
        const ApiResponse response = co_await ApiClient::uploadFile(url, headers, path, "image");
        if (!response.answered())
            co_return Error{response.error};
        if (response.status != 200) {
            qCDebug(lcDeliveryCard).noquote() << "❌ Failed to upload image: " << path << " — " << response.status;
            qCDebug(lcDeliveryCard).noquote() << "Response: " << response.bodyText();
            uploaded.notUploaded.append(baseName(path));
            continue;
        }
        const std::optional<Json::Value> answer = response.json();
        // Each step yields null when the one before failed, so a body that is not JSON, not an
        // object or lacks the key ends in the same error.
        const Json::Object *object = answer ? answer->if_object() : nullptr;
        const Json::Value *address = object ? object->if_contains("imageUrl") : nullptr;
        if (!address || !address->is_string())
            co_return Error{QStringLiteral("the upload answer holds no text under \"imageUrl\"")};
        uploaded.addresses.append(Json::toQString(address->get_string()));
    }
    co_return uploaded;
}

// Shows the new recurrence state at once and queues it afterwards. The request is built first,
// from the row before the change, so its old data still holds the previous state.
QCoro::Task<> DeliveryCard::_updateRecurringState(qint64 state)
{
    const Json::Object loaded = _deliveryMap;
    // The row as loaded is the old data, so the stored body is the new state alone.
    QueueRequest request{QStringLiteral("DeliveryControl"), Json::Object{{"recurring_state", state}}, false,
                         recordIdOf(loaded), loaded};
    // The raw row and the parsed record change together; the edit form reads the first and the
    // tiles the second.
    _deliveryMap["recurring_state"] = state;
    _delivery.recurringState = state;
    // This runs inside the click of a tile it replaces, which is why the rebuild defers deletion.
    _rebuildQuickActions();
    emit rowChanged(_deliveryMap);
    // After this wait only the local result is used, so no check for a destroyed card is needed; a
    // later use of a member would need one.
    const Status queued = co_await QueueSystem::add(std::move(request));
    if (!queued)
        qCDebug(lcDeliveryCard).noquote() << "Error updating recurring state: " << queued.error();
}

// Writes a JPEG copy of the photo into a temporary folder and returns its path, or the reason it
// could not be read or written. The source file is not changed.
Result<QString> DeliveryCard::scaledForUpload(const QString &path)
{
    QImageReader reader(path);
    // Must be set before reading: it turns the pixels the way the photo's orientation mark says,
    // and the new file is written without carrying that mark over.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return Error{reader.errorString()};
    // Shrinks only, keeping the proportions: 4000 by 3000 becomes 1080 by 810, while 800 by 600
    // stays as it is.
    if (image.width() > photoSide || image.height() > photoSide)
        image = image.scaled(photoSide, photoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A fresh folder for each photo lets the file keep its own name, while two photos with the
    // same name cannot overwrite each other.
    const QString folder = QDir::tempPath() + QStringLiteral("/orvane-delivery-photos/") +
                           QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(folder))
        return Error{QStringLiteral("cannot make %1").arg(folder)};
    // Only the last suffix is replaced: "a.b.png" becomes "a.b.jpg".
    const QString target = folder + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".jpg");
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return Error{file.errorString()};
    // Narrowed to the owner before any image data is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(photoQuality);
    // JPEG has no alpha channel, so an image with one is first converted to an opaque format.
    if (!writer.write(image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image))
        return Error{writer.errorString()};
    return target;
}

// ---- input and painting ----

void DeliveryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The insets leave room for the widest ring, which reaches 3 pixels out at the sides and 5
    // below. Less room would clip the shadow at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(3, 2, -3, -5);
    // A light shadow: a few soft rings under the card.
    for (int ring = 3; ring >= 1; --ring) {
        // The outermost ring is drawn first and faintest, with alpha 6, then 12 and 18. The rings
        // overlap, so the shadow darkens towards the card.
        painter.setBrush(QColor(0, 0, 0, 6 * (4 - ring)));
        painter.drawRoundedRect(card.adjusted(-ring, -ring + 2, ring, ring + 2), 16 + ring, 16 + ring);
    }
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 16, 16);
}

// Starts a left press and the long press timer. Clearing the flag here lets a tap work again after
// a long press whose release did not reach the card.
void DeliveryCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _longPressed = false;
    // Used as a mark, not a time or position: 1 while a left press is held, -1 once it is
    // released.
    _pressedAt = 1;
    _longPress->start();
    event->accept();
}

// Ends a press. The details open only if the long press has not fired and the pointer is still
// over the card, so dragging off before letting go calls the tap off.
void DeliveryCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || _pressedAt < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    _pressedAt = -1;
    _longPress->stop();
    event->accept();
    if (!_longPressed && rect().contains(event->position().toPoint()))
        _showDeliveryDetails();
}

// Qt's default treats a double click as another press, whose release would open the details a
// second time. Taking the event without marking a press leaves that second release without effect.
void DeliveryCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}
