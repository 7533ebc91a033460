/*
 * Keeps the open boxes of a folder by lower-case name and opens missing ones in the background.
 * The maps have no lock, so calls belong on one thread; only the file work leaves it. A name moves
 * from openings to open once its file has been read.
 */
#include "shared/local/box_database.h"

#include "shared/local/box_await.h"
#include "shared/local/box_files.h"

#include <map>

struct BoxDatabase::Core {
    QString folder;
    std::map<QString, Box> open;
    std::map<QString, BoxAwait::Shared<Result<Box>>> openings;
};

BoxDatabase::BoxDatabase(QString folder) : _core(std::make_shared<Core>())
{
    _core->folder = std::move(folder);
}

BoxDatabase::~BoxDatabase() = default;

BoxDatabase &BoxDatabase::shared()
{
    static BoxDatabase database;
    return database;
}

void BoxDatabase::setFolder(QString folder)
{
    // Openings under way keep the folder they started with.
    _core->folder = std::move(folder);
}

bool BoxDatabase::isBoxOpen(const QString &name) const
{
    return _core->open.contains(name.toLower());
}

QCoro::Task<Result<Box>> BoxDatabase::openBox(QString name)
{
    // Keeps the maps alive if the database is destroyed while this coroutine is suspended.
    const std::shared_ptr<Core> core = _core;
    const QString lower = name.toLower();
    // Returned as a new Result: QCoro moves from a returned lvalue of another type.
    if (const auto it = core->open.find(lower); it != core->open.end())
        co_return Result<Box>(it->second);
    if (const auto it = core->openings.find(lower); it != core->openings.end()) {
        const BoxAwait::Shared<Result<Box>> opening = it->second;
        co_return co_await opening;
    }

    BoxAwait::Shared<Result<Box>> opening;
    core->openings.emplace(lower, opening);
    // Named first: GCC 12 destroys the captures of a lambda written inside co_await twice.
    auto job = [folder = core->folder, lower] { return BoxFiles::open(folder, lower); };
    Result<std::shared_ptr<BoxFiles::Opened>> opened = co_await BoxAwait::inBackground(std::move(job));
    // Removed whatever the result, so a later call after a failure tries again.
    core->openings.erase(lower);

    Result<Box> outcome = Error{opened.error()};
    if (opened) {
        // Weak, so that the callback does not keep the core alive.
        const std::weak_ptr<Core> weak = core;
        outcome = Box::adopt(lower, *opened.value(), [weak, lower] {
            if (const std::shared_ptr<Core> alive = weak.lock())
                alive->open.erase(lower);
        });
        core->open.emplace(lower, outcome.value());
    }
    // Set after the maps are updated, so waiters resume to a consistent state.
    opening.set(outcome);
    co_return outcome;
}
