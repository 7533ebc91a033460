#pragma once

#include "shared/utilities/json.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// A record that a notification's link leads to.
struct ModelLink {
    QString model; // "Ticket" or "Task"
    QString id;

    bool operator==(const ModelLink &) const = default;
};

// Finds the record a notification leads to among the cached list pages,
// never asking the server. Keeps the registry keys found per model.
class ModelDetailsFinder {
public:
    // ".../tickets/<id>" or ".../tasks/<id>": the second of at least three
    // path segments names the model, the third is the id.
    static std::optional<ModelLink> linkOf(const QString &url);

    // The row of the model with the id, from the first cached page holding it.
    QCoro::Task<std::optional<Json::Object>> find(QString id, QString model);

    // The registry keys of the model's filter pages ("TicketF0P1"), in registry order.
    QStringList modulesForModel(const Json::Array &registry, const QString &model);

private:
    static QCoro::Task<std::optional<Json::Object>> _findItemInModules(QString id, QStringList keys);
    static QCoro::Task<> _debugAvailableIds(QStringList keys);

    QHash<QString, QStringList> _modelKeys;
};
