// The sign-in screen's word-wrapped label answers each height as a plain
// label does, also once its text, font or margins have changed.
#include "modules/login/wrapping_label.h"

#include <QApplication>
#include <QTest>

#include <functional>

// Compares the wrapping label with a plain QLabel that is set up alike, by asking both for their
// height at the same series of widths. Each data row supplies one change, which is applied to both
// labels between two such rounds. The first round is needed: it makes the wrapping label answer
// every width before the change, so that an answer kept from then would differ from the plain
// label's in the second.
class TestWrappingLabel : public QObject {
    Q_OBJECT
private slots:
    void heightsFollowWhatTheyDependOn_data();
    void heightsFollowWhatTheyDependOn();
};

namespace {

// 40 and 120 come back three times with other widths between them, and 61 to 66 go up pixel by
// pixel, so both repeated and neighbouring widths are asked.
const QList<int> widths{40, 120, 300, 120, 75, 40, 500, 61, 62, 63, 64, 65, 66, 40, 120};

// The heights a plain label and the wrapping one give for each width, in turn.
void compareHeights(const QLabel &plain, const WrappingLabel &wrapping)
{
    // The first difference ends this helper and marks the test as failed.
    for (int width : widths)
        QCOMPARE(wrapping.heightForWidth(width), plain.heightForWidth(width));
}

} // namespace

void TestWrappingLabel::heightsFollowWhatTheyDependOn_data()
{
    // The change takes a QLabel reference, so one function serves both the plain and the wrapping
    // label.
    QTest::addColumn<std::function<void(QLabel &)>>("change");
    QTest::newRow("longer text") << std::function<void(QLabel &)>([](QLabel &label) {
        label.setText(QStringLiteral("Sign in to access your account and continue your work seamlessly across all "
                                     "your devices, wherever you are."));
    });
    QTest::newRow("larger font") << std::function<void(QLabel &)>([](QLabel &label) {
        QFont font = label.font();
        font.setPixelSize(30);
        label.setFont(font);
    });
    // Left and right take 10 + 30 = 40 pixels, so at the width of 40 no room is left for text; top
    // and bottom add 8 to the height.
    QTest::newRow("margins") << std::function<void(QLabel &)>(
        [](QLabel &label) { label.setContentsMargins(10, 4, 30, 4); });
    QTest::newRow("indent") << std::function<void(QLabel &)>([](QLabel &label) { label.setIndent(25); });
    QTest::newRow("no wrapping") << std::function<void(QLabel &)>([](QLabel &label) { label.setWordWrap(false); });
}

void TestWrappingLabel::heightsFollowWhatTheyDependOn()
{
    QFETCH(std::function<void(QLabel &)>, change);
    const QString text = QStringLiteral("Enter your credentials to access your account");
    QLabel plain(text);
    WrappingLabel wrapping(text);
    // Both labels get the same pixel size and wrapping, so any difference in height comes from the
    // class. The cast gives the list a single pointer type.
    for (QLabel *label : {&plain, static_cast<QLabel *>(&wrapping)}) {
        QFont font = label->font();
        font.setPixelSize(15);
        label->setFont(font);
        label->setWordWrap(true);
    }
    compareHeights(plain, wrapping);
    change(plain);
    change(wrapping);
    compareHeights(plain, wrapping);
}

// Widgets and font metrics need a full QApplication, which this macro creates.
QTEST_MAIN(TestWrappingLabel)
#include "test_wrapping_label.moc"
