#pragma once

#include "shared/components/search_field_with_filter.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class CustomScreenBar;
class GenericDataFetcher;
class ListFrame;
class ListPageModel;
class QStackedLayout;

// The staff's customer list: one page of the "Customer" model under the
// user's saved filter, as a table on a wide body and cards on a narrow one,
// searched on the loaded page, paged, with the details of a row and the
// add-payment sheet of a card. While its loader is in error the server-busy
// panel stands alone in its place.
class CustomerViewScreen : public QWidget {
    Q_OBJECT
public:
    explicit CustomerViewScreen(QWidget *parent = nullptr);
    ~CustomerViewScreen() override;

    // The first character in upper case, the rest unchanged.
    static QString capitalizeFirstLetter(const QString &text);

    // The organisation's payment accounts, kept for the sheets; asked once, at the start.
    QCoro::Task<> getListOfPaymentAccounts();
    // Opens the sheet over the screen and returns at once.
    void showAddPaymentBottomSheet(Json::Object customer, double amount, QString token);
    // Reads the stored "token" (the empty text when none is stored).
    void getToken();

    GenericDataFetcher &dataFetcher() const;
    ListPageModel *pages() const { return _pages; }
    ListFrame *frame() const { return _frame; }
    CustomScreenBar *appBar() const { return _appBar; }
    SearchFieldWithFilter *searchField() const { return _search; }
    const QList<SearchFilter> &searchFields() const { return _searchFields; }
    const Json::Array &paymentAccounts() const { return _paymentAccounts; }
    QString token() const { return _token; }
    // The server-busy panel in place of the screen.
    bool showsServerBusy() const;

signals:
    void paymentAccountsChanged();

private:
    void _redraw();
    void _openDetails(const Json::Object &customer);

    QString _token;
    QList<SearchFilter> _searchFields;
    Json::Array _paymentAccounts;
    ListPageModel *_pages;
    QStackedLayout *_stack;
    QWidget *_content;
    CustomScreenBar *_appBar;
    SearchFieldWithFilter *_search;
    ListFrame *_frame;
    QPointer<QWidget> _busy;
};
