// The labelled drop-down: what it shows for the caller's value, its error line,
// the no-options state, the clear button and rows that cannot be chosen.
#include "support/api_fixture.h"

#include "widgets/formFields/labelled_dropdown.h"

#include <QAbstractItemView>
#include <QTest>

namespace {

// One row of each shape: an id as a number, an id as text, and a row without a name.
const char *people = R"([{"id":1,"name":"Ann"},{"id":"2","name":"Bob"},{"id":3}])";
// Two rows that placeholderRow() matches, followed by one that can be chosen.
const char *grouped =
    R"([{"id":"__hint__","name":"Pick one"},{"id":"__group__staff","name":"Staff"},{"id":"7","name":"Dana"}])";

// The hint is matched whole and a group by its prefix, so "__group__staff" is a placeholder and
// "7" is not.
bool placeholderRow(const QString &value)
{
    return value == QLatin1String("__hint__") || value.startsWith(QLatin1String("__group__"));
}

// What the drop-down reported to its caller: the changed values in order, and how often it was
// cleared.
struct Calls {
    QStringList changes;
    int clears = 0;
};

} // namespace

// Tests build the drop-down through make(), which wires its two callbacks to _calls, then fill it
// with setItems() and act on its combo box or clear button. Two values matter throughout:
// heldValue() is what the caller gave or the person chose, and value() is the choice the items can
// actually show. Visibility is checked after the window is shown, since isVisible() is false for a
// child of a hidden window.
class TestLabelledDropdown : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showsTheCallersValue_data();
    void showsTheCallersValue();
    void errorLine_data();
    void errorLine();
    void markGoesOnceTheValuePasses_data();
    void markGoesOnceTheValuePasses();
    void choosingARowReachesTheCaller();
    void clearEmptiesTheValueAndHides();
    void unselectableRowsAreListedButNotChosen();
    void requiredMarkerFollowsTheOption();
    void namesAreCutToTheirWidth();

private:
    LabelledDropdown *make(const LabelledDropdown::Options &options);

    std::unique_ptr<QWidget> _window;
    Calls _calls;
};

void TestLabelledDropdown::init()
{
    _window = std::make_unique<QWidget>();
    _window->resize(400, 200);
    // QTest uses one test object for every row, so the record would otherwise carry over.
    _calls = {};
}

void TestLabelledDropdown::cleanup()
{
    _window.reset();
}

LabelledDropdown *TestLabelledDropdown::make(const LabelledDropdown::Options &given)
{
    LabelledDropdown::Options options = given;
    // Set whether or not the button is wanted, so a hidden clear button follows from the clearable
    // option and not from a missing callback.
    options.onClear = [this] { ++_calls.clears; };
    auto *dropdown = new LabelledDropdown(
        QStringLiteral("Manager"), [this](const QString &value) { _calls.changes.append(value); }, options,
        _window.get());
    dropdown->resize(380, dropdown->sizeHint().height());
    return dropdown;
}

void TestLabelledDropdown::showsTheCallersValue_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("current"); // "-": none
    QTest::addColumn<bool>("clearable");
    QTest::addColumn<QString>("shown"); // "-": no choice shown
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<bool>("clearShown");

    const QString list = QString::fromUtf8(people);
    // The number 1 in the items and the caller's text "1" must count as the same id.
    QTest::newRow("number id matches its text") << list << "1" << false << "1"
                                                << "Ann" << true << "" << false;
    QTest::newRow("text id") << list << "2" << true << "2"
                             << "Bob" << true << "" << true;
    // A row without a name is still a choice: the text is empty but value() gives "3".
    QTest::newRow("row without name reads empty") << list << "3" << false << "3"
                                                  << "" << true << "" << false;
    // Value "9" is in no row. Nothing is shown, yet the value is still held and can be cleared.
    QTest::newRow("unknown value: no choice, clear kept") << list << "9" << true << "-"
                                                          << "" << true << "" << true;
    QTest::newRow("no value") << list << "-" << true << "-"
                              << "" << true << "" << false;
    QTest::newRow("no options: disabled with the hint") << "[]"
                                                        << "-" << true << "-"
                                                        << "" << false << "No options available" << false;
    // The combo box is disabled, but the clear button must not be: it is the one way left to drop
    // the value.
    QTest::newRow("no options with a value: clear still offered") << "[]"
                                                                  << "12" << true << "-"
                                                                  << "" << false << "No options available" << true;
}

void TestLabelledDropdown::showsTheCallersValue()
{
    QFETCH(QString, items);
    QFETCH(QString, current);
    QFETCH(bool, clearable);
    QFETCH(QString, shown);
    QFETCH(QString, shownText);
    QFETCH(bool, enabled);
    QFETCH(QString, placeholder);
    QFETCH(bool, clearShown);

    LabelledDropdown::Options options;
    options.clearable = clearable;
    options.noOptionsText = QStringLiteral("No options available");
    LabelledDropdown *dropdown = make(options);
    // "-" stands for no value because an empty text is a value of its own, which the error table
    // below tells apart from none.
    const std::optional<QString> held = current == QLatin1String("-") ? std::nullopt : std::optional(current);
    dropdown->setItems(parsed(items).get_array(), held);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));

    // For "9" this gives nullopt while heldValue() two lines down still gives "9".
    QCOMPARE(dropdown->value(), shown == QLatin1String("-") ? std::nullopt : std::optional(shown));
    QCOMPARE(dropdown->combo()->currentText(), shownText);
    QCOMPARE(dropdown->heldValue(), held);
    QCOMPARE(dropdown->combo()->isEnabled(), enabled);
    QCOMPARE(dropdown->combo()->placeholderText(), placeholder);
    QCOMPARE(dropdown->clearButton()->isVisible(), clearShown);
    QVERIFY(dropdown->clearButton()->isEnabled());
    // Filling in the caller's own value is not a change by the person, so it must not be reported
    // back.
    QVERIFY(_calls.changes.isEmpty());
}

void TestLabelledDropdown::errorLine_data()
{
    QTest::addColumn<QString>("current"); // "-": none
    QTest::addColumn<bool>("useValidator");
    QTest::addColumn<QString>("error"); // set directly when not validating; "-": none
    QTest::addColumn<bool>("lineShown");
    QTest::addColumn<QString>("lineText");

    QTest::newRow("no error") << "1" << false << "-" << false << "";
    // An empty message is still an error: the field turns red and the line takes its place without
    // words. Just nullopt means no error.
    QTest::newRow("empty error: red, no words") << "1" << false << "" << true << "";
    QTest::newRow("required and empty") << "-" << true << "" << true << "Field is required!";
    QTest::newRow("required and an empty text") << "" << true << "" << true << "Field is required!";
    // The check looks at the held value, not at the shown choice, so "9" passes although no row
    // carries it.
    QTest::newRow("required and unknown value passes") << "9" << true << "" << false << "";
    QTest::newRow("required and chosen") << "2" << true << "" << false << "";
}

void TestLabelledDropdown::errorLine()
{
    QFETCH(QString, current);
    QFETCH(bool, useValidator);
    QFETCH(QString, error);
    QFETCH(bool, lineShown);
    QFETCH(QString, lineText);

    LabelledDropdown *dropdown = make({});
    dropdown->setItems(parsed(people).get_array(),
                       current == QLatin1String("-") ? std::nullopt : std::optional(current));
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    // Taken before any error is set, as the colour the label must keep in rows without one.
    const QColor calm = dropdown->findChild<QLabel *>(QStringLiteral("label"))->palette().color(QPalette::WindowText);
    if (useValidator) {
        dropdown->setValidator(FormCheck::required());
        // validate() returns true when the value passes, the opposite of the line being shown.
        QCOMPARE(dropdown->validate(), !lineShown);
    } else {
        dropdown->setError(error == QLatin1String("-") ? std::nullopt : std::optional(error));
    }

    QCOMPARE(dropdown->errorLine()->isVisible(), lineShown);
    QCOMPARE(dropdown->errorLine()->text(), lineText);
    QCOMPARE(dropdown->error().has_value(), lineShown);
    const QColor label = dropdown->findChild<QLabel *>(QStringLiteral("label"))->palette().color(QPalette::WindowText);
    const QString box = dropdown->findChild<QWidget *>(QStringLiteral("dropdownBox"))->styleSheet();
    // name() without a format leaves out the alpha, so the style sheet is searched for "#b3261e".
    const QString red = QColor::fromRgba(0xFFB3261E).name();
    // The error colours two places by different means: the label through its palette and the box
    // through its style sheet.
    QCOMPARE(label == QColor::fromRgba(0xFFB3261E), lineShown);
    QCOMPARE(box.contains(red), lineShown);
    if (!lineShown)
        QCOMPARE(label, calm);

    // Correcting the value and checking again takes the error away.
    if (useValidator && lineShown) {
        // Held values also change through setValue(), without the items being set again.
        dropdown->setValue(QStringLiteral("1"));
        QVERIFY(dropdown->validate());
        QVERIFY(!dropdown->errorLine()->isVisible());
    }
}

void TestLabelledDropdown::markGoesOnceTheValuePasses_data()
{
    QTest::addColumn<QString>("rule");   // "required", "not Bob" or "none" (marked from outside)
    QTest::addColumn<bool>("checked");   // marked by a check before the change
    QTest::addColumn<QString>("change"); // "choose:<id>", "clear" or "set:<id>"
    QTest::addColumn<QString>("left");   // the error line after the change; "-": none

    QTest::newRow("required, a row chosen") << "required" << true << "choose:2"
                                            << "-";
    QTest::newRow("required, set by the form") << "required" << true << "set:1"
                                               << "-";
    // Value "2" is held from the start and refused by the check. Choosing the same row again is
    // still refused, so the message stays.
    QTest::newRow("a refused row chosen") << "not Bob" << true << "choose:2"
                                          << "Not Bob";
    // Without a validator any chosen row counts as passing, so it takes the mark away.
    QTest::newRow("marked from outside, a row chosen") << "none" << true << "choose:1"
                                                       << "-";
    // Clearing leaves no value that could answer the outside mark, so the mark stays with its
    // empty message.
    QTest::newRow("marked from outside, cleared") << "none" << true << "clear"
                                                  << "";
    QTest::newRow("required, cleared again") << "required" << true << "clear"
                                             << "Field is required!";
    // Only a check marks: changes before it never do.
    QTest::newRow("never checked, a refused row") << "not Bob" << false << "choose:2"
                                                  << "-";
}

void TestLabelledDropdown::markGoesOnceTheValuePasses()
{
    QFETCH(QString, rule);
    QFETCH(bool, checked);
    QFETCH(QString, change);
    QFETCH(QString, left);

    LabelledDropdown::Options options;
    options.clearable = true;
    LabelledDropdown *dropdown = make(options);
    // Each rule starts from a value it refuses: "not Bob" with Bob held, "required" with nothing
    // held. Otherwise the check below could not mark the field.
    dropdown->setItems(parsed(people).get_array(),
                       rule == u"not Bob" ? std::optional(QStringLiteral("2")) : std::nullopt);
    if (rule == u"required")
        dropdown->setValidator(FormCheck::required());
    else if (rule == u"not Bob")
        dropdown->setValidator([](const QString &value) -> std::optional<QString> {
            return value == u"2" ? std::optional(QStringLiteral("Not Bob")) : std::nullopt;
        });
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    // Without a rule, validate() has nothing to refuse, so the mark is set by hand.
    if (checked && rule == u"none")
        dropdown->setError(QString());
    else if (checked)
        QVERIFY(!dropdown->validate());

    // Takes what follows the first colon: "choose:2" gives "2", and "clear" gives an empty text
    // that is not used.
    const QString what = change.section(u':', 1);
    // activated is the signal for a choice made by a person. It is emitted by hand with the row
    // that findData() finds for the id.
    if (change.startsWith(u"choose:"))
        emit dropdown->combo()->activated(dropdown->combo()->findData(what));
    else if (change.startsWith(u"set:"))
        dropdown->setValue(what);
    else
        dropdown->clearButton()->click();

    const bool marked = left != u"-";
    QCOMPARE(dropdown->isMarked(), marked);
    QCOMPARE(dropdown->errorLine()->isVisible(), marked);
    if (marked)
        QCOMPARE(dropdown->errorLine()->text(), left);
}

void TestLabelledDropdown::choosingARowReachesTheCaller()
{
    LabelledDropdown *dropdown = make({});
    dropdown->setItems(parsed(people).get_array(), QStringLiteral("9"));
    // setCurrentIndex() moves the choice without sending activated, so the two lines together
    // stand for a person picking Bob.
    dropdown->combo()->setCurrentIndex(1);
    emit dropdown->combo()->activated(1);
    QCOMPARE(_calls.changes, QStringList{"2"});
    QCOMPARE(dropdown->heldValue(), std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(dropdown->value(), std::optional<QString>(QStringLiteral("2")));

    // Refilled with the caller's value, the choice follows the items.
    dropdown->setItems(parsed(R"([{"id":"5","name":"Eve"}])").get_array(), QStringLiteral("2"));
    // Value "2" is not among the new items, so no choice is shown, but it stays held.
    QCOMPARE(dropdown->value(), std::nullopt);
    QCOMPARE(dropdown->heldValue(), std::optional<QString>(QStringLiteral("2")));
    // Still the one change from choosing Bob: refilling reports nothing.
    QCOMPARE(_calls.changes.size(), 1);
}

void TestLabelledDropdown::clearEmptiesTheValueAndHides()
{
    LabelledDropdown::Options options;
    options.clearable = true;
    LabelledDropdown *dropdown = make(options);
    dropdown->setItems(parsed(people).get_array(), QStringLiteral("1"));
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    QVERIFY(dropdown->clearButton()->isVisible());

    QTest::mouseClick(dropdown->clearButton(), Qt::LeftButton);
    // Clearing goes to onClear alone. The change callback does not also get an empty value.
    QCOMPARE(_calls.clears, 1);
    QVERIFY(_calls.changes.isEmpty());
    // The drop-down empties itself and does not wait for the caller to set a new value.
    QCOMPARE(dropdown->heldValue(), std::nullopt);
    QCOMPARE(dropdown->value(), std::nullopt);
    QVERIFY(!dropdown->clearButton()->isVisible());

    // A chosen row brings it back.
    emit dropdown->combo()->activated(0);
    QVERIFY(dropdown->clearButton()->isVisible());

    // Without the option there is never a clear button.
    LabelledDropdown *plain = make({});
    plain->setItems(parsed(people).get_array(), QStringLiteral("1"));
    // The window is already visible, so a child added now needs its own show(). Without it the
    // check below would pass for any drop-down.
    plain->show();
    QVERIFY(!plain->clearButton()->isVisible());
}

void TestLabelledDropdown::unselectableRowsAreListedButNotChosen()
{
    LabelledDropdown::Options options;
    options.unselectable = placeholderRow;
    LabelledDropdown *dropdown = make(options);
    // A value that only a placeholder row carries shows no choice.
    dropdown->setItems(parsed(grouped).get_array(), QStringLiteral("__hint__"));
    // Placeholder rows keep their names and their place in the list; what they lose is the enabled
    // flag checked below.
    QCOMPARE(dropdown->names(), (QStringList{"Pick one", "Staff", "Dana"}));
    QCOMPARE(dropdown->value(), std::nullopt);
    const QAbstractItemModel *model = dropdown->combo()->model();
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEnabled));
    QVERIFY(!(model->flags(model->index(1, 0)) & Qt::ItemIsEnabled));
    QVERIFY(model->flags(model->index(2, 0)) & Qt::ItemIsEnabled);

    // Chosen anyway (as a key press could), a placeholder leaves everything as it was.
    dropdown->combo()->setCurrentIndex(1);
    emit dropdown->combo()->activated(1);
    QVERIFY(_calls.changes.isEmpty());
    QCOMPARE(dropdown->value(), std::nullopt);
    // The value from before the attempt is still held, and the combo box's move to row 1 has been
    // undone as far as value() shows.
    QCOMPARE(dropdown->heldValue(), std::optional<QString>(QStringLiteral("__hint__")));

    // The keyboard steps over placeholder rows.
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    dropdown->combo()->setFocus();
    // Down passes the two disabled rows and lands on Dana in row 2. A real key press sends
    // activated itself, so the change is reported without an emit here.
    QTest::keyClick(dropdown->combo(), Qt::Key_Down);
    QCOMPARE(_calls.changes, QStringList{"7"});
    QCOMPARE(dropdown->combo()->currentText(), QStringLiteral("Dana"));
}

void TestLabelledDropdown::requiredMarkerFollowsTheOption()
{
    LabelledDropdown::Options options;
    options.required = true;
    LabelledDropdown *required = make(options);
    LabelledDropdown *optional = make({});
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    auto *marker = required->findChild<QLabel *>(QStringLiteral("requiredMarker"));
    QVERIFY(marker->isVisible());
    // The blank belongs to the marker, a separate label in its own colour, so label() stays plain
    // "Manager".
    QCOMPARE(marker->text(), QStringLiteral(" *"));
    QCOMPARE(marker->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFB3261E));
    QCOMPARE(required->label(), QStringLiteral("Manager"));
    // The marker label exists in an optional drop-down too and is merely hidden.
    QVERIFY(!optional->findChild<QLabel *>(QStringLiteral("requiredMarker"))->isVisible());
}

void TestLabelledDropdown::namesAreCutToTheirWidth()
{
    LabelledDropdown *dropdown = make({});
    const QString longName = QStringLiteral("Waiting for the signed contract");
    // Measures with the combo box's own font, because the width of a name depends on it.
    const QFontMetrics metrics(dropdown->combo()->font());
    QCOMPARE(dropdown->clippedName(QStringLiteral("New"), 70), QStringLiteral("New"));
    const QString cut = dropdown->clippedName(longName, 70);
    // Cut, not elided: the longest start of the name that fits.
    QVERIFY(longName.startsWith(cut));
    // Makes sure something was cut, so that the last check really adds one character to the shown
    // part.
    QVERIFY(cut.size() < longName.size());
    QVERIFY(metrics.horizontalAdvance(cut) <= 70);
    // Together with the line above this pins the cut exactly: the shown part fits in 70 pixels and
    // one more character would not.
    QVERIFY(metrics.horizontalAdvance(longName.left(cut.size() + 1)) > 70);
}

QTEST_MAIN(TestLabelledDropdown)
#include "test_labelled_dropdown.moc"
