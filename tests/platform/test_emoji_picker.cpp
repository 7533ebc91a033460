// The emoji panel: its grid, its search by English names with the skin tones
// of what it finds, and the recents kept in the settings store.
#include "platform/emoji_picker.h"
#include "platform/emoji_set.h"
#include "support/api_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>

// QtTest calls init() and cleanup() around every test and every data row, so each picker lives
// between _api.setUp() and _api.tearDown(). Several tests count on beginning with no recents held,
// so a pick left over from another test would fail them.
class TestEmojiPicker : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(_api.setUp()); }
    void cleanup() { _api.tearDown(); }

    void tableIsTheUnicodeSet();
    void gridHasTenColumnsOfAGroup();
    void searchFindsByEnglishNameWithTones_data();
    void searchFindsByEnglishNameWithTones();
    void recentsStartEmptyAndKeepTheLast28AfterARestart();
    void toneChoiceIsPickedLikeAnEmoji();

private:
    ApiFixture _api;
};

void TestEmojiPicker::tableIsTheUnicodeSet()
{
    QCOMPARE(EmojiSet::groups().size(), std::size_t(9));
    QCOMPARE(QString::fromUtf8(EmojiSet::groups().front().name), QStringLiteral("Smileys & Emotion"));
    QCOMPARE(QString::fromUtf8(EmojiSet::groups().back().name), QStringLiteral("Flags"));
    int total = 0;
    for (const EmojiSet::Group &group : EmojiSet::groups()) {
        // The groups are slices of one flat emoji table. Each must start where the one before it
        // ended: the first at 0, the second at the first one's count. A gap or an overlap fails
        // here.
        QCOMPARE(group.first, total);
        total += group.count;
    }
    // With the loop above, this shows that the last group ends exactly at the end of the table.
    QCOMPARE(std::size_t(total), EmojiSet::emojis().size());
    QCOMPARE(QString::fromUtf8(EmojiSet::emojis().front().text), QStringLiteral("😀"));
    // Skin-tone forms belong to their emoji, not to the grid.
    for (const EmojiSet::Emoji &emoji : EmojiSet::emojis())
        QVERIFY2(!QByteArray(emoji.name).contains("skin tone"), emoji.name);
}

void TestEmojiPicker::gridHasTenColumnsOfAGroup()
{
    EmojiPicker picker;
    picker.resize(420, 300);
    picker.show();
    QCOMPARE(picker.columns(), 10);
    QCOMPARE(picker.grid()->model()->columnCount(), 10);
    // Tab 1 shows the first group of the table, hence the comparison with groups().front().
    picker.selectTab(1);
    const EmojiSet::Group &smileys = EmojiSet::groups().front();
    QCOMPARE(picker.shown().size(), smileys.count);
    // Adding 9 before dividing rounds up, so a part-filled last row counts: 40 emojis give 4 rows,
    // 41 give 5.
    QCOMPARE(picker.grid()->model()->rowCount(), (smileys.count + 9) / 10);
    // Cells fill row by row: column 1 of row 0 is the second emoji, and column 0 of row 1 is index
    // 10.
    QCOMPARE(picker.grid()->model()->index(0, 1).data().toString(), QStringLiteral("😃"));
    QCOMPARE(picker.grid()->model()->index(1, 0).data().toString(), picker.shown().at(10));
    QCOMPARE(picker.searchField()->placeholderText(), QStringLiteral("Search"));
    // The category bar above the grid, the search bar below it.
    QVERIFY(picker.categoryBar()->geometry().bottom() <= picker.grid()->mapTo(&picker, QPoint(0, 0)).y());
    QVERIFY(picker.searchField()->geometry().top() >=
            picker.grid()->mapTo(&picker, QPoint(0, picker.grid()->height())).y());
}

// An empty tone marks an emoji without skin tones and sends the row down the other branch of the
// test.
void TestEmojiPicker::searchFindsByEnglishNameWithTones_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("tone");
    QTest::newRow("thumbs, medium tone") << "thumbs"
                                         << "👍"
                                         << "👍🏽";
    QTest::newRow("any case") << "THUMBS UP"
                              << "👍"
                              << "👍🏿";
    QTest::newRow("no tones") << "grinning face"
                              << "😀" << QString();
    QTest::newRow("a name without ASCII") << "piñata"
                                          << "🪅" << QString();
}

void TestEmojiPicker::searchFindsByEnglishNameWithTones()
{
    QFETCH(QString, query);
    QFETCH(QString, found);
    QFETCH(QString, tone);
    EmojiPicker picker;
    picker.show();
    picker.searchField()->setText(query);
    // The index in shown() is also what tonesAt() and showTones() take. A search may find other
    // emojis too, so the place is looked up and not assumed to be 0.
    const qsizetype at = picker.shown().indexOf(found);
    QVERIFY2(at >= 0, qPrintable(picker.shown().join(u' ')));
    if (tone.isEmpty()) {
        QVERIFY(picker.tonesAt(int(at)).isEmpty());
        // With no tones to offer, showTones() has to return null instead of an empty chooser.
        QVERIFY(!picker.showTones(int(at)));
    } else {
        QVERIFY(picker.tonesAt(int(at)).contains(tone));
    }
    // An emptied search goes back to the recents. This test picks nothing, so the label for an
    // empty list must show.
    picker.searchField()->clear();
    QVERIFY(picker.noRecentsLabel()->isVisible());
}

void TestEmojiPicker::recentsStartEmptyAndKeepTheLast28AfterARestart()
{
    const std::span<const EmojiSet::Emoji> all = EmojiSet::emojis();
    // The expected recents, newest first, kept in step with the picker by hand.
    QStringList picked;
    {
        EmojiPicker picker;
        picker.show();
        QCOMPARE(picker.currentTab(), int(EmojiPicker::recentsTab));
        QVERIFY(picker.noRecentsLabel()->isVisible());
        QCOMPARE(picker.noRecentsLabel()->text(), QStringLiteral("No Recents"));
        QSignalSpy selected(&picker, &EmojiPicker::emojiSelected);
        // 29 different emojis are one more than the picker keeps. The first one picked ends at
        // index 28, just outside mid(0, 28), and so must be dropped.
        for (int i = 0; i < 29; ++i) {
            picked.prepend(QString::fromUtf8(all[std::size_t(i)].text));
            picker.pick(picked.front());
        }
        QCOMPARE(selected.size(), 29);
        QCOMPARE(selected.last().at(0).toString(), picked.front());
        QVERIFY(!picker.noRecentsLabel()->isVisible());
        QCOMPARE(picker.shown(), picked.mid(0, 28));
        // A pick already held moves to the front.
        picker.pick(picked.at(5));
        // Moving changes only the order: a b c d e f becomes f a b c d e. The same 28 stay inside
        // the limit.
        picked.move(5, 0);
        QCOMPARE(picker.recents(), picked.mid(0, 28));
    }
    // The first picker is destroyed by now, and the store starts again on the same folder, so the
    // new picker can know the recents only from what was saved.
    CacheHelper::resetForTesting(_api.prefsFolder());
    run(CacheHelper::init());
    EmojiPicker restarted;
    QCOMPARE(restarted.recents(), picked.mid(0, 28));
    QCOMPARE(restarted.shown(), picked.mid(0, 28));
}

void TestEmojiPicker::toneChoiceIsPickedLikeAnEmoji()
{
    EmojiPicker picker;
    picker.resize(420, 300);
    picker.show();
    picker.searchField()->setText(QStringLiteral("thumbs up"));
    QSignalSpy selected(&picker, &EmojiPicker::emojiSelected);
    // Index 0 means that the plain thumb has to be the first match for this query.
    QWidget *tones = picker.showTones(0);
    QVERIFY(tones);
    QList<QToolButton *> choices = tones->findChildren<QToolButton *>();
    // The plain emoji comes first, followed by its five skin tones from light to dark, which puts
    // the medium one at index 3.
    QCOMPARE(choices.size(), 6);
    QCOMPARE(choices.front()->text(), QStringLiteral("👍"));
    QCOMPARE(choices.at(3)->text(), QStringLiteral("👍🏽"));
    choices.at(3)->click();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.front().at(0).toString(), QStringLiteral("👍🏽"));
    // The recents hold the toned form that was picked, without the plain one beside it.
    QCOMPARE(picker.recents(), QStringList{QStringLiteral("👍🏽")});
}

QTEST_MAIN(TestEmojiPicker)
#include "test_emoji_picker.moc"
