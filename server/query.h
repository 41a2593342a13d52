// DEFINE and MATCH as look-ups: which databases a request names, what each
// strategy finds there, and the limits on an answer. Runs on a worker thread
// with that worker's backend; the protocols only format the result.
#ifndef YRDIC_SERVER_QUERY_H
#define YRDIC_SERVER_QUERY_H

#include <string>
#include <vector>

#include "backend.h"
#include "registry.h"
#include "strategies.h"

namespace yrserve {

struct Request {
    enum Kind { define, match } kind = define;
    std::string db;        // a name, "*" (every database) or "!" (the first that has it)
    std::string strategy;  // MATCH only
    std::string word;      // UTF-8
};

struct Answer {
    std::string db;          // database name
    std::string description;
    std::string headword;    // the headword as the dictionary has it
    std::string definition;  // DEFINE only
};

struct Result {
    enum Status {
        ok,
        no_match,
        bad_db,        // no such database
        bad_strategy,  // no such strategy
        bad_pattern,   // a pattern (re, regexp) that cannot be used: why in problem
        unavailable    // every database asked for is being rebuilt or unusable
    } status = no_match;
    std::vector<Answer> answers;          // DEFINE: one per entry; MATCH: one per headword
    struct LeftOut {
        std::string db;
        bool rebuilding; // its index is being rebuilt (else it cannot be used now)
    };
    std::vector<LeftOut> left_out;        // databases that were left out, and why
    std::string problem;                  // bad_pattern: what is wrong with it
};

// Runs request against the databases of list with backend. A database whose
// index turns out stale is handed to registry.on_stale and counted unavailable;
// no answer ever comes from it. limit: the most answers returned.
Result run_query(Backend &backend, const Registry &registry, const Request &request, int limit);

// The headword table of db, made through backend on first use.
std::shared_ptr<const Headwords> headword_table(Backend &backend, Database &db);

// The dictionary types whose headwords compare with ASCII case ignored.
bool folds_case(char type);

} // namespace yrserve

#endif
