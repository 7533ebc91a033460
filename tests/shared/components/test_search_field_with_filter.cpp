// The list screens' search box: the field menu, matching, and what each step reports.
#include "shared/components/search_field_with_filter.h"

#include <QTest>

namespace {

// The rows are picked so that each matching rule has something to hit or miss: two names holding
// "ada" in different case, one row with no name, one whose name is null, and one whose remote is a
// number instead of text.
Json::Array people()
{
    return Json::Array{
        Json::Object{{"id", 1}, {"name", "Ada Lovelace"}, {"remote", "+1 555 0100"}},
        Json::Object{{"id", 2}, {"name", "ADAM Smith"}, {"remote", "+1 555 0199"}},
        Json::Object{{"id", 3}, {"remote", "+44 20 7946"}},
        Json::Object{{"id", 4}, {"name", nullptr}},
        Json::Object{{"id", 5}, {"name", "Grace Hopper"}, {"remote", 5550100}},
    };
}

// Keeps the order of the rows, so comparing the result checks both which rows were found and how
// they are sorted.
QList<qint64> ids(const Json::Array &rows)
{
    QList<qint64> out;
    for (const Json::Value &row : rows)
        out.append(Json::integer(row.as_object(), "id"));
    return out;
}

// One call of the widget's callback. The rows are reduced to their ids at the moment of the call,
// so later searches can't change what was recorded.
struct Report {
    QList<qint64> ids;
    bool open;
};

} // namespace

// The widget tests build a search box with make(), drive it with mouse and key events, and read
// what its callback appended to _reports. matching() alone needs no widget, because it calls the
// static search() with the rows of matching_data(). init() and cleanup() give each test its own
// window.
class TestSearchFieldWithFilter : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void selectedKeyMissingFromTheFiltersGetsItsOwnEntry();
    void matching_data();
    void matching();
    void openingReportsEveryItemAndTyping();
    void changingTheFieldSearchesTheSameText();
    void closingReportsEveryItemAndClearsTheText();
    void searchesRunOverTheLatestItems();

private:
    SearchFieldWithFilter *make(const QString &selectedKey);
    void type(const QString &text);

    // Parent of the widgets that make() builds, so resetting it deletes them. _search is valid
    // only from a make() call until cleanup().
    std::unique_ptr<QWidget> _window;
    SearchFieldWithFilter *_search = nullptr;
    QList<Report> _reports;
};

void TestSearchFieldWithFilter::init()
{
    _window = std::make_unique<QWidget>();
    _window->resize(600, 200);
    // One test object runs all the tests, so reports of the previous test would otherwise be
    // counted in this one.
    _reports.clear();
}

void TestSearchFieldWithFilter::cleanup()
{
    _window.reset();
}

// Each call builds a new widget in the same window and points _search at it; an earlier one stays
// a child of the window until cleanup(). The order of the filters matters: index 0 is Name and
// index 1 is Number.
SearchFieldWithFilter *TestSearchFieldWithFilter::make(const QString &selectedKey)
{
    _search = new SearchFieldWithFilter(
        people(), {{QStringLiteral("name"), QStringLiteral("Name")}, {QStringLiteral("id"), QStringLiteral("Number")}},
        selectedKey, [this](const Json::Array &rows, bool open) { _reports.append({ids(rows), open}); },
        _window.get());
    // The window has no layout, so the size has to be passed on by hand.
    _search->resize(_window->size());
    _window->show();
    return _search;
}

void TestSearchFieldWithFilter::type(const QString &text)
{
    // With everything selected, the first key replaces the old text instead of adding to it. An
    // empty text sends no key and so would leave the old text in place.
    _search->searchField()->selectAll();
    QTest::keyClicks(_search->searchField(), text);
}

void TestSearchFieldWithFilter::selectedKeyMissingFromTheFiltersGetsItsOwnEntry()
{
    make(QStringLiteral("remote"));
    // The two filters from make() plus one for the selected key. No label is known for that key,
    // so the key itself serves as label and in the hint.
    QCOMPARE(_search->filters().size(), 3);
    QCOMPARE(_search->filters().last().key, QStringLiteral("remote"));
    QCOMPARE(_search->filters().last().label, QStringLiteral("remote"));
    QCOMPARE(_search->filterMenu()->count(), 3);
    QCOMPARE(_search->filterMenu()->currentText(), QStringLiteral("remote"));
    QCOMPARE(_search->searchField()->placeholderText(), QStringLiteral("remote..."));
    QVERIFY(_reports.isEmpty()); // nothing is reported at start

    // A known key adds nothing and shows its label.
    make(QStringLiteral("name"));
    QCOMPARE(_search->filters().size(), 2);
    QCOMPARE(_search->searchField()->placeholderText(), QStringLiteral("Name..."));
}

void TestSearchFieldWithFilter::matching_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("found");
    QTest::newRow("any case") << "name" << "ADA" << QList<qint64>{1, 2};
    QTest::newRow("inside the value") << "name" << "hopp" << QList<qint64>{5};
    // Rows 1, 2 and 5 have an "a" in their names. Row 3 has no name and row 4 a null one, so
    // neither has text to match.
    QTest::newRow("missing and null never match text") << "name" << "a" << QList<qint64>{1, 2, 5};
    // An empty text skips the field altogether, so rows 3 and 4 are kept as well.
    QTest::newRow("empty text matches all") << "name" << "" << QList<qint64>{1, 2, 3, 4, 5};
    // Row 5 holds the number 5550100, which matches as the text "5550100"; row 1 matches through
    // "+1 555 0100".
    QTest::newRow("numbers as text") << "remote" << "0100" << QList<qint64>{1, 5};
    QTest::newRow("no match keeps nothing") << "name" << "zz" << QList<qint64>{};
}

void TestSearchFieldWithFilter::matching()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QList<qint64>, found);
    QCOMPARE(ids(SearchFieldWithFilter::search(people(), key, text)), found);
}

void TestSearchFieldWithFilter::openingReportsEveryItemAndTyping()
{
    make(QStringLiteral("name"));
    QVERIFY(_search->searchButton()->isVisible());
    QTest::mouseClick(_search->searchButton(), Qt::LeftButton);
    QVERIFY(_search->isOpen());
    QVERIFY(_search->searchField()->isVisible());
    QCOMPARE(_reports.size(), 1);
    QCOMPARE(_reports[0].ids, QList<qint64>({1, 2, 3, 4, 5}));
    QVERIFY(_reports[0].open);

    QTest::keyClicks(_search->searchField(), QStringLiteral("ad"));
    // One report for opening plus one for each of the two letters.
    QCOMPARE(_reports.size(), 3); // a search per keystroke
    QCOMPARE(_reports.last().ids, QList<qint64>({1, 2}));
    QVERIFY(_reports.last().open);
}

void TestSearchFieldWithFilter::changingTheFieldSearchesTheSameText()
{
    make(QStringLiteral("name"));
    QTest::mouseClick(_search->searchButton(), Qt::LeftButton);
    QTest::keyClicks(_search->searchField(), QStringLiteral("4"));
    QCOMPARE(_reports.last().ids, QList<qint64>{});
    // Emitting the signal by hand does what a user's choice in the menu would, without opening its
    // popup.
    emit _search->filterMenu()->activated(1); // "Number"
    QCOMPARE(_search->selectedFilterKey(), QStringLiteral("id"));
    // No name contains "4", but the id of row 4 does. The new result without further typing shows
    // that the text was kept and searched again.
    QCOMPARE(_reports.last().ids, QList<qint64>{4});
    QCOMPARE(_search->searchField()->placeholderText(), QStringLiteral("Number..."));
}

void TestSearchFieldWithFilter::closingReportsEveryItemAndClearsTheText()
{
    make(QStringLiteral("name"));
    QTest::mouseClick(_search->searchButton(), Qt::LeftButton);
    QTest::keyClicks(_search->searchField(), QStringLiteral("grace"));
    // The open look grows in over 300 ms; the close button is then in place.
    QTRY_VERIFY(_search->closeButton()->height() > 0 && _search->searchField()->height() >= 40);
    // Read after the typing, so that the next check counts only what the close button causes.
    const qsizetype before = _reports.size();
    QTest::mouseClick(_search->closeButton(), Qt::LeftButton);
    // Closing has to make a single report. A second one for the emptied text would break this
    // count.
    QCOMPARE(_reports.size(), before + 1);
    QCOMPARE(_reports.last().ids, QList<qint64>({1, 2, 3, 4, 5}));
    QVERIFY(!_reports.last().open);
    QVERIFY(!_search->isOpen());
    QVERIFY(_search->searchButton()->isVisible());

    QTest::mouseClick(_search->searchButton(), Qt::LeftButton);
    QCOMPARE(_search->searchField()->text(), QString());
    QCOMPARE(_reports.last().ids, QList<qint64>({1, 2, 3, 4, 5}));
}

void TestSearchFieldWithFilter::searchesRunOverTheLatestItems()
{
    make(QStringLiteral("name"));
    // Row 9 is the only item now. "ada" would find rows 1 and 2 in the list given to make(), so
    // finding 9 alone proves the search uses the new list.
    _search->setItems(Json::Array{Json::Object{{"id", 9}, {"name", "Adalbert"}}});
    QTest::mouseClick(_search->searchButton(), Qt::LeftButton);
    type(QStringLiteral("ada"));
    QCOMPARE(_reports.last().ids, QList<qint64>{9});
}

// Supplies main() with an application object, which widgets need. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSearchFieldWithFilter)
#include "test_search_field_with_filter.moc"
