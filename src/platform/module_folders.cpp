/*
 * Collects the folders that may hold modules and walks them in order, handing back the first
 * matching symbol it can resolve; a failure in one folder moves the search on to the next.
 */
#include "platform/module_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcModules, "orvane.modules")

QStringList runtimeModuleFolders()
{
    QStringList folders;
    // applicationDirPath() needs an application object, so before one exists the list holds the
    // build's folder at most.
    if (QCoreApplication::instance()) {
        const QString here = QCoreApplication::applicationDirPath();
        folders << here << QDir(here).filePath(QStringLiteral("../lib"));
    }
#ifdef ORVANE_MODULE_DIR
    folders << QStringLiteral(ORVANE_MODULE_DIR);
#endif
    return folders;
}

QFunctionPointer runtimeModuleEntry(const QStringList &folders, const QString &name, const char *symbol)
{
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(name);
        // A folder without the file is passed over silently. QLibrary gets the path without a
        // suffix and adds the platform's own.
        if (!QFileInfo::exists(path + QStringLiteral(".so")))
            continue;
        // Never unloaded: what it made may outlive any one caller.
        QLibrary library(path);
        if (!library.load()) {
            qCWarning(lcModules).noquote() << "The module" << name << "did not load:" << library.errorString();
            continue;
        }
        if (const QFunctionPointer entry = library.resolve(symbol))
            return entry;
        qCWarning(lcModules).noquote() << "The module" << path << "has no" << symbol;
    }
    qCWarning(lcModules).noquote() << "No module" << name << "in" << folders.join(QStringLiteral(", "));
    return nullptr;
}
