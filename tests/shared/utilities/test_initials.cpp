// The letters an avatar shows for a name.
#include "shared/utilities/initials.h"

#include <QTest>

// Each row of letters_data() runs letters() once, so a new case needs only a new row.
class TestInitials : public QObject {
    Q_OBJECT
private slots:
    void letters_data();
    void letters();
};

void TestInitials::letters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::newRow("two words") << "ada lovelace"
                               << "AL";
    QTest::newRow("three words: the first two") << "ada b lovelace"
                                                << "AB";
    QTest::newRow("one word") << "cher"
                              << "C";
    QTest::newRow("a run of blanks counts as one") << "ada  lovelace"
                                                   << "AL";
    QTest::newRow("surrounding blanks") << "  grace hopper "
                                        << "GH";
    // With no word to take a letter from, the result is the fallback that letters() passes in.
    QTest::newRow("blank") << " "
                           << "?";
    QTest::newRow("empty") << ""
                           << "?";
    // The \U escape takes eight hex digits, so the da after it is plain text. U+1D400 fills two
    // UTF-16 units in a QString; taking one unit per word would leave half a surrogate pair.
    QTest::newRow("a character outside the basic plane stays whole")
        << QStringLiteral("\U0001D400da lee") << QStringLiteral("\U0001D400L");
}

void TestInitials::letters()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(Initials::of(name, QStringLiteral("?")), initials);
}

QTEST_GUILESS_MAIN(TestInitials)
#include "test_initials.moc"
