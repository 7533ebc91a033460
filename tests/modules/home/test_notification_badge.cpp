/*
 * Checks the badge over the notification icon for a table of counts: hidden at 0, the plain number
 * up to 99 and "99+" from 100 on.
 */
#include "modules/notification/notification_icon_with_count.h"

#include <QTest>

class TestNotificationBadge : public QObject {
    Q_OBJECT
private slots:
    void badge_data();
    void badge();
};

void TestNotificationBadge::badge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text"); // empty: no badge
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("1") << 1 << QStringLiteral("1");
    QTest::newRow("7") << 7 << QStringLiteral("7");
    QTest::newRow("99") << 99 << QStringLiteral("99");
    QTest::newRow("100") << 100 << QStringLiteral("99+");
    QTest::newRow("250") << 250 << QStringLiteral("99+");
}

void TestNotificationBadge::badge()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    NotificationIconWithCount icon(count);
    // A child widget reports itself visible only once its parent is shown, so this must come
    // before the check.
    icon.show();
    QCOMPARE(icon.badge()->isVisible(), !text.isEmpty());
    // QRect::right() is left + width - 1, so a badge flush with the icon's right edge ends at
    // width() - 1.
    if (!text.isEmpty()) {
        QCOMPARE(icon.badge()->text(), text);
        // Over the bell's top right corner, reaching past it.
        QCOMPARE(icon.badge()->geometry().right(), icon.width() - 1);
        QCOMPARE(icon.badge()->geometry().top(), 0);
    }
}

QTEST_MAIN(TestNotificationBadge)
#include "test_notification_badge.moc"
