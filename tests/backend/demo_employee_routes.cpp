// Employees written through the generic create and edit: the password is
// kept only as its digest, and the time of the change is set.
#include "demo_backend.h"

#include <QCryptographicHash>

void keepPasswordDigest(Json::Object &record, const Json::Object &written)
{
    const Json::Value *password = written.if_contains("password");
    if (!password || !password->is_string())
        return;
    const QByteArray typed = QByteArray::fromStdString(std::string(password->get_string()));
    record["password"] =
        typed.isEmpty()
            ? Json::Value("")
            : Json::Value(QCryptographicHash::hash(typed, QCryptographicHash::Sha256).toHex().toStdString());
}

void DemoBackend::_installEmployeeRoutes()
{
    _onWrite(QStringLiteral("Employee"), [](Json::Object &employee, const Write &write) {
        keepPasswordDigest(employee, write.members);
        employee["updated_at"] =
            Json::fromQString(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
    });
}
