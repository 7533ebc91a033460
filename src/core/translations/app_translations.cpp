/*
 * Fetches a JSON table of texts over HTTP and answers dotted keys from it. load builds its request
 * from the stored link and token, waits for the reply and moves the parsed object into one
 * process-wide State. tr reads that State without waiting and makes words out of the key when the
 * walk finds nothing, so it gives text before a load and after a failed one. setTimeout has to
 * come before the load it is meant for, since load reads the value while building the request.
 */
#include "core/translations/app_translations.h"

#include "app_settings.h"
#include "shared/local/cache_helper.h"
#include "shared/network/network_access.h"
#include "shared/utilities/json.h"

#include <QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>

#include <memory>

Q_LOGGING_CATEGORY(lcTranslations, "orvane.translations")

namespace {

struct State {
    Json::Object table;
    // Start-up waits for the load before the first screen: a server that
    // accepts and never answers must not hold it forever.
    std::chrono::milliseconds timeout{QNetworkRequest::DefaultTransferTimeoutConstant};
};

State &state()
{
    static State instance;
    return instance;
}

// The coroutine resumes from within the reply's own finished signal, where Qt does not allow
// deleting the sender outright.
struct LaterDelete {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

QString storedText(const QString &key, const QString &fallback)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_null() ? fallback : QString::fromStdString(Json::mapText(value));
}

// A key that ends on a number or a nested map still counts as found and is turned into text by
// mapText.
QString textOf(const Json::Value &value)
{
    return value.is_string() ? Json::toQString(value.get_string()) : QString::fromStdString(Json::mapText(value));
}

} // namespace

QCoro::Task<> AppTranslations::load(QString language)
{
    // The path is appended without a separator, so the link has to end with "/".
    const QString link = storedText(QStringLiteral("link"), QString::fromUtf8(AppSettings::defaultServer));
    const QString token = storedText(QStringLiteral("token"), QStringLiteral("null"));

    QNetworkRequest request(
        QUrl(link + QStringLiteral("api/translations/") + QString::fromLatin1(QUrl::toPercentEncoding(language))));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    keepCredentialsOnOrigin(request);
    request.setTransferTimeout(int(state().timeout.count()));

    const std::unique_ptr<QNetworkReply, LaterDelete> reply(networkAccess().get(request));
    co_await reply.get();

    Json::Object &table = state().table;
    // Cleared only after the wait: the old texts serve while the request runs, and each early
    // return below leaves the table empty.
    table = {};
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // There is no status when no HTTP answer came, as with a refused connection; a 404 has one and
    // returns below without a log line.
    if (!status.isValid()) {
        qCWarning(lcTranslations).noquote() << "Error : " + reply->errorString();
        co_return;
    }
    if (status.toInt() != 200)
        co_return;
    std::optional<Json::Value> body = Json::parse(reply->readAll());
    if (!body || !body->is_object()) {
        qCWarning(lcTranslations).noquote() << (body ? QStringLiteral("Error : the translation table is not a map")
                                                     : QStringLiteral("Error : the translation table is not JSON"));
        co_return;
    }
    table = std::move(body->get_object());
}

QString AppTranslations::tr(const QString &key)
{
    const QByteArray utf8 = key.toUtf8();
    const std::string_view whole(utf8.constData(), std::size_t(utf8.size()));
    const Json::Object &table = state().table;
    const auto fallback = [&key] { return _formatFallback(key.mid(key.lastIndexOf(QLatin1Char('.')) + 1)); };

    // The longest leading part that is a top-level key; shorter ones are not tried after it.
    std::size_t end = whole.size();
    const Json::Value *value = table.if_contains(whole);
    // With a top-level "a.b", the key "a.b.c" is tried whole, then as "a.b" with end at 3, which
    // leaves "c" for the walk below.
    while (!value && end > 0) {
        end = whole.rfind('.', end - 1);
        if (end == std::string_view::npos)
            return fallback();
        value = table.if_contains(whole.substr(0, end));
    }
    // An empty key or one starting with "." gets here without a value: the loop stops at 0, where
    // end - 1 would wrap around.
    if (!value)
        return fallback();

    // The remaining segments, each one level down.
    while (end < whole.size()) {
        const std::size_t start = end + 1;
        // Past the last dot find gives npos, which min cuts down to the key's length.
        end = std::min(whole.find('.', start), whole.size());
        const Json::Object *map = value->if_object();
        value = map ? map->if_contains(whole.substr(start, end - start)) : nullptr;
        if (!value)
            return fallback();
    }
    return textOf(*value);
}

QString AppTranslations::_formatFallback(const QString &segment)
{
    // Empty words are kept, so the spacing survives: "a__ID" becomes "A  Id" with two spaces.
    QStringList words = QString(segment).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

std::chrono::milliseconds AppTranslations::timeout()
{
    return state().timeout;
}

void AppTranslations::setTimeout(std::chrono::milliseconds timeout)
{
    state().timeout = timeout;
}
