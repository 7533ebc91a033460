#pragma once

#include "shared/local/box.h"
#include "shared/utilities/result.h"

#include <QCoroTask>

#include <QString>

#include <memory>

// The boxes of one folder. A box is named by a text; its files are that text
// in lower case with the extensions ".hive" (data), ".hivec" (compacted copy)
// and ".lock". Opening reads and checks the whole data file on a pool thread.
// The process-wide database is shared(); tests build their own.
class BoxDatabase {
public:
    explicit BoxDatabase(QString folder = {});
    ~BoxDatabase();
    BoxDatabase(const BoxDatabase &) = delete;
    BoxDatabase &operator=(const BoxDatabase &) = delete;

    static BoxDatabase &shared();

    void setFolder(QString folder);

    bool isBoxOpen(const QString &name) const;

    // Gives the open box of that name, or opens it; concurrent calls for one
    // name share one opening. Fails when no folder is set, when another
    // process holds the box (at once, without waiting) or when a checked
    // frame holds an unsupported key or value.
    QCoro::Task<Result<Box>> openBox(QString name);

private:
    struct Core;
    std::shared_ptr<Core> _core;
};
