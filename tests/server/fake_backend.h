// A backend over dictionaries held in memory, with switches for the faults the
// server must survive: an index that turns stale, a build that takes a while,
// a listing held until the test lets it go.
#ifndef YRDIC_TESTS_SERVER_FAKE_BACKEND_H
#define YRDIC_TESTS_SERVER_FAKE_BACKEND_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backend.h"

namespace fake {

// Each dictionary is a list of (headword, definition) in sort order; a
// definition "past of X" redirects to X, and with inflection a word ending in
// "s" is also looked up without it.
struct Data {
    std::mutex mutex;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> dicts; // by path
    std::set<std::string> stale;     // paths whose index is stale until rebuilt
    std::set<std::string> unusable;  // paths that cannot be used at all
    std::chrono::milliseconds build_time{0};
    bool hold_listings = false;      // a prefix listing waits while set (cleared under mutex, then notify)
    int listings_waiting = 0;        // prefix listings held now
    std::condition_variable changed; // listings_waiting or hold_listings changed
    std::atomic<int> builds{0};
};

// A factory of backends that all read data.
yrserve::BackendFactory factory(std::shared_ptr<Data> data);

} // namespace fake

#endif
