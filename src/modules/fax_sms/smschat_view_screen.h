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
class SavedFilterBar;

// The organisation's SMS conversations, one page of "Chatgroup" at a time,
// narrowed by the user's saved filters shown as chips and searched within
// the page, as a table when the content is wider than 1000 px and as cards
// otherwise. Rows and cards open the conversation; the add button and the
// empty panel the new-SMS screen. While the loader is in error only the
// server-busy block shows.
class SmschatViewScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("sms");
    static inline const QString icon = QStringLiteral("assets/icons/duotone-icons/communication/chat-5.svg");

    explicit SmschatViewScreen(QWidget *parent = nullptr);
    ~SmschatViewScreen() override;

    const QList<SearchFilter> &searchFields() const { return _searchFields; }
    ListPageModel *pages() const { return _pages; }
    GenericDataFetcher &dataFetcher() const;
    CustomScreenBar *appBar() const { return _appBar; }
    SavedFilterBar *filterBar() const { return _filters; }
    ListFrame *list() const { return _list; }
    bool showsBusy() const;

    QCoro::Task<> _showDeleteFilterDialog(Json::Object filter, qsizetype index);

private:
    void build();
    void _openConversation(const Json::Object &record);

    QList<SearchFilter> _searchFields;
    QStackedLayout *_stack;
    QWidget *_page;
    QWidget *_busy;
    CustomScreenBar *_appBar;
    ListPageModel *_pages;
    SavedFilterBar *_filters;
    ListFrame *_list;
};
