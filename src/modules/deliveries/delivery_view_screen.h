#pragma once

#include "shared/utilities/json.h"
#include "widgets/container/kept_cards.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class CustomScreenBar;
class DeliveryCard;
class GenericDataFetcher;
class ListPageModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// The deliveries of one delivery type: the first page of "Delivery" records
// of that type, masters and occurrences, as one column of cards narrowed on
// the spot by status, delivered date, receiver and a search.
class DeliveryViewScreen : public QWidget {
    Q_OBJECT
public:
    // The list's filters, as the sheet edits a copy of them.
    struct Filters {
        QString status = QStringLiteral("All");
        QString date = QStringLiteral("All");
        std::optional<QDate> rangeStart;
        std::optional<QDate> rangeEnd;
        QString receiver;
        bool operator==(const Filters &) const = default;
    };

    static const QStringList statusOptions;
    static const QStringList dateOptions;

    DeliveryViewScreen(QString deliveryType, QString title, QWidget *parent = nullptr);
    ~DeliveryViewScreen() override;

    // One pass over all rows into the shown rows; the callers redraw.
    void applyFilters();
    // The rows a pass keeps, now being the local time it judges dates by.
    static QList<Json::Object> filtered(const QList<Json::Object> &rows, const Filters &filters, const QString &search,
                                        const QDateTime &now);
    QCoro::Task<> _showFilterBottomSheet();

    QString typeKey() const { return _deliveryType; }
    QString title() const { return _title; }
    QString routeName() const;
    GenericDataFetcher &dataFetcher() const;
    const Filters &filters() const { return _filters; }
    void setFilters(const Filters &filters);
    QString searchText() const { return _searchText; }
    const QList<Json::Object> &shownRows() const { return _shownRows; }
    bool anyFilter() const;

    QLineEdit *searchField() const { return _search; }
    QWidget *chips() const { return _chips; }
    // The chips' texts, in order.
    QStringList chipTexts() const;
    QList<DeliveryCard *> shownCards() const;
    bool showsSkeleton() const;
    bool showsEmptyPanel() const;
    bool showsServerBusy() const;
    QLabel *emptyText() const { return _emptyText; }
    QPushButton *clearAllFilters() const { return _clearAll; }
    CustomScreenBar *appBar() const { return _appBar; }

    // Test hook: the "now" the date filter judges by (none: the current time).
    void setNow(std::optional<QDateTime> now) { _now = std::move(now); }

private:
    void _redraw();
    void _buildFilterChips();
    QWidget *_buildFilterSection(const QString &title, QWidget *content);
    QWidget *_buildSkeletonLoading();
    void _clearEverything();

    const QString _deliveryType;
    const QString _title;
    ListPageModel *_pages = nullptr;
    QList<Json::Object> _allRows;
    QList<Json::Object> _shownRows;
    Filters _filters;
    QString _searchText;
    std::optional<QDateTime> _now;

    CustomScreenBar *_appBar = nullptr;
    QLineEdit *_search = nullptr;
    QWidget *_chips = nullptr;
    QStackedLayout *_areas = nullptr;
    QWidget *_list = nullptr;
    QVBoxLayout *_listColumn = nullptr;
    QWidget *_skeleton = nullptr;
    QWidget *_empty = nullptr;
    QLabel *_emptyText = nullptr;
    QPushButton *_clearAll = nullptr;
    QWidget *_busy = nullptr;
    KeptCards<DeliveryCard> _cards;
};
