/*
 * Turns the entries of a lead's file list into names to show and links to open. An entry goes
 * through pathOf to a path, from which fileName takes the label and address the link; address
 * answers an empty QUrl for whatever it refuses, so open needs one validity test before it asks
 * the launcher.
 */
#include "modules/leads/lead_documents.h"

#include "core/translations/app_translations.h"
#include "platform/url_launcher.h"
#include "shared/local/cache_helper.h"
#include "shared/utilities/messenger.h"

#include <QStringList>

using namespace std::chrono_literals;

namespace LeadDocuments {

QString storageUrl()
{
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    return (link.is_string() ? Json::toQString(link.get_string()) : QString()) + QStringLiteral("storage/");
}

QString pathOf(const Json::Value &entry)
{
    if (entry.is_string())
        return Json::toQString(entry.get_string());
    if (const Json::Object *answer = entry.if_object())
        return Json::text(*answer, "file");
    return {};
}

QString fileName(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text; "a/b.pdf" gives
    // "b.pdf".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QUrl address(const QString &storageUrl, const QString &path)
{
    QStringList segments;
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        // Percent-encoding leaves dots alone, so such a segment would reach the link as it is and
        // could lead out of the storage folder.
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return {};
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    }
    const QUrl link(storageUrl + QLatin1Char('/') + segments.join(QLatin1Char('/')), QUrl::StrictMode);
    const QString scheme = link.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!link.isValid() || !web || link.host().isEmpty())
        return {};
    return link;
}

bool open(const QString &storageUrl, const QString &path)
{
    const QUrl link = address(storageUrl, path);
    UrlLauncher &launcher = UrlLauncher::instance();
    if (link.isValid() && launcher.canOpen(link) && launcher.open(link))
        return true;
    Messenger::show(nullptr, SnackBar{AppTranslations::tr(QStringLiteral("Messages.could_not_open_file")),
                                      QColor::fromRgba(0xFF323232), 4s});
    return false;
}

} // namespace LeadDocuments
