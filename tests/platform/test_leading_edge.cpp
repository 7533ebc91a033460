/*
 * Checks that alignToLeadingEdge() keeps a label's text next to the icon before it, whatever the
 * script of the text and the direction of the layout. Each test puts a Row together, calls the
 * function on its label, and then looks either at where the text's pixels land or at the label's
 * alignment flags. The direction is set for the whole application before the row exists, or on the
 * row's window afterwards, to see whether the label follows. The last tests cover alignments that
 * must stay as they were, set before the call or after it.
 */
#include "platform/leading_edge.h"
#include "support/ink.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

// A row of an icon and a label that takes the rest of the width.
struct Row {
    // The layout makes both labels children of window, so they are destroyed with it and a Row can
    // live on the stack.
    explicit Row(const QString &text)
    {
        window.resize(400, 40);
        auto *layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        icon->setFixedSize(24, 24);
        icon->setStyleSheet(QStringLiteral("background: black;"));
        layout->addWidget(icon);
        label->setText(text);
        // The stretch makes the label far wider than its text, so only the alignment decides where
        // in it the text sits.
        layout->addWidget(label, 1);
    }

    QWidget window;
    QLabel *icon = new QLabel;
    QLabel *label = new QLabel;
};

class TestLeadingEdge : public QObject {
    Q_OBJECT
private slots:
    // The direction is global to the application and would carry over into the next test.
    void cleanup() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    // Text whose script runs against the layout is the telling case, since alignment could follow
    // the text instead of the layout.
    void textSitsBesideTheIcon_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("text");
        QTest::addRow("Latin, right to left") << Qt::RightToLeft << "Teams";
        QTest::addRow("Arabic, right to left") << Qt::RightToLeft << QStringLiteral("الفرق");
        QTest::addRow("Latin, left to right") << Qt::LeftToRight << "Teams";
        QTest::addRow("Arabic, left to right") << Qt::LeftToRight << QStringLiteral("الفرق");
    }

    void textSitsBesideTheIcon()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, text);
        QGuiApplication::setLayoutDirection(direction);
        Row row(text);
        alignToLeadingEdge(row.label);
        row.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row.window));

        const QRect ink = inkColumns(row.label, &row.window);
        QVERIFY(!ink.isEmpty());
        const QRect icon = row.icon->geometry();
        if (direction == Qt::RightToLeft) {
            QVERIFY(icon.left() > ink.right());
            QVERIFY2(icon.left() - ink.right() <= 12, qPrintable(QString::number(icon.left() - ink.right())));
        } else {
            QVERIFY(icon.right() < ink.left());
            // The spacing takes 8 of the 12 pixels, and the rest allows for the blank beside the
            // first letter. The icon spans 0 to 23 and the label starts at 32, so ink at 33 gives
            // 33 - 23 = 10.
            QVERIFY2(ink.left() - icon.right() <= 12, qPrintable(QString::number(ink.left() - icon.right())));
        }
    }

    void followsALaterDirectionChange()
    {
        Row row(QStringLiteral("Policies"));
        alignToLeadingEdge(row.label);
        row.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row.window));
        QVERIFY(inkColumns(row.label, &row.window).left() - row.icon->geometry().right() <= 12);

        // The label inherits the direction from the window, after the alignment call was made.
        row.window.setLayoutDirection(Qt::RightToLeft);
        // Gives the layout a turn of the event loop to swap the icon and the label.
        QTest::qWait(0);
        const QRect ink = inkColumns(row.label, &row.window);
        QVERIFY(row.icon->geometry().left() > ink.right());
        QVERIFY(row.icon->geometry().left() - ink.right() <= 12);
        // Only the horizontal part may change; vertical centring is QLabel's default and must
        // survive.
        QCOMPARE(int(row.label->alignment() & Qt::AlignVertical_Mask), int(Qt::AlignVCenter));
    }

    void leavesOtherAlignmentsAlone_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addRow("centred") << int(Qt::AlignCenter);
        QTest::addRow("trailing, top") << int(Qt::AlignRight | Qt::AlignTop);
    }

    void leavesOtherAlignmentsAlone()
    {
        QFETCH(int, alignment);
        Row row(QStringLiteral("Welcome,"));
        row.label->setAlignment(Qt::Alignment(alignment));
        alignToLeadingEdge(row.label);
        row.window.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(int(row.label->alignment()), alignment);
    }

    void aLaterCentringStays()
    {
        Row row(QStringLiteral("Settings"));
        alignToLeadingEdge(row.label);
        // Set after the call, so the direction change below must not bring the leading alignment
        // back.
        row.label->setAlignment(Qt::AlignCenter);
        row.window.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(int(row.label->alignment()), int(Qt::AlignCenter));
    }
};

QTEST_MAIN(TestLeadingEdge)
#include "test_leading_edge.moc"
