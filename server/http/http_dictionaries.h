// The API's view of the server's databases, made for one job on a worker
// thread: look-ups through an engine that the thread keeps for the API,
// matches through the server's own MATCH code.
#ifndef YRDIC_HTTP_DICTIONARIES_H
#define YRDIC_HTTP_DICTIONARIES_H

#include <memory>
#include <vector>

#include "http_api.h"
#include "server.h"

class ServerDictionaries : public ApiDictionaries {
public:
    // Runs on a worker thread, with that worker's backend.
    ServerDictionaries(yrserve::Server &server, yrserve::Backend &backend);

    const std::vector<ApiDict> &dicts() const override { return dicts_; }
    // A database being rebuilt answers YRDIC_INDEX_STALE without a look-up; an
    // index that the look-up finds stale or gone is handed to the rebuild.
    ApiOutcome lookup(const ApiLookup &query, std::vector<ApiRecord> &records) override;
    // Through the worker's backend, as define(); the same states answer as in lookup().
    ApiOutcome longest(const std::string &text, const std::vector<int> &dicts, std::vector<ApiRecord> &records,
                       std::size_t &matched) override;
    ApiOutcome match(const std::string &word, const std::string &strategy, const std::vector<int> &dicts,
                     std::vector<ApiMatch> &matches) override;
    bool has_strategy(const std::string &strategy) const override;

private:
    // dicts, or every database when it is empty; in outcome, when one of them
    // is being rebuilt or cannot be used, which.
    std::vector<int> choose(const std::vector<int> &dicts, ApiOutcome &outcome) const;
    // lookup() with query.exact: DEFINE's entries of each database, through the worker's backend.
    ApiOutcome define(const ApiLookup &query, const std::vector<int> &chosen, std::vector<ApiRecord> &records);

    yrserve::Server &server_;
    yrserve::Backend &backend_;
    std::shared_ptr<const yrserve::DbList> list_;
    std::vector<ApiDict> dicts_;
};

#endif
