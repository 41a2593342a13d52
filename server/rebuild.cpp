#include "rebuild.h"

namespace yrserve {

// thread_ is declared last in the class, so the mutex, queue and flag exist before run uses them.
// The lambda holds its own copy of factory.
Rebuilder::Rebuilder(const BackendFactory &factory, Log &log)
    : log_(log), thread_([this, factory] { run(factory); })
{
}

Rebuilder::~Rebuilder()
{
    stopping_ = true;
    ready_.notify_all();
    thread_.join();
}

void Rebuilder::request(const std::shared_ptr<Database> &db)
{
    auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto tried = tried_.find(db.get());
        // With retry at 5 s, an unusable database tried 3 s ago is left alone.
        if (db->state() == DbState::unusable && tried != tried_.end() && now - tried->second < retry)
            return;
        // A second request fails here until finish_rebuild, so a database is queued at most once.
        if (!db->begin_rebuild())
            return;
        tried_[db.get()] = now;
        queue_.push_back(db);
    }
    ready_.notify_one();
}

void Rebuilder::run(const BackendFactory &factory)
{
    std::unique_ptr<Backend> backend = factory();
    for (;;) {
        std::shared_ptr<Database> db;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            db = queue_.front();
            queue_.pop_front();
        }
        log_.info("rebuilding the index of " + db->settings.name);
        auto started = std::chrono::steady_clock::now();
        IndexInfo info;
        std::string message;
        Outcome outcome = backend->prepare(db->settings, true, false, info, message,
                                           [this](int) { return bool(stopping_); });
        bool ok = outcome == Outcome::found;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        char took[32];
        snprintf(took, sizeof took, " (%.2f s)", seconds);
        if (ok)
            log_.info("index of " + db->settings.name + " ready" + took);
        else
            log_.error("index of " + db->settings.name + " unusable: " + message);
        db->finish_rebuild(ok, info, message);
    }
}

} // namespace yrserve
