#pragma once

#include "shared/components/search_field_with_filter.h"
#include "shared/utilities/json.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <functional>

class ClampedLabel;
class CustomScreenBar;
class GenericDataFetcher;
class ListFrame;
class ListPageModel;
class QLabel;
class QStackedLayout;

// One service contact as a card: the company over what it is for, the phone
// and the contact person, the creation day at the foot.
class ServiceContactCard : public QFrame {
    Q_OBJECT
public:
    ServiceContactCard(const Json::Object &contact, int index, std::function<void()> onTap, QWidget *parent = nullptr);

    bool even() const { return _even; }
    ClampedLabel *titleLabel() const { return _title; }
    QLabel *whatForLabel() const { return _whatFor; }
    QLabel *phoneLabel() const { return _phone; }
    QLabel *contactLabel() const { return _contact; }
    QLabel *createdLabel() const { return _created; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool _even;
    std::function<void()> _onTap;
    ClampedLabel *_title;
    QLabel *_whatFor;
    QLabel *_phone;
    QLabel *_contact;
    QLabel *_created;
};

// The outside companies kept on record, one page of "ServicesContacts" at a
// time under the user's saved filter: a table on wide space and cards
// otherwise, searched within the page. The add button and the empty panel
// open the new-contact form; rows and cards open the details. While the
// loader is in error the server-busy block stands alone.
class ServiceContactViewScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("serviceContact");
    static inline const QString icon = QStringLiteral("assets/icons/duotone-icons/files/user-folder.svg");
    static inline const QString model = QStringLiteral("ServicesContacts");

    explicit ServiceContactViewScreen(QWidget *parent = nullptr);
    ~ServiceContactViewScreen() override;

    // The table's cells: the five texts ("N/A" when absent) and "updated_at"
    // as the server wrote it ("N/A" when absent or no date).
    static QStringList cells(const Json::Object &contact);

    GenericDataFetcher &dataFetcher() const;
    ListPageModel *pages() const { return _pages; }
    ListFrame *frame() const { return _frame; }
    CustomScreenBar *appBar() const { return _appBar; }
    SearchFieldWithFilter *searchField() const { return _search; }
    bool showsServerBusy() const;

    void openDetails(const Json::Object &contact);

private:
    void _redraw();

    const QList<SearchFilter> _searchOptions;
    ListPageModel *_pages;
    QStackedLayout *_stack;
    QWidget *_content;
    QWidget *_busy = nullptr;
    CustomScreenBar *_appBar;
    QWidget *_searchRow;
    SearchFieldWithFilter *_search;
    ListFrame *_frame;
};
