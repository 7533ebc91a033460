/*
 * Holds the state and rules behind a marketplace item's details and its booking form, with no
 * widgets of its own. Item and configuration records are turned into style, prices, gallery and
 * weekly slots by initialize(), which the booking defaults and the date and time searches rely on.
 * The form's text lives in controllers owned by the view model, while the chosen date and time are
 * kept beside them; bookingBody() gathers both for submitBooking(). Listeners learn of state
 * changes through changed(). Current time and timers come from an injected clock, with the
 * system's own as the fallback.
 */
#include "modules/marketplace/market_place_details_view_model.h"

#include "Api/crud_api.h"
#include "shared/local/cache_helper.h"
#include "shared/utilities/messenger.h"

#include <QLoggingCategory>

#include <cmath>

using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcMarketPlaceBooking, "orvane.marketplace.booking")

namespace {

const QColor barRed = QColor(0xFFD32F2Fu);

// A missing entry and one that is not a string both come back as an empty text, so callers need
// just one emptiness test.
QString storedText(const char *key)
{
    const Json::Value value = CacheHelper::getData(QString::fromLatin1(key));
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// A whole number, a whole real, or the text of either; none for anything else.
std::optional<qint64> wholeNumber(const Json::Value &value)
{
    if (value.is_int64())
        return value.get_int64();
    if (value.is_uint64())
        return qint64(value.get_uint64());
    double real = 0;
    if (value.is_double()) {
        real = value.get_double();
    } else if (value.is_string()) {
        bool ok = false;
        const QString text = Json::toQString(value.get_string());
        // The whole-number parse goes first so that long digit strings keep every digit, which a
        // detour through double could lose. A text such as "5.0" fails here, is read as a real
        // below and still gives 5, while "5.5" ends as no value.
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        real = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Doubles hold whole numbers exactly up to about 9.007e15, so the 9e15 bound keeps the cast
    // both exact and in range. Infinity and NaN are turned away first, as they cannot be cast to
    // an integer.
    if (!std::isfinite(real) || real != std::floor(real) || std::fabs(real) > 9e15)
        return std::nullopt;
    return qint64(real);
}

// Gives no value for empty text, fractions such as "2.5" and numbers too large for an int, so
// callers choose their own fallback.
std::optional<int> quantityOf(const QString &text)
{
    bool ok = false;
    const int quantity = text.toInt(&ok);
    return ok ? std::optional<int>(quantity) : std::nullopt;
}

} // namespace

MarketPlaceDetailsViewModel::MarketPlaceDetailsViewModel(Json::Object configuration, Json::Object item, Clock clock,
                                                         QObject *parent)
    : QObject(parent), storageBaseUrl(storedText("link") + QStringLiteral("storage/")),
      bookingDateController(new TextEditingController(QString(), this)),
      startTimeController(new TextEditingController(QString(), this)),
      quantityController(new TextEditingController(QStringLiteral("1"), this)),
      notesController(new TextEditingController(QString(), this)), _configuration(std::move(configuration)),
      _item(std::move(item)), _clock(std::move(clock))
{
}

MarketPlaceDetailsViewModel::~MarketPlaceDetailsViewModel() = default;

// The order matters: the booking defaults search timeSlots, which _initializeData() fills. Run it
// once per view model, since a second run would append the gallery images again.
void MarketPlaceDetailsViewModel::initialize()
{
    _initializeStyleProperties();
    _initializeData();
    _initializeBookingDefaults();
}

void MarketPlaceDetailsViewModel::_initializeStyleProperties()
{
    _style = MarketPlaceDetailsReaders::read(_configuration);
}

void MarketPlaceDetailsViewModel::_initializeData()
{
    if (const Json::Array *listed = Json::array(_item, "time_slots"))
        timeSlots = *listed;
    saleAmount = MarketPlaceDetailsReaders::_toDoubleValue(styleValue(_item, "sale_amount"));
    discount = MarketPlaceDetailsReaders::_toDoubleValue(styleValue(_item, "discount_amount"));
    // A discount larger than the sale amount gives a price of zero, not a negative one: 50 less 80
    // becomes 0.
    finalPrice = std::max(0.0, saleAmount - discount);
    const Json::Value *main = styleValue(_item, "main_image");
    if (main && main->is_string())
        mainImage = Json::toQString(main->get_string());
    // Entries that are not texts are left out of the gallery.
    if (const Json::Array *more = Json::array(_item, "additional_images")) {
        for (const Json::Value &path : *more) {
            if (path.is_string())
                galleryImages.append(Json::toQString(path.get_string()));
        }
    }
    // Keeps the main image and the gallery in step. A main image missing from the list goes to its
    // front, one already listed keeps its place, and without a main image the first gallery entry
    // takes the role.
    if (mainImage && !galleryImages.contains(*mainImage))
        galleryImages.prepend(*mainImage);
    else if (!mainImage && !galleryImages.isEmpty())
        mainImage = galleryImages.first();
}

void MarketPlaceDetailsViewModel::_initializeBookingDefaults()
{
    // The date has to be settled first, because both the date text and the starting time are
    // derived from it.
    selectedDate = getFirstAvailableDate();
    bookingDateController->setText(selectedDate.date().toString(QStringLiteral("yyyy-MM-dd")));
    selectedTime = firstAllowedTime(selectedDate.date());
}

void MarketPlaceDetailsViewModel::selectImage(const QString &path)
{
    if (mainImage == path)
        return;
    mainImage = path;
    emit changed();
}

void MarketPlaceDetailsViewModel::dispose()
{
    // A repeated call must stop here, since the controllers may already have been deleted by the
    // event loop after the first one.
    if (_disposed)
        return;
    _disposed = true;
    _closeTimer.reset();
    for (TextEditingController *controller :
         {bookingDateController, startTimeController, quantityController, notesController})
        controller->deleteLater();
}

// Only a numeric 1 counts, whether stored as signed, unsigned or real. A JSON true or the text "1"
// gives false.
bool MarketPlaceDetailsViewModel::isProduct() const
{
    const Json::Value *value = styleValue(_item, "is_product");
    if (!value)
        return false;
    if (value->is_int64())
        return value->get_int64() == 1;
    if (value->is_uint64())
        return value->get_uint64() == 1;
    return value->is_double() && value->get_double() == 1.0;
}

QString MarketPlaceDetailsViewModel::title(const QString &fallback) const
{
    for (std::string_view key : {std::string_view("booking_title"), std::string_view("name")}) {
        if (const Json::Value *value = styleValue(_item, key))
            return value->is_string() ? Json::toQString(value->get_string())
                                      : QString::fromStdString(Json::mapText(*value));
    }
    return fallback;
}

QString MarketPlaceDetailsViewModel::stockStatus() const
{
    return Json::text(_item, "stock_status");
}

QString MarketPlaceDetailsViewModel::money(double amount)
{
    return QStringLiteral("$") + QString::number(amount, 'f', 2);
}

std::optional<QString> MarketPlaceDetailsViewModel::discountBadgeText() const
{
    // With no sale amount the share has no value: no badge.
    if (discount <= 0 || saleAmount == 0)
        return std::nullopt;
    // A discount of 50 on a sale amount of 200 gives 25, shown as "25% OFF". The check below keeps
    // the cast to qint64 within range, as a tiny sale amount can make the share huge or infinite.
    const double share = std::round(discount / saleAmount * 100);
    if (!std::isfinite(share) || std::fabs(share) > 1e15)
        return std::nullopt;
    return QString::number(qint64(share)) + QStringLiteral("% OFF");
}

// ---- booking ----

QDateTime MarketPlaceDetailsViewModel::now() const
{
    return _clock.now ? _clock.now() : QDateTime::currentDateTime();
}

TimerSource &MarketPlaceDetailsViewModel::_timers() const
{
    return _clock.timers ? *_clock.timers : TimerSource::system();
}

int MarketPlaceDetailsViewModel::_dayNameToWeekday(const QString &name)
{
    static const QStringList days{QStringLiteral("monday"),   QStringLiteral("tuesday"), QStringLiteral("wednesday"),
                                  QStringLiteral("thursday"), QStringLiteral("friday"),  QStringLiteral("saturday"),
                                  QStringLiteral("sunday")};
    // Qt numbers weekdays from Monday as 1 to Sunday as 7, hence the added one. An unknown name
    // has index -1 and becomes 0, which no valid date has as its weekday, so such a slot never
    // matches one.
    return int(days.indexOf(name.toLower())) + 1;
}

// The pointers lead into timeSlots and hold only while that array is left unchanged. Just a JSON
// true makes a slot active; a 1 or the text "true" does not.
QList<const Json::Object *> MarketPlaceDetailsViewModel::_activeSlotsOn(QDate date) const
{
    QList<const Json::Object *> daySlots;
    for (const Json::Value &slot : timeSlots) {
        if (!slot.is_object())
            continue;
        const Json::Value *active = slot.get_object().if_contains("is_active");
        if (!active || !active->is_bool() || !active->get_bool())
            continue;
        if (_dayNameToWeekday(Json::text(slot.get_object(), "day")) == date.dayOfWeek())
            daySlots.append(&slot.get_object());
    }
    return daySlots;
}

bool MarketPlaceDetailsViewModel::_isDateAllowed(QDate date) const
{
    return !_activeSlotsOn(date).isEmpty();
}

// Prefers 09:00 when an active slot covers it, and otherwise takes the day's earliest start. A
// slot of 08:00 to 12:00 gives 09:00, while slots of 13:00 to 17:00 and 10:00 to 12:00 give 10:00.
// With no readable start at all the answer is 09:00 too.
QTime MarketPlaceDetailsViewModel::firstAllowedTime(QDate date) const
{
    const QTime usual(9, 0);
    // "HH:mm", or longer with seconds.
    const auto timeOf = [](const Json::Object &slot, std::string_view key) {
        return QTime::fromString(Json::text(slot, key).left(5), QStringLiteral("HH:mm"));
    };
    std::optional<QTime> earliest;
    for (const Json::Object *slot : _activeSlotsOn(date)) {
        const QTime start = timeOf(*slot, "start_time");
        if (!start.isValid())
            continue;
        const QTime end = timeOf(*slot, "end_time");
        // The end is exclusive, so a slot of 07:00 to 09:00 does not cover 09:00. A slot whose end
        // cannot be read counts as open-ended.
        if (start <= usual && (!end.isValid() || usual < end))
            return usual;
        if (!earliest || start < *earliest)
            earliest = start;
    }
    return earliest.value_or(usual);
}

// Looks through 365 days beginning with today and keeps the current time of day in the result.
// When no active slot matches, today is returned, so a result alone does not prove that the date
// is bookable.
QDateTime MarketPlaceDetailsViewModel::getFirstAvailableDate() const
{
    const QDateTime today = now();
    for (int day = 0; day < 365; ++day) {
        const QDateTime candidate = today.addDays(day);
        if (_isDateAllowed(candidate.date()))
            return candidate;
    }
    return today;
}

std::optional<QString> MarketPlaceDetailsViewModel::validateQuantity(const QString &text) const
{
    if (text.isEmpty())
        return QStringLiteral("Please enter quantity");
    const std::optional<int> quantity = quantityOf(text);
    if (!quantity || *quantity < 1)
        return QStringLiteral("Quantity must be at least 1");
    const Json::Value *stock = styleValue(_item, "stock_quantity");
    // The stock limit applies only to items marked in_stock that also carry a quantity. A stock
    // figure that is not a whole number counts as 0 and so refuses every quantity; asking for
    // exactly the available amount passes.
    if (stockStatus() == u"in_stock" && stock) {
        const qint64 available = wholeNumber(*stock).value_or(0);
        if (*quantity > available)
            return QStringLiteral("Only %1 items available in stock").arg(available);
    }
    return std::nullopt;
}

QString MarketPlaceDetailsViewModel::totalText() const
{
    const std::optional<int> quantity = quantityOf(quantityController->text());
    // Text that is not a whole number shows as $0.00 while the user is still typing. A price of
    // 12.50 with quantity 3 shows $37.50.
    return money(quantity ? finalPrice * *quantity : 0.0);
}

// The id, quantity and total go out as text, the total with two decimals and no currency sign. The
// start time comes from selectedTime, not from startTimeController, and is left out when none is
// chosen. Quantity and notes are left out when empty.
Json::Object MarketPlaceDetailsViewModel::bookingBody() const
{
    Json::Object body;
    if (const Json::Value *id = styleValue(_item, "id"))
        body["service_id"] = id->is_string() ? *id : Json::Value(Json::mapText(*id));
    body["booking_date"] = Json::fromQString(bookingDateController->text());
    if (selectedTime)
        body["start_time"] = Json::fromQString(selectedTime->toString(QStringLiteral("HH:mm")));
    const Json::Value *duration = styleValue(_item, "duration_minutes");
    body["duration_minutes"] = duration ? *duration : Json::Value(60);
    if (!quantityController->text().isEmpty())
        body["quantity"] = Json::fromQString(quantityController->text());
    if (!notesController->text().isEmpty())
        body["notes"] = Json::fromQString(notesController->text());
    const int quantity = quantityOf(quantityController->text()).value_or(0);
    body["total_price"] = Json::fromQString(QString::number(finalPrice * quantity, 'f', 2));
    return body;
}

QCoro::Task<> MarketPlaceDetailsViewModel::submitBooking(QObject *context)
{
    // The flag admits one booking at a time. It stays set across the request, and after a success
    // with the form still open until the delayed close, so a second tap cannot send the booking
    // twice.
    if (isSubmitting)
        co_return;
    isSubmitting = true;
    emit changed();
    // Both objects can be destroyed while the request is pending, so they are watched through
    // QPointer from before the suspension.
    const QPointer<MarketPlaceDetailsViewModel> self(this);
    const QPointer<QObject> form(context);

    const QString token = storedText("token");
    if (token.isEmpty()) {
        const QString why = QStringLiteral("No authentication token found");
        qCWarning(lcMarketPlaceBooking).noquote() << QStringLiteral("Booking Error: ") + why;
        Messenger::show(nullptr, SnackBar{QStringLiteral("Booking failed: ") + why, barRed});
        isSubmitting = false;
        emit changed();
        co_return;
    }
    // Built before the suspension, so edits made in the form while waiting do not alter what is
    // sent.
    const Json::Object body = bookingBody();
    const QPointer<Messenger> messenger;
    const std::optional<CrudApi::BookingAnswer> answer = co_await CrudApi::storeBooking(messenger, token, body);
    // Once resumed, no member may be touched before this check, because the view model may be
    // gone.
    if (!self)
        co_return;
    // The answer's bar is the one the call showed.
    const Json::Object *reply = answer && answer->answer.is_object() ? &answer->answer.get_object() : nullptr;
    // A reply that carries "errors" is treated as having no message, and without a message the
    // booking does not count as made.
    const Json::Value *message = reply && !reply->contains("errors") ? styleValue(*reply, "message") : nullptr;
    const QString said = !message               ? QString()
                         : message->is_string() ? Json::toQString(message->get_string())
                                                : QString::fromStdString(Json::mapText(*message));
    // A "success" in the text counts only with a status of success.
    const bool booked = message && (answer->status == 200 || answer->status == 201) && said.contains(u"success");
    if (booked) {
        // Reset even when the form was closed meanwhile: its next opening starts empty.
        resetForm();
        // With the form still alive, its close is put off by 1.5 seconds and isSubmitting stays
        // true until then. If the form has gone there is nothing to close, and the flag is cleared
        // at once below.
        if (form) {
            _closeTimer = _timers().startSingleShot(1500ms, [this] { _closeAfterSuccess(); });
            co_return;
        }
    }
    isSubmitting = false;
    emit changed();
}

// The modal is hidden and announced before the submitting flag drops, so listeners never see an
// open form that would accept another submit.
void MarketPlaceDetailsViewModel::_closeAfterSuccess()
{
    showBookingModal = false;
    emit changed();
    isSubmitting = false;
    emit changed();
}

// Returns the form to its opening defaults but does not emit changed() itself; the caller does
// that. The date is recomputed before the time, which depends on it.
void MarketPlaceDetailsViewModel::resetForm()
{
    bookingDateController->setText(QString());
    startTimeController->setText(QString());
    notesController->setText(QString());
    quantityController->setText(QStringLiteral("1"));
    selectedDate = getFirstAvailableDate();
    bookingDateController->setText(selectedDate.date().toString(QStringLiteral("yyyy-MM-dd")));
    selectedTime = firstAllowedTime(selectedDate.date());
}

void MarketPlaceDetailsViewModel::setSelectedDate(QDate date)
{
    // Only the calendar day is replaced; the time of day already held is carried over, or midnight
    // when the earlier value was invalid.
    selectedDate = QDateTime(date, selectedDate.isValid() ? selectedDate.time() : QTime(0, 0));
    bookingDateController->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
    emit changed();
}

void MarketPlaceDetailsViewModel::setSelectedTime(QTime time)
{
    selectedTime = time;
    emit changed();
}

void MarketPlaceDetailsViewModel::setShowBookingModal(bool shown)
{
    // An unchanged value sends no signal, so listeners that call this while handling changed() do
    // not set off an endless round.
    if (showBookingModal == shown)
        return;
    showBookingModal = shown;
    emit changed();
}
