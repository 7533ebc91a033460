/*
 * Loads a task's notes through ApiClient and announces each step as a state object. fetchNotes
 * marks the load as running, waits for the answer and checks its whole shape before touching the
 * rows held, so a failed load keeps the earlier notes.
 */
#include "layout/cubit/cubit_app.h"

#include "Api/api_client.h"
#include "shared/local/cache_helper.h"

#include <QPointer>
#include <QUrlQuery>

using namespace LayoutCubit;

namespace {

QString storedLink()
{
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    return link.is_string() ? Json::toQString(link.get_string()) : QString();
}

// The notes of the answer's "data" page, when every row is a record.
std::optional<Json::Array> noteRows(const Json::Object &page)
{
    const Json::Array *rows = Json::array(page, "data");
    if (!rows)
        return std::nullopt;
    for (const Json::Value &row : *rows) {
        if (!row.is_object())
            return std::nullopt;
    }
    return *rows;
}

} // namespace

CubitApp::CubitApp(QObject *parent) : QObject(parent), _state(std::make_shared<AppInitialState>())
{
    // Read once, here: a link stored later does not reach this object.
    const QString link = storedLink();
    if (!link.isEmpty())
        _api = link + QStringLiteral("api/");
}

void CubitApp::_emit(State state)
{
    // Stored before the signal, so a slot that calls state() sees the new one.
    _state = std::move(state);
    emit stateChanged(_state);
}

Status CubitApp::_fail(const QString &why)
{
    // Cleared before the signal, so a slot may start the next load from the error state.
    _loading = false;
    _emit(std::make_shared<AppNotesErrorState>());
    return Error{why};
}

QCoro::Task<Status> CubitApp::fetchNotes(qint64 taskId)
{
    // A call turned away here reports success and emits nothing. _lastPage starts at 1, which lets
    // the first call through.
    if (_loading || _lastPage < 1)
        co_return Status();
    _loading = true;
    _emit(std::make_shared<AppNotesLoadingState>());

    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    if (!token.is_string())
        co_return _fail(QStringLiteral("No token is stored"));

    QUrl url;
    if (!_api.isEmpty()) {
        url = QUrl(_api + QStringLiteral("getNotes"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("page"), QStringLiteral("1"));
        query.addQueryItem(QStringLiteral("model"), QStringLiteral("TaskNote"));
        query.addQueryItem(QStringLiteral("field"), QStringLiteral("task_id"));
        query.addQueryItem(QStringLiteral("id"), QString::number(taskId));
        url.setQuery(query);
    }
    const HttpHeaders headers{ApiHeaders::authorization(Json::toQString(token.get_string())), ApiHeaders::json};
    // The object may be destroyed during the wait; this pointer then turns null, and the check
    // after it must come before any use of a member, _fail included.
    const QPointer<CubitApp> alive(this);
    const ApiResponse response = co_await ApiClient::get(url, headers);
    if (!alive)
        co_return Error{QStringLiteral("The notes holder was closed")};

    if (!response.answered())
        co_return _fail(response.error);
    if (response.status != 200)
        co_return _fail(QStringLiteral("Failed to load data. Status code: %1, body: %2")
                            .arg(QString::number(response.status), response.bodyText()));
    const std::optional<Json::Value> decoded = response.json();
    // The expected shape is {"data": {"data": [...], "last_page": 3}}. page and lastPage point
    // into decoded, which has to live until they are read.
    const Json::Object *page = decoded && decoded->is_object() ? Json::object(decoded->get_object(), "data") : nullptr;
    std::optional<Json::Array> rows = page ? noteRows(*page) : std::nullopt;
    const Json::Value *lastPage = page ? page->if_contains("last_page") : nullptr;
    // A "last_page" of "3" or 3.0 is refused, as neither is an integer value.
    if (!rows || !lastPage || !lastPage->is_int64())
        co_return _fail(QStringLiteral("The notes answer has no \"data\" page with rows and an integer \"last_page\""));

    // The page asked for is always the first: its rows replace those held.
    _notes = std::move(*rows);
    _lastPage = lastPage->get_int64();
    _loading = false;
    _emit(std::make_shared<AppNotesLoadedState>());
    co_return Status();
}
