// State holders: the observer's lines and the provider that creates holders on first use.
#include "modules/AppCubit/app_cubit.h"
#include "modules/forgot_password/cubit/forgot_password_cubit.h"
#include "platform/cubit.h"
#include "platform/my_bloc_observer.h"
#include "shared/local/cache_helper.h"
#include "support/test_support.h"

#include <QTest>

namespace {

// capture() appends here and init() empties it, so a test sees only what was logged since its own
// setup.
QStringList lines;

// Stands in for Qt's message handler between init() and cleanup(). Messages of other categories
// are dropped, not passed on, so a qDebug() added to a test prints nothing.
void capture(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // The category is a C string; without the wrappers this would compare addresses instead of
    // text.
    if (QLatin1String(context.category) == QLatin1String("orvane.bloc"))
        lines.append(message);
}

class NoScreens : public AccountUi {
public:
    void signOut(QPointer<QObject>) override {}
    QCoro::Task<std::optional<QString>> choosePicture(QPointer<QObject>) override
    {
        co_return std::optional<QString>();
    }
    void showProcessing(QPointer<QObject>) override {}
    void closeProcessing() override {}
    QCoro::Task<Result<std::optional<QByteArray>>> editPicture(QString, QPointer<QObject>) override
    {
        co_return Result<std::optional<QByteArray>>(std::optional<QByteArray>());
    }
};

} // namespace

class TestCubit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void observerPrintsEveryStep();
    void providerCreatesOnFirstUseAndReleasesWithItsOwner();

private:
    std::unique_ptr<TemporaryHome> _home;
    MyBlocObserver _observer;
    QtMessageHandler _previous = nullptr;
};

void TestCubit::init()
{
    _home = std::make_unique<TemporaryHome>();
    CacheHelper::resetForTesting(_home->path());
    QCoro::waitFor(CacheHelper::init());
    lines.clear();
    // Set before a test builds its first cubit, or the onCreate line would be missing.
    Cubit::setObserver(&_observer);
    // Installed last, so nothing the setup itself logs gets into lines.
    _previous = qInstallMessageHandler(capture);
}

void TestCubit::cleanup()
{
    // Undoes init() in reverse; the cache is reset before the home whose path it was given goes
    // away.
    qInstallMessageHandler(_previous);
    Cubit::setObserver(nullptr);
    CacheHelper::resetForTesting();
    _home.reset();
}

void TestCubit::observerPrintsEveryStep()
{
    NoScreens screens;
    {
        AppCubit cubit(screens);
        QCOMPARE(cubit.stateName(), QStringLiteral("AppInitialState"));
        QVERIFY(std::holds_alternative<AppInitialState>(cubit.state()));
        cubit.changePasswordVisibility();
        QVERIFY(std::holds_alternative<changePasswordVisibilityState>(cubit.state()));
        cubit.addError(QStringLiteral("socket closed"));
    }
    // The inner block has ended, so destroying the cubit has already logged onClose. The lists are
    // compared in order, element by element.
    QCOMPARE(lines, (QStringList{
                        QStringLiteral("onCreate -- AppCubit"),
                        QStringLiteral("onChange -- AppCubit, Change { currentState: AppInitialState, nextState: "
                                       "changePasswordVisibilityState }"),
                        QStringLiteral("onError -- AppCubit, socket closed"),
                        QStringLiteral("onClose -- AppCubit"),
                    }));
}

void TestCubit::providerCreatesOnFirstUseAndReleasesWithItsOwner()
{
    auto owner = std::make_unique<QObject>();
    auto *provider = new CubitProvider(owner.get());
    int made = 0;
    provider->provide<ForgotPasswordCubit>([&made] {
        ++made;
        return std::make_unique<ForgotPasswordCubit>();
    });
    // The provider hangs on owner, so a look-up from child has to climb two levels, through below,
    // to reach it.
    QObject below(owner.get());
    QObject child(&below);
    QVERIFY(lines.isEmpty());

    ForgotPasswordCubit *cubit = CubitProvider::of<ForgotPasswordCubit>(&child);
    QVERIFY(cubit);
    QVERIFY(std::holds_alternative<ForgotPasswordInitialState>(cubit->state()));
    // The same pointer from another level, with made still 1, shows that the holder is shared and
    // not built per caller.
    QCOMPARE(CubitProvider::of<ForgotPasswordCubit>(&below), cubit);
    QCOMPARE(made, 1);
    QCOMPARE(lines, QStringList{QStringLiteral("onCreate -- ForgotPasswordCubit")});
    // Nothing provides a type that was not given, nor a holder outside the owner.
    QCOMPARE(CubitProvider::of<AppCubit>(&child), nullptr);
    QObject outside;
    QCOMPARE(CubitProvider::of<ForgotPasswordCubit>(&outside), nullptr);

    // below lives on the stack. Left as a child of owner, it would be deleted by the reset on the
    // next line.
    below.setParent(nullptr);
    // Takes the provider and its holder along, so cubit dangles from here on.
    owner.reset();
    QCOMPARE(lines.last(), QStringLiteral("onClose -- ForgotPasswordCubit"));
}

QTEST_MAIN(TestCubit)
#include "test_cubit.moc"
