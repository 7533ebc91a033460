#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QString>
#include <QStringList>

// One frequently asked question of the server model "FAQ".
struct FAQ {
    qint64 id = 0;
    qint64 organizationId = 0;
    // The audience: 2 marks an entry shown to customers.
    qint64 toWhom = 0;
    QString question; // HTML
    QString answer;   // HTML
    // Stored-file paths of the images under the answer.
    QStringList file;

    static constexpr qint64 forCustomers = 2;

    // Fails when "id", "organization_id" or "to_whom" is missing, null or not an integer.
    static Result<FAQ> fromJson(const Json::Value &json);
    // The entry shown when the server has no list to give.
    static FAQ fallback();
};
