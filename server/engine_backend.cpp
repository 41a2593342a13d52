#include "engine_backend.h"

#include <filesystem>
#include <set>
#include <unordered_map>

#include "query.h"
#include "registry.h"
#include "wstr.h"
#include "yrdic_engine.h"

namespace yrserve {

namespace {

struct EngineDeleter {
    void operator()(yrdic_engine *engine) const { yrdic_close(engine); }
};
using EnginePtr = std::unique_ptr<yrdic_engine, EngineDeleter>;

// A build that finished with errors counts as found, so prepare goes on with the index it made.
Outcome outcome_of(int code)
{
    switch (code) {
    case YRDIC_OK:
    case YRDIC_BUILT_WITH_ERRORS:
        return Outcome::found;
    case YRDIC_NOT_FOUND:
    case YRDIC_BAD_ENCODING: // a word no Shift-JIS dictionary can hold
    case YRDIC_MISUSE:       // a word longer than a look-up takes
        return Outcome::not_found;
    case YRDIC_INDEX_STALE:
    case YRDIC_INDEX_MISSING:
    case YRDIC_INDEX_DAMAGED:
        return Outcome::stale;
    default:
        return Outcome::unusable;
    }
}

std::string message_of(yrdic_engine *engine, int code)
{
    // Keeps the message on one line: trailing line ends are cut and inner ones become spaces, so
    // "a\nb\n" gives "a b". An empty message leaves just the code's name.
    std::string text = yrdic_message(engine);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    for (char &c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::string name = yrdic_code_name(code);
    return text.empty() ? name : name + ": " + text;
}

// Whether headword is one word followed by tail (ASCII case ignored with fold).
bool ends_in(const std::string &headword, const std::string &tail, bool fold)
{
    // The tail begins with a space. For " off", "take off" has its first space at 8 - 4 = 4 and
    // passes; "take it off" would need it at 11 - 4 = 7 but has it at 4, so it fails.
    if (headword.size() <= tail.size())
        return false;
    std::size_t head = headword.size() - tail.size();
    if (headword.find(' ') != head)
        return false;
    for (std::size_t i = 0; i < tail.size(); i++) {
        unsigned char a = headword[head + i], b = tail[i];
        if (fold ? ascii_lower(a) != ascii_lower(b) : a != b)
            return false;
    }
    return true;
}

Entry entry_of(const yrdic_record &r, const std::string &tail)
{
    return Entry{r.candidate + tail, r.headword, r.definition, r.kind, r.reached, r.rule ? r.rule : "", r.cut};
}

// The entries whose headword is word as the dictionary compares, whole, at most max.
Outcome exact_entries(yrdic_engine *engine, const std::string &word, int max, std::vector<Entry> &out)
{
    yrdic_options options{};
    options.mode = YRDIC_EXACT;
    options.maxEntries = max;
    const yrdic_record *records = nullptr;
    int count = 0;
    int code = yrdic_lookup(engine, word.c_str(), &options, &records, &count);
    for (int i = 0; i < count && int(out.size()) < max; i++)
        out.push_back(entry_of(records[i], ""));
    return outcome_of(code);
}

unsigned add_flags(const DbSettings &settings)
{
    return settings.inflect ? YRDIC_INFLECT : 0;
}

class EngineBackend : public Backend {
public:
    explicit EngineBackend(int check_ms) : check_ms_(check_ms) {}

    Outcome exact(const Database &db, const std::string &word, int max, std::vector<Entry> &out) override
    {
        Outcome failure = Outcome::unusable;
        yrdic_engine *engine = engine_for(db, failure);
        if (!engine)
            return failure;
        Outcome outcome = exact_entries(engine, word, max, out);
        if (outcome == Outcome::stale || outcome == Outcome::unusable)
            out.clear();
        return outcome;
    }

    Outcome lookup(const Database &db, const std::string &word, bool inflect, int max,
                   std::vector<Entry> &out) override
    {
        Outcome failure = Outcome::unusable;
        yrdic_engine *engine = engine_for(db, failure);
        if (!engine)
            return failure;
        // First the entries of the word's own headword. The strategy finds them
        // itself for a word of ASCII letters (reached by the word); a Japanese word
        // also reaches the shorter headwords it begins with (日本 for 日本語), so
        // its own come from an exact look-up, and none that the word reached.
        bool japanese = false;
        for (unsigned char c : word)
            japanese = japanese || c >= 0x80;
        Outcome outcome = japanese ? exact_entries(engine, word, max, out) : Outcome::not_found;
        if (outcome == Outcome::stale || outcome == Outcome::unusable) {
            out.clear();
            return outcome;
        }
        std::set<std::pair<std::string, std::string>> seen;
        for (const Entry &e : out)
            seen.emplace(e.headword, e.definition);

        // Then what the look-up reaches from the word: case variants, base forms,
        // redirects, a trimmed period. A phrase ("take off", as MATCH lists it) is
        // its first word followed by the text after it: the look-up finds the phrase
        // entries of the first word (and of its base forms) whose next word begins
        // so, and those whose headword ends in the same words are kept.
        yrdic_options options{};
        options.mode = YRDIC_FULL;
        options.noInflect = !inflect;
        options.maxEntries = max;
        std::size_t space = word.find(' ');
        std::string first = word.substr(0, space), tail, next;
        if (space != std::string::npos) {
            tail = word.substr(space);
            next = word.substr(word.find_first_not_of(' ', space));
            next = next.substr(0, next.find(' '));
            options.following = next.c_str();
            options.matchPhrases = 1;
        }
        bool fold = folds_case(db.settings.type);
        const yrdic_record *records = nullptr;
        int count = 0;
        int code = yrdic_lookup(engine, first.c_str(), &options, &records, &count);
        std::size_t own = out.size(); // where the entries reached by the word itself go
        for (int i = 0; i < count && int(out.size()) < max; i++) {
            const yrdic_record &r = records[i];
            bool by_word = r.reached == YRDIC_BY_WORD && tail.empty();
            if ((r.kind != YRDIC_ENTRY && r.kind != YRDIC_REDIRECTED) || (by_word && japanese))
                continue;
            std::string headword = r.headword;
            if (space != std::string::npos && !ends_in(headword, tail, fold))
                continue;
            if (!seen.emplace(headword, r.definition).second)
                continue;
            Entry entry = entry_of(r, tail);
            // A phrase reached from its own first word is the word's own headword.
            if (!tail.empty() && r.reached == YRDIC_BY_PHRASE && r.candidate == first) {
                entry.reached = YRDIC_BY_WORD;
                by_word = true;
            }
            // The strategy gives the word's own entries that it did not reach after the rest.
            if (by_word)
                out.insert(out.begin() + std::ptrdiff_t(own++), std::move(entry));
            else
                out.push_back(std::move(entry));
        }
        if (code == YRDIC_NOT_FOUND && !out.empty())
            code = YRDIC_OK;
        outcome = outcome_of(code);
        if (outcome == Outcome::found && out.empty())
            outcome = Outcome::not_found;
        if (outcome == Outcome::stale || outcome == Outcome::unusable)
            out.clear();
        return outcome;
    }

    Outcome longest(const Database &db, const std::string &text, int max, std::vector<Entry> &out,
                    std::size_t &matched) override
    {
        matched = 0;
        Outcome failure = Outcome::unusable;
        yrdic_engine *engine = engine_for(db, failure);
        if (!engine)
            return failure;
        yrdic_options options{};
        options.maxEntries = max;
        const yrdic_record *records = nullptr;
        int count = 0;
        int code = yrdic_longest(engine, text.c_str(), &options, &records, &count, &matched);
        Outcome outcome = outcome_of(code);
        if (outcome == Outcome::stale || outcome == Outcome::unusable) {
            matched = 0;
            return outcome;
        }
        for (int i = 0; i < count && int(out.size()) < max; i++)
            out.push_back(entry_of(records[i], ""));
        return outcome;
    }

    Outcome list(const Database &db, const std::string &prefix, int max, std::vector<std::string> &out) override
    {
        Outcome failure = Outcome::unusable;
        yrdic_engine *engine = engine_for(db, failure);
        if (!engine)
            return failure;
        const yrdic_record *records = nullptr;
        int count = 0;
        // Dictionary 0 is the only one: engine_for adds a single dictionary to each engine.
        int code = yrdic_list(engine, 0, prefix.c_str(), max, &records, &count);
        Outcome outcome = outcome_of(code);
        if (outcome == Outcome::stale || outcome == Outcome::unusable)
            return outcome;
        for (int i = 0; i < count; i++)
            out.push_back(records[i].headword);
        return outcome;
    }

    Outcome each_headword(const Database &db, const std::function<bool(std::string_view)> &visit) override
    {
        Outcome failure = Outcome::unusable;
        yrdic_engine *engine = engine_for(db, failure);
        if (!engine)
            return failure;
        // A lambda without captures can serve as a C callback, so visit travels through the
        // context pointer. The sense is reversed: true from visit becomes 0, false becomes 1.
        auto call = [](void *context, const char *headword) -> int {
            return (*static_cast<const std::function<bool(std::string_view)> *>(context))(headword) ? 0 : 1;
        };
        return outcome_of(yrdic_each_headword(engine, 0, call, const_cast<void *>(static_cast<const void *>(&visit))));
    }

    Outcome prepare(const DbSettings &settings, bool build, bool force, IndexInfo &info, std::string &message,
                    const Progress &progress) override
    {
        EnginePtr engine(yrdic_open(YRDIC_UTF8 | (yrdic_locale_is_japanese() ? 0u : (unsigned)YRDIC_ENGLISH)));
        if (!engine) {
            message = "out of memory";
            return Outcome::unusable;
        }
        int code = force ? YRDIC_INDEX_STALE : yrdic_add(engine.get(), settings.path.c_str(), settings.type, add_flags(settings));
        if (outcome_of(code) == Outcome::stale) {
            if (!build) {
                message = message_of(engine.get(), code) + " (run without --no-build to build it)";
                return Outcome::stale;
            }
            auto step = [](void *context, int percent, int) -> int {
                const Progress &p = *static_cast<const Progress *>(context);
                return p && p(percent) ? 1 : 0;
            };
            int errors = 0;
            code = yrdic_build(engine.get(), settings.path.c_str(), nullptr, settings.type, step,
                               const_cast<void *>(static_cast<const void *>(&progress)), &errors);
            if (outcome_of(code) != Outcome::found) {
                message = message_of(engine.get(), code);
                return Outcome::unusable;
            }
            code = yrdic_add(engine.get(), settings.path.c_str(), settings.type, add_flags(settings));
        }
        if (code != YRDIC_OK) {
            message = message_of(engine.get(), code);
            return outcome_of(code) == Outcome::stale ? Outcome::stale : Outcome::unusable;
        }
        yrdic_dict_info dict{};
        yrdic_dict(engine.get(), 0, &dict);
        info.blocks = dict.blocks;
        info.index_time = dict.indexTime;
        return Outcome::found;
    }

private:
    struct Opened {
        DbSettings settings;
        std::uint64_t generation = 0;
        EnginePtr engine;
    };

    // The engine of db at its current generation, opened now if need be; null
    // with failure set when the database cannot be opened.
    yrdic_engine *engine_for(const Database &db, Outcome &failure)
    {
        std::uint64_t generation = db.generation();
        Opened &opened = open_[db.settings.name];
        if (opened.engine && opened.generation == generation && opened.settings == db.settings)
            return opened.engine.get();
        opened.engine.reset(yrdic_open(YRDIC_UTF8 | (yrdic_locale_is_japanese() ? 0u : (unsigned)YRDIC_ENGLISH)));
        opened.settings = db.settings;
        opened.generation = generation;
        if (!opened.engine) {
            failure = Outcome::unusable;
            return nullptr;
        }
        yrdic_set_check_interval(opened.engine.get(), check_ms_);
        // By its full path the engine finds the dictionary without a look at the
        // working directory on every look-up.
        std::error_code ec;
        std::string path = std::filesystem::absolute(db.settings.path, ec).string();
        if (ec)
            path = db.settings.path;
        int code = yrdic_add(opened.engine.get(), path.c_str(), db.settings.type, add_flags(db.settings));
        if (code != YRDIC_OK) {
            opened.engine.reset();
            failure = outcome_of(code) == Outcome::stale ? Outcome::stale : Outcome::unusable;
            return nullptr;
        }
        return opened.engine.get();
    }

    std::unordered_map<std::string, Opened> open_;
    int check_ms_;
};

} // namespace

BackendFactory engine_backends(int check_ms)
{
    return [check_ms] { return std::unique_ptr<Backend>(new EngineBackend(check_ms)); };
}

} // namespace yrserve
