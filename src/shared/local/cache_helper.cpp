/*
 * Keeps small settings in memory and mirrors them to one JSON file. init loads the file once and
 * marks the store ready; the calls that change data refuse to touch it before that. Reads are
 * answered from a map of prefix-free keys, while a change goes to that map and to a tree of the
 * whole file, which is then rewritten. Both live in one shared Store that has no lock, so calls
 * must not overlap across threads. Values pass through one filter on saving and on loading, so
 * both paths hold the same kinds.
 */
#include "shared/local/cache_helper.h"

#include "shared/local/app_logger.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringBuilder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

Q_LOGGING_CATEGORY(lcSettings, "orvane.settings")

namespace {

// Every key of the store is written with this prefix; other entries of the
// file belong to someone else and are left alone.
constexpr std::string_view keyPrefix = "orvane.";
const QString fileName = QStringLiteral("settings.json");
const QString invalidSuffix = QStringLiteral(".invalid");

const QString levelInfo = QStringLiteral("INFO");
const QString levelImportant = QStringLiteral("IMPORTANT");

// The same setting sits in both containers: "orvane.token" in file is "token" in values. Change
// them together through put and erase, or the next rewrite will disagree with what reads return.
struct Store {
    QString folder; // empty: the per-user application folder
    bool ready = false;
    Json::Object file;                  // the whole file, in its key order
    QHash<QString, Json::Value> values; // the store's own entries, prefix stripped
};

Store &store()
{
    static Store instance;
    return instance;
}

// The result can be empty when the platform names no such location; writeFile checks for that
// before it builds a path.
QString folderPath()
{
    const Store &s = store();
    return s.folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : s.folder;
}

std::string fileKey(const QString &key)
{
    std::string prefixed(keyPrefix);
    prefixed += key.toStdString();
    return prefixed;
}

Json::Value textList(const Json::Array &list, bool asJson)
{
    Json::Array texts;
    texts.reserve(list.size());
    for (const Json::Value &element : list)
        texts.emplace_back(asJson ? Json::write(element) : Json::mapText(element));
    return texts;
}

// The value as the store keeps it, or nothing for a kind it does not hold.
std::optional<Json::Value> storable(const Json::Value &value)
{
    switch (value.kind()) {
    case boost::json::kind::string:
    case boost::json::kind::int64:
    case boost::json::kind::bool_: return value;
    case boost::json::kind::uint64:
        // Unsigned numbers are turned into signed ones, so the store holds a single integer kind:
        // 9223372036854775807 is kept, 9223372036854775808 is refused.
        if (value.get_uint64() <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return Json::Value(qint64(value.get_uint64()));
        return std::nullopt;
    case boost::json::kind::double_:
        // JSON has no form for NaN or the infinities: the file could not keep them.
        if (!std::isfinite(value.get_double()))
            return std::nullopt;
        return value;
    case boost::json::kind::array: {
        const Json::Array &list = value.get_array();
        // One element that is not an object switches the whole list to plain text forms. An empty
        // list counts as all maps, which makes no difference because the result is empty either
        // way.
        const bool allMaps = std::all_of(list.begin(), list.end(), [](const Json::Value &v) { return v.is_object(); });
        return textList(list, allMaps);
    }
    // Null and single objects end here. When load meets such an entry, it stays in the file tree
    // but reads as null.
    default: return std::nullopt;
    }
}

// Changes memory only; the caller must follow with writeFile. An existing key keeps its place in
// the file, a new one goes to the end.
void put(const QString &key, const Json::Value &value)
{
    Store &s = store();
    s.values.insert(key, value);
    s.file[fileKey(key)] = value;
}

// Both removals run before the results are combined, because an entry that load could not hold
// exists in the file tree alone and must still go. stable_erase keeps the order of the remaining
// entries.
bool erase(const QString &key)
{
    Store &s = store();
    const bool inFile = s.file.stable_erase(fileKey(key)) > 0;
    const bool inMemory = s.values.remove(key);
    return inFile || inMemory;
}

// Rewrites the whole file through a temporary one renamed over it, so a crash
// leaves the old or the new file, never a torn one.
bool writeFile()
{
    const QString folder = folderPath();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qCWarning(lcSettings) << "no folder for the settings store";
        return false;
    }
    QSaveFile out(folder + QLatin1Char('/') + fileName);
    // Permissions are narrowed to the owner while the temporary file is still empty, so no setting
    // is ever written under wider ones.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(lcSettings) << "cannot write the settings store:" << out.errorString();
        return false;
    }
    const std::string text = Json::write(store().file);
    // A short write counts as a failure like a failed commit; the temporary file is then discarded
    // and the old file stays in place.
    if (out.write(text.data(), qint64(text.size())) != qint64(text.size()) || !out.commit()) {
        qCWarning(lcSettings) << "cannot write the settings store:" << out.errorString();
        out.cancelWriting();
        return false;
    }
    return true;
}

// A file that is not JSON is moved aside, so the store starts empty without
// losing what was there.
void keepAside(const QString &path)
{
    const QString aside = path + invalidSuffix;
    // QFile::rename does not overwrite, so an earlier copy has to go first; only the latest
    // invalid file is kept.
    QFile::remove(aside);
    const bool moved = QFile::rename(path, aside);
    qCWarning(lcSettings) << "the settings store file is not valid JSON; starting empty";
    AppLogger::instance().post(
        moved ? QStringLiteral("Settings store file is not valid JSON; kept as ") + aside
              : QStringLiteral("Settings store file is not valid JSON and could not be moved: ") + path,
        QStringLiteral("ERROR"));
}

// Starts from an empty store and fills it only if the file can be read and holds a JSON object. A
// missing or blank file is a normal first start and is not moved aside.
void load()
{
    Store &s = store();
    s.file = {};
    s.values.clear();
    const QString path = CacheHelper::filePath();
    QFile in(path);
    if (!in.exists())
        return;
    if (!in.open(QIODevice::ReadOnly)) {
        qCWarning(lcSettings) << "cannot read the settings store:" << in.errorString();
        return;
    }
    const QByteArray bytes = in.readAll();
    // Closed before parsing, since keepAside may rename this path and some platforms refuse that
    // for an open file.
    in.close();
    if (bytes.trimmed().isEmpty())
        return;
    std::optional<Json::Value> parsed = Json::parse(bytes);
    if (!parsed) {
        keepAside(path);
        return;
    }
    if (!parsed->is_object())
        return;
    s.file = std::move(parsed->get_object());
    // The whole tree stays in s.file, and only prefixed entries are copied to values. The prefix
    // has 7 characters, so the 12 of "orvane.token" leave the 5 of "token".
    for (const auto &entry : s.file) {
        const std::string_view key = entry.key();
        if (!key.starts_with(keyPrefix))
            continue;
        if (std::optional<Json::Value> value = storable(entry.value()))
            s.values.insert(QString::fromUtf8(key.data() + keyPrefix.size(), qsizetype(key.size() - keyPrefix.size())),
                            std::move(*value));
    }
}

bool ready()
{
    if (store().ready)
        return true;
    qCWarning(lcSettings) << "the settings store is used before init";
    return false;
}

// For these keys getData logs the key without its value.
bool isSecret(const QString &key)
{
    return key == QLatin1String("token") || key == QLatin1String("chat_session_token");
}

// The value's text form for the log, without a detour through UTF-8 for the
// common kinds: getData runs while screens are built.
QString textForm(const Json::Value &value)
{
    switch (value.kind()) {
    case boost::json::kind::string: return Json::toQString(value.get_string());
    case boost::json::kind::int64: return QString::number(value.get_int64());
    case boost::json::kind::bool_: return value.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    case boost::json::kind::null: return QStringLiteral("null");
    default: return QString::fromStdString(Json::mapText(value));
    }
}

QString quoted(const QString &key)
{
    return QLatin1Char('"') + key + QLatin1Char('"');
}

} // namespace

QCoro::Task<> CacheHelper::init()
{
    Store &s = store();
    // Later calls do nothing, even if the first load ended with an empty store; only
    // resetForTesting makes the file be read again.
    if (!s.ready) {
        load();
        s.ready = true;
    }
    co_return;
}

QCoro::Task<bool> CacheHelper::saveData(QString key, Json::Value value)
{
    if (!ready())
        co_return false;
    std::optional<Json::Value> stored = storable(value);
    if (!stored)
        co_return false;
    // The filtered form is stored, not the argument, so a read gives the same kind before and
    // after a restart. The success line is logged only once the file is written.
    put(key, *stored);
    if (!writeFile())
        co_return false;
    AppLogger::instance().post(QStringLiteral("Saved data for key ") + quoted(key), levelImportant);
    co_return true;
}

// Does not check for init: before it the map is empty, so each key reads as null.
Json::Value CacheHelper::getData(const QString &key)
{
    const Store &s = store();
    const auto found = s.values.constFind(key);
    Json::Value value = found == s.values.constEnd() ? Json::Value() : *found;
    QString line = isSecret(key) ? QString(u"Read data for key \"" % key % u'"')
                                 : QString(u"Read data for key \"" % key % u"\": " % textForm(value));
    AppLogger::instance().post(std::move(line), levelInfo);
    return value;
}

QCoro::Task<bool> CacheHelper::removeData(QString key)
{
    if (!ready())
        co_return false;
    // Removing an absent key succeeds without rewriting the file.
    if (erase(key) && !writeFile())
        co_return false;
    AppLogger::instance().post(QStringLiteral("Removed data for key ") + quoted(key), levelImportant);
    co_return true;
}

QCoro::Task<bool> CacheHelper::removeArrayData(QStringList keys)
{
    if (!ready())
        co_return true;
    bool changed = false;
    // erase stands left of the || so that it runs for each key; the other way round, the first hit
    // would skip the rest.
    for (const QString &key : keys)
        changed = erase(key) || changed;
    // One rewrite covers the whole list, and none happens if no key was present.
    if (changed)
        writeFile();
    for (const QString &key : keys)
        AppLogger::instance().post(QStringLiteral("Removed key from array: ") + key, levelInfo);
    co_return true;
}

QCoro::Task<bool> CacheHelper::clearData()
{
    if (!ready())
        co_return false;
    Store &s = store();
    Json::Object others;
    // Rebuilds the tree from the foreign entries in their old order. This also drops prefixed
    // entries that load had left out of values.
    for (const auto &entry : s.file) {
        if (!entry.key().starts_with(keyPrefix))
            others.emplace(entry.key(), entry.value());
    }
    s.file = std::move(others);
    s.values.clear();
    if (!writeFile())
        co_return false;
    AppLogger::instance().post(QStringLiteral("Cleared all shared preferences"), levelImportant);
    co_return true;
}

QString CacheHelper::filePath()
{
    return folderPath() + QLatin1Char('/') + fileName;
}

// Only memory is reset; files on disk stay. Clearing ready is what makes the next init load from
// the new folder.
void CacheHelper::resetForTesting(const QString &folder)
{
    Store &s = store();
    s.folder = folder;
    s.ready = false;
    s.file = {};
    s.values.clear();
}
