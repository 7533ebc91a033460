#pragma once

#include "shared/utilities/json.h"

#include <QHash>
#include <QString>

class StandInBackend;

// The demo's delivery photos in storage and its delivery records.
void installDeliveryDemo(StandInBackend &server, QHash<QString, Json::Array> &models);
