#include "query.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "wstr.h"

namespace yrserve {

bool folds_case(char type)
{
    return type == 'E' || type == 'S' || type == 'T';
}

std::shared_ptr<const Headwords> headword_table(Backend &backend, Database &db)
{
    return db.headwords([&]() -> std::shared_ptr<const Headwords> {
        auto table = std::make_shared<Headwords>();
        Outcome outcome = backend.each_headword(db, [&](std::string_view headword) {
            table->add(headword);
            return true;
        });
        if (outcome != Outcome::found && outcome != Outcome::not_found)
            return nullptr;
        table->finish(folds_case(db.settings.type));
        return table;
    });
}

namespace {

// What one strategy finds in one database: the headwords (MATCH) or the entries
// (DEFINE), at most room of them; problem: why a pattern cannot be used.
Outcome search(Backend &backend, Database &db, const Request &request, const Strategy *strategy,
               std::size_t room, std::vector<Answer> &out, std::string &problem)
{
    auto add = [&](const std::string &headword, const std::string &definition) {
        out.push_back(Answer{db.settings.name, db.settings.description, headword, definition});
    };
    const std::string &word = request.word;
    int max = int(std::min<std::size_t>(room, 1 << 20));
    if (request.kind == Request::define) {
        if (word.empty())
            return Outcome::not_found;
        std::vector<Entry> entries;
        Outcome outcome = backend.lookup(db, word, db.settings.inflect, max, entries);
        for (const Entry &e : entries)
            if (out.size() < room)
                add(e.headword, e.definition);
        return outcome;
    }
    std::string name = strategy->name;
    std::vector<std::string> words;
    Outcome outcome = Outcome::not_found;
    if (name == "prefix") {
        outcome = backend.list(db, word, max, words);
        words.erase(std::unique(words.begin(), words.end()), words.end());
    } else if (strategy->whole) {
        auto table = headword_table(backend, db);
        if (!table)
            return Outcome::stale;
        std::vector<std::uint32_t> found;
        if (!match_table(*table, *strategy, word, room, found, problem))
            return Outcome::unusable;
        for (std::uint32_t i : found)
            words.emplace_back(table->at(i));
        outcome = words.empty() ? Outcome::not_found : Outcome::found;
    } else {
        if (word.empty())
            return Outcome::not_found;
        std::vector<Entry> entries;
        if (name == "lemma")
            outcome = backend.lookup(db, word, db.settings.inflect, max, entries);
        else
            outcome = backend.exact(db, word, max, entries);
        std::set<std::string> seen;
        for (const Entry &e : entries)
            if (seen.insert(e.headword).second)
                words.push_back(e.headword);
    }
    if (outcome == Outcome::stale || outcome == Outcome::unusable)
        return outcome;
    for (const std::string &w : words)
        if (out.size() < room)
            add(w, std::string());
    return words.empty() ? Outcome::not_found : Outcome::found;
}

} // namespace

Result run_query(Backend &backend, const Registry &registry, const Request &request, int limit)
{
    Result result;
    const Strategy *strategy = nullptr;
    if (request.kind == Request::match) {
        strategy = find_strategy(request.strategy);
        if (!strategy) {
            result.status = Result::bad_strategy;
            return result;
        }
    }
    auto list = registry.snapshot();
    DbList chosen;
    bool all = request.db == "*" || request.db == "!";
    for (const auto &db : *list)
        if (all || db->settings.name == request.db)
            chosen.push_back(db);
    if (chosen.empty()) {
        result.status = all ? Result::no_match : Result::bad_db;
        return result;
    }
    bool waiting = false; // a database left out will be back shortly
    std::size_t room = std::size_t(std::max(limit, 1));
    for (const auto &db : chosen) {
        if (result.answers.size() >= room)
            break;
        DbState state = db->state();
        if (state != DbState::ready) {
            if (state == DbState::unusable && registry.on_stale)
                registry.on_stale(db); // tried again, at most so often
            result.left_out.push_back({db->settings.name, state == DbState::rebuilding});
            waiting = waiting || state == DbState::rebuilding || !all;
            continue;
        }
        std::vector<Answer> found;
        Outcome outcome = search(backend, *db, request, strategy, room - result.answers.size(), found, result.problem);
        if (!result.problem.empty()) {
            result.answers.clear();
            result.left_out.clear();
            result.status = Result::bad_pattern;
            return result;
        }
        if (outcome == Outcome::stale || outcome == Outcome::unusable) {
            if (registry.on_stale)
                registry.on_stale(db);
            result.left_out.push_back({db->settings.name, outcome == Outcome::stale});
            waiting = true;
            continue;
        }
        result.answers.insert(result.answers.end(), found.begin(), found.end());
        if (request.db == "!" && !found.empty())
            break;
    }
    if (!result.answers.empty())
        result.status = Result::ok;
    else if (waiting)
        result.status = Result::unavailable;
    else
        result.status = Result::no_match;
    return result;
}

} // namespace yrserve
