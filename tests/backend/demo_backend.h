#pragma once

#include "stand_in_backend.h"

// The stateful demo mode: a small organisation's data served on the routes
// the client calls. Each area of the client adds its routes in install().
class DemoBackend {
public:
    explicit DemoBackend(StandInBackend &server);

    // The rows of one server model, in their stored order.
    Json::Array &rows(const QString &model);
    const Json::Object &seed() const { return _seed; }

private:
    void _installFrameRoutes();

    StandInBackend &_server;
    Json::Object _seed;
    QHash<QString, Json::Array> _models;
};
