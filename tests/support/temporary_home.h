#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

// Points HOME and the XDG folders at a fresh temporary directory while it lives,
// so a test or a benchmark never touches the real user's files.
class TemporaryHome {
public:
    TemporaryHome()
    {
        for (const char *name : _variables)
            _saved.append({name, qgetenv(name)});
        const QByteArray root = _dir.path().toLocal8Bit();
        qputenv("HOME", root);
        qputenv("XDG_CONFIG_HOME", root + "/.config");
        qputenv("XDG_DATA_HOME", root + "/.local/share");
        qputenv("XDG_CACHE_HOME", root + "/.cache");
        qputenv("XDG_RUNTIME_DIR", root + "/.run");
        QStandardPaths::setTestModeEnabled(true);
    }
    ~TemporaryHome()
    {
        for (const auto &[name, value] : _saved) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    QString path() const { return _dir.path(); }

private:
    static constexpr const char *_variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                                 "XDG_RUNTIME_DIR"};
    QTemporaryDir _dir;
    QList<QPair<QByteArray, QByteArray>> _saved;
};
