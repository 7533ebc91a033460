#pragma once

#include "modules/marketplace/market_place_style.h"
#include "platform/text_editing_controller.h"
#include "shared/utilities/timer_source.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>

// Where the details page's time comes from: the wall clock and the event
// loop's timers unless a test hands in its own.
struct MarketPlaceClock {
    std::function<QDateTime()> now;
    TimerSource *timers = nullptr;
};

// The state of one item's details page and of its booking form: the style
// values read once from the configuration, the item's prices, pictures and
// time slots, and the booking inputs, which outlive the form on the page.
class MarketPlaceDetailsViewModel : public QObject {
    Q_OBJECT
public:
    using Clock = MarketPlaceClock;

    MarketPlaceDetailsViewModel(Json::Object configuration, Json::Object item, Clock clock = {},
                                QObject *parent = nullptr);
    ~MarketPlaceDetailsViewModel() override;

    void initialize();
    // Makes the path the main image; an equal path changes nothing.
    void selectImage(const QString &path);
    // Releases the text controllers; nothing is drawn from them afterwards.
    void dispose();

    const Json::Object &item() const { return _item; }
    const Json::Object &configuration() const { return _configuration; }
    const MarketPlaceStyle &style() const { return _style; }

    // "is_product" is exactly the number 1.
    bool isProduct() const;
    // "booking_title", else "name", else the fallback.
    QString title(const QString &fallback) const;
    QString stockStatus() const;
    // "$" and the amount with two decimals.
    static QString money(double amount);
    // The discount as a share of the sale amount, "25% OFF"; none without a
    // discount or with a sale amount of 0.
    std::optional<QString> discountBadgeText() const;
    QString imageAddress(const QString &path) const { return storageBaseUrl + path; }

    // ---- booking ----
    // The current local date and time.
    QDateTime now() const;
    QDateTime getFirstAvailableDate() const;
    bool _isDateAllowed(QDate date) const;
    // The start time a booking on the date begins with: 09:00 unless the
    // date's active slots all lie beside it, then the earliest of their starts.
    QTime firstAllowedTime(QDate date) const;
    static int _dayNameToWeekday(const QString &name);
    // The quantity rule; the message, or none when the quantity passes.
    std::optional<QString> validateQuantity(const QString &text) const;
    // "$" and finalPrice times the quantity; "$0.00" while it is not a whole number.
    QString totalText() const;
    // The request body of the current inputs.
    Json::Object bookingBody() const;
    // Sends one booking; the context is the form, whose reset and closing
    // happen only while it is still shown.
    QCoro::Task<> submitBooking(QObject *context);
    void resetForm();
    void setSelectedDate(QDate date);
    void setSelectedTime(QTime time);
    void setShowBookingModal(bool shown);

    double saleAmount = 0;
    double discount = 0;
    double finalPrice = 0;
    Json::Array timeSlots;
    std::optional<QString> mainImage;
    QStringList galleryImages;
    QString storageBaseUrl;
    bool showBookingModal = false;
    bool isSubmitting = false;
    TextEditingController *bookingDateController;
    TextEditingController *startTimeController;
    TextEditingController *quantityController;
    TextEditingController *notesController;
    QDateTime selectedDate;
    std::optional<QTime> selectedTime;

signals:
    void changed();

private:
    // The entries of the time slots that are active on the date's weekday.
    QList<const Json::Object *> _activeSlotsOn(QDate date) const;
    void _initializeStyleProperties();
    void _initializeData();
    void _initializeBookingDefaults();
    void _closeAfterSuccess();
    TimerSource &_timers() const;

    Json::Object _configuration;
    Json::Object _item;
    MarketPlaceStyle _style;
    Clock _clock;
    std::unique_ptr<SingleShotTimer> _closeTimer;
    bool _disposed = false;
};
