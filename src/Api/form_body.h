#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A form-encoded request body: "name=value" pairs in their order, joined by
// "&", names and values percent-encoded (a blank as "%20").
namespace FormBody {

using Fields = QList<QPair<QString, QString>>;

QByteArray encode(const Fields &fields);

inline const QPair<QByteArray, QByteArray> contentType{"Content-Type", "application/x-www-form-urlencoded"};

} // namespace FormBody
