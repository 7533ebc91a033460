#pragma once

#include "platform/cubit.h"

// The application's observer of its state holders: one debug-console line
// per creation, change, error and closing.
class MyBlocObserver : public BlocObserver {
public:
    void onCreate(const QString &type) override;
    void onChange(const QString &type, const QString &change) override;
    void onError(const QString &type, const QString &error) override;
    void onClose(const QString &type) override;
};
