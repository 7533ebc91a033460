/*
 * Draws the scrolling content of the home screen from a HomeController held by reference: whoever
 * loads data changes the controller, then calls refresh(). That either hands new numbers to the
 * staff cards already standing or empties the layout and builds header, title and the part for the
 * current role again. Staff cards are laid out for the window's width, so resizeEvent() has them
 * rebuilt when the width crosses the threshold. State that must outlive a rebuild, such as the
 * carousel position, sits in plain members; sections and cards that a rebuild deletes are tracked
 * through QPointer.
 */
#include "modules/home/home_dashboard_view.h"

#include "core/translations/app_translations.h"
#include "modules/home/carousel_image_page.h"
#include "modules/home/home_avatar.h"
#include "modules/home/home_carousel.h"
#include "modules/login/cubit/permission_manager.h"
#include "modules/login/cubit/role_manager.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/dashboard/customer_dashboard_widget.h"
#include "shared/components/dashboard/dashboard_widget.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The row needs a window wider than this: 1200 px still gives the carousel, 1201 px gives the row.
constexpr int kRowThreshold = 1200;
// Room after the last card, so that it can be scrolled clear of the bottom bar that HomeScreen
// lays over the lower edge.
constexpr int kBlankSpace = 120;

// The name becomes the label's object name, not its text, and the size is in pixels rather than
// points.
QLabel *heading(const QString &text, const QString &name, int size)
{
    auto *label = new PlainLabel(text);
    label->setObjectName(name);
    alignToLeadingEdge(label);
    QFont font(QStringLiteral("DMSerifDisplay"));
    font.setPixelSize(size);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColorManager::mainColorDark);
    label->setPalette(palette);
    return label;
}

// Gives empty text when the stored value is not a string, so the header can be built before a name
// has been stored.
QString storedText(const char *key)
{
    const Json::Value value = CacheHelper::getData(QString::fromLatin1(key));
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// Grows a widget from nothing to its full height over 600 ms.
void growIn(QWidget *widget)
{
    // The animation is a child of the widget, so a rebuild that deletes the card halfway ends the
    // animation with it.
    auto *grow = new QVariantAnimation(widget);
    grow->setDuration(600);
    grow->setStartValue(0.0);
    grow->setEndValue(1.0);
    grow->setEasingCurve(QEasingCurve::OutCubic);
    // Closing the widget before the start keeps it from showing at full height first. Each step
    // then reads the size hint afresh: with a hint of 200 px, a value of 0.5 allows 100 px.
    widget->setMaximumHeight(0);
    QObject::connect(grow, &QVariantAnimation::valueChanged, widget, [widget](const QVariant &value) {
        widget->setMaximumHeight(int(value.toDouble() * widget->sizeHint().height()));
    });
    // Lifts the limit at the end; otherwise the card would stay capped at the height it had in the
    // last step.
    QObject::connect(grow, &QVariantAnimation::finished, widget,
                     [widget] { widget->setMaximumHeight(QWIDGETSIZE_MAX); });
    grow->start();
}

} // namespace

// The controller must outlive the view, which keeps a reference and no copy. The refresh at the
// end gives the view its content before any change is reported.
HomeDashboardView::HomeDashboardView(const HomeController &controller, HomeDashboardBuilders builders, QWidget *parent)
    : QWidget(parent), _controller(controller), _builders(std::move(builders)), _layout(new QVBoxLayout(this))
{
    _layout->setContentsMargins(16, 16, 16, 0);
    _layout->setSpacing(16);
    refresh();
}

// Measures the window, not the view. Until the view is placed in a window it counts as its own
// window, so the first build may choose another layout than the final one; resizeEvent() compares
// again.
bool HomeDashboardView::_wide() const
{
    return window()->width() > kRowThreshold;
}

// Cards deleted along with their section leave null pointers in _cards, and these are passed over.
QList<DashboardWidget *> HomeDashboardView::staffCards() const
{
    QList<DashboardWidget *> cards;
    for (const auto &card : _cards)
        if (card)
            cards << card.data();
    return cards;
}

void HomeDashboardView::refresh()
{
    // Staff cards that stay in place take the new counts, so their gauges
    // animate from the value they showed.
    const bool ticket = PermissionTicket::hasTicketViewAnyPermission();
    const bool task = PermissionTask::hasTaskViewAnyPermission();
    const bool customer = RoleManager::hasRole(QStringLiteral("Customer"));
    const QList<DashboardWidget *> cards = staffCards();
    // The short path needs a standing staff section, the same layout as the width now asks for,
    // and as many cards as there are view permissions. One card standing while both permissions
    // are held fails the test and leads to a full rebuild.
    if (!customer && _staffSection && _builtWide == _wide() && cards.size() == int(ticket) + int(task)) {
        int at = 0;
        // Cards stand in the order tickets, tasks, so the index moves on only past a tickets card:
        // with both permissions the tasks card is cards[1], with the tasks permission alone it is
        // cards[0].
        if (ticket)
            cards[at++]->setData(_controller.ticketsOverview.newCount, _controller.ticketsOverview.overDue,
                                 _controller.seriesTicketList);
        if (task)
            cards[at]->setData(_controller.tasksOverview.newCount, _controller.tasksOverview.overDue,
                               _controller.seriesTasksList);
        // The header may have changed with the rest.
        if (QLayoutItem *first = _layout->itemAt(0)) {
            // Deleting the widget also takes its item out of the layout, so the new header goes in
            // at index 0 and the title stays second.
            delete first->widget();
            _layout->insertWidget(0, _buildHeader());
        }
        return;
    }

    // takeAt() hands over the item, so widget and item are deleted separately. The spacing and the
    // stretch have no widget, and deleting null does nothing. Deleting the old sections also
    // clears the QPointer members that _fitCards() and resizeEvent() test.
    while (QLayoutItem *old = _layout->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    _cards.clear();
    _layout->addWidget(_buildHeader());
    _layout->addWidget(heading(AppTranslations::tr(QStringLiteral("Resources.NavigationGroups.dashboard")),
                               QStringLiteral("title"), 26));
    if (customer)
        _layout->addWidget(_buildCustomerPanel());
    else
        _layout->addWidget(_buildStaffCards());
    _layout->addSpacing(kBlankSpace);
    _layout->addStretch(1);
}

QWidget *HomeDashboardView::_buildPlaceholderAvatar(int size)
{
    return new HomeAvatar(QString(), QString(), size);
}

// Built anew by both paths of refresh(), so a changed picture or stored name appears without
// further bookkeeping.
QWidget *HomeDashboardView::_buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *avatar = new HomeAvatar(_controller.userImage.value_or(QString()), _controller.storageUrl, 56);
    // Without a token or a profile builder the avatar is shown but a tap does nothing.
    if (_controller.token && _builders.profile)
        connect(avatar, &HomeAvatar::tapped, this, [this] {
            if (_builders.profile)
                Navigator::of(this)->open(_builders.profile());
        });
    row->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(heading(QStringLiteral("Welcome,"), QStringLiteral("welcome"), 16));
    auto *name = heading(storedText("name").toUpper(), QStringLiteral("name"), 20);
    // An ignored size hint together with no wrapping lets a long name be cut at the row's edge
    // instead of forcing the header, and with it the whole view, wider.
    name->setWordWrap(false);
    name->setMinimumWidth(0);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    row->addLayout(texts, 1);
    return header;
}

// Builds one card per permitted module and wraps them in a row, a carousel or an empty widget. The
// section is returned without a parent; the layout in refresh() adopts it.
QWidget *HomeDashboardView::_buildStaffCards()
{
    // Remembers which layout was built, for refresh() and resizeEvent() to compare with the
    // current width.
    _builtWide = _wide();
    QList<QWidget *> pages;
    // Puts the same card into both lists: _cards for later updates, pages for the container that
    // takes ownership.
    auto add = [&](MaterialIcon::Glyph glyph, const OverviewCounts &counts, const QList<ChartSeries> &series,
                   const char *titleKey, const std::function<QWidget *()> &builder) {
        auto *card =
            new DashboardWidget(counts.newCount, MaterialIcon::pixmap(glyph, 48, ColorManager::mainColorDark),
                                counts.overDue, series, AppTranslations::tr(QString::fromLatin1(titleKey)), builder);
        _cards << card;
        pages << card;
    };
    if (PermissionTicket::hasTicketViewAnyPermission())
        add(MaterialIcon::note, _controller.ticketsOverview, _controller.seriesTicketList,
            "Resources.NavigationGroups.tickets", _builders.ticketList);
    if (PermissionTask::hasTaskViewAnyPermission())
        add(MaterialIcon::assignmentTurnedIn, _controller.tasksOverview, _controller.seriesTasksList,
            "Resources.NavigationGroups.tasks", _builders.taskList);

    QWidget *section = nullptr;
    // With no permission an empty widget still stands in as the section, so later refreshes find
    // zero cards for zero permissions and take the short path.
    if (pages.isEmpty()) {
        section = new QWidget;
    } else if (_builtWide) {
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *strip = new QWidget;
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 8);
        row->setSpacing(24);
        for (QWidget *page : pages)
            row->addWidget(page, 0, Qt::AlignBottom);
        row->addStretch(1);
        scroll->setWidget(strip);
        scroll->setWidgetResizable(true);
        section = scroll;
    } else {
        // Set in this branch alone. After a change to the row the pointer is null, since the old
        // carousel was deleted with its section, and _fitCards() tells the two layouts apart by
        // that.
        _staffCarousel = new HomeCarousel(pages, false);
        section = _staffCarousel;
    }
    section->setObjectName(QStringLiteral("staffCards"));
    _staffSection = section;
    // Both _staffSection and _staffCarousel must be set by now, because _fitCards() reads them.
    _fitCards();
    return section;
}

// Starts at _carouselIndex, so a rebuild caused by arriving data leaves the customer on the
// picture they were viewing.
QWidget *HomeDashboardView::_buildImageCarousel(const QStringList &paths, const QString &storageUrl)
{
    QList<QWidget *> pages;
    for (const QString &path : paths)
        pages << new CarouselImagePage(path, storageUrl, int(paths.indexOf(path)), int(paths.size()));
    auto *carousel = new HomeCarousel(pages, true, _carouselIndex);
    // Captures the carousel pointer by value because the lambda is copied into the connection
    // below and runs long after this method has returned.
    auto markFront = [carousel](int index) {
        for (int i = 0; i < carousel->count(); ++i)
            if (auto *page = qobject_cast<CarouselImagePage *>(carousel->page(i)))
                page->setFront(page->position() == index);
    };
    // Marks the starting page by hand instead of relying on a pageChanged signal, which is not
    // connected until the next statement.
    markFront(carousel->currentIndex());
    connect(carousel, &HomeCarousel::pageChanged, this, [this, markFront](int index) {
        _carouselIndex = index;
        markFront(index);
        emit carouselIndexChanged(index);
    });
    carousel->setMinimumHeight(260);
    _imageCarousel = carousel;
    return carousel;
}

// Three forms by number of pictures: none shows the default ones with fixed English labels, one
// shows a single still image, two or more show a carousel. The last two share the translated
// heading and card below.
QWidget *HomeDashboardView::_buildCustomerPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("customerPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const QStringList &images = _controller.carouselImages;
    const OverviewCounts &counts = _controller.ticketStatusCounts;
    const QPixmap icon = MaterialIcon::pixmap(MaterialIcon::note, 48, ColorManager::mainColorDark);
    // This form returns before _customerCardShown is touched, so the card's growth is saved for
    // the first build with the customer's own pictures.
    if (images.isEmpty()) {
        column->addWidget(_buildImageCarousel(_controller.defaultImages, _controller.storageUrl));
        column->addWidget(heading(QStringLiteral("Quick Actions"), QStringLiteral("panelHeading"), 22));
        column->addWidget(new CustomerDashboardWidget(counts.newCount, icon, counts.overDue, QStringLiteral("Tickets"),
                                                      _builders.customerTicketList, QStringLiteral("Overdue"),
                                                      QStringLiteral("New")),
                          0, Qt::AlignLeft);
        return panel;
    }
    if (images.size() == 1) {
        auto *single = new SingleImageView(images.first(), _controller.storageUrl);
        single->setObjectName(QStringLiteral("singleImage"));
        single->setMinimumHeight(280);
        column->addWidget(single);
    } else {
        column->addWidget(_buildImageCarousel(images, _controller.storageUrl));
    }
    const QString tickets = AppTranslations::tr(QStringLiteral("Resources.NavigationGroups.tickets"));
    column->addWidget(heading(tickets, QStringLiteral("panelHeading"), 22));
    auto *card =
        new CustomerDashboardWidget(counts.newCount, icon, counts.overDue, tickets, _builders.customerTicketList,
                                    AppTranslations::tr(QStringLiteral("Resources.Selects.finished")),
                                    AppTranslations::tr(QStringLiteral("Resources.Selects.new")));
    column->addWidget(card, 0, Qt::AlignLeft);
    // Customers get a full rebuild on each refresh; without this flag the card would grow from
    // nothing again whenever a value changes.
    if (!_customerCardShown)
        growIn(card);
    _customerCardShown = true;
    return panel;
}

void HomeDashboardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool customer = RoleManager::hasRole(QStringLiteral("Customer"));
    // Going from 1250 to 1100 px leaves _builtWide true while _wide() is false, so the cards are
    // rebuilt as a carousel. That rebuild fits the cards itself, hence the return.
    if (!customer && _staffSection && _builtWide != _wide()) {
        refresh();
        return;
    }
    _fitCards();
}

// The cards take the window's width; in the carousel no wider than its
// page, while the row scrolls sideways past the window's edge.
void HomeDashboardView::_fitCards()
{
    // Null before the first staff build and while the customer panel stands.
    if (!_staffSection)
        return;
    const int window = this->window()->width();
    const QMargins margins = _layout->contentsMargins();
    // In the carousel the room is one page of the width inside the margins: a view of 800 px with
    // 16 px on either side passes 768 to pageWidth(). The clamp keeps a very narrow view from
    // passing a negative width.
    const int room =
        _staffCarousel ? HomeCarousel::pageWidth(std::max(0, width() - margins.left() - margins.right())) : window;
    for (DashboardWidget *card : staffCards())
        card->setWidths(window, room);
    // Runs after the widths are set, because the heights asked for here depend on the cards' new
    // size.
    if (_staffCarousel) {
        _staffCarousel->setMinimumHeight(_staffCarousel->sizeHint().height());
    } else if (auto *scroll = qobject_cast<QScrollArea *>(_staffSection.data())) {
        scroll->setMinimumHeight(scroll->widget()->sizeHint().height() + 20);
    }
}
