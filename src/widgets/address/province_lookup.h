#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

// The provinces of each country asked for, looked up once and kept while
// this lives, so that the read-only address blocks of a screen redraw
// without asking the server again.
class ProvinceLookup : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The answer for the country; none while it has not arrived.
    std::optional<Json::Array> cached(const QString &country) const;
    // Starts the look-up unless it is under way or answered.
    void request(const QString &country);

    // The "name" of the first province whose "id" is the address's "prov" as
    // text; the "prov" value itself when none is; empty when "prov" is absent.
    static QString provinceName(const Json::Object &address, const Json::Array &provinces);

signals:
    void answered(const QString &country);

private:
    QCoro::Task<> _fetch(QString country);

    QHash<QString, Json::Array> _answers;
    QSet<QString> _pending;
};
