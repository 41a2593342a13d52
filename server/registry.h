// The databases the server answers for and the state of each: ready, being
// rebuilt, or unusable; shared by the event loop, the workers and the rebuild.
#ifndef YRDIC_SERVER_REGISTRY_H
#define YRDIC_SERVER_REGISTRY_H

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend.h"
#include "headwords.h"
#include "options.h"

namespace yrserve {

enum class DbState { ready, rebuilding, unusable };

class Database {
public:
    explicit Database(DbSettings settings) : settings(std::move(settings)) {}

    const DbSettings settings;

    DbState state() const;
    // Changes whenever the index was built or reloaded: a worker that opened the
    // database at another generation opens it again.
    std::uint64_t generation() const;
    IndexInfo index() const;
    std::string problem() const; // why it is unusable

    // ready or unusable -> rebuilding; false when a rebuild is already under way.
    bool begin_rebuild();
    // rebuilding -> ready (ok) with the new index, or -> unusable with the reason.
    void finish_rebuild(bool ok, const IndexInfo &info, const std::string &problem);
    // The index may have been replaced from outside: open it again.
    void reload();

    // The headword table of the current generation, made by make on first use
    // (one caller makes it, the others wait for it); null when make fails.
    std::shared_ptr<const Headwords>
    headwords(const std::function<std::shared_ptr<const Headwords>()> &make);

private:
    mutable std::mutex mutex_;
    DbState state_ = DbState::ready;
    std::uint64_t generation_ = 1;
    IndexInfo index_;
    std::string problem_;
    std::shared_ptr<const Headwords> headwords_;
    std::uint64_t headwords_generation_ = 0;
    std::mutex making_;
};

using DbList = std::vector<std::shared_ptr<Database>>;

class Registry {
public:
    // The databases in SHOW DB order. The list is never changed, only replaced.
    std::shared_ptr<const DbList> snapshot() const;
    std::shared_ptr<Database> find(const std::string &name) const;
    void replace(std::shared_ptr<const DbList> list);

    // Called from any thread when a look-up finds db's index stale or gone.
    std::function<void(const std::shared_ptr<Database> &)> on_stale;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const DbList> list_ = std::make_shared<DbList>();
};

} // namespace yrserve

#endif
