#pragma once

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
class QStackedLayout;
class SearchFieldWithFilter;
struct SearchFilter;

// One vendor of the list as a card: the name over the e-mail and phone, the
// creation day at the foot; even and odd positions differ in colour.
class VendorCard : public QFrame {
    Q_OBJECT
public:
    VendorCard(const Json::Object &vendor, int index, std::function<void()> onTap, QWidget *parent = nullptr);

    bool even() const { return _even; }
    QLabel *nameLabel() const { return _name; }
    QLabel *emailLabel() const { return _email; }
    QLabel *phoneLabel() const { return _phone; }
    QLabel *createdLabel() const { return _created; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool _even;
    std::function<void()> _onTap;
    bool _pressed = false;
    QLabel *_name;
    QLabel *_email;
    QLabel *_phone;
    QLabel *_created;
};

// The organisation's vendors, one page of "VendorForm" at a time under the
// user's saved filter: a table on wide space and cards otherwise, searched
// within the page. Rows and cards open the vendor's details; the add button
// and the empty panel open the new-vendor form. While the loader is in error
// the server-busy block stands alone.
class VendorViewScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("vendor");
    static inline const QString icon = QStringLiteral("assets/icons/duotone-icons/shopping/cart-2.svg");

    explicit VendorViewScreen(QWidget *parent = nullptr);
    ~VendorViewScreen() override;

    // The table's cells: name, e-mail, phone ("N/A" when absent) and "updated_at"
    // as written by the server; "N/A" when it is absent or not a date.
    static QVariantList cells(const Json::Object &vendor);
    // "created_at" as its day; "N/A" when it is absent or not a date.
    static QString createdDay(const Json::Object &vendor);

    GenericDataFetcher &dataFetcher() const;
    ListPageModel *pages() const { return _pages; }
    ListFrame *frame() const { return _frame; }
    CustomScreenBar *appBar() const { return _appBar; }
    SearchFieldWithFilter *searchField() const { return _search; }
    bool showsServerBusy() const;

private:
    void _buildSearch();
    void _redraw();
    void _openDetails(const Json::Object &vendor);

    ListPageModel *_pages;
    QStackedLayout *_stack;
    QWidget *_content;
    QWidget *_busy = nullptr;
    CustomScreenBar *_appBar;
    QWidget *_searchRow;
    SearchFieldWithFilter *_search = nullptr;
    ListFrame *_frame;
};
