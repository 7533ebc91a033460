// The schedule, fax and booking calls of CrudApi.
#include "Api/crud_api.h"

#include "Api/api_client.h"
#include "shared/local/log_sink.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFaxBooking, "orvane.api.faxbooking")

using namespace std::chrono_literals;

namespace {

const QString errorLevel = QStringLiteral("ERROR");
const QString infoLevel = QStringLiteral("INFO");

QString mapText(const Json::Value &value)
{
    return QString::fromStdString(Json::mapText(value));
}

HttpHeaders tokenAndJson(const QString &token)
{
    return {ApiHeaders::authorization(token), ApiHeaders::json};
}

// The log lines of a call that answers a JSON object within the time-out.
struct ObjectCallLines {
    QString call;      // prefix of the INFO lines for a time-out and a lost connection
    QString refused;   // ERROR line before the body of an error status
    QString exception; // ERROR line before the error of any other failure
};

// Shared by getSchedule and getFaxOptions. A time-out or a lost connection adds "statusCode" 400,
// while the other failures give {"data": []} alone, so "statusCode" does not reveal those. An
// object from the server is passed on as it came, without a check that it has "data".
Json::Object objectAnswer(const ApiResponse &response, const ObjectCallLines &lines)
{
    const Json::Object emptyData{{"data", Json::Array()}};
    switch (response.failure) {
    case ApiResponse::Failure::TimedOut:
        LogSink::write(lines.call + QStringLiteral(" : Timeout: Server took too long to respond"), infoLevel);
        return CrudApi::fallback(400);
    case ApiResponse::Failure::ConnectionLost:
        LogSink::write(lines.call + QStringLiteral(" : No internet connection"), infoLevel);
        return CrudApi::fallback(400);
    case ApiResponse::Failure::Other: LogSink::write(lines.exception + response.error, errorLevel); return emptyData;
    case ApiResponse::Failure::None: break;
    }
    if (response.status != 200) {
        LogSink::write(lines.refused + response.bodyText(), errorLevel);
        return emptyData;
    }
    std::optional<Json::Value> decoded = response.json();
    if (!decoded || !decoded->is_object()) {
        LogSink::write(lines.exception + QStringLiteral("the answer is not a JSON object"), errorLevel);
        return emptyData;
    }
    // decoded is a local that is not const, so its object can be moved out instead of copied.
    return std::move(decoded->get_object());
}

bool fileExists(const QString &path)
{
    // False for a folder as well as for a missing path. It does not tell whether the file can be
    // read; uploadFile finds that out and reports it as a failure.
    return QFileInfo(path).isFile();
}

// The log lines of the two fax sending calls.
struct FaxSendLines {
    QString notAdded;
    QString failed;              // before the error of a failure
    bool tellsTransport = false; // own lines for a time-out and a lost connection
};

// The parameters are taken by value because a coroutine keeps them in its frame; references could
// dangle once the first co_await suspends.
QCoro::Task<bool> sendFax(QString endpoint, Json::Object body, QString token, FaxSendLines lines)
{
    const ApiResponse response = co_await ApiClient::postJson(ApiClient::endpoint(endpoint), tokenAndJson(token), body);
    // False does not prove that the fax was not taken: a time-out ends here too, and the server
    // may have received the body by then.
    if (!response.answered()) {
        // newFax leaves tellsTransport false, so its time-outs are logged with the transport's own
        // error text; newFaxMessage sets it and gets the two fixed lines.
        if (lines.tellsTransport && response.failure == ApiResponse::Failure::TimedOut)
            LogSink::write(QStringLiteral("❗ Connection timed out, please try again"), errorLevel);
        else if (lines.tellsTransport && response.failure == ApiResponse::Failure::ConnectionLost)
            LogSink::write(QStringLiteral("❗ No internet connection"), errorLevel);
        else
            LogSink::write(lines.failed + response.error, errorLevel);
        co_return false;
    }
    if (response.status != 200) {
        LogSink::write(lines.notAdded, errorLevel);
        co_return false;
    }
    co_return true;
}

SnackBar bookingCreatedBar()
{
    // The number reads 0xAARRGGBB, and this QColor constructor ignores the alpha byte: 0xFF43A047
    // is red 0x43, green 0xA0, blue 0x47.
    return {QStringLiteral("Booking created successfully"), QColor(0xFF43A047u), 3s, true, 10};
}

SnackBar bookingErrorBar(const QString &text)
{
    return {text, QColor(0xFFF57C00u), 5s, false, 10, true};
}

SnackBar bookingFailureBar(const QString &why)
{
    return {QStringLiteral("❌ Failed to create booking: ") + why, QColor(0xFFD32F2Fu), 4s};
}

// The "message" of a refused booking, or one line per message listed under "errors".
QString bookingErrorText(const Json::Value &answer)
{
    const Json::Object *object = answer.if_object();
    if (!object)
        return QStringLiteral("Unknown error");
    const Json::Value *message = object->if_contains("message");
    // "message" may be of another type than text, so it goes through mapText; absent and null both
    // give "Unknown error".
    QString text = message && !message->is_null() ? mapText(*message) : QStringLiteral("Unknown error");
    QStringList lines;
    if (const Json::Object *errors = Json::object(*object, "errors")) {
        // {"errors": {"date": ["a", "b"]}} gives two lines, each starting with "date: ". An entry
        // whose value is not a list is passed over.
        for (const auto &entry : *errors) {
            const Json::Array *messages = entry.value().if_array();
            if (!messages)
                continue;
            // The key is a view, which need not end in a zero byte, so its length is passed along.
            const QString key = QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
            for (const Json::Value &item : *messages)
                lines.append(key + QStringLiteral(": ") + mapText(item));
        }
    }
    // "message" is used only when "errors" gave no line; the two are not shown together.
    return lines.isEmpty() ? text : lines.join(u'\n');
}

} // namespace

QCoro::Task<Json::Object> CrudApi::getSchedule(Json::Object query, QString token)
{
    // The 60 seconds equal ApiClient::defaultTimeout but are spelled out, so a change of that
    // default does not reach this call.
    const ApiResponse response = co_await ApiClient::postJson(ApiClient::endpoint(QStringLiteral("getSchedule")),
                                                              tokenAndJson(token), query, 60s);
    const ObjectCallLines lines{QStringLiteral("getSchedule"), QStringLiteral("❌ getSchedule failed: "),
                                QStringLiteral("❗ getSchedule exception: ")};
    co_return objectAnswer(response, lines);
}

QCoro::Task<Json::Object> CrudApi::getFaxOptions(QString token)
{
    const ApiResponse response =
        co_await ApiClient::get(ApiClient::endpoint(QStringLiteral("getPhones")), tokenAndJson(token), 60s);
    // The log lines carry the method's name and not the endpoint's, so look for getFaxOptions in
    // the log, not getPhones.
    const ObjectCallLines lines{QStringLiteral("getFaxOptions"), QStringLiteral("❌ Failed to fetch fax options: "),
                                QStringLiteral("❗ Exception while fetching fax options: ")};
    co_return objectAnswer(response, lines);
}

QCoro::Task<QString> CrudApi::uploadFaxFile(QString path, QString token)
{
    if (!fileExists(path)) {
        LogSink::write(QStringLiteral("❌ File does not exist: ") + path, errorLevel);
        co_return QString();
    }
    // Only the token is passed: the body is multipart/form-data, and the JSON "Content-Type" of
    // tokenAndJson would misname it.
    const HttpHeaders headers{ApiHeaders::authorization(token)};
    const ApiResponse response =
        co_await ApiClient::uploadFile(ApiClient::endpoint(QStringLiteral("uploadFaxFile")), headers, path, "file");
    if (!response.answered()) {
        LogSink::write(QStringLiteral("❗ Exception during file upload: ") + response.error, errorLevel);
        co_return QString();
    }
    const QString text = response.bodyText();
    if (response.status != 200) {
        LogSink::write(QStringLiteral("❌ Upload failed: %1. Status: %2, Response: %3")
                           .arg(path, QString::number(response.status), text),
                       errorLevel);
        co_return QString();
    }
    // A 200 answer comes in several shapes. {"path": "a.pdf"} gives a.pdf, plain text that is not
    // JSON gives the trimmed body, JSON without "path" is written out by mapText, and a "path"
    // that is not a string gives the whole trimmed body.
    const std::optional<Json::Value> decoded = response.json();
    if (!decoded)
        co_return text.trimmed();
    const Json::Object *object = decoded->if_object();
    const Json::Value *stored = object ? object->if_contains("path") : nullptr;
    if (!stored)
        co_return mapText(*decoded);
    if (!stored->is_string())
        co_return text.trimmed();
    co_return Json::toQString(stored->get_string());
}

QCoro::Task<Result<QStringList>> CrudApi::convertImagesToPdf(QString imagePath, QString token)
{
    QStringList addresses;
    if (!fileExists(imagePath)) {
        LogSink::write(QStringLiteral("❌ File does not exist: ") + imagePath, errorLevel);
        // An empty list is a successful Result, so a missing file and a refused upload differ from
        // an Error, and the reason is found in the log alone.
        co_return addresses;
    }
    const HttpHeaders headers{ApiHeaders::authorization(token)};
    const ApiResponse response = co_await ApiClient::uploadFile(
        ApiClient::endpoint(QStringLiteral("convertImagesToPdf")), headers, imagePath, "image");
    if (!response.answered())
        co_return Error{response.error};
    if (response.status != 200) {
        LogSink::write(QStringLiteral("❌ Failed to upload image: %1. Status code: %2. Response: %3")
                           .arg(imagePath, QString::number(response.status), response.bodyText()),
                       errorLevel);
        co_return addresses;
    }
    const std::optional<Json::Value> decoded = response.json();
    if (!decoded || !decoded->is_object())
        co_return Error{QStringLiteral("The answer is not a JSON object")};
    const Json::Value *address = decoded->get_object().if_contains("imageUrl");
    // A missing or null "imageUrl" still adds one element, the empty text, so a list that is not
    // empty does not prove that there is an address.
    addresses.append(address && !address->is_null() ? mapText(*address) : QString());
    co_return addresses;
}

QCoro::Task<bool> CrudApi::newFax(Json::Object fax, QString token)
{
    FaxSendLines lines{QStringLiteral("❌ New Fax is not added"), QStringLiteral("❗ Error while adding new fax: ")};
    co_return co_await sendFax(QStringLiteral("newFax"), std::move(fax), std::move(token), std::move(lines));
}

QCoro::Task<bool> CrudApi::newFaxMessage(Json::Object message, QString token)
{
    FaxSendLines lines{QStringLiteral("❌ New Fax Message is not added"),
                       QStringLiteral("❗ Error while adding new fax message: "), true};
    co_return co_await sendFax(QStringLiteral("newFaxMsg"), std::move(message), std::move(token), std::move(lines));
}

QCoro::Task<std::optional<CrudApi::BookingAnswer>> CrudApi::storeBooking(QPointer<Messenger> screen, QString token,
                                                                         Json::Object booking)
{
    qCDebug(lcFaxBooking).noquote() << QStringLiteral("Booking data to send: ") + mapText(booking);
    // Adds "Accept" to what tokenAndJson gives, which asks the server for JSON; bookingErrorText
    // needs that to explain a refusal.
    const HttpHeaders headers{ApiHeaders::authorization(token), ApiHeaders::json, ApiHeaders::acceptJson};
    const ApiResponse response =
        co_await ApiClient::postJson(ApiClient::endpoint(QStringLiteral("storeBooking")), headers, booking);
    std::optional<Json::Value> decoded = response.json();
    // Past this branch decoded holds a value, and the lines below dereference it without a test. A
    // 200 whose body is not JSON also ends here, so an empty result does not prove that the
    // booking was not stored.
    if (!response.answered() || !decoded) {
        const QString why = response.answered() ? QStringLiteral("the answer is not JSON") : response.error;
        qCWarning(lcFaxBooking).noquote() << QStringLiteral("❗ Error booking: ") + why;
        Messenger::show(screen, bookingFailureBar(why));
        co_return std::nullopt;
    }
    qCDebug(lcFaxBooking).noquote() << "Response status:" << response.status;
    qCDebug(lcFaxBooking).noquote() << QStringLiteral("Response body: ") + mapText(*decoded);

    // Comes first because a refusal may be known by its "message" alone: with status 200 it would
    // otherwise show the success bar, and with another status its text would appear as an ordinary
    // booking error.
    if (isRateLimited(response, decoded))
        Messenger::show(screen, Bars::rateLimited());
    else if (response.status == 200 || response.status == 201)
        Messenger::show(screen, bookingCreatedBar());
    else
        Messenger::show(screen, bookingErrorBar(bookingErrorText(*decoded)));
    // A refusal and a rate limit are returned in the same way as a success, so the caller has to
    // read the status. decoded is moved out last, after the bars have used it.
    co_return BookingAnswer{response.status, std::move(*decoded)};
}
