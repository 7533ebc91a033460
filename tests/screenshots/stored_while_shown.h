#pragma once

#include "shared/utilities/json.h"

#include <QObject>
#include <QString>

// Stores the box value until the owner goes, then puts back what was there.
void writeWhileShown(QObject *owner, const QString &key, Json::Value value);

// The same for a key-value store setting.
void storeWhileShown(QObject *owner, const QString &key, Json::Value value);
