#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The sender and recipient numbers the "getPhones" answer offers, as option
// records {"id", "name"} in the answer's order.
struct FaxOptions {
    QList<Json::Object> orgPhones;
    QList<Json::Object> customerPhones;
    QList<Json::Object> leadPhones;
    QList<Json::Object> vendorPhones;
    QList<Json::Object> contactPhones;

    // Reads the answer's "data"; a list of another form stays empty, and so do
    // all five when "data" is not an object.
    static FaxOptions fromAnswer(const Json::Object &answer);
};

// The attachment step both fax screens share.
namespace FaxAttachment {

// The server path a fax carries: a set photo is converted and a set document
// uploaded, in that order; the document's path wins when it is not empty,
// otherwise the conversion's first path. Nothing when neither gave a path or
// the conversion could not be asked for.
QCoro::Task<std::optional<QString>> serverPath(QString photoPath, QString documentPath, QString token);

// The file name of a path: the text after its last "/" or "\".
QString fileName(const QString &path);

} // namespace FaxAttachment
