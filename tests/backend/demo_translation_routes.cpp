#include "demo_backend.h"

#include <QFile>

void DemoBackend::_installTranslationRoutes()
{
    // The organisation's label tables, one per language.
    for (const char *language : {"en", "ar"}) {
        QFile file(QStringLiteral(":/demo/translations_%1.json").arg(QLatin1String(language)));
        const QByteArray table = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("{}");
        _server.route(
            "GET", QStringLiteral("/api/translations/%1").arg(QLatin1String(language)),
            [table](const RecordedRequest &) { return ScriptedAnswer::text(200, table, "application/json"); });
    }
}
