// Rebuilds stale indexes in the background, one at a time, on a thread of its
// own: the workers keep answering for the other databases meanwhile, and a
// database being rebuilt answers 420 until its new index is in place.
#ifndef YRDIC_SERVER_REBUILD_H
#define YRDIC_SERVER_REBUILD_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "backend.h"
#include "log.h"
#include "registry.h"

namespace yrserve {

class Rebuilder {
public:
    Rebuilder(const BackendFactory &factory, Log &log);
    // Cancels the build under way (the old index stays) and joins the thread.
    ~Rebuilder();
    Rebuilder(const Rebuilder &) = delete;
    Rebuilder &operator=(const Rebuilder &) = delete;

    // Checks db's index again and builds it when it is missing or stale. Does
    // nothing when a rebuild of db is under way, or when db is unusable and was
    // last tried less than retry ago. Any thread.
    void request(const std::shared_ptr<Database> &db);

    std::chrono::seconds retry{5};

private:
    void run(const BackendFactory &factory);

    Log &log_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::shared_ptr<Database>> queue_;
    std::map<const Database *, std::chrono::steady_clock::time_point> tried_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace yrserve

#endif
