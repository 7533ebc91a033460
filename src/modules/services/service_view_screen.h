#pragma once

#include "shared/components/search_field_with_filter.h"
#include "shared/utilities/json.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <functional>

class CustomScreenBar;
class GenericDataFetcher;
class ListFrame;
class ListPageModel;
class QLabel;

// One catalogue service as a card: its name over its category, amount and
// type word; even and odd positions differ in colour.
class ServiceCard : public QFrame {
    Q_OBJECT
public:
    ServiceCard(const Json::Object &service, int index, std::function<void()> onTap, QWidget *parent = nullptr);

    bool even() const { return _even; }
    QLabel *nameLabel() const { return _name; }
    QLabel *categoryLabel() const { return _category; }
    QLabel *amountLabel() const { return _amount; }
    QLabel *typeLabel() const { return _type; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool _even;
    std::function<void()> _onTap;
    QLabel *_name;
    QLabel *_category;
    QLabel *_amount;
    QLabel *_type;
};

// The organisation's service catalogue, one page of "Service" at a time: a
// table on wide space and cards otherwise, searched within the page. It
// shows no loading, empty or server-busy panel: a page that could not be
// read is shown as an empty page. Rows and cards open the service's details,
// whose system back reloads the list.
class ServiceViewScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("service");
    static inline const QString icon = QStringLiteral("assets/icons/duotone-icons/communication/chat-smile.svg");
    static inline const QString model = QStringLiteral("Service");
    // Material indigo, the type column's badge.
    static inline const QColor indigo = QColor::fromRgba(0xFF3F51B5);

    explicit ServiceViewScreen(QWidget *parent = nullptr);
    ~ServiceViewScreen() override;

    // The list's word for a "type" (null: absent): the translated period, any
    // other text as it is, the empty text when absent.
    static QString _buildTypeString(const Json::Value *type);
    // The same word as a centred one-line label cut with an ellipsis.
    static QLabel *_buildTypeText(const Json::Value *type, QWidget *parent = nullptr);
    // The table's cells; the first two are check or cancel icons.
    static QVariantList cells(const Json::Object &service);

    GenericDataFetcher &dataFetcher() const;
    ListPageModel *pages() const { return _pages; }
    ListFrame *frame() const { return _frame; }
    CustomScreenBar *appBar() const { return _appBar; }
    SearchFieldWithFilter *searchField() const { return _search; }
    const QList<SearchFilter> &searchOptions() const { return _searchOptions; }

    void openDetails(const Json::Object &service);

private:
    void _redraw();

    // Translated once, as the screen is made.
    const QList<SearchFilter> _searchOptions;
    ListPageModel *_pages;
    CustomScreenBar *_appBar;
    QWidget *_searchRow;
    SearchFieldWithFilter *_search;
    ListFrame *_frame;
};
