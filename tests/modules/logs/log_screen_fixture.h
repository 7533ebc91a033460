// A fresh home with its stores and log writer, a navigator to show screens
// in, and recorders for the snack bars and the share step.
#pragma once

#include "platform/navigator.h"
#include "platform/share_sheet.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "support/recorders.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// Keeps what it is handed; an archive's bytes are read at once, since the
// next export replaces the file.
class RecordingShareSheet : public ShareSheet {
public:
    struct Shared {
        QString path;
        QString text;
        QByteArray bytes;
    };

    // A QCoro task runs at once up to its first suspension, and there is none here, so the entry
    // is recorded before the call returns.
    QCoro::Task<> shareFile(QString path, QString text, QPointer<QWidget>) override
    {
        shared.append({path, text, readFile(path)});
        co_return;
    }

    QList<Shared> shared;
};

class LogScreenFixture {
public:
    // The order matters: the folder comes first, then the stores inside it, then the recorders,
    // and the navigator last, so that a screen finds everything in place when it opens.
    void setUp()
    {
        home = std::make_unique<TemporaryHome>();
        // QDir::tempPath() follows TMPDIR on Unix, so an exported archive lands inside this home
        // and a test can tell that none was written.
        qputenv("TMPDIR", (home->path() + QStringLiteral("/tmp")).toLocal8Bit());
        QDir().mkpath(home->path() + QStringLiteral("/tmp"));
        CacheHelper::resetForTesting(home->path() + QStringLiteral("/prefs"));
        QCoro::waitFor(CacheHelper::init());
        QCoro::waitFor(HiveService::resetForTesting(home->path() + QStringLiteral("/box")));
        AppLogger::setInstance(nullptr);
        messenger = std::make_unique<RecordingMessenger>();
        // Only a plain pointer is handed over; the fixture keeps ownership and must take the
        // pointer back before deleting the recorder.
        Messenger::setApplication(messenger.get());
        sheet = std::make_unique<RecordingShareSheet>();
        ShareSheet::setInstance(sheet.get());
        navigator = std::make_unique<Navigator>();
        navigator->resize(1100, 800);
        // The navigator has to be shown, since isVisible() is false for each widget whose window
        // is hidden.
        navigator->show();
    }

    // Undoes setUp in reverse. The screens go with the navigator while the recorders still exist,
    // and each recorder is unregistered before it is deleted.
    void tearDown()
    {
        navigator.reset();
        ShareSheet::setInstance(nullptr);
        sheet.reset();
        Messenger::setApplication(nullptr);
        messenger.reset();
        AppLogger::setInstance(nullptr);
        QCoro::waitFor(HiveService::resetForTesting());
        CacheHelper::resetForTesting();
        qunsetenv("TMPDIR");
        home.reset();
    }

    static QString logFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/logs");
    }

    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

    // Creates the folder if needed and replaces a file of the same name. A failed check leaves
    // only this helper, with the test marked as failed.
    static void makeFile(const QString &name, const QByteArray &content)
    {
        QVERIFY(QDir().mkpath(logFolder()));
        QFile file(logFolder() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    // Sorted by name, so that a test can compare the whole list whatever order the folder gives.
    static QStringList filesOnDisk()
    {
        QStringList names = QDir(logFolder()).entryList(QDir::Files);
        names.sort();
        return names;
    }

    // Members are destroyed from the last to the first, so even without tearDown the navigator
    // would go before the recorders and the home.
    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<RecordingMessenger> messenger;
    std::unique_ptr<RecordingShareSheet> sheet;
    std::unique_ptr<Navigator> navigator;
};
