// What the server asks of the dictionaries: an interface that one worker thread
// owns a copy of, implemented over the engine (engine_backend.h) and, in tests,
// over a table in memory.
#ifndef YRDIC_SERVER_BACKEND_H
#define YRDIC_SERVER_BACKEND_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace yrserve {

class Database;

enum class Outcome {
    found,
    not_found,
    stale,    // the dictionary changed after its index was built (or the index is gone)
    unusable  // the dictionary or its index cannot be used
};

// One entry as a look-up found it. Text is UTF-8.
struct Entry {
    std::string candidate;  // the form looked up that found it
    std::string headword;   // as the dictionary has it
    std::string definition;
    int kind = 1;           // yrdic_kind: an entry (1) or one reached by a redirect (3)
    int reached = 0;        // yrdic_reach
    std::string rule = {};  // the rule that gave the candidate
    unsigned cut = 0;       // YRDIC_CUT_* flags
};

// What an index check tells about a database.
struct IndexInfo {
    std::uint32_t blocks = 0;
    std::uint32_t index_time = 0; // MS-DOS form, local time
};

// Called during a build with the percentage read (-1: unknown); true cancels.
using Progress = std::function<bool(int percent)>;

class Backend {
public:
    virtual ~Backend() = default;

    // DEFINE's entries of db for word, at most max: first those whose headword is
    // word (as db compares), then those the look-up strategy reaches from it (case
    // variants, a trimmed period; with inflect also base forms and redirects), each
    // once, whole; never one of a shorter headword that word begins with.
    virtual Outcome lookup(const Database &db, const std::string &word, bool inflect, int max,
                           std::vector<Entry> &out) = 0;

    // The entries of db whose headword is word, as db compares, at most max.
    virtual Outcome exact(const Database &db, const std::string &word, int max, std::vector<Entry> &out) = 0;

    // The longest start of text (up to its first control character, at most
    // YRDIC_LONGEST_CHARS characters) that db holds as a headword, as it stands
    // or, with db's inflect, as the dictionary form of a Japanese conjugation
    // (食べた: 食べる): its entries, whole, at most max, and in matched its
    // length in bytes of text (0 when none is held).
    virtual Outcome longest(const Database &db, const std::string &text, int max, std::vector<Entry> &out,
                            std::size_t &matched) = 0;

    // The headwords of db that begin with prefix, in dictionary order, at most max.
    virtual Outcome list(const Database &db, const std::string &prefix, int max,
                         std::vector<std::string> &out) = 0;

    // Every headword of db in file order; visit returns false to stop.
    virtual Outcome each_headword(const Database &db,
                                  const std::function<bool(std::string_view)> &visit) = 0;

    // Checks the index of settings; when it is missing or stale and build is set, builds it
    // (always when force). found when the index is usable (info filled), else stale
    // (build not allowed) or unusable, with the reason in message.
    virtual Outcome prepare(const DbSettings &settings, bool build, bool force, IndexInfo &info,
                            std::string &message, const Progress &progress) = 0;
};

using BackendFactory = std::function<std::unique_ptr<Backend>()>;

} // namespace yrserve

#endif
