/*
 * Checks DateText, which reads date text into a DateTimeValue and writes it back by pattern or in
 * two fixed forms, one with a blank and one with a T between date and time. The expected texts
 * depend on the process's time zone and on a default locale with digits of its own, so
 * initTestCase sets or verifies both before the other tests run. The tables cover reading and
 * formatting in one step, text that must be refused, and the fixed forms; the last two tests start
 * from Qt's own date types and from a date without a time.
 */
#include "shared/utilities/date_text.h"

#include <QLocale>
#include <QTest>

// Runs with TZ=Asia/Tokyo (UTC+9, no summer time) and Arabic as the default locale.
class TestDateText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void format_data();
    void format();
    void unreadableTextGivesNothing_data();
    void unreadableTextGivesNothing();
    void writtenBack_data();
    void writtenBack();
    void builtMomentsAreWritten();
    void datesAlone();
};

// Qt Test runs none of the other tests if this one fails, so a wrong zone shows up here once
// instead of as many shifted hours below.
void TestDateText::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    // Without this check the tests could pass under a locale that writes plain digits, and would
    // no longer prove that DateText ignores the default locale.
    QVERIFY2(QLocale().toString(5) != QLatin1String("5"), "the default locale should use its own digits");
    QCOMPARE(QDateTime(QDate(2025, 1, 31), QTime(12, 0)).offsetFromUtc(), 9 * 3600);
}

void TestDateText::format_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<DateZone>("zone");
    QTest::addColumn<QString>("expected");

    const QString stamp = QStringLiteral("yyyy-MM-dd hh:mm a");
    QTest::newRow("UTC as written") << "2025-01-31T14:07:00Z" << stamp << DateZone::AsWritten << "2025-01-31 02:07 PM";
    QTest::newRow("UTC in UTC") << "2025-01-31T14:07:00Z" << stamp << DateZone::Utc << "2025-01-31 02:07 PM";
    // 14:07 in UTC plus nine hours is 23:07 in Tokyo.
    QTest::newRow("UTC in local time") << "2025-01-31T14:07:00Z" << stamp << DateZone::Local << "2025-01-31 11:07 PM";
    // 20:30 plus nine hours is 05:30 on the next day, which here also changes the month.
    QTest::newRow("UTC crossing midnight locally")
        << "2025-01-31T20:30:00Z" << stamp << DateZone::Local << "2025-02-01 05:30 AM";
    QTest::newRow("offset as written") << "2024-03-05T14:07:00+02:00" << stamp << DateZone::AsWritten
                                       << "2024-03-05 02:07 PM";
    QTest::newRow("offset in UTC") << "2024-03-05T14:07:00+02:00" << stamp << DateZone::Utc << "2024-03-05 12:07 PM";
    // The offset is taken off first and the local one added: 14:07 less two hours is 12:07 in UTC,
    // and nine more make 21:07.
    QTest::newRow("offset in local time")
        << "2024-03-05T14:07:00+02:00" << stamp << DateZone::Local << "2024-03-05 09:07 PM";
    // A negative offset is added to reach UTC: 14:07 plus 5:30 is 19:37.
    QTest::newRow("negative offset without colon") << "2024-03-05T14:07:00-0530"
                                                   << "HH:mm" << DateZone::Utc << "19:37";
    QTest::newRow("offset in hours alone") << "2024-03-05T14:07:00+02"
                                           << "HH:mm" << DateZone::Utc << "12:07";
    // Text without a zone is taken as local time, so UTC is nine hours earlier: 14:07 becomes
    // 05:07.
    QTest::newRow("blank, no zone: local") << "2024-03-05 14:07:00" << stamp << DateZone::Utc << "2024-03-05 05:07 AM";
    QTest::newRow("no seconds") << "2024-03-05T14:07"
                                << "HH:mm:ss" << DateZone::AsWritten << "14:07:00";
    QTest::newRow("midnight is 12 AM") << "2024-03-05T00:05:00Z"
                                       << "h:mm a" << DateZone::AsWritten << "12:05 AM";
    QTest::newRow("noon is 12 PM") << "2024-03-05T12:00:00Z"
                                   << "hh:mm a" << DateZone::AsWritten << "12:00 PM";
    QTest::newRow("names") << "2024-03-05T09:00:00Z"
                           << "EEEE, MMMM d" << DateZone::AsWritten << "Tuesday, March 5";
    QTest::newRow("short names") << "2024-03-05T09:00:00Z"
                                 << "EEE MMM dd yyyy" << DateZone::AsWritten << "Tue Mar 05 2024";
    QTest::newRow("day first") << "2024-03-05T21:45:00Z"
                               << "dd MMM yyyy  hh:mm a" << DateZone::AsWritten << "05 Mar 2024  09:45 PM";
    QTest::newRow("bullet and 24 hours") << "2024-12-25T21:45:00Z"
                                         << "MMM dd, yyyy • HH:mm" << DateZone::AsWritten << "Dec 25, 2024 • 21:45";
    QTest::newRow("full day and month") << "2024-12-25T21:45:00Z"
                                        << "EEEE, MMMM dd, yyyy hh:mm a" << DateZone::AsWritten
                                        << "Wednesday, December 25, 2024 09:45 PM";
    QTest::newRow("two-digit year") << "2024-12-25T21:45:00Z"
                                    << "dd/MM/yy" << DateZone::AsWritten << "25/12/24";
    // Letters in single quotes are copied as they are, and a doubled quote inside them gives one
    // apostrophe.
    QTest::newRow("quoted text") << "2024-12-25T21:45:00Z"
                                 << "'at' HH:mm 'o''clock'" << DateZone::AsWritten << "at 21:45 o'clock";
    // QDateTime holds only milliseconds, so the six digits come out whole only if parsing keeps
    // the microseconds as well.
    QTest::newRow("fraction digits") << "2024-12-25T21:45:07.123456Z"
                                     << "ss.SSS ss.SSSSSS" << DateZone::AsWritten << "07.123 07.123456";
    // The digits are a decimal fraction, not a count of milliseconds: a lone 5 is half a second
    // and prints as 500. A comma works like a point.
    QTest::newRow("comma fraction") << "2024-12-25T21:45:07,5Z"
                                    << "ss.SSS" << DateZone::AsWritten << "07.500";
}

void TestDateText::format()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(DateZone, zone);
    QFETCH(QString, expected);
    QCOMPARE(DateText::reformat(text, pattern, zone), expected);
}

void TestDateText::unreadableTextGivesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("word") << "soon";
    QTest::newRow("empty") << "";
    QTest::newRow("no day 30 in February") << "2025-02-30";
    QTest::newRow("hour 25") << "2025-01-31T25:00:00Z";
    // Six fraction digits are the most that is read; a seventh makes the whole text unreadable
    // instead of being cut off.
    QTest::newRow("seven fraction digits") << "2025-01-31T14:07:00.1234567Z";
    QTest::newRow("offset past a day") << "2025-01-31T14:07:00+24:00";
    QTest::newRow("other separator") << "2025-01-31X14:07:00";
    QTest::newRow("unpadded fields") << "2025-1-3";
    QTest::newRow("trailing text") << "2025-01-31T14:07:00Z later";
    QTest::newRow("zone without a time") << "2025-01-31Z";
}

void TestDateText::unreadableTextGivesNothing()
{
    QFETCH(QString, text);
    QVERIFY(!DateText::parse(text));
    // Unreadable text gives empty text, so callers of reformat get no error to tell it from an
    // empty input.
    QCOMPARE(DateText::reformat(text, u"yyyy-MM-dd hh:mm a"), QString());
}

void TestDateText::writtenBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("withBlank");
    QTest::addColumn<QString>("withT");

    QTest::newRow("microseconds in UTC") << "2025-01-31T14:07:00.123456Z"
                                         << "2025-01-31 14:07:00.123456Z"
                                         << "2025-01-31T14:07:00.123456Z";
    QTest::newRow("one microsecond") << "2025-01-31T14:07:00.000001Z"
                                     << "2025-01-31 14:07:00.000001Z"
                                     << "2025-01-31T14:07:00.000001Z";
    // The fixed forms write at least three fraction digits, even for a whole second, and six where
    // the microseconds need them.
    QTest::newRow("whole seconds get milliseconds") << "2025-01-31T14:07:00Z"
                                                    << "2025-01-31 14:07:00.000Z"
                                                    << "2025-01-31T14:07:00.000Z";
    QTest::newRow("local time has no zone") << "2025-01-31 14:07:00.5"
                                            << "2025-01-31 14:07:00.500"
                                            << "2025-01-31T14:07:00.500";
    // An offset isn't kept: 01:07 at +02:00 is written as 23:07 of the day before, with a Z.
    QTest::newRow("offset written in UTC") << "2024-03-05T01:07:00.250+02:00"
                                           << "2024-03-04 23:07:00.250Z"
                                           << "2024-03-04T23:07:00.250Z";
}

void TestDateText::writtenBack()
{
    QFETCH(QString, text);
    QFETCH(QString, withBlank);
    QFETCH(QString, withT);
    const std::optional<DateTimeValue> value = DateText::parse(text);
    QVERIFY(value);
    QCOMPARE(DateText::toText(*value), withBlank);
    QCOMPARE(DateText::toIsoText(*value), withT);
}

void TestDateText::builtMomentsAreWritten()
{
    // A local QDateTime is written without a zone. Its UTC copy is nine hours earlier and gets the
    // Z.
    const QDateTime local(QDate(2025, 1, 31), QTime(14, 7, 0, 9));
    QCOMPARE(DateText::toText(local), QStringLiteral("2025-01-31 14:07:00.009"));
    QCOMPARE(DateText::toIsoText(local.toUTC()), QStringLiteral("2025-01-31T05:07:00.009Z"));
    QCOMPARE(DateText::format(local, u"hh:mm a", DateZone::Utc), QStringLiteral("05:07 AM"));
    // An invalid QDateTime gives empty text in the fixed form and with a pattern.
    QCOMPARE(DateText::toText(QDateTime()), QString());
    QCOMPARE(DateText::format(QDateTime(), u"yyyy"), QString());
}

void TestDateText::datesAlone()
{
    const std::optional<DateTimeValue> value = DateText::parse(u"2024-03-05");
    QVERIFY(value);
    QVERIFY(value->dateOnly);
    // A date alone becomes local midnight. The fixed form below therefore shows zeros for the time
    // and no Z, and only dateOnly tells it from a real midnight.
    QCOMPARE(value->dateTime, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    QCOMPARE(DateText::format(*value, u"MMM d, yyyy"), QStringLiteral("Mar 5, 2024"));
    QCOMPARE(DateText::toIsoText(*value), QStringLiteral("2024-03-05T00:00:00.000"));
    QCOMPARE(DateText::format(QDate(2024, 3, 5), u"dd MMM"), QStringLiteral("05 Mar"));
    QCOMPARE(DateText::format(QDate(), u"dd MMM"), QString());
    QVERIFY(!DateText::parse(u"2024-03-05T14:07:00Z")->dateOnly);
}

QTEST_GUILESS_MAIN(TestDateText)
#include "test_date_text.moc"
