#pragma once

#include "platform/material_icon.h"
#include "shared/utilities/json.h"
#include "widgets/container/kept_cards.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class CustomScreenBar;
class DeliveryCard;
class DeliveryTintButton;
class GenericDataFetcher;
class ListFooter;
class ListPageModel;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class SingleShotTimer;
class TimerSource;

// The scheduled deliveries: one page of "DeliveryControl" records at a time,
// its master rows narrowed on the spot by a status tab, a type and a search,
// laid out as delivery cards in 1, 2 or 3 columns. A long press on a card
// opens its quick actions; the add button opens the form for a new delivery.
class DeliveryControlViewScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("deliveryControl");

    // timers: where the search delay comes from (null: the event loop's).
    explicit DeliveryControlViewScreen(QWidget *parent = nullptr, TimerSource *timers = nullptr);
    ~DeliveryControlViewScreen() override;

    void _initDataFetcher();
    // One filtering pass over the loaded page; with debounce, 300 ms after the last call.
    void _applyFilters(bool debounce = false);
    QCoro::Task<> _showFilterBottomSheet();
    // Columns of the cards for the list area's width.
    static int columnsFor(int width);

    // The quick actions of a long-pressed row; the sheet stays under what
    // "View Details" and "Edit" open.
    static QCoro::Task<> _showQuickActions(QWidget *context, Json::Object row);
    static DeliveryTintButton *_buildQuickActionTile(MaterialIcon::Glyph icon, const QString &label,
                                                     const QColor &color, std::function<void()> action);
    // The row's details, read key by key.
    static QCoro::Task<> _showDeliveryDetails(QWidget *context, Json::Object row);
    static QWidget *_buildInfoRow(const QString &label, const Json::Value *value);
    // The plan box from "repeat_info" as a map or JSON text; null without one.
    static QWidget *_buildRecurringInfo(const Json::Value *info);

    GenericDataFetcher &dataFetcher() const;
    QString statusTab() const { return _statusTab; }
    QString typeFilter() const { return _typeFilter; }
    QString searchText() const { return _searchText; }
    void setStatusTab(const QString &tab)
    {
        _statusTab = tab;
        _redrawHeader();
    }
    void setTypeFilter(const QString &type)
    {
        _typeFilter = type;
        _redrawHeader();
    }
    const QList<Json::Object> &shownRows() const { return _shownRows; }
    int passes() const { return _passes; }

    QLineEdit *searchField() const { return _search; }
    QToolButton *clearButton() const { return _clear; }
    QToolButton *filterButton() const { return _filterButton; }
    QWidget *filterDot() const { return _dot; }
    QLabel *countLine() const { return _count; }
    QWidget *filterChip() const { return _chip; }
    ListFooter *footer() const { return _footer; }
    CustomScreenBar *appBar() const { return _appBar; }
    QScrollArea *listArea() const { return _scroll; }
    // The card of the row with that id; null when it does not show.
    DeliveryCard *card(const QString &id) const;
    QList<DeliveryCard *> shownCards() const;
    int shownColumns() const { return _columns; }
    bool showsSkeleton() const;
    bool showsEmptyPanel() const;
    bool showsServerBusy() const;
    QWidget *emptyPanel() const { return _empty; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_buildSearchBar();
    QWidget *_buildFilterOption(const QString &label, bool selected, std::optional<MaterialIcon::Glyph> icon,
                                std::function<void()> onTap);
    QWidget *_buildTypeOption(const QString &label, bool selected, std::function<void()> onTap);
    void _buildDeliveryGrid();
    QWidget *_buildLoadingSkeleton();
    void _redraw();
    void _redrawHeader();
    void _openNewDelivery();
    bool _filtered() const { return _statusTab != QLatin1String("all") || _typeFilter != QLatin1String("all"); }

    TimerSource &_timers;
    ListPageModel *_pages = nullptr;
    QString _statusTab = QStringLiteral("all");
    QString _typeFilter = QStringLiteral("all");
    QString _searchText;
    QList<Json::Object> _shownRows;
    std::unique_ptr<SingleShotTimer> _searchTimer;
    int _passes = 0;

    CustomScreenBar *_appBar = nullptr;
    QLineEdit *_search = nullptr;
    QToolButton *_clear = nullptr;
    QToolButton *_filterButton = nullptr;
    QWidget *_dot = nullptr;
    QLabel *_count = nullptr;
    QWidget *_chip = nullptr;
    QScrollArea *_scroll = nullptr;
    QStackedLayout *_areas = nullptr;
    QWidget *_grid = nullptr;
    QGridLayout *_gridLayout = nullptr;
    QWidget *_skeleton = nullptr;
    QWidget *_empty = nullptr;
    QWidget *_busy = nullptr;
    ListFooter *_footer = nullptr;
    int _columns = 0;
    // One card per row, kept while its row shows.
    KeptCards<DeliveryCard> _cards;
};
