#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QString>

#include <optional>
#include <string_view>

// Reads the members of one server record with strict kinds. The first member
// that does not fit its kind fails the record; later reads give defaults and
// leave that first failure in place.
class RecordReader {
public:
    explicit RecordReader(const Json::Object &object) : _object(object) {}

    // Present with exactly this kind, else the record fails.
    qint64 integer(std::string_view key);
    QString text(std::string_view key);
    bool boolean(std::string_view key);
    Json::Array list(std::string_view key);

    // A string, null or a missing member; any other kind fails the record.
    std::optional<QString> optionalText(std::string_view key);

    // A stored flag, read as Json::isOn reads it.
    bool flag(std::string_view key) const;

    // A nested record, parsed only when the member is present and not null.
    template <typename T>
    std::optional<T> optionalRecord(std::string_view key, Result<T> (*parse)(const Json::Object &))
    {
        const Json::Object *nested = optionalObject(key);
        if (!nested)
            return std::nullopt;
        Result<T> parsed = parse(*nested);
        if (!parsed) {
            fail(key, parsed.error());
            return std::nullopt;
        }
        return std::move(parsed).value();
    }

    // The record built from the reads, or the first failure.
    template <typename T> Result<T> finish(T record) const
    {
        if (_error)
            return *_error;
        return record;
    }

    // The value when it is a JSON integer that fits.
    static std::optional<qint64> asInteger(const Json::Value &value);

private:
    const Json::Value *member(std::string_view key) const { return _object.if_contains(key); }
    const Json::Object *optionalObject(std::string_view key);
    void fail(std::string_view key, const QString &reason);

    const Json::Object &_object;
    std::optional<Error> _error;
};

// An answer of the form {"status", "message", "data"}, its "data" parsed as
// the answer's user record.
template <typename Answer> Result<Answer> readAnswer(const Json::Object &json)
{
    RecordReader read(json);
    Answer answer;
    answer.status = read.boolean("status");
    answer.message = read.optionalText("message");
    answer.data = read.optionalRecord("data", &Answer::UserData::fromJson);
    return read.finish(std::move(answer));
}
