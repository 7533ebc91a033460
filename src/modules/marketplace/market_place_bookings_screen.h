#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/timer_source.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The filter sheet of the bookings screen: status, dates and type, written
// into the screen's choices at once; confirm closes it and filters again.
class BookingsFilterSheet : public QWidget {
    Q_OBJECT
public:
    explicit BookingsFilterSheet(class MarketPlaceBookingsScreen *screen, QWidget *parent = nullptr);

    QPushButton *chip(const QString &group, const QString &value) const;
    QPushButton *startBox() const { return _start; }
    QPushButton *endBox() const { return _end; }
    QPushButton *clearDates() const { return _clearDates; }
    QPushButton *clearButton() const { return _clear; }
    QPushButton *confirmButton() const { return _confirm; }
    void redraw();

private:
    QCoro::Task<> _pickDate(bool start);
    void _later();

    QPointer<MarketPlaceBookingsScreen> _screen;
    QWidget *_body = nullptr;
    std::vector<QPushButton *> _chips;
    QPushButton *_start = nullptr;
    QPushButton *_end = nullptr;
    QPushButton *_clearDates = nullptr;
    QPushButton *_clear = nullptr;
    QPushButton *_confirm = nullptr;
};

// The signed-in customer's bookings joined to the catalogue's first page:
// counters, a box of the active filters, a search, and one card per shown
// booking that opens to its contact and booking details and the status
// action its status allows. Filters work on the loaded page only.
class MarketPlaceBookingsScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("Bookings");

    // timers: the search re-filtering; now: the moment shown for missing dates.
    explicit MarketPlaceBookingsScreen(TimerSource *timers = nullptr, std::function<QDateTime()> now = {},
                                       QWidget *parent = nullptr);
    ~MarketPlaceBookingsScreen() override;

    enum class Area { loading, error, list, empty };
    Area area() const;

    void initState();
    // The first read takes the stored page; a reload asks the server.
    QCoro::Task<> _loadBookings(bool fromServer = false);
    QCoro::Task<> _refreshBookings();
    QCoro::Task<> _loadServices();
    std::optional<Json::Object> getService(const QString &serviceId) const;
    void _applyFilters();
    void _clearFilters();
    static QColor _getStatusColor(const QString &status);
    QString _getDateRangeLabel() const;
    static QString _resultsText(int count);
    bool hasActiveFilters() const;

    QWidget *_buildBookingCard(const Json::Object &booking);
    QWidget *_buildSection(const QString &title, int glyph, const QList<QWidget *> &rows);
    QWidget *_buildInfoRow(int glyph, const QString &label, const QString &value);
    QWidget *_buildDetailItem(int glyph, const QString &label, const QString &value);
    QWidget *_buildActionButtons(const Json::Object &booking);
    QCoro::Task<> _updateBookingStatus(QString bookingId, QString newStatus);

    void toggleExpanded(const QString &id);
    BookingsFilterSheet *openFilterSheet();

    // The card's values.
    struct CardValues {
        QString clientName, clientEmail, clientPhone;
        double unitPrice = 0;
        qint64 quantity = 1;
        double total = 0;
        QString typeLabel, status;
        QString idText; // "#" and at most eight characters, or "#N/A"
    };
    CardValues cardValues(const Json::Object &booking) const;

    QLineEdit *searchField() const { return _search; }
    QLabel *totalCounter() const { return _total; }
    QLabel *pendingCounter() const { return _pending; }
    QWidget *activeFilters() const { return _activeBox; }
    QLabel *resultsBadge() const { return _results; }
    QList<QWidget *> tags() const;
    QPushButton *tryAgainButton() const { return _tryAgain; }
    QLabel *errorLabel() const { return _errorText; }
    QList<QWidget *> cards() const;
    QWidget *cardOf(const QString &id) const;
    BookingsFilterSheet *filterSheet() const { return _sheet; }

    Json::Array _bookings;
    Json::Array _filteredBookings;
    Json::Array _services;
    bool _isLoading = true;
    bool _hasError = false;
    QString _errorMessage;
    QString _selectedStatus = QStringLiteral("all");
    QString _selectedType = QStringLiteral("all");
    std::optional<QDate> _startDate;
    std::optional<QDate> _endDate;
    QString _storageBase;
    QSet<QString> _expandedBookings;
    // Bookings reads sent and not answered yet.
    int _bookingReadsUnderWay = 0;

private:
    void _redraw();
    void _redrawFilters();
    void _fail(const QString &message);
    QDateTime _now() const;

    TimerSource *_timers;
    std::function<QDateTime()> _clock;
    struct SearchTimer {
        std::unique_ptr<SingleShotTimer> timer;
        std::shared_ptr<bool> fired;
    };
    std::vector<SearchTimer> _searchTimers;
    QLineEdit *_search;
    QWidget *_activeBox;
    QLabel *_results;
    QWidget *_tagRow;
    QLabel *_total;
    QLabel *_pending;
    QStackedWidget *_area;
    QWidget *_loadingPanel;
    QWidget *_errorPanel;
    QLabel *_errorText;
    QPushButton *_tryAgain;
    QWidget *_emptyPanel;
    QWidget *_listHolder;
    QVBoxLayout *_list;
    QPointer<BookingsFilterSheet> _sheet;
};
