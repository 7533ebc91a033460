/*
 * Extends the API fixture to a shown window whose navigator and AppCubit work on stored user data.
 * After start, a test opens or presses widgets under the window, then reads the results through
 * account() and record(). The navigator key, the session, the messenger and the loaded language
 * are process-wide, so each start needs a matching stop before the next test. The window and the
 * cubit's AccountScreens have to exist together, which fixes the order in both methods.
 */
#pragma once

// A window with a navigator and the account holder over the stores of a
// signed-in user, against the stand-in backend.
#include "modules/AppCubit/app_cubit.h"
#include "platform/account_screens.h"
#include "platform/app_session.h"
#include "platform/cubit.h"
#include "platform/navigator.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/manager_queue.h"
#include "shared/network/dio_helper.h"
#include "stand_in_backend.h"
#include "support/account_test_helpers.h"
#include "support/recorders.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QLabel>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

inline QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        // isVisibleTo asks whether the label would show if the widget did, so it also works on a
        // widget that is not shown itself; labels hidden on the way up to it are left out.
        if (!label->text().isEmpty() && label->isVisibleTo(widget))
            texts.append(label->text());
    }
    return texts;
}

struct AccountScreenFixture : ApiFixture {
    std::unique_ptr<AccountScreens> screens;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QWidget *first = nullptr;

    void store(const QString &key, Json::Value value)
    {
        QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, std::move(value))));
    }

    // Passing null as the record leaves "authUser" unwritten; the default signs in user 5,
    // matching the "id" stored below.
    void start(const char *record = R"({"id":5,"name":"Dana","email":"dana@example.com","phone":"+1 416",)"
                                    R"("username":"dana"})")
    {
        QVERIFY(setUp(QStringLiteral("tok-1")));
        QCoro::waitFor(QueueSystem::resetForTesting());
        AppSession::instance().resetForTesting();
        S::load(QLocale(QLocale::English));
        // "api/" is appended to this without a separator, so the base URL has to end in a slash.
        const QString link = server->baseUrl().toString();
        store(QStringLiteral("id"), 5);
        store(QStringLiteral("lang"), "en");
        AppSession::instance().setToken(QStringLiteral("tok-1"));
        DioHelper(link + QStringLiteral("api/")).init();
        if (record)
            QCoro::waitFor(HiveService::writeData(QStringLiteral("authUser"), parsed(record)));

        window = std::make_unique<QWidget>();
        window->resize(900, 800);
        navigator = new Navigator(window.get());
        navigator->resize(900, 800);
        Navigator::setNavigatorKey(navigator);
        screens = std::make_unique<AccountScreens>();
        auto *provider = new CubitProvider(window.get());
        // The factory dereferences screens when it is called, so screens is created before the
        // provider and released only after the window.
        provider->provide<AppCubit>([this] { return std::make_unique<AppCubit>(*screens); });
        first = new QWidget;
        navigator->open(first);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void stop()
    {
        // The process-wide pointers are cleared first, so that nothing run during the teardown
        // reaches a navigator that is going away with its window.
        Navigator::setNavigatorKey(nullptr);
        Messenger::setApplication(nullptr);
        window.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Deletions requested with deleteLater at this event loop level are not carried out by the
        // two calls above, so they are asked for by type. They run before screens goes, as the
        // objects concerned may still use it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screens.reset();
        QCoro::waitFor(QueueSystem::resetForTesting());
        tearDown();
        AppSession::instance().resetForTesting();
        S::load(QLocale(QLocale::English));
    }

    AppCubit *account() const { return AppCubit::get(window.get()); }

    Json::Object record() const
    {
        // A stored value that is not an object gives an empty object, so callers can look up keys
        // without checking the type.
        Json::Value value = QCoro::waitFor(HiveService::readData(QStringLiteral("authUser")));
        return value.is_object() ? value.get_object() : Json::Object();
    }

    // Presses the button at its centre.
    template <typename T> static void press(T *button) { QTest::mouseClick(button, Qt::LeftButton); }
};
