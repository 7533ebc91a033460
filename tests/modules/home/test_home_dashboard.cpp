// The home dashboard view and bottom bar: the cards by permission, the row
// and the carousel by width, the cards within the window, the customer
// panel's forms, the bar's items, taps, badge and phone colours.
#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "modules/home/carousel_image_page.h"
#include "modules/home/crystal_badge.h"
#include "modules/home/home_bottom_bar.h"
#include "modules/home/home_carousel.h"
#include "modules/home/home_dashboard_view.h"
#include "modules/home/phone_nav_icon.h"
#include "modules/login/cubit/role_manager.h"
#include "shared/components/dashboard/dashboard_bar_chart.h"
#include "shared/components/dashboard/dashboard_widget.h"
#include "shared/components/dashboard/percentage_chart.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "stand_in_backend.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

namespace {

// Gathers the non-empty texts of the labels at every depth below the widget. Visibility is not
// looked at, so a hidden label counts too; the tests use this to ask whether a text exists, not
// whether it shows.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

// The search goes through all descendants by object name. A missing label gives a null string, so
// a comparison with an expected text fails cleanly instead of following a null pointer.
QString labelText(const QWidget *widget, const QString &name)
{
    const auto *label = widget->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// The part of `rect` (in the widget's coordinates) that shows, in the
// window's coordinates: clipped by the widget and every widget around it.
QRect shownPart(const QWidget *widget, const QRect &rect)
{
    QRect shown = rect;
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        // Clip first, move second: at this point the rectangle is still in the coordinates of
        // `at`. For example, x 90 and width 50 in a widget 100 wide is cut to width 10, and with
        // the widget at x 200 in its parent it becomes x 290.
        shown &= at->rect();
        // The walk stops before translating by the window's own position, which is a place on the
        // screen and would spoil the window coordinates.
        if (at->isWindow())
            break;
        shown.translate(at->pos());
    }
    return shown;
}

// Where a one-line label lays its text out across, in its own coordinates;
// wider than the label when the text does not fit in it.
QRect laidOutText(const QLabel *label)
{
    // Only the width is measured from the text; the height is that of the label, so just sideways
    // overflow can be found. Text 100 wide in a left-aligned label 60 wide sticks out 40 on the
    // right; right-aligned, it starts at -40.
    const QSize text(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().height());
    return QStyle::alignedRect(label->layoutDirection(),
                               QStyle::visualAlignment(label->layoutDirection(), label->alignment()), text,
                               label->contentsRect());
}

// The parts of a staff card that are cut, by the window or by a box around
// them: its texts, its details button, its summary card, its chart panel.
QStringList cutParts(const DashboardWidget *card)
{
    QStringList cut;
    // Compares where a part should be in the window with what remains of it after clipping. Equal
    // rectangles mean it shows whole; a part 300 wide that loses 15 at an edge comes back 285 wide
    // and is listed with its wanted place and size.
    const auto check = [&cut](const QWidget *widget, const QRect &rect, const QString &what) {
        const QWidget *window = widget->window();
        const QRect wanted(widget->mapTo(window, rect.topLeft()), rect.size());
        if (shownPart(widget, rect) != wanted)
            cut << QStringLiteral("%1 at %2,%3 %4x%5")
                       .arg(what)
                       .arg(wanted.x())
                       .arg(wanted.y())
                       .arg(wanted.width())
                       .arg(wanted.height());
    };
    // Hidden or empty labels have no text to cut, so they are left out. The text's own rectangle
    // is checked rather than the label's, because a label can lie wholly inside the window while
    // its text is too long for it.
    for (const QLabel *label : card->findChildren<QLabel *>())
        if (label->isVisible() && !label->text().isEmpty())
            check(label, laidOutText(label), QStringLiteral("\"%1\"").arg(label->text()));
    for (const QAbstractButton *button : card->findChildren<QAbstractButton *>())
        if (button->isVisible()) {
            check(button, button->rect(), QStringLiteral("button \"%1\"").arg(button->text()));
            // A button can show whole and still be too small for its caption, which the clipping
            // check cannot notice, so its width is held against its size hint as well.
            if (button->sizeHint().width() > button->width())
                cut << QStringLiteral("button \"%1\" narrower than its text").arg(button->text());
        }
    // These four parts are used without a null check: each card handed in must have a summary
    // card, a chart panel, a gauge and a bar chart.
    check(card->summaryCard(), card->summaryCard()->rect(), QStringLiteral("summary card"));
    check(card->chartPanel(), card->chartPanel()->rect(), QStringLiteral("chart panel"));
    check(card->gauge(), card->gauge()->rect(), QStringLiteral("gauge"));
    check(card->barChart(), card->barChart()->rect(), QStringLiteral("bar chart"));
    return cut;
}

// Scrolls the row to one of its ends where the card shows whole; whether there is one.
bool scrollRowTo(QScrollArea *row, const QWidget *card)
{
    // On success the bar is left at the end that worked, and the caller relies on that when it
    // measures the card next. Only the two ends are tried, which suits a row of two cards; a card
    // in the middle of a longer row might need a value between them.
    QScrollBar *bar = row->horizontalScrollBar();
    for (const int value : {bar->minimum(), bar->maximum()}) {
        bar->setValue(value);
        // The contents move under the viewport as the bar moves, so the card's place has to be
        // mapped again after each new value.
        const QRect placed(card->mapTo(row->viewport(), QPoint(0, 0)), card->size());
        if (row->viewport()->rect().contains(placed))
            return true;
    }
    return false;
}

// Turns permission codes into the JSON list form that store() takes.
Json::Array codes(const QList<int> &list)
{
    Json::Array array;
    for (int code : list)
        array.emplace_back(code);
    return array;
}

} // namespace

// Lets the enum be carried in a QVariant, which is how Qt Test keeps the values of a data column.
Q_DECLARE_METATYPE(HomePicture::State)

class TestHomeDashboard : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each data row, not just around each test function,
    // so rows do not share stored roles, permissions or names.
    void init();
    void cleanup();

    // Qt Test pairs a slot ending in _data with the slot of the same name without it: the first
    // fills the table, the second runs once per row.
    void staffCardsByPermission_data();
    void staffCardsByPermission();
    void rowAboveTwelveHundredCarouselAtAndBelow_data();
    void rowAboveTwelveHundredCarouselAtAndBelow();
    void cardsLieInsideTheWindow_data();
    void cardsLieInsideTheWindow();
    void refreshAnimatesTheGaugeFromItsValue();
    void headerShowsTheStoredNameInCapitals();
    void customerPanelForms_data();
    void customerPanelForms();
    void imageCarouselMarksTheFrontPage();
    void onlyBundledPicturesAreOpenedLocally_data();
    void onlyBundledPicturesAreOpenedLocally();
    void barItemsFollowTheFlags_data();
    void barItemsFollowTheFlags();
    void tapEmitsTheItemName_data();
    void tapEmitsTheItemName();
    void unseenBadge_data();
    void unseenBadge();
    void notificationIconComesFromItsBuilder();
    void phoneColours_data();
    void phoneColours();

private:
    void store(const char *key, Json::Array list);

    // The folder for the current row's stored data, made in init() and released in cleanup(). One
    // test also writes its logs below it.
    std::unique_ptr<TemporaryHome> _home;
};

void TestHomeDashboard::init()
{
    _home = std::make_unique<TemporaryHome>();
    // The cache is pointed at the new home before it is initialised; the other way round it would
    // start up on the earlier path.
    CacheHelper::resetForTesting(_home->path());
    QCoro::waitFor(CacheHelper::init());
}

void TestHomeDashboard::cleanup()
{
    // The reverse order of init(): the cache is reset while the home still exists, so it is not
    // left using a home that has been destroyed.
    CacheHelper::resetForTesting();
    _home.reset();
}

void TestHomeDashboard::store(const char *key, Json::Array list)
{
    // A failing QVERIFY here returns from this helper only. The failure is recorded, but the
    // calling test carries on with its next line.
    QVERIFY(QCoro::waitFor(StoredList::save(QString::fromLatin1(key), std::move(list))));
}

void TestHomeDashboard::staffCardsByPermission_data()
{
    QTest::addColumn<QList<int>>("permissions");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("none") << QList<int>{1010} << QStringList{};
    QTest::newRow("tickets") << QList<int>{8010} << QStringList{"Tickets"};
    QTest::newRow("tasks") << QList<int>{28010} << QStringList{"Tasks"};
    // The codes are given in the opposite order to the expected titles, which shows that the order
    // of the cards does not follow the stored list.
    QTest::newRow("both, tickets first") << QList<int>{28010, 8010} << QStringList{"Tickets", "Tasks"};
}

void TestHomeDashboard::staffCardsByPermission()
{
    QFETCH(QList<int>, permissions);
    QFETCH(QStringList, titles);
    // The lists are stored before the view is built, because the cards are read straight after
    // construction with no refresh in between.
    store("roles_name", Json::Array{"Staff"});
    store("permissions", codes(permissions));

    HomeController controller;
    // The two pairs have different sums, 3 + 1 = 4 and 2 + 8 = 10, so the gauge totals below would
    // reveal cards that had swapped their figures.
    controller.ticketsOverview = {3, 1};
    controller.tasksOverview = {2, 8};
    HomeDashboardView view(controller, {});
    QStringList shown;
    for (DashboardWidget *card : view.staffCards())
        shown << labelText(card, QStringLiteral("title"));
    QCOMPARE(shown, titles);
    QVERIFY(labelTexts(&view).contains(QStringLiteral("Welcome,")));
    // The cards use the object name "title" as well, so this check depends on the search reaching
    // the view's own heading before theirs.
    QCOMPARE(labelText(&view, QStringLiteral("title")), QStringLiteral("Dashboard"));
    if (titles.size() == 2) {
        QCOMPARE(view.staffCards().at(0)->gauge()->total(), 4);
        QCOMPARE(view.staffCards().at(1)->gauge()->total(), 10);
    }
}

void TestHomeDashboard::rowAboveTwelveHundredCarouselAtAndBelow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("carousel");

    // 1200 and 1201 are the two sides of the limit: the carousel still holds at 1200 exactly, and
    // the row starts one pixel above.
    QTest::newRow("1200") << 1200 << true;
    QTest::newRow("1201") << 1201 << false;
    QTest::newRow("800") << 800 << true;
}

void TestHomeDashboard::rowAboveTwelveHundredCarouselAtAndBelow()
{
    QFETCH(int, width);
    QFETCH(bool, carousel);
    store("permissions", codes({8010, 28010}));

    HomeController controller;
    HomeDashboardView view(controller, {});
    view.show();
    // From the other side of the threshold, so the view has to switch.
    view.resize(carousel ? 1400 : 1000, 900);
    // The row for 1201 goes from 1000 up to 1201, and the rows for 1200 and 800 come down from
    // 1400, so each one crosses the limit once before the checks.
    view.resize(width, 900);
    QCOMPARE(view.staffCarousel() != nullptr, carousel);
    QCOMPARE(view.staffCards().size(), 2);
    auto *section = view.findChild<QWidget *>(QStringLiteral("staffCards"));
    QVERIFY(section);
    // Both forms keep the object name "staffCards"; only the row form is a scroll area, so the
    // type of the widget tells them apart.
    QCOMPARE(qobject_cast<QScrollArea *>(section) != nullptr, !carousel);
    if (carousel) {
        QCOMPARE(view.staffCarousel()->count(), 2);
        QVERIFY(!view.staffCarousel()->autoPlay());
        // Wraps around both ways.
        view.staffCarousel()->previous();
        // With two pages, going back from 0 lands on 1, the last page, and going forward from
        // there returns to 0.
        QCOMPARE(view.staffCarousel()->currentIndex(), 1);
        view.staffCarousel()->next();
        QCOMPARE(view.staffCarousel()->currentIndex(), 0);
    }
}

void TestHomeDashboard::cardsLieInsideTheWindow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("language");

    // Each language gets one width on either side of 1200, so both forms are tried with
    // left-to-right and right-to-left layout.
    for (const char *language : {"en", "ar"}) {
        QTest::addRow("1280, %s", language) << 1280 << QString::fromLatin1(language);
        QTest::addRow("420, %s", language) << 420 << QString::fromLatin1(language);
    }
}

// As on the home screen: the dashboard scrolls down in the window. Above
// 1200 px the cards stand in a row that scrolls sideways, below they are the
// carousel's pages; each card, brought into view, shows whole.
void TestHomeDashboard::cardsLieInsideTheWindow()
{
    QFETCH(int, width);
    QFETCH(QString, language);
    // Storing the address writes a log line: into this test's home.
    AppLogger::setInstance(std::make_unique<AppLogger>(_home->path() + QStringLiteral("/logs")));
    // The backend has to be running before its base address can be stored as "link", and that is
    // done before the translations are loaded. It is declared ahead of the restore guard, so it is
    // still there when the guard loads English again.
    StandInBackend backend;
    QVERIFY(backend.start() != 0);
    DemoBackend demo(backend);
    QVERIFY(
        QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(backend.baseUrl().toString()))));
    QCoro::waitFor(AppTranslations::load(language));
    // For Arabic the word must differ from the English one. Without this check a failed load would
    // go unnoticed and the widths below would be measured with the wrong texts.
    QVERIFY(AppTranslations::tr(QStringLiteral("Resources.Selects.new")) != QStringLiteral("New") ||
            language == QLatin1String("en"));
    const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
    QGuiApplication::setLayoutDirection(direction);
    // Layout direction, translations and the logger belong to the whole process. A failed check
    // further down returns at once, so they are put back by a guard rather than by lines at the
    // end, which would be skipped.
    const auto restore = qScopeGuard([] {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        QCoro::waitFor(AppTranslations::load(QStringLiteral("en")));
        AppLogger::setInstance(nullptr);
    });
    store("permissions", codes({8010, 28010}));

    // Declared before the window, and so destroyed after it: the view inside the window works on
    // this controller by reference.
    HomeController controller;
    controller.ticketsOverview = {6, 18};
    controller.tasksOverview = {3, 9};
    controller.seriesTicketList = {
        {QStringLiteral("Tickets"), QColor(0, 188, 212), {{QStringLiteral("2025"), 67}, {QStringLiteral("2026"), 52}}}};
    QScrollArea window;
    // Makes the view follow the viewport's width. Without it the view would keep its own size, and
    // the window's width would not decide between row and carousel.
    window.setWidgetResizable(true);
    auto *view = new HomeDashboardView(controller, {});
    // The scroll area takes ownership of the view here, so the plain pointer must not be deleted
    // by the test.
    window.setWidget(view);
    // Tall enough for the whole dashboard: only its width is in question.
    window.resize(width, 1600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A maximum of 0 means there is nothing to scroll sideways: the dashboard as a whole fits the
    // window's width, even when the row of cards inside it scrolls.
    QCOMPARE(window.horizontalScrollBar()->maximum(), 0);

    const QList<DashboardWidget *> cards = view->staffCards();
    QCOMPARE(cards.size(), 2);
    HomeCarousel *carousel = view->staffCarousel();
    // The view gets the viewport's width, which can be slightly less than the window's. 1280 and
    // 420 are far enough from 1200 for that not to change the form.
    QCOMPARE(carousel != nullptr, width <= 1200);
    auto *row = qobject_cast<QScrollArea *>(view->findChild<QWidget *>(QStringLiteral("staffCards")));
    QCOMPARE(row != nullptr, width > 1200);
    if (row) {
        // Wider than the window: the row scrolls sideways to its end.
        QCOMPARE(row->horizontalScrollBar()->maximum() > 0,
                 row->widget()->sizeHint().width() > row->viewport()->width());
    }
    for (int index = 0; index < cards.size(); ++index) {
        DashboardWidget *card = cards[index];
        if (carousel) {
            // Ends because next() wraps around, so each page comes up in turn; this needs the
            // carousel to hold as many pages as there are cards.
            while (carousel->currentIndex() != index)
                carousel->next();
            // The x at which a page stands centred: a page 340 wide in a carousel 400 wide would
            // start at 30. The check after it keeps retrying while events run, since measuring the
            // card before its page has arrived would report it as cut.
            const int left = (carousel->width() - HomeCarousel::pageWidth(carousel->width())) / 2;
            QTRY_COMPARE(carousel->currentPage()->x(), left);
        } else {
            QVERIFY(scrollRowTo(row, card));
        }
        QVERIFY(card->isVisible());
        const QStringList cut = cutParts(card);
        // The failure message names the card and lists each cut part with its place and size, so a
        // layout fault can be found without a screenshot.
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("card %1: ").arg(index) + cut.join(QStringLiteral("; "))));
    }
}

void TestHomeDashboard::refreshAnimatesTheGaugeFromItsValue()
{
    store("permissions", codes({8010}));
    HomeController controller;
    controller.ticketsOverview = {1, 4};
    HomeDashboardView view(controller, {});
    view.show();
    view.resize(1300, 900);
    PercentageChart *gauge = view.staffCards().first()->gauge();
    // Moves the gauge's animation to 1500 ms by hand, so the test does not wait for real time. The
    // expected 25% is 1 against 4, the second figure, not a share of the sum, which would be 20%.
    gauge->controller()->setCurrentTime(1500);
    QCOMPARE(gauge->percentText(), QStringLiteral("25%"));

    controller.ticketsOverview = {2, 4};
    view.refresh();
    // The refresh must update the existing gauge. A new one would have lost the value to animate
    // from, and the pointer held by this test would no longer be the card's gauge.
    QCOMPARE(view.staffCards().first()->gauge(), gauge);
    // No time has passed for the animation yet, so the old 25% must still show; a jump straight to
    // 50% would fail here.
    QCOMPARE(gauge->percentText(), QStringLiteral("25%"));
    gauge->controller()->setCurrentTime(1500);
    QCOMPARE(gauge->percentText(), QStringLiteral("50%"));
    QCOMPARE(labelText(view.staffCards().first(), QStringLiteral("newCount")), QStringLiteral("2"));
}

void TestHomeDashboard::headerShowsTheStoredNameInCapitals()
{
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("name"), Json::Value("dana smith"))));
    HomeController controller;
    HomeDashboardView view(controller, {});
    QCOMPARE(labelText(&view, QStringLiteral("name")), QStringLiteral("DANA SMITH"));
}

void TestHomeDashboard::customerPanelForms_data()
{
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<int>("carouselPages");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("newLabel");
    QTest::addColumn<QString>("overdueLabel");

    // The translation table is empty, so translated keys show their last segment.
    QTest::newRow("no images") << QStringList{} << 3 << false << "Quick Actions"
                               << "New"
                               << "Overdue";
    // Zero pages stands for no carousel at all, as the test counts a missing carousel as 0. A lone
    // picture is shown by a SingleImageView instead.
    QTest::newRow("one image") << QStringList{"home/one.png"} << 0 << true << "Tickets"
                               << "New"
                               << "Finished";
    QTest::newRow("two images") << QStringList{"home/one.png", "home/two.png"} << 2 << false << "Tickets"
                                << "New"
                                << "Finished";
}

void TestHomeDashboard::customerPanelForms()
{
    QFETCH(QStringList, images);
    QFETCH(int, carouselPages);
    QFETCH(bool, single);
    QFETCH(QString, heading);
    QFETCH(QString, newLabel);
    QFETCH(QString, overdueLabel);
    store("roles_name", Json::Array{"Customer"});
    // The same two codes give a staff member both cards, so the empty card list below is due to
    // the Customer role and not to missing permissions.
    store("permissions", codes({8010, 28010}));

    HomeController controller;
    controller.carouselImages = images;
    // The figures 4 and 2 must land in "newCount" and "overdueCount" in all three forms, although
    // the second label reads "Overdue" in one and "Finished" in the others.
    controller.ticketStatusCounts = {4, 2};
    HomeDashboardView view(controller, {});
    QVERIFY(view.staffCards().isEmpty());
    QCOMPARE(view.imageCarousel() ? view.imageCarousel()->count() : 0, carouselPages);
    QCOMPARE(view.findChild<SingleImageView *>() != nullptr, single);
    QCOMPARE(labelTexts(&view).contains(QStringLiteral("Featured Service")), single);
    QCOMPARE(labelText(&view, QStringLiteral("panelHeading")), heading);
    QCOMPARE(labelText(&view, QStringLiteral("newLabel")), newLabel);
    QCOMPARE(labelText(&view, QStringLiteral("overdueLabel")), overdueLabel);
    QCOMPARE(labelText(&view, QStringLiteral("newCount")), QStringLiteral("4"));
    QCOMPARE(labelText(&view, QStringLiteral("overdueCount")), QStringLiteral("2"));
    // The single-picture form has no carousel, so the pointer is only followed when pages are
    // expected.
    if (carouselPages > 0)
        QVERIFY(view.imageCarousel()->autoPlay());
}

void TestHomeDashboard::imageCarouselMarksTheFrontPage()
{
    store("roles_name", Json::Array{"Customer"});
    HomeController controller;
    controller.carouselImages = {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")};
    HomeDashboardView view(controller, {});
    // Attached after the view is built, so the count of 1 below covers only the step made by
    // next().
    QSignalSpy changed(&view, &HomeDashboardView::carouselIndexChanged);
    HomeCarousel *carousel = view.imageCarousel();
    auto page = [&](int i) { return qobject_cast<CarouselImagePage *>(carousel->page(i)); };
    QVERIFY(page(0)->isFront());
    QVERIFY(!page(1)->isFront());
    QCOMPARE(page(0)->badgeText(), QStringLiteral("1/3"));

    // Moves from page 0 to page 1. The badge counts from one, so the page at index 2 reads "3/3"
    // whichever page is in front.
    carousel->next();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(view.carouselIndex(), 1);
    QVERIFY(!page(0)->isFront());
    QVERIFY(page(1)->isFront());
    QCOMPARE(page(2)->badgeText(), QStringLiteral("3/3"));
    // A server picture that cannot be loaded shows the broken-image stand-in.
    QCOMPARE(page(1)->picture()->state(), HomePicture::State::Broken);
}

void TestHomeDashboard::onlyBundledPicturesAreOpenedLocally_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("storage");
    QTest::addColumn<HomePicture::State>("state");
    // The working folder is <root>/a/b/c, and <root>/etc/x.png is a real picture.
    const auto placeholder = HomePicture::State::Placeholder;
    // The test leaves the working folder's assets folder empty, so a loaded picture here cannot
    // have come from there.
    QTest::newRow("bundled") << "assets/images/home/1.jpeg"
                             << "" << HomePicture::State::Loaded;
    QTest::newRow("not bundled") << "assets/images/home/9.jpeg"
                                 << "" << placeholder;
    // Three steps up from a/b/c reach the root, so this path does lead to the real picture; the
    // placeholder shows that it was not opened.
    QTest::newRow("climbing") << "../../../etc/x.png"
                              << "" << placeholder;
    QTest::newRow("absolute") << "/etc/x.png"
                              << "" << placeholder;
    QTest::newRow("absolute, the picture") << "<root>/etc/x.png"
                                           << "" << placeholder;
    // Starts with the folder name of a bundled picture but leaves it again. "assets" adds a level,
    // hence four steps up instead of three to reach the same real picture.
    QTest::newRow("climbing out of assets") << "assets/../../../../etc/x.png"
                                            << "" << placeholder;
    // Storage and path joined would name the real picture as a file address, so Broken rather than
    // Loaded shows that it was not read from disk.
    QTest::newRow("storage that is a folder") << "x.png"
                                              << "file://<root>/etc/" << HomePicture::State::Broken;
}

void TestHomeDashboard::onlyBundledPicturesAreOpenedLocally()
{
    QFETCH(QString, path);
    QFETCH(QString, storage);
    QFETCH(HomePicture::State, state);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("a/b/c/assets")) &&
            QDir(root.path()).mkpath(QStringLiteral("etc")));
    // A valid picture is needed: with a damaged or absent one, the rows would pass even if the
    // file had been opened.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(root.filePath(QStringLiteral("etc/x.png"))));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root.filePath(QStringLiteral("a/b/c"))));
    // The temporary folder's name is only known at run time, so the table carries a marker that is
    // filled in here for both columns.
    path.replace(QLatin1String("<root>"), root.path());
    storage.replace(QLatin1String("<root>"), root.path());

    HomePicture shown(path, storage);
    QTest::qWait(50); // a file fetch would have finished
    // The working folder belongs to the whole process. It is put back before the comparison, which
    // returns at once on failure, and before the temporary folder goes away.
    QDir::setCurrent(before);
    QCOMPARE(shown.state(), state);
}

void TestHomeDashboard::barItemsFollowTheFlags_data()
{
    QTest::addColumn<bool>("phone");
    QTest::addColumn<bool>("chat");
    QTest::addColumn<bool>("notifications");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("none") << false << false << false << QStringList{"home", "schedule"};
    QTest::newRow("notifications only") << false << false << true << QStringList{"home", "schedule", "notifications"};
    QTest::newRow("chat only") << false << true << false << QStringList{"home", "schedule", "chat"};
    // With everything on, the full order shows: the optional items follow home and schedule as
    // phone, chat, notifications. An item that is off leaves no gap, so later ones move up.
    QTest::newRow("all") << true << true << true << QStringList{"home", "schedule", "phone", "chat", "notifications"};
}

void TestHomeDashboard::barItemsFollowTheFlags()
{
    QFETCH(bool, phone);
    QFETCH(bool, chat);
    QFETCH(bool, notifications);
    QFETCH(QStringList, names);

    HomeController controller;
    controller.phoneEnabled = phone;
    controller.activeChat = chat;
    controller.activeNotification = notifications;
    QCOMPARE(HomeBottomBar::itemNames(controller), names);
    HomeBottomBar bar(controller, {});
    // Ties the list of names to what is built: one button per name, so an index means the same in
    // both.
    QCOMPARE(bar.findChildren<QAbstractButton *>().size(), names.size());
    QCOMPARE(bar.phoneIcon() != nullptr, phone);
}

void TestHomeDashboard::tapEmitsTheItemName_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");

    QTest::newRow("home") << 0 << "home";
    QTest::newRow("schedule") << 1 << "schedule";
    // Only notifications are switched on in this test, so the bar holds three items: index 2 is
    // the last one, and 3 and -1 lie outside and fall back to home.
    QTest::newRow("notifications at 2") << 2 << "notifications";
    QTest::newRow("past the end") << 3 << "home";
    QTest::newRow("negative") << -1 << "home";
}

void TestHomeDashboard::tapEmitsTheItemName()
{
    QFETCH(int, index);
    QFETCH(QString, name);

    HomeController controller;
    controller.activeNotification = true;
    HomeBottomBar bar(controller, {});
    QSignalSpy tapped(&bar, &HomeBottomBar::itemTapped);
    // Called directly because no button could deliver an index outside the bar.
    bar.onItemTapped(index);
    QCOMPARE(tapped.size(), 1);
    QCOMPARE(tapped.first().first().toString(), name);

    // A press on the item itself says the same.
    const QList<QAbstractButton *> items = bar.findChildren<QAbstractButton *>();
    // The outside indices have no button to press, so those rows end here. For the others, the
    // buttons must be found in the order of the bar's items.
    if (index >= 0 && index < items.size()) {
        items.at(index)->click();
        QCOMPARE(tapped.last().first().toString(), name);
    }
}

void TestHomeDashboard::unseenBadge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text"); // null: no badge

    QTest::newRow("none") << 0 << QString();
    QTest::newRow("one") << 1 << "1";
    QTest::newRow("99") << 99 << "99";
    // The limit lies between 99, still shown as a number, and 100, the first count shortened to
    // "99+".
    QTest::newRow("100") << 100 << "99+";
    QTest::newRow("many") << 2500 << "99+";
}

void TestHomeDashboard::unseenBadge()
{
    QFETCH(int, count);
    QFETCH(QString, text);

    HomeController controller;
    controller.activeChat = true;
    HomeBottomBar bar(controller, {});
    bar.setUnseenCount(count);
    // A null text in the table stands for no badge, so the presence of the badge is checked first
    // and its text only when there is one.
    QCOMPARE(bar.unseenBadge() != nullptr, !text.isNull());
    if (bar.unseenBadge())
        QCOMPARE(bar.unseenBadge()->text(), text);
    // Back to nothing hides it again.
    bar.setUnseenCount(0);
    QVERIFY(!bar.unseenBadge());
}

void TestHomeDashboard::notificationIconComesFromItsBuilder()
{
    HomeController controller;
    controller.activeNotification = true;
    // Declared before the bar because the builder writes to it by reference, already while the bar
    // is being constructed.
    QList<int> counts;
    HomeBottomBar bar(controller, [&](int count) {
        counts << count;
        auto *icon = new QLabel(QString::number(count));
        icon->setObjectName(QStringLiteral("notificationIcon"));
        return icon;
    });
    bar.setNotificationCount(7);
    // The builder runs once for the starting count 0 and once more for 7, so the icon is made anew
    // for a new count.
    QCOMPARE(counts, (QList<int>{0, 7}));
    // The earlier icon had the same object name and read "0", so finding "7" shows that the new
    // one has taken its place.
    QCOMPARE(labelText(&bar, QStringLiteral("notificationIcon")), QStringLiteral("7"));
}

void TestHomeDashboard::phoneColours_data()
{
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<double>("ring");
    QTest::addColumn<QColor>("colour");

    QColor amberLow = QColor::fromRgba(0xFFF6A54B);
    // The opacity runs from 0.35 upwards with the ring value: 0.35 + 0.65 * 0.35 = 0.5775 for this
    // row, and 0.35 + 0.65 * 1.0 = 1, fully opaque, for the bright one.
    amberLow.setAlphaF(float(0.35 + 0.65 * 0.35));
    QTest::newRow("not registered") << false << false << 1.0 << QColor::fromRgba(0xFFF05D5E);
    QTest::newRow("registered") << false << true << 1.0 << QColor::fromRgba(0xFF57D3A4);
    // Ready and ringing together give the ringing colour: an incoming call takes precedence over
    // the registered state.
    QTest::newRow("ringing, bright") << true << true << 1.0 << QColor::fromRgba(0xFFF6A54B);
    QTest::newRow("ringing, faint") << true << false << 0.35 << amberLow;
}

void TestHomeDashboard::phoneColours()
{
    QFETCH(bool, incoming);
    QFETCH(bool, ready);
    QFETCH(double, ring);
    QFETCH(QColor, colour);

    HomeController controller;
    controller.phoneEnabled = true;
    HomeBottomBar bar(controller, {});
    PhoneNavState state;
    state.isIncomingCall = incoming;
    state.isReadyForIncomingCalls = ready;
    state.ringValue = ring;
    bar.setPhoneState(state);
    // rgb() leaves the opacity out, so that is compared separately, with a small tolerance because
    // QColor stores it rounded.
    QCOMPARE(bar.phoneIcon()->color().rgb(), colour.rgb());
    QVERIFY(std::abs(bar.phoneIcon()->color().alphaF() - colour.alphaF()) < 0.01);
    QCOMPARE(bar.phoneIcon()->showsRingDisc(), incoming);
    // The icon keeps its state across a redraw of the items.
    bar.refresh();
    QCOMPARE(bar.phoneIcon()->color().rgb(), colour.rgb());
}

// Supplies main() with an application object and runs the slots. The moc file is included because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestHomeDashboard)
#include "test_home_dashboard.moc"
