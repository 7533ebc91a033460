/*
 * Gets the audio engine's factory out of a shared library, trying the given folders in order, and
 * hands back the factory for unavailable media when none of them yields one. A map guarded by a
 * mutex keeps the factories by library path, so a later call for the same path skips the loading.
 */
#include "platform/sip/call_media_module.h"

#include "platform/module_folders.h"
#include "platform/sip/sip_logging.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

namespace {

using Entry = bool (*)(CallMediaFactory *factory, QString *failure);

} // namespace

QStringList CallMediaModule::defaultFolders()
{
    return runtimeModuleFolders();
}

CallMediaFactory CallMediaModule::load(const QStringList &folders)
{
    // Loaded once and never unloaded: GStreamer cannot be.
    static QMutex mutex;
    static QHash<QString, CallMediaFactory> loaded;
    QMutexLocker lock(&mutex);
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(QStringLiteral("orvane_media"));
        // Failures are not stored, so a folder that failed is tried again on the next call.
        if (const auto found = loaded.constFind(path); found != loaded.constEnd())
            return *found;
        if (!QFileInfo::exists(path + QStringLiteral(".so")))
            continue;
        // Destroying a QLibrary does not unload its library, so the factory's code outlives this
        // local object.
        QLibrary library(path);
        if (!library.load()) {
            qCWarning(lcSip).noquote() << "The audio engine did not load:" << library.errorString();
            continue;
        }
        const auto entry = reinterpret_cast<Entry>(library.resolve("orvane_call_media_factory"));
        CallMediaFactory factory;
        QString failure;
        if (!entry || !entry(&factory, &failure) || !factory) {
            qCWarning(lcSip).noquote() << "The audio engine cannot start:" << failure;
            continue;
        }
        loaded.insert(path, factory);
        return factory;
    }
    qCWarning(lcSip) << "No audio engine: calls will fail";
    return UnavailableCallMedia::factory();
}
