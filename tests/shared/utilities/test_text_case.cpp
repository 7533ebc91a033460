/*
 * Checks TextCase::capitalizeEachWord() row by row: where words begin, what becomes of the letters
 * after the first, and how separators come out.
 */
#include "shared/utilities/text_case.h"

#include <QTest>

class TestTextCase : public QObject {
    Q_OBJECT
private slots:
    void capitalizeEachWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<bool>("lowerRest");
        QTest::addColumn<QString>("expected");

        QTest::newRow("upper case word") << "MANUAL" << QChar(u' ') << true << "Manual";
        QTest::newRow("lower case word") << "customers" << QChar(u' ') << true << "Customers";
        // Blanks are kept one for one, so a double blank is not collapsed.
        QTest::newRow("two blanks kept") << "sick  day" << QChar(u' ') << true << "Sick  Day";
        QTest::newRow("blank at the ends") << " annual leave " << QChar(u' ') << true << " Annual Leave ";
        QTest::newRow("underscore is no word break") << "sick_day" << QChar(u' ') << true << "Sick_day";
        QTest::newRow("empty") << "" << QChar(u' ') << true << "";
        // With the rest left as written, eU becomes EU; lowering it would give Eu. Each underscore
        // turns into a blank, so the doubled one in the next row gives two.
        QTest::newRow("at underscores, rest kept")
            << "parental_leave_eU" << QChar(u'_') << false << "Parental Leave EU";
        QTest::newRow("at underscores, doubled") << "public__holiday" << QChar(u'_') << false << "Public  Holiday";
    }

    void capitalizeEachWord()
    {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QFETCH(bool, lowerRest);
        QFETCH(QString, expected);
        // The column is a plain bool that is translated here, so the table does not depend on the
        // enum.
        QCOMPARE(TextCase::capitalizeEachWord(text, separator,
                                              lowerRest ? TextCase::Rest::Lowered : TextCase::Rest::AsWritten),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestTextCase)

#include "test_text_case.moc"
