/*
 * Reports the steps of state holders to one shared observer, and finds or creates holders for the
 * objects below a provider's owner. The observer is looked up at each step, so replacing it also
 * affects holders that already exist. It is not owned here and must be unset before it is
 * destroyed.
 */
#include "platform/cubit.h"

namespace {

BlocObserver *&observer()
{
    static BlocObserver *current = nullptr;
    return current;
}

} // namespace

Cubit::Cubit(QString typeName, QString initialState, QObject *parent)
    : QObject(parent), _typeName(std::move(typeName)), _stateName(std::move(initialState))
{
    if (BlocObserver *watcher = observer())
        watcher->onCreate(_typeName);
}

Cubit::~Cubit()
{
    if (BlocObserver *watcher = observer())
        watcher->onClose(_typeName);
}

void Cubit::setObserver(BlocObserver *watcher)
{
    observer() = watcher;
}

void Cubit::addError(const QString &error)
{
    if (BlocObserver *watcher = observer())
        watcher->onError(_typeName, error);
}

void Cubit::_change(const QString &nextState)
{
    // Sent before _stateName changes, because the message needs the old name beside the new one.
    if (BlocObserver *watcher = observer())
        watcher->onChange(_typeName, QStringLiteral("Change { currentState: %1, nextState: %2 }")
                                         .arg(_stateName, nextState));
    _stateName = nextState;
}

CubitProvider::CubitProvider(QObject *owner) : QObject(owner) {}

Cubit *CubitProvider::_find(const QObject *context, const QString &type)
{
    // Starts at the context itself and climbs its parents, so a nearer provider hides one further
    // up.
    for (const QObject *object = context; object; object = object->parent()) {
        const QList<CubitProvider *> providers =
            object->findChildren<CubitProvider *>(QString(), Qt::FindDirectChildrenOnly);
        for (CubitProvider *provider : providers) {
            if (Cubit *cubit = provider->_get(type))
                return cubit;
        }
    }
    return nullptr;
}

Cubit *CubitProvider::_get(const QString &type)
{
    // The QPointer turns null when a holder is deleted, and the factory then makes a new one.
    if (const QPointer<Cubit> created = _created.value(type))
        return created;
    const auto factory = _factories.constFind(type);
    if (factory == _factories.constEnd())
        return nullptr;
    std::unique_ptr<Cubit> cubit = (*factory)();
    cubit->setParent(this);
    _created.insert(type, cubit.get());
    return cubit.release();
}
