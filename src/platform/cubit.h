#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// Sees every state holder of the application: its creation, each change of
// state, each error it reports and its closing.
class BlocObserver {
public:
    virtual ~BlocObserver() = default;
    virtual void onCreate(const QString &type) = 0;
    virtual void onChange(const QString &type, const QString &change) = 0;
    virtual void onError(const QString &type, const QString &error) = 0;
    virtual void onClose(const QString &type) = 0;
};

// The base of every state holder ("…Cubit"): it knows its type name and the
// name of its current state, and tells the application's observer of each
// step. Subclasses hold their state and emit their own stateChanged signal.
class Cubit : public QObject {
    Q_OBJECT
public:
    ~Cubit() override;

    // The observer of every holder created from now on; null for none.
    static void setObserver(BlocObserver *observer);

    QString typeName() const { return _typeName; }
    QString stateName() const { return _stateName; }

    // Reports an error to the observer; the state stays as it is.
    void addError(const QString &error);

protected:
    Cubit(QString typeName, QString initialState, QObject *parent = nullptr);

    // Records the step from the current state to the next one.
    void _change(const QString &nextState);

private:
    QString _typeName;
    QString _stateName;
};

// Hands the objects below its owner one holder of each provided type,
// created on first use and released with the owner.
class CubitProvider : public QObject {
    Q_OBJECT
public:
    explicit CubitProvider(QObject *owner);

    template <typename T> void provide(std::function<std::unique_ptr<T>()> create)
    {
        _factories.insert(QString::fromLatin1(T::staticMetaObject.className()),
                          [create = std::move(create)]() -> std::unique_ptr<Cubit> { return create(); });
    }

    // The holder of that type from the nearest provider at or above the
    // context; null when none provides it.
    template <typename T> static T *of(const QObject *context)
    {
        return static_cast<T *>(_find(context, QString::fromLatin1(T::staticMetaObject.className())));
    }

private:
    static Cubit *_find(const QObject *context, const QString &type);
    Cubit *_get(const QString &type);

    QHash<QString, std::function<std::unique_ptr<Cubit>()>> _factories;
    QHash<QString, QPointer<Cubit>> _created;
};
