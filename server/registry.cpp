/*
 * Keeps each database's state, index facts and headword table, and the list of databases, behind
 * mutexes. The generation number ties them together: finish_rebuild and reload raise it, and
 * headwords discards a cached table from an earlier one.
 */
#include "registry.h"

namespace yrserve {

DbState Database::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

std::uint64_t Database::generation() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return generation_;
}

IndexInfo Database::index() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return index_;
}

std::string Database::problem() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return problem_;
}

bool Database::begin_rebuild()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == DbState::rebuilding)
        return false;
    state_ = DbState::rebuilding;
    return true;
}

void Database::finish_rebuild(bool ok, const IndexInfo &info, const std::string &problem)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = ok ? DbState::ready : DbState::unusable;
    // After a failure index_ keeps the facts of the last good index.
    if (ok)
        index_ = info;
    problem_ = ok ? std::string() : problem;
    generation_++;
}

void Database::reload()
{
    std::lock_guard<std::mutex> lock(mutex_);
    generation_++;
}

std::shared_ptr<const Headwords>
Database::headwords(const std::function<std::shared_ptr<const Headwords>()> &make)
{
    // making_ is taken before mutex_ and held while make runs; mutex_ is not, so state() and the
    // other getters need not wait for a long scan.
    std::lock_guard<std::mutex> making(making_);
    std::uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (headwords_ && headwords_generation_ == generation_)
            return headwords_;
        generation = generation_;
    }
    std::shared_ptr<const Headwords> table = make();
    std::lock_guard<std::mutex> lock(mutex_);
    // If the generation moved while make ran, this caller still gets the table, but it is not
    // cached.
    if (table && generation == generation_) {
        headwords_ = table;
        headwords_generation_ = generation;
    }
    return table;
}

std::shared_ptr<const DbList> Registry::snapshot() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return list_;
}

std::shared_ptr<Database> Registry::find(const std::string &name) const
{
    for (const auto &db : *snapshot())
        if (db->settings.name == name)
            return db;
    return nullptr;
}

void Registry::replace(std::shared_ptr<const DbList> list)
{
    std::lock_guard<std::mutex> lock(mutex_);
    list_ = std::move(list);
}

} // namespace yrserve
