#pragma once

#include "shared/components/search_field_with_filter.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <string>

class CustomScreenBar;
class FaxChoiceField;
class GenericDataFetcher;
class ListFrame;
class ListPageModel;
class QStackedLayout;

// The staff's fax conversations, one page of "FaxGroup" at a time: searched
// on the remote number, a table on wide space and cards otherwise, with each
// conversation's state and owner changed in place. Rows and cards open the
// conversation, a card's tile one fax, the eye buttons the document preview,
// the add buttons the new-fax and further-fax forms. While the loader is in
// error the server-busy block stands alone in its place.
class FaxViewScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("fax");
    static inline const QString icon = QStringLiteral("assets/icons/fax/fax.png");

    explicit FaxViewScreen(QWidget *parent = nullptr);
    ~FaxViewScreen() override;

    // Reads the stored "token" (the empty text when none is stored).
    void getToken();
    // The two look-ups, asked once: the states ("data" of "getFaxState") and
    // the employees (the whole answer of "getEmployees").
    QCoro::Task<> getFaxState();
    QCoro::Task<> fetchEmployees();

    const Json::Array &conversationStates() const { return _conversationStates; }
    const Json::Array &employees() const { return _employees; }
    QString token() const { return _token; }

    GenericDataFetcher &dataFetcher() const;
    ListPageModel *pages() const { return _pages; }
    ListFrame *frame() const { return _frame; }
    CustomScreenBar *appBar() const { return _appBar; }
    SearchFieldWithFilter *searchField() const { return _search; }
    bool showsServerBusy() const;

private:
    void _redraw();
    QVariantList _cells(const Json::Object &record);
    QWidget *_buildFaxCard(const Json::Object &record);
    FaxChoiceField *_buildDropdownField(const Json::Object &record, std::string key, const QString &label,
                                        bool fromTable, int maxWidth);
    // Sends the chosen state or owner, writes it into the row, refreshes the
    // cached first page and reloads the list (from a table row forcing a sync).
    QCoro::Task<> _change(Json::Object record, std::string key, QString value, bool fromTable);
    void _openDetails(const Json::Object &record, bool refreshAfter);

    const QString _modelName = QStringLiteral("FaxGroup");
    QString _token;
    Json::Array _employees;
    Json::Array _conversationStates;
    QList<SearchFilter> _searchFields;

    ListPageModel *_pages;
    QStackedLayout *_stack;
    QWidget *_content;
    QWidget *_busy;
    CustomScreenBar *_appBar;
    SearchFieldWithFilter *_search;
    ListFrame *_frame;
};
