// The debug console: a run's info and debug lines on standard output, its
// warnings and worse on standard error.
#include "shared/utilities/console_output.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QTest>

namespace {

Q_LOGGING_CATEGORY(lcConsoleTest, "orvane.console.test")

const char *childVariable = "ORVANE_CONSOLE_CHILD";

} // namespace

class TestConsoleOutput : public QObject {
    Q_OBJECT
private slots:
    void linesGoToTheirStreams();
};

void TestConsoleOutput::linesGoToTheirStreams()
{
    if (qEnvironmentVariableIsSet(childVariable)) {
        // The run under test: its own test log goes to a file, so only these lines reach the streams.
        installConsoleOutput();
        qInfo("info line");
        qCDebug(lcConsoleTest) << "debug line";
        qWarning("warning line");
        qCCritical(lcConsoleTest) << "critical line";
        return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type}: %{message}"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("linesGoToTheirStreams"), QStringLiteral("-o"), QStringLiteral("/dev/null,txt")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()),
             QStringLiteral("info: info line\ndebug: debug line\n"));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("warning: warning line\ncritical: critical line\n")), qPrintable(errors));
    QVERIFY2(!errors.contains(QStringLiteral("info line")) && !errors.contains(QStringLiteral("debug line")),
             qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestConsoleOutput)
#include "test_console_output.moc"
