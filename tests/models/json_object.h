#pragma once

#include "shared/utilities/json.h"

#include <QString>
#include <QtGlobal>

// The JSON object written in a test; a test with bad JSON stops at once.
inline Json::Object jsonObject(const QString &text)
{
    const std::optional<Json::Value> value = Json::parse(text.toUtf8());
    if (!value || !value->is_object())
        qFatal("bad test JSON: %s", qPrintable(text));
    return value->get_object();
}
