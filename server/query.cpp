/*
 * Answers a DEFINE or MATCH request from the databases it names. run_query picks the databases
 * from a registry snapshot and calls search on each until the limit is reached; search asks the
 * backend, or for lev scans the table from headword_table with within_one_edit. Answers gather in
 * a Result, whose status is settled last. A database found stale or unusable on the way is passed
 * to registry.on_stale and contributes nothing.
 */
#include "query.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "wstr.h"

namespace yrserve {

const std::vector<Strategy> &strategies()
{
    static const std::vector<Strategy> list = {
        {"exact", "Match headwords exactly"},
        {"prefix", "Match prefixes"},
        {"lemma", "Match the base forms the look-up reaches (dogs: dog)"},
        {"lev", "Match headwords within one edit (the default)"},
    };
    return list;
}

const Strategy *find_strategy(const std::string &name)
{
    // "." is replaced before the lower-casing, so it goes through the same comparison as a typed
    // name; "LEV" and "." both end at lev.
    std::string lower = name == "." ? std::string("lev") : name;
    for (char &c : lower)
        c = char(ascii_lower((unsigned char)c));
    for (const Strategy &s : strategies())
        if (lower == s.name)
            return &s;
    return nullptr;
}

bool folds_case(char type)
{
    return type == 'E' || type == 'S' || type == 'T';
}

namespace {

// Code points of a UTF-8 text; a byte that starts no valid sequence stands for
// itself, apart from every code point.
void decode(std::string_view text, bool fold, std::vector<char32_t> &out)
{
    out.clear();
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        unsigned c = *p;
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Tested before the continuation bytes are read, so p[i] stays inside the text.
        bool valid = extra >= 0 && end - p > extra;
        for (int i = 1; valid && i <= extra; i++)
            valid = (p[i] & 0xC0) == 0x80;
        if (!valid) {
            // Unicode ends at 0x10FFFF, so a stray byte FF becomes 0x1100FF and can equal only
            // another stray FF. Just this one byte is consumed, and decoding resumes at the next.
            out.push_back(char32_t(0x110000 + c));
            p++;
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int i = 1; i <= extra; i++)
            cp = (cp << 6) | (p[i] & 0x3F);
        // Folding happens here, which lets within_one_edit compare the decoded sequences with
        // plain equality.
        if (fold && cp >= 'A' && cp <= 'Z')
            cp += 'a' - 'A';
        out.push_back(cp);
        p += extra + 1;
    }
}

// One insertion, deletion or substitution at most between a[0..n) and
// b[0..m), elements compared with same.
template <typename Seq, typename Same>
bool one_edit(const Seq &a, std::size_t n, const Seq &b, std::size_t m, Same same)
{
    if (n > m + 1 || m > n + 1)
        return false;
    // After the common prefix the single edit must fall at i, so one further pass settles it. For
    // "cat" and "cart" i stops at 2; b is longer, so rest(2, 3) skips the r and matches t with t.
    // For equal lengths both sides skip one element, a substitution.
    std::size_t i = 0;
    while (i < n && i < m && same(a[i], b[i]))
        i++;
    if (i == n && i == m)
        return true;
    auto rest = [&](std::size_t ai, std::size_t bi) {
        for (; ai < n && bi < m; ai++, bi++)
            if (!same(a[ai], b[bi]))
                return false;
        return ai == n && bi == m;
    };
    if (n == m)
        return rest(i + 1, i + 1);
    return n > m ? rest(i + 1, i) : rest(i, i + 1);
}

bool ascii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

bool within_one_edit(std::string_view a, std::string_view b, bool fold)
{
    // A cheap refusal before any decoding: one inserted or deleted code point changes the length
    // by at most 4 bytes, so a greater difference needs more than one edit.
    if (a.size() > b.size() + 4 || b.size() > a.size() + 4)
        return false;
    // For pure ASCII a byte is a character, so the views are compared directly without filling the
    // vectors.
    if (ascii(a) && ascii(b)) {
        auto same = [fold](char x, char y) {
            return fold ? ascii_lower((unsigned char)x) == ascii_lower((unsigned char)y) : x == y;
        };
        return one_edit(a, a.size(), b, b.size(), same);
    }
    // Kept per thread so that a scan over a whole table reuses their capacity; decode clears them
    // each time.
    thread_local std::vector<char32_t> ca, cb;
    decode(a, fold, ca);
    decode(b, fold, cb);
    return one_edit(ca, ca.size(), cb, cb.size(), [](char32_t x, char32_t y) { return x == y; });
}

std::shared_ptr<const Headwords> headword_table(Backend &backend, Database &db)
{
    return db.headwords([&]() -> std::shared_ptr<const Headwords> {
        auto table = std::make_shared<Headwords>();
        // starts holds one offset more than there are headwords, which lets at(i) take its end
        // from starts[i + 1]. The headwords a, a, be give chars "abe", starts 0, 1, 3 and entries
        // 3.
        table->starts.push_back(0);
        std::string last;
        bool first = true;
        Outcome outcome = backend.each_headword(db, [&](std::string_view headword) {
            table->entries++;
            // Only neighbouring repeats are merged, so each_headword must deliver equal headwords
            // together for the table to hold each once. first is needed because an empty first
            // headword would equal the still empty last.
            if (first || headword != last) {
                table->chars.append(headword);
                table->starts.push_back(std::uint32_t(table->chars.size()));
                last.assign(headword);
                first = false;
            }
            return true;
        });
        // not_found is accepted and gives a table of size 0. Null tells Database::headwords to
        // keep nothing, so the next caller tries again.
        if (outcome != Outcome::found && outcome != Outcome::not_found)
            return nullptr;
        return table;
    });
}

namespace {

// What one strategy finds in one database: the headwords (MATCH) or the entries
// (DEFINE), at most room of them.
Outcome search(Backend &backend, Database &db, const Request &request, const Strategy *strategy,
               std::size_t room, std::vector<Answer> &out)
{
    auto add = [&](const std::string &headword, const std::string &definition) {
        out.push_back(Answer{db.settings.name, db.settings.description, headword, definition});
    };
    const std::string &word = request.word;
    // The cap of 1048576 keeps the conversion from size_t to int in range.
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
        // std::unique drops only adjacent duplicates, so this relies on the order in which the
        // backend lists the words.
        words.erase(std::unique(words.begin(), words.end()), words.end());
    } else if (name == "lev") {
        if (word.empty())
            return Outcome::not_found;
        auto table = headword_table(backend, db);
        // Reported as stale so that run_query hands the database to on_stale.
        if (!table)
            return Outcome::stale;
        bool fold = folds_case(db.settings.type);
        // A linear scan in table order: when more than room headwords are close enough, the
        // earliest ones are returned, not the closest.
        for (std::size_t i = 0; i < table->size() && words.size() < room; i++)
            if (within_one_edit(word, table->at(i), fold))
                words.emplace_back(table->at(i));
        outcome = words.empty() ? Outcome::not_found : Outcome::found;
    } else {
        if (word.empty())
            return Outcome::not_found;
        bool lemma = name == "lemma";
        std::vector<Entry> entries;
        outcome = backend.lookup(db, word, lemma && db.settings.inflect, max, entries);
        std::set<std::string> seen;
        // exact keeps only entries whose candidate equals the word byte for byte, while lemma
        // takes every entry returned. Several entries may share a headword; seen lets it through
        // once, in the order of its first entry.
        for (const Entry &e : entries)
            if ((lemma || e.candidate == word) && seen.insert(e.headword).second)
                words.push_back(e.headword);
    }
    // These two must reach run_query unchanged. Any other outcome is replaced below by whether
    // words holds anything, since the filtering may have emptied it.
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
    // The shared pointer keeps this list alive for the whole query, even if a reload replaces the
    // registry's list meanwhile.
    auto list = registry.snapshot();
    DbList chosen;
    bool all = request.db == "*" || request.db == "!";
    for (const auto &db : *list)
        if (all || db->settings.name == request.db)
            chosen.push_back(db);
    if (chosen.empty()) {
        // Only an unknown name is bad_db; "*" or "!" on an empty registry is no_match.
        result.status = all ? Result::no_match : Result::bad_db;
        return result;
    }
    bool waiting = false; // a database left out will be back shortly
    // A limit of 0 or less counts as 1.
    std::size_t room = std::size_t(std::max(limit, 1));
    for (const auto &db : chosen) {
        if (result.answers.size() >= room)
            break;
        DbState state = db->state();
        if (state != DbState::ready) {
            if (state == DbState::unusable && registry.on_stale)
                registry.on_stale(db); // tried again, at most so often
            result.left_out.push_back(db->settings.name);
            // A database asked for by name makes the result unavailable even when unusable. Under
            // "*" or "!" one already unusable does not, so the result can still be no_match.
            waiting = waiting || state == DbState::rebuilding || !all;
            continue;
        }
        // Collected apart from result.answers: a look-up may add entries and still end stale, and
        // those are then dropped with found.
        std::vector<Answer> found;
        Outcome outcome = search(backend, *db, request, strategy, room - result.answers.size(), found);
        if (outcome == Outcome::stale || outcome == Outcome::unusable) {
            if (registry.on_stale)
                registry.on_stale(db);
            result.left_out.push_back(db->settings.name);
            waiting = true;
            continue;
        }
        result.answers.insert(result.answers.end(), found.begin(), found.end());
        // "!" stops at the first database, in registry order, that has an answer.
        if (request.db == "!" && !found.empty())
            break;
    }
    // Answers win over databases left out, so an ok result may still have names in left_out.
    if (!result.answers.empty())
        result.status = Result::ok;
    else if (waiting)
        result.status = Result::unavailable;
    else
        result.status = Result::no_match;
    return result;
}

} // namespace yrserve
