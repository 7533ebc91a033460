/*
 * Fetches selection lists from the server and reshapes JSON objects such as {"3": "Open"} into
 * lists of id-name items. A Lookup describes one request; send issues it, ask sorts the response
 * into an outcome kind, fetchObject reports failures, and fetchItems writes or reads the stored
 * copy. The public getters mostly fill in a Lookup and pass it down this chain. GetListApi::lookup
 * stops at ask and returns the raw outcome, while getChatClients calls send directly because it
 * reads its answer in its own way. The token comes from the cache at each request.
 */
#include "Api/get_list_api.h"

#include "Api/api_client.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLists, "orvane.api.lists")

using namespace std::chrono_literals;

namespace {

// How one look-up asks and what it falls back to.
struct Lookup {
    // Counts only when there is no body: send posts a request that has one, whatever the verb
    // says.
    QByteArray verb = "GET";
    QString endpoint;
    std::optional<Json::Object> body;
    bool sendsContentType = false; // else "Accept"
    bool readsData = false;        // the items are in "data", else the whole answer
    // A view owns no text, so it must point at something that outlives the request, such as a
    // literal; copying the Lookup does not copy the key.
    std::string_view keyName = "id";
    QString storeKey;              // empty: no copy
    bool fallsBackToStore = false; // a refusal or failure gives the copy
    bool testsRateLimit = true;
    bool decodesFirst = true; // an answer that is not JSON fails whatever its status
    bool takesList = false;   // a list of {"id", "name"} maps is read as well
    QString errorLine;        // console line before the error of a failure; empty: none
    std::chrono::milliseconds timeout = ApiClient::defaultTimeout;
};

using Outcome = GetListApi::LookupOutcome;

// A missing token or one that is not a text comes out as the empty string, so callers need no test
// of their own.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// A value as item text: texts as they are, null as the empty text, others in their text form.
Json::Value textOf(const Json::Value *value)
{
    // A null pointer stands for a missing key, which lets callers pass the result of if_contains
    // straight in.
    if (!value || value->is_null())
        return Json::Value("");
    if (value->is_string())
        return *value;
    return Json::Value(Json::mapText(*value));
}

Json::Value keyText(const Json::Object::value_type &entry)
{
    return Json::Value(entry.key());
}

// An {"id", "name"} map with both as texts.
Json::Object idNameItem(const Json::Object &item)
{
    return Json::Object{{"id", textOf(item.if_contains("id"))}, {"name", textOf(item.if_contains("name"))}};
}

// A stored copy as id-name items; items of an older shape keep their texts.
QCoro::Task<Json::Array> storedItems(QString key)
{
    const Json::Value stored = co_await HiveService::readData(key);
    Json::Array items;
    // Anything but a list gives no items, and elements that are not maps are skipped one by one;
    // listedItems, in contrast, rejects the whole list.
    if (const Json::Array *list = stored.if_array()) {
        for (const Json::Value &element : *list) {
            const Json::Object *item = element.if_object();
            if (item)
                items.push_back(idNameItem(*item));
        }
    }
    co_return items;
}

HttpHeaders headersFor(const Lookup &lookup)
{
    const QString token = storedText(QStringLiteral("token"));
    return {ApiHeaders::authorization(token), lookup.sendsContentType ? ApiHeaders::json : ApiHeaders::acceptJson};
}

// The Lookup is held by reference across the request, so the caller has to keep it alive until the
// await ends; ask does so with its own copy.
QCoro::Task<ApiResponse> send(const Lookup &lookup)
{
    const QUrl url = ApiClient::endpoint(lookup.endpoint);
    const HttpHeaders headers = headersFor(lookup);
    // A body decides for POST on its own: fetchProvinces leaves the verb at "GET" and is still
    // posted.
    if (lookup.body) {
        const Json::Value body = *lookup.body;
        co_return co_await ApiClient::postJson(url, headers, body, lookup.timeout);
    }
    // POST without a body is a case of its own, used by getAllListDeliveryForm.
    if (lookup.verb == "POST")
        co_return co_await ApiClient::post(url, headers, QByteArray(), lookup.timeout);
    co_return co_await ApiClient::get(url, headers, lookup.timeout);
}

// Items of a list of {"id", "name"} maps; nothing when an element is not a map.
std::optional<Json::Array> listedItems(const Json::Array &list)
{
    Json::Array items;
    items.reserve(list.size());
    for (const Json::Value &element : list) {
        const Json::Object *item = element.if_object();
        if (!item)
            return std::nullopt;
        items.push_back(idNameItem(*item));
    }
    return items;
}

// Items and answer stay at their defaults here; only the paths that end in Read fill them in
// afterwards.
Outcome outcome(Outcome::Kind kind, int status, QString error = {})
{
    Outcome made;
    made.kind = kind;
    made.status = status;
    made.error = std::move(error);
    return made;
}

// Asks the server and reads the answer's object into items.
QCoro::Task<Outcome> ask(Lookup lookup)
{
    const ApiResponse response = co_await send(lookup);
    // Status 0 marks that no answer came; the later outcomes carry the server's status.
    if (!response.answered())
        co_return outcome(Outcome::Kind::Failed, 0, response.error);
    std::optional<Json::Value> decoded = response.json();
    // This comes before the status tests, so a 500 with an HTML page is WrongShape here and gets a
    // console line in fetchObject. With decodesFirst off, the same answer is Refused further down
    // and prints nothing.
    if (lookup.decodesFirst && !decoded)
        co_return outcome(Outcome::Kind::WrongShape, response.status, QStringLiteral("the answer is not JSON"));
    // Must stay ahead of the test for 200: a rate-limited answer would otherwise count as Refused,
    // which shows no bar and lets fetchItems use the stored copy.
    if (lookup.testsRateLimit && isRateLimited(response, decoded))
        co_return outcome(Outcome::Kind::RateLimited, response.status);
    if (response.status != 200)
        co_return outcome(Outcome::Kind::Refused, response.status);
    // Only items are filled for a list; the answer member stays empty, as it holds an object.
    // Without takesList a list falls through to WrongShape below.
    if (lookup.takesList && decoded && decoded->is_array()) {
        std::optional<Json::Array> items = listedItems(decoded->get_array());
        if (!items)
            co_return outcome(Outcome::Kind::WrongShape, response.status,
                              QStringLiteral("an item is not a JSON object"));
        Outcome read = outcome(Outcome::Kind::Read, response.status);
        read.items = std::move(*items);
        co_return read;
    }
    // Needed even after the first test: with decodesFirst off, a 200 whose body is not JSON gets
    // this far undecoded.
    if (!decoded || !decoded->is_object())
        co_return outcome(Outcome::Kind::WrongShape, response.status,
                          QStringLiteral("the answer is not a JSON object"));
    // Points into decoded, so the items have to be built before the answer is moved out at the
    // end.
    const Json::Object *source = &decoded->get_object();
    if (lookup.readsData) {
        source = Json::object(decoded->get_object(), "data");
        if (!source)
            co_return outcome(Outcome::Kind::WrongShape, response.status,
                              QStringLiteral("\"data\" is not a JSON object"));
    }
    Outcome read = outcome(Outcome::Kind::Read, response.status);
    read.items = GetListApi::itemsOf(*source, lookup.keyName);
    // The whole answer is handed over, with "data" still inside it even when the items came from
    // there.
    read.answer = std::move(decoded->get_object());
    co_return read;
}

// The look-up of a stored-copy call: shows the rate-limit bar and the console line of a failure.
QCoro::Task<Outcome> fetchObject(Lookup lookup, QPointer<Messenger> screen)
{
    Outcome asked = co_await ask(lookup);
    if (asked.kind == Outcome::Kind::RateLimited)
        Messenger::show(screen, Bars::rateLimited());
    // A refusal is left out, so it prints nothing, even when an error line is set.
    const bool failed = asked.kind == Outcome::Kind::Failed || asked.kind == Outcome::Kind::WrongShape;
    if (failed && !lookup.errorLine.isEmpty())
        qCWarning(lcLists).noquote() << lookup.errorLine + asked.error;
    co_return asked;
}

// The copy is written only after a successful read, and an empty list that was read replaces the
// older copy too. A rate-limited request gives an empty list even where a copy exists; other
// failures give the copy if the Lookup asks for it.
QCoro::Task<Json::Array> fetchItems(Lookup lookup, QPointer<Messenger> screen)
{
    Outcome read = co_await fetchObject(lookup, screen);
    if (read.kind == Outcome::Kind::Read) {
        if (!lookup.storeKey.isEmpty())
            co_await HiveService::writeData(lookup.storeKey, read.items);
        // A member of a local is not moved by a plain co_return, so without std::move the list
        // would be copied.
        co_return std::move(read.items);
    }
    if (read.kind != Outcome::Kind::RateLimited && lookup.fallsBackToStore)
        co_return co_await storedItems(lookup.storeKey);
    co_return Json::Array();
}

// For lists that survive a failed request: the items are in the answer itself, and the copy under
// storeKey is both written and read back.
Lookup storedLookup(QString endpoint, QString storeKey, QString errorLine)
{
    Lookup lookup;
    lookup.endpoint = std::move(endpoint);
    lookup.storeKey = std::move(storeKey);
    lookup.fallsBackToStore = true;
    lookup.errorLine = std::move(errorLine);
    return lookup;
}

// For answers with their items under "data". The copy is written when storeKey is set, but
// fallsBackToStore stays off, so a failure gives an empty list.
Lookup taskLookup(QString endpoint, QString storeKey, QString errorLine)
{
    Lookup lookup;
    lookup.endpoint = std::move(endpoint);
    lookup.readsData = true;
    lookup.storeKey = std::move(storeKey);
    lookup.errorLine = std::move(errorLine);
    return lookup;
}

// The red bar of the chat-partner list.
SnackBar clientsErrorBar(const QString &text)
{
    return {text, QColor(0xFFC62828u), 5s};
}

const Json::Object &memberObject(const Json::Object &object, std::string_view key)
{
    // Static, so that the returned reference stays valid after the call; otherwise the result
    // refers into the caller's object and lives as long as that does.
    static const Json::Object empty;
    const Json::Object *member = Json::object(object, key);
    return member ? *member : empty;
}

// The first of the members that is present and not null, as text.
Json::Value firstPresent(std::initializer_list<const Json::Value *> candidates)
{
    // Only missing and null are passed over: an empty text counts as present and ends the search.
    for (const Json::Value *candidate : candidates) {
        if (candidate && !candidate->is_null())
            return textOf(candidate);
    }
    return Json::Value("");
}

// The nested user is preferred, then the employee, then the partner itself. For example {"id":
// "7", "username": "kb", "employee": {"name": "Kim"}} gives id "7", name "Kim", username "kb" and
// an empty image. Missing levels read as empty objects, so no step needs a test.
Json::Object chatPartner(const Json::Object &partner)
{
    const Json::Object &employee = memberObject(partner, "employee");
    const Json::Object &user = memberObject(employee, "user");
    const Json::Value *username = partner.if_contains("username");
    return Json::Object{
        {"id", textOf(partner.if_contains("id"))},
        {"name", firstPresent({user.if_contains("name"), employee.if_contains("name"), username})},
        {"username", firstPresent({user.if_contains("username"), employee.if_contains("username"), username})},
        {"image", textOf(user.if_contains("image"))},
    };
}

// Partners listed as records; nothing when one is not a record.
std::optional<Json::Array> listedPartners(const Json::Array &list)
{
    Json::Array partners;
    for (const Json::Value &element : list) {
        // One bad element drops the partners already built, so the caller gets the full list or
        // none.
        if (!element.is_object())
            return std::nullopt;
        partners.push_back(chatPartner(element.get_object()));
    }
    return partners;
}

// Partners given as username to id.
Json::Array namedPartners(const Json::Object &object)
{
    Json::Array partners;
    for (const auto &entry : object) {
        // The username doubles as the name, since this shape has no other: {"kim": "7"} gives id
        // "7" with "kim" for both.
        partners.push_back(Json::Object{
            {"id", textOf(&entry.value())}, {"username", keyText(entry)}, {"name", keyText(entry)}, {"image", ""}});
    }
    return partners;
}

} // namespace

// Each member becomes one item, its key under keyName and its value under "name": {"3": "Open"}
// gives {"id": "3", "name": "Open"}. The name is written second, so a keyName of "name" would lose
// the key.
Json::Array GetListApi::itemsOf(const Json::Object &object, std::string_view keyName)
{
    Json::Array items;
    items.reserve(object.size());
    for (const auto &entry : object) {
        Json::Object item;
        item[keyName] = keyText(entry);
        item["name"] = textOf(&entry.value());
        items.push_back(std::move(item));
    }
    return items;
}

QCoro::Task<GetListApi::LookupOutcome> GetListApi::lookup(LookupRequest request)
{
    Lookup asked;
    asked.endpoint = std::move(request.endpoint);
    asked.verb = request.body ? "POST" : "GET";
    asked.body = std::move(request.body);
    asked.sendsContentType = request.sendsContentType;
    asked.readsData = request.inData;
    asked.takesList = request.takesList;
    // The caller sees the status of a refusal even when its body is not JSON, as Refused and not
    // as WrongShape. The rate-limit test stays on, but no bar is shown on this path.
    asked.decodesFirst = false;
    asked.timeout = request.timeout;
    co_return co_await ask(std::move(asked));
}

// The result of a failed getAllListDeliveryForm: each name is present with an empty list.
Json::Object GetListApi::emptyDeliveryFormLists()
{
    Json::Object lists;
    for (const char *name : {"types", "states", "customers", "leads", "vendors", "service_contacts", "others"})
        lists[name] = Json::Array();
    return lists;
}

QCoro::Task<Json::Array> GetListApi::getEmployees(QPointer<Messenger> screen)
{
    return fetchItems(storedLookup(QStringLiteral("getEmployees"), QStringLiteral("employees"),
                                   QStringLiteral("Error fetching employees: ")),
                      screen);
}

QCoro::Task<Json::Array> GetListApi::getTeams(QPointer<Messenger> screen)
{
    return fetchItems(
        storedLookup(QStringLiteral("getTeamNames"), QStringLiteral("teams"), QStringLiteral("Error fetching teams: ")),
        screen);
}

QCoro::Task<Json::Array> GetListApi::fetchCountries()
{
    Lookup lookup = storedLookup(QStringLiteral("getCountries"), QStringLiteral("countries"), QString());
    lookup.sendsContentType = true;
    // Without this test a 429 is an ordinary refusal, so the stored countries are returned where
    // getEmployees would give an empty list. It also means that no bar is ever due, hence the null
    // screen below.
    lookup.testsRateLimit = false;
    lookup.decodesFirst = false;
    return fetchItems(std::move(lookup), nullptr);
}

QCoro::Task<Json::Array> GetListApi::fetchProvinces(QPointer<Messenger> screen, QString country)
{
    Lookup lookup;
    lookup.endpoint = QStringLiteral("getProvinces");
    // Setting the body is what turns this into a POST. No storeKey is set, so provinces are
    // neither kept nor read back.
    lookup.body = Json::Object{{"countryCode", Json::fromQString(country)}};
    lookup.sendsContentType = true;
    lookup.errorLine = QStringLiteral("Error fetch prov ");
    return fetchItems(std::move(lookup), screen);
}

QCoro::Task<Json::Array> GetListApi::fetchLanguages(QPointer<Messenger> screen)
{
    Lookup lookup =
        taskLookup(QStringLiteral("getAllLanguages"), QString(), QStringLiteral("Error in fetch language list : "));
    // Items are keyed by "code" here: {"en": "English"} gives {"code": "en", "name": "English"}.
    // The empty storeKey above means that no copy is written.
    lookup.keyName = "code";
    return fetchItems(std::move(lookup), screen);
}

QCoro::Task<Json::Array> GetListApi::getRoles(QPointer<Messenger> screen)
{
    // The roles are the whole answer, not its "data". They are stored under rolesKey, yet a
    // failure gives an empty list and not that copy.
    Lookup lookup;
    lookup.endpoint = QStringLiteral("getRoles");
    lookup.storeKey = rolesKey;
    lookup.errorLine = QStringLiteral("Error fetching getRoles: ");
    return fetchItems(std::move(lookup), screen);
}

QCoro::Task<Json::Array> GetListApi::getTypesTask(QPointer<Messenger> screen)
{
    return fetchItems(taskLookup(QStringLiteral("getTypesTask"), QStringLiteral("typeTask"),
                                 QStringLiteral("Error fetching types: ")),
                      screen);
}

QCoro::Task<Json::Array> GetListApi::getStatusTask(QPointer<Messenger> screen)
{
    return fetchItems(taskLookup(QStringLiteral("getStatusTask"), QStringLiteral("statusTask"),
                                 QStringLiteral("Error fetching status task: ")),
                      screen);
}

QCoro::Task<Json::Array> GetListApi::getParentsTask(QPointer<Messenger> screen)
{
    return fetchItems(taskLookup(QStringLiteral("getParentsTask"), QStringLiteral("parentsTask"),
                                 QStringLiteral("Error fetching parents-task: ")),
                      screen);
}

QCoro::Task<Json::Array> GetListApi::getPrioritiesTask(QPointer<Messenger> screen)
{
    return fetchItems(taskLookup(QStringLiteral("getPrioritiesTask"), QStringLiteral("prioritiesTask"),
                                 QStringLiteral("Error fetching priorities task: ")),
                      screen);
}

// With the rate-limit test off, a 429 ends as a refusal: an empty list, no bar and no console
// line. The error line appears only when no answer came or a 200 had the wrong shape.
QCoro::Task<Json::Array> GetListApi::getChoices(QString endpoint, bool inData, QString errorLine)
{
    Lookup lookup;
    lookup.endpoint = std::move(endpoint);
    lookup.readsData = inData;
    lookup.testsRateLimit = false;
    lookup.decodesFirst = false;
    lookup.errorLine = std::move(errorLine);
    return fetchItems(std::move(lookup), nullptr);
}

QCoro::Task<Json::Object> GetListApi::getAllListDeliveryForm(QPointer<Messenger> screen)
{
    Lookup lookup = taskLookup(QStringLiteral("getAllListDeliveryForm"), QStringLiteral("getAllListDeliveryForm"),
                               QStringLiteral("Error fetching customers: "));
    lookup.verb = "POST";
    // Stops at fetchObject because the result is the "data" object itself; the items that ask
    // builds from it are not used.
    Outcome read = co_await fetchObject(lookup, screen);
    if (read.kind != Outcome::Kind::Read)
        co_return emptyDeliveryFormLists();
    // Neither at nor as_object can throw here: Read with readsData set means ask has already found
    // "data" to be an object.
    Json::Object data = std::move(read.answer.at("data").as_object());
    co_await HiveService::writeData(lookup.storeKey, data);
    co_return data;
}

// The answer may be a list of records, an object of usernames to ids, or an object with a
// "message", so the response is read here and not through ask. Apart from 429 the status is not
// looked at; the shape of the body decides.
QCoro::Task<Json::Array> GetListApi::getChatClients(QPointer<Messenger> screen)
{
    Lookup lookup;
    lookup.endpoint = QStringLiteral("getClients");
    const ApiResponse response = co_await send(lookup);
    if (response.answered() && response.status == 429) {
        Messenger::show(screen, Bars::rateLimited());
        co_return Json::Array();
    }
    const std::optional<Json::Value> decoded = response.answered() ? response.json() : std::nullopt;
    // Set ahead for the two cases that skip the block below; a bad partner record replaces it
    // before the shared error lines at the end.
    QString why = response.answered() ? QStringLiteral("the answer is not JSON") : response.error;
    if (decoded) {
        const Json::Object *object = decoded->if_object();
        const Json::Value *message = object ? object->if_contains("message") : nullptr;
        // Has to come before the object is read as partners: {"message": "No access"} would
        // otherwise turn into a partner named "message".
        if (message && !message->is_null()) {
            Messenger::show(screen, clientsErrorBar(Json::toQString(textOf(message).get_string())));
            co_return Json::Array();
        }
        if (object)
            co_return namedPartners(*object);
        // A bare text, number or null lands here and goes to the console only, without a bar on
        // the screen.
        if (!decoded->is_array()) {
            qCWarning(lcLists).noquote() << QStringLiteral("Unexpected data format: ") +
                                                QString::fromStdString(Json::mapText(*decoded));
            co_return Json::Array();
        }
        if (std::optional<Json::Array> partners = listedPartners(decoded->get_array()))
            co_return std::move(*partners);
        why = QStringLiteral("a partner is not a JSON object");
    }
    // Reached when there was no answer, when it was not JSON, or when a listed partner was not an
    // object; console and bar show the same text.
    const QString line = QStringLiteral("Error fetching clients: ") + why;
    qCWarning(lcLists).noquote() << line;
    Messenger::show(screen, clientsErrorBar(line));
    co_return Json::Array();
}
