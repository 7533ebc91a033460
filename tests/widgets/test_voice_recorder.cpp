// The microphone button: each press says on the console that nothing is
// recorded, and does nothing else.
#include "support/recorders.h"
#include "widgets/chat/voice_recorder.h"

#include <QApplication>
#include <QTest>

// Presses the button three times and compares the console, the log, the button's look and the
// top-level windows with what is expected or was there before.
class TestVoiceRecorder : public QObject {
    Q_OBJECT
private slots:
    void eachPressWritesOneConsoleLineAndNothingElse();
};

void TestVoiceRecorder::eachPressWritesOneConsoleLineAndNothingElse()
{
    QWidget form;
    auto *recorder = new VoiceRecorder(&form);
    form.resize(120, 80);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint middle = recorder->rect().center();
    // The pointer is put over the button before the first picture, so a hover look is in both
    // pictures and cannot count as a change.
    QTest::mouseMove(recorder, middle);
    const QImage before = recorder->grab().toImage();
    const QWidgetList windows = QApplication::topLevelWidgets();

    // The recorders are made only now, so lines from showing the form stay out.
    ConsoleRecorder console;
    LogRecorder log;
    for (int press = 0; press < 3; ++press)
        QTest::mouseClick(recorder, Qt::LeftButton, {}, middle);

    QCOMPARE(console.of(QStringLiteral("orvane.chat.voice")),
             QStringList(3, QStringLiteral("Voice recording not supported on this platform")));
    QVERIFY(log.lines.isEmpty());
    // The same look, nothing opened.
    QCOMPARE(recorder->grab().toImage(), before);
    QCOMPARE(QApplication::topLevelWidgets(), windows);
}

QTEST_MAIN(TestVoiceRecorder)
#include "test_voice_recorder.moc"
