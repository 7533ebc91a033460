#pragma once

#include <QCoroTask>

// Starts the push and the local notification services together.
class PushServiceInitializer {
public:
    // Finishes when both services have finished starting.
    static QCoro::Task<> initialize();
};
