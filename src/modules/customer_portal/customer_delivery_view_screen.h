#pragma once

#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/utilities/json.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

class CustomScreenBar;
class GenericDataFetcher;
class ListFrame;
class ListPageModel;

// The signed-in customer's deliveries: one page of the model "Delivery" for
// two columns, the signed-in user as creator and the user's customer as
// receiver, as cards in one column at every width under the counts of the
// page on screen. A card tells whether the customer sends or receives the
// delivery and opens its details sheet.
class CustomerDeliveryViewScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("MyDelivery");

    explicit CustomerDeliveryViewScreen(QWidget *parent = nullptr);
    ~CustomerDeliveryViewScreen() override;

    GenericDataFetcher &dataFetcher() const;
    ListPageModel *pages() const { return _pages; }
    ListFrame *list() const { return _list; }
    CustomScreenBar *appBar() const { return _appBar; }
    const QString &customerId() const { return _customerId; }

    // The counts over a page's rows.
    struct Counts {
        int total = 0;
        int fresh = 0;     // state "new"
        int delivered = 0; // a state containing "delivered"
    };
    static Counts counts(const Json::Array &rows);
    QLabel *countLabel(const char *which) const; // "total", "new" or "delivered"

    // By the state in lower case; cyan for any other.
    static QColor _getStatusColor(const QString &state);
    // "MMM dd, yyyy - hh:mm a"; a zoned moment in UTC, another as written;
    // "Not Scheduled" when absent; a text that is no date unchanged.
    static QString _formatDate(const Json::Value *value);
    // Tags and runs of white space become one blank; trimmed.
    static QString _stripHtml(const QString &html);
    // Received when "receiver_id" has the same text as the customer id.
    static bool isReceived(const Json::Object &delivery, const QString &customerId);
    // The details sheet's route: opening at 70 % of the height, dragged between 50 % and 90 %.
    static RouteOptions sheetOptions();

    void _showDeliveryDetailsBottomSheet(const Json::Object &delivery);
    QWidget *_buildBottomSheetContent(const Json::Object &delivery);
    QWidget *_buildDeliveryCard(const Json::Object &delivery);

private:
    void _redraw();
    QWidget *_buildStatItem(const char *name, const QString &label, const QColor &color, MaterialIcon::Glyph glyph);
    QWidget *_buildLoadingState();
    QWidget *_buildEmptyState();
    QWidget *_buildDetailRow(MaterialIcon::Glyph glyph, const QString &label, const QString &value,
                             const QColor &valueColor = Qt::black);
    QWidget *_buildBottomSheetDetailRow(const QString &label, const QString &value);
    QWidget *_buildSectionHeader(const QString &title);

    QString _customerId;
    CustomScreenBar *_appBar;
    ListPageModel *_pages;
    ListFrame *_list;
    QLabel *_total;
    QLabel *_new;
    QLabel *_delivered;
};
