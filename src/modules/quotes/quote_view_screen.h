#pragma once

#include "shared/components/search_field_with_filter.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

class CustomScreenBar;
class GenericDataFetcher;
class ListFrame;
class ListPageModel;
class QStackedLayout;

// The staff list of quotes, one server page at a time: a table on wide
// windows, else one column of cards; a search over the loaded page; a row or
// card opens the quote's details, its download button the quote's document.
class QuoteViewScreen : public QWidget {
    Q_OBJECT
public:
    explicit QuoteViewScreen(QWidget *parent = nullptr);
    ~QuoteViewScreen() override;

    GenericDataFetcher &dataFetcher() const;
    ListPageModel *pages() const { return _pages; }
    ListFrame *frame() const { return _frame; }
    SearchFieldWithFilter *searchField() const { return _search; }
    CustomScreenBar *appBar() const { return _appBar; }
    // Shown alone in place of the screen while the loader is in error.
    QWidget *busyDialog() const { return _busy; }
    const QList<SearchFilter> &searchOptions() const { return _searchOptions; }

    // The validity range of a quote's "date" and "valid_until" (null: absent).
    static QString _formatDateRange(const Json::Value *start, const Json::Value *end);
    // One date as "Mar 5, 2025"; "N/A" when absent, a text that is no date unchanged.
    static QString formatDate(const Json::Value *value);

    // Fetches the quote's document and opens the document page on it.
    QCoro::Task<> _viewQuote(QString id);
    // A red bar for 4 s.
    static void _showError(const QString &message);

private:
    void _buildContent();
    QVariantList _cells(const Json::Object &quote);
    QWidget *_buildQuoteCard(const Json::Object &quote, int position);
    QWidget *_modernInfoRow(char32_t icon, const QString &text, QWidget *parent);
    void _openQuote(const Json::Object &quote);

    const QString _token;
    const QList<SearchFilter> _searchOptions;
    ListPageModel *_pages;
    QStackedLayout *_stack;
    QWidget *_content;
    QWidget *_busy;
    CustomScreenBar *_appBar;
    SearchFieldWithFilter *_search;
    ListFrame *_frame;
};
