// The wheel over a field of a scrolling form: without focus it scrolls the
// form and leaves the value; with focus it changes the value.
#include "widgets/formFields/form_wheel_guard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace {

// The field's value as the person reads it.
QString shownValue(QWidget *field)
{
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return combo->currentText();
    // Anything that is not a combo box must be a QAbstractSpinBox, as QSpinBox and QDateEdit are.
    // Another kind of field needs its own branch before this cast.
    return static_cast<QAbstractSpinBox *>(field)->text();
}

void rollWheelDown(QWidget *field)
{
    const QPointF centre = QRectF(field->rect()).center();
    // The angle of -120 is one notch of an ordinary wheel, turned down.
    QWheelEvent wheel(centre, field->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Delivered at once, so the result can be checked on the next line. A wheel event that the
    // field ignores goes on to its parents, which is how it can reach the scroll area.
    QCoreApplication::sendEvent(field, &wheel);
}

} // namespace

// Each row builds a form taller than its view and rolls one notch over the same field twice, first
// without focus and then with it. Exactly one of the field's value and the scroll bar may move
// each time.
class TestFormWheelGuard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FormWheelGuard::install(); }

    void init()
    {
        _window = std::make_unique<QScrollArea>();
        _window->resize(400, 300);
        auto *form = new QWidget;
        auto *layout = new QVBoxLayout(form);
        layout->addSpacing(200);
        auto *team = new QComboBox;
        team->setObjectName(QStringLiteral("combo"));
        team->addItems({QStringLiteral("Help Desk"), QStringLiteral("Installations"), QStringLiteral("Network")});
        layout->addWidget(team);
        auto *count = new QSpinBox;
        count->setObjectName(QStringLiteral("spin"));
        // A notch down lowers the number. From the default of 0, which is also the minimum, the
        // value could not change.
        count->setValue(5);
        layout->addWidget(count);
        auto *due = new QDateEdit(QDate(2026, 12, 17));
        due->setObjectName(QStringLiteral("date"));
        layout->addWidget(due);
        // Makes the form much taller than the 300 pixel view. Without it the scroll bar would have
        // no range to move in.
        layout->addSpacing(2000);
        _window->setWidget(form);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    void cleanup() { _window.reset(); }

    void theWheelChangesAFieldOnlyWithFocus_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("drop-down") << "combo";
        QTest::newRow("spin box") << "spin";
        QTest::newRow("date field") << "date";
    }

    void theWheelChangesAFieldOnlyWithFocus()
    {
        QFETCH(QString, field);
        auto *widget = _window->widget()->findChild<QWidget *>(field);
        QVERIFY(widget);
        // Nor does the wheel give it focus.
        QCOMPARE(widget->focusPolicy(), Qt::StrongFocus);
        QScrollBar *bar = _window->verticalScrollBar();
        const QString before = shownValue(widget);
        QCOMPARE(bar->value(), 0);
        // The window may have given the first field focus.
        widget->clearFocus();
        QVERIFY(!widget->hasFocus());

        rollWheelDown(widget);
        QCOMPARE(shownValue(widget), before);
        QVERIFY(bar->value() > 0);

        const int scrolled = bar->value();
        // hasFocus() is true only in the active window, so the window is activated before the
        // field gets focus.
        _window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        widget->setFocus();
        QVERIFY(widget->hasFocus());
        rollWheelDown(widget);
        QVERIFY(shownValue(widget) != before);
        // The notch that changed the value must not scroll the form as well.
        QCOMPARE(bar->value(), scrolled);
    }

    // Outside a scrolling area nothing else can take the wheel: the field keeps it.
    void aFieldOutsideAScrollingAreaKeepsTheWheel()
    {
        QComboBox team;
        team.addItems({QStringLiteral("Help Desk"), QStringLiteral("Installations")});
        team.show();
        QVERIFY(QTest::qWaitForWindowExposed(&team));
        rollWheelDown(&team);
        // The wheel works here although the test gives the field no focus.
        QCOMPARE(team.currentText(), QStringLiteral("Installations"));
    }

private:
    std::unique_ptr<QScrollArea> _window;
};

QTEST_MAIN(TestFormWheelGuard)
#include "test_form_wheel_guard.moc"
