#include "http_dictionaries.h"

#include "yrdic_engine.h"

namespace {

// The engine a worker thread keeps for the API, holding every usable
// database of one registry snapshot at the generation it was opened at.
struct ThreadEngine {
    // Holding the snapshot keeps it alive, so comparing pointers is enough to recognise it: a
    // newer list cannot turn up at the same address.
    std::shared_ptr<const yrserve::DbList> list;
    std::vector<std::uint64_t> generations;
    std::vector<int> numbers; // the engine's number of each database; -1: not added
    yrdic_engine *engine = nullptr;

    ~ThreadEngine() { yrdic_close(engine); }

    // True when the engine can be used as it is. The generations are compared only once the list
    // is known to be the same, so both have the same length and order.
    bool current(const std::shared_ptr<const yrserve::DbList> &now) const
    {
        if (!engine || now != list)
            return false;
        for (std::size_t i = 0; i < now->size(); ++i)
            if ((*now)[i]->generation() != generations[i])
                return false;
        return true;
    }

    // Opens the engine again for now; false when memory runs out.
    bool open(const std::shared_ptr<const yrserve::DbList> &now)
    {
        yrdic_close(engine);
        engine = yrdic_open(YRDIC_UTF8 | (yrdic_locale_is_japanese() ? 0u : (unsigned)YRDIC_ENGLISH));
        list = now;
        generations.clear();
        numbers.clear();
        int added = 0;
        for (const auto &db : *now) {
            generations.push_back(db->generation());
            int code = db->state() == yrserve::DbState::ready && engine
                           ? yrdic_add(engine, db->settings.path.c_str(), db->settings.type,
                                       db->settings.inflect ? YRDIC_INFLECT : 0)
                           : YRDIC_UNUSABLE;
            numbers.push_back(code == YRDIC_OK ? added++ : -1);
        }
        return engine != nullptr;
    }

    // The database of an engine number.
    int database(int number) const
    {
        for (std::size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] == number)
                return static_cast<int>(i);
        return -1;
    }
};

// One engine for each thread, used without a lock. It outlives the ServerDictionaries object of a
// single job, so later jobs on the thread can use the open engine again.
thread_local ThreadEngine threadEngine;

bool stale_code(int code)
{
    return code == YRDIC_INDEX_STALE || code == YRDIC_INDEX_MISSING || code == YRDIC_INDEX_DAMAGED;
}

} // namespace

ServerDictionaries::ServerDictionaries(yrserve::Server &server, yrserve::Backend &backend)
    : server_(server), backend_(backend), list_(server.registry().snapshot())
{
    // Filled in the order of the snapshot, so that one number indexes both dicts_ and list_.
    for (const auto &db : *list_) {
        ApiDict d;
        d.name = db->settings.name;
        d.description = db->settings.description;
        d.type = db->settings.type;
        d.inflect = db->settings.inflect;
        d.blocks = db->index().blocks;
        dicts_.push_back(std::move(d));
    }
}

std::vector<int> ServerDictionaries::choose(const std::vector<int> &dicts, ApiOutcome &outcome) const
{
    std::vector<int> chosen = dicts;
    if (chosen.empty())
        for (std::size_t i = 0; i < list_->size(); ++i)
            chosen.push_back(static_cast<int>(i));
    for (int d : chosen) {
        yrserve::DbState state = (*list_)[d]->state();
        if (state == yrserve::DbState::rebuilding) {
            outcome = {YRDIC_INDEX_STALE, d};
            break;
        }
        if (state == yrserve::DbState::unusable) {
            outcome = {YRDIC_UNUSABLE, d};
            break;
        }
    }
    return chosen;
}

ApiOutcome ServerDictionaries::lookup(const ApiLookup &query, std::vector<ApiRecord> &records)
{
    ApiOutcome state(YRDIC_OK);
    std::vector<int> chosen = choose(query.dicts, state);
    if (state.code != YRDIC_OK)
        return state;
    if (query.exact)
        return define(query, chosen, records);
    ThreadEngine &te = threadEngine;
    if (!te.current(list_) && !te.open(list_))
        return {YRDIC_NO_MEMORY, -1};

    std::vector<int> numbers;
    for (int d : chosen) {
        if (te.numbers[d] < 0) {
            // Not added when the engine was opened: its index went bad since it was last checked.
            server_.registry().on_stale((*list_)[d]);
            return {YRDIC_INDEX_STALE, d};
        }
        numbers.push_back(te.numbers[d]);
    }
    yrdic_options options = {};
    options.mode = YRDIC_FULL;
    options.following = query.following.c_str();
    options.matchPhrases = query.phrases;
    options.prefixFallback = query.prefix;
    options.maxEntries = query.maxEntries;
    options.dicts = numbers.data();
    options.dictCount = static_cast<int>(numbers.size());
    const yrdic_record *found = nullptr;
    int count = 0;
    int code = yrdic_lookup(te.engine, query.word.c_str(), &options, &found, &count);
    // A word with a character that no Shift-JIS dictionary can hold is in none of them.
    if (code == YRDIC_BAD_ENCODING)
        code = YRDIC_NOT_FOUND;
    if (code == YRDIC_OK || code == YRDIC_NOT_FOUND) {
        for (int i = 0; i < count; ++i)
            records.push_back({te.database(found[i].dict), found[i].kind, found[i].candidate, found[i].headword,
                               found[i].definition, found[i].cut, found[i].reached,
                               found[i].rule ? found[i].rule : ""});
        return {code, -1};
    }
    // The first database that fails alone is the one the look-up stopped at.
    int failed = -1;
    for (std::size_t i = 0; i < numbers.size() && failed < 0; ++i) {
        options.dicts = &numbers[i];
        options.dictCount = 1;
        if (yrdic_lookup(te.engine, query.word.c_str(), &options, &found, &count) == code)
            failed = chosen[i];
    }
    if (failed >= 0 && stale_code(code)) {
        server_.registry().on_stale((*list_)[failed]);
        code = YRDIC_INDEX_STALE;
    }
    return {code, failed};
}

ApiOutcome ServerDictionaries::define(const ApiLookup &query, const std::vector<int> &chosen,
                                      std::vector<ApiRecord> &records)
{
    int max = query.maxEntries > 0 ? query.maxEntries : 100;
    for (int d : chosen) {
        const auto &db = (*list_)[d];
        std::vector<yrserve::Entry> entries;
        yrserve::Outcome outcome = backend_.lookup(*db, query.word, db->settings.inflect, max, entries);
        if (outcome == yrserve::Outcome::stale || outcome == yrserve::Outcome::unusable) {
            server_.registry().on_stale(db);
            return {outcome == yrserve::Outcome::stale ? YRDIC_INDEX_STALE : YRDIC_UNUSABLE, d};
        }
        for (auto &e : entries)
            records.push_back({d, e.kind, std::move(e.candidate), std::move(e.headword), std::move(e.definition), e.cut,
                               e.reached, std::move(e.rule)});
    }
    return {records.empty() ? YRDIC_NOT_FOUND : YRDIC_OK, -1};
}

ApiOutcome ServerDictionaries::longest(const std::string &text, const std::vector<int> &dicts,
                                       std::vector<ApiRecord> &records, std::size_t &matched)
{
    matched = 0;
    ApiOutcome state(YRDIC_OK);
    std::vector<int> chosen = choose(dicts, state);
    if (state.code != YRDIC_OK)
        return state;
    for (int d : chosen) {
        const auto &db = (*list_)[d];
        std::vector<yrserve::Entry> entries;
        std::size_t length = 0;
        yrserve::Outcome outcome = backend_.longest(*db, text, 100, entries, length);
        if (outcome == yrserve::Outcome::stale || outcome == yrserve::Outcome::unusable) {
            server_.registry().on_stale(db);
            records.clear();
            matched = 0;
            return {outcome == yrserve::Outcome::stale ? YRDIC_INDEX_STALE : YRDIC_UNUSABLE, d};
        }
        // Only the databases that hold the longest start give entries.
        if (entries.empty() || length < matched)
            continue;
        if (length > matched)
            records.clear();
        matched = length;
        for (auto &e : entries)
            records.push_back({d, e.kind, std::move(e.candidate), std::move(e.headword), std::move(e.definition), e.cut,
                               e.reached, std::move(e.rule)});
    }
    return {records.empty() ? YRDIC_NOT_FOUND : YRDIC_OK, -1};
}

ApiOutcome ServerDictionaries::match(const std::string &word, const std::string &strategy,
                                     const std::vector<int> &dicts, std::vector<ApiMatch> &matches)
{
    std::vector<int> chosen = dicts;
    if (chosen.empty())
        chosen.push_back(-1); // "*": every database
    for (int d : chosen) {
        yrserve::Request request;
        request.kind = yrserve::Request::match;
        request.db = d < 0 ? "*" : (*list_)[d]->settings.name;
        request.strategy = strategy;
        request.word = word;
        yrserve::Result result = yrserve::run_query(backend_, server_.registry(), request, server_.limits().matches);
        if (result.status == yrserve::Result::unavailable)
            return {YRDIC_INDEX_STALE, d};
        if (result.status == yrserve::Result::bad_pattern)
            return {YRDIC_MISUSE, d, result.problem};
        for (const auto &answer : result.answers)
            for (std::size_t i = 0; i < list_->size(); ++i)
                if ((*list_)[i]->settings.name == answer.db) {
                    matches.push_back({static_cast<int>(i), answer.headword});
                    break;
                }
    }
    return {matches.empty() ? YRDIC_NOT_FOUND : YRDIC_OK, -1};
}

bool ServerDictionaries::has_strategy(const std::string &strategy) const
{
    return yrserve::find_strategy(strategy) != nullptr;
}
