// The JSON API of the HTTP listener: a request target in, a status and a
// JSON body out. The answers are made on a worker thread from what that
// worker's dictionaries give (ApiDictionaries); nothing here touches a socket.
#ifndef YRDIC_HTTP_API_H
#define YRDIC_HTTP_API_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One database as the API names it; never a file path.
struct ApiDict {
    std::string name;
    std::string description;
    char type = 'E';
    bool inflect = false;
    unsigned long blocks = 0;
};

struct ApiLookup {
    std::string word;       // UTF-8
    std::string following;  // UTF-8; may be empty
    std::vector<int> dicts; // numbers in ApiDictionaries::dicts(); empty: all
    bool phrases = false;
    bool prefix = false;
    bool exact = false;     // DEFINE's entries: the word's own headword's, then those it reaches
    int maxEntries = 0;     // 0: the engine's default
};

struct ApiRecord {
    int dict = 0;           // a number in ApiDictionaries::dicts()
    int kind = 0;           // yrdic_kind
    std::string candidate, headword, definition;
    unsigned cut = 0;       // YRDIC_CUT_* flags
    int reached = 0;        // yrdic_reach
    std::string rule = {};  // the rule that gave the candidate; "" for none
};

struct ApiMatch {
    int dict = 0;
    std::string headword;
};

// What a call of ApiDictionaries gave: a yrdic_code, and for a failure the
// number of the database it concerns (-1: none in particular). No engine
// message: those name files, which the API never shows.
struct ApiOutcome {
    ApiOutcome(int code = 0, int dict = -1, std::string problem = {})
        : code(code), dict(dict), problem(std::move(problem))
    {
    }
    int code;
    int dict;
    std::string problem; // a pattern that cannot be used: why (the answer is 400)
};

// The dictionaries as one worker holds them. A call may be slow (it reads
// the dictionary files) and runs on the worker's thread only.
class ApiDictionaries {
public:
    virtual ~ApiDictionaries() = default;
    virtual const std::vector<ApiDict> &dicts() const = 0;
    // The strategy of a DicStart look-up; records in the order of its result text.
    virtual ApiOutcome lookup(const ApiLookup &query, std::vector<ApiRecord> &records) = 0;
    // The longest start of text that a chosen database holds as a headword, as
    // it stands or as the dictionary form of a Japanese conjugation: the entries
    // of each database that holds a start that long, in the order of dicts
    // (empty: all), and in matched its length in bytes of text (0: none held).
    virtual ApiOutcome longest(const std::string &text, const std::vector<int> &dicts,
                               std::vector<ApiRecord> &records, std::size_t &matched) = 0;
    // Headwords for word by strategy (a name of the DICT side's SHOW STRAT).
    virtual ApiOutcome match(const std::string &word, const std::string &strategy,
                             const std::vector<int> &dicts, std::vector<ApiMatch> &matches) = 0;
    virtual bool has_strategy(const std::string &strategy) const = 0;
};

struct ApiAnswer {
    unsigned status = 200;
    std::string body;        // JSON, UTF-8
    bool retry = false;      // a 503 that is over once a rebuild ends
};

// Answers a GET of target (its path begins with "/api/"): /api/lookup,
// /api/match, /api/dicts, /api/longest. Errors are JSON objects
// {"error": text, "status": n}: 400 for a bad or missing parameter, 404 for
// an unknown path or dictionary, 413 for too many or too long parameters,
// 503 while a dictionary cannot be used.
ApiAnswer answer_api(std::string_view target, ApiDictionaries &dicts);

// The JSON error body that every failure of the HTTP side sends.
std::string api_error_body(unsigned status, std::string_view message);

#endif
