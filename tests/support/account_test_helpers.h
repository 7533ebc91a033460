#pragma once

// Shared by the account holder's and the account screens' tests.
#include "support/api_fixture.h"

#include <QList>
#include <QPair>
#include <QUrlQuery>

// The server's answer to an accepted account call.
inline const char *userAnswer =
    R"({"status":true,"message":"ok","data":{"id":5,"name":"Dana","email":"dana@example.com",)"
    R"("username":"dana","roles":[]}})";

// The form fields of a form-encoded body, in order.
inline QList<QPair<QString, QString>> formOf(const RecordedRequest &request)
{
    return QUrlQuery(QString::fromUtf8(request.body)).queryItems(QUrl::FullyDecoded);
}

template <typename T> QList<QPair<QString, QString>> pairs(std::initializer_list<QPair<T, T>> list)
{
    QList<QPair<QString, QString>> out;
    for (const auto &[key, value] : list)
        out.append({QString::fromUtf8(key), QString::fromUtf8(value)});
    return out;
}
