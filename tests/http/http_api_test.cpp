// The JSON API over a stand-in for a worker's dictionaries: what reaches the
// look-up, how outcomes become statuses, and what /api/longest answers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "http_api.h"
#include "yrdic_engine.h"

namespace {

using nlohmann::json;

// Headwords per dictionary; a look-up finds the word's headwords, and the
// longest start of a text beginning with 食べた is that of 食べる, as the
// engine undoes the conjugation.
class Stand : public ApiDictionaries {
public:
    std::vector<ApiDict> all{{"eiwa", "English", 'E', true, 3}, {"waei", "Japanese", 'P', false, 2}};
    std::vector<std::vector<std::string>> headwords{{"take", "take off"}, {u8"日本", u8"本"}};
    std::vector<ApiLookup> seen;
    std::vector<std::pair<std::string, std::vector<int>>> texts; // what longest() was asked
    ApiOutcome outcome;

    const std::vector<ApiDict> &dicts() const override { return all; }

    ApiOutcome lookup(const ApiLookup &q, std::vector<ApiRecord> &records) override
    {
        seen.push_back(q);
        std::vector<int> order = q.dicts;
        if (order.empty())
            order = {0, 1};
        for (int d : order)
            for (const auto &h : headwords[d]) {
                bool hit = h.substr(0, h.find(' ')) == q.word;
                if (hit && h.find(' ') != std::string::npos) // a phrase, as the engine says it reached one
                    records.push_back({d, YRDIC_ENTRY, q.word, h, "<b>" + h + "</b>",
                                       YRDIC_CUT_DEFINITION | YRDIC_CUT_MAX, YRDIC_BY_PHRASE, "-s"});
                else if (hit)
                    records.push_back({d, YRDIC_ENTRY, q.word, h, "<b>" + h + "</b>"});
            }
        return outcome;
    }

    ApiOutcome longest(const std::string &text, const std::vector<int> &dicts, std::vector<ApiRecord> &records,
                       std::size_t &matched) override
    {
        texts.emplace_back(text, dicts);
        matched = 0;
        if (text.rfind(u8"食べた", 0) == 0) {
            records.push_back({1, YRDIC_ENTRY, u8"食べる", u8"食べる", "eat", 0, YRDIC_BY_BASE_FORM, u8"た"});
            matched = std::string(u8"食べた").size();
        }
        return outcome;
    }

    ApiOutcome match(const std::string &word, const std::string &, const std::vector<int> &,
                     std::vector<ApiMatch> &matches) override
    {
        matches.push_back({1, word});
        return outcome;
    }

    bool has_strategy(const std::string &s) const override { return s == "exact" || s == "lev"; }
};

json body(const ApiAnswer &a)
{
    return json::parse(a.body);
}

std::string percent(const std::string &text)
{
    std::string encoded;
    // The unsigned type keeps a byte above 0x7F from being widened as a negative number, which
    // %02X would print with more than two digits. The buffer holds the percent sign, two digits
    // and the ending null.
    for (unsigned char c : text) {
        char hex[4];
        snprintf(hex, sizeof hex, "%%%02X", c);
        encoded += hex;
    }
    return encoded;
}

TEST(Api, LookupPassesTheQueryOn)
{
    Stand s;
    ApiAnswer a = answer_api("/api/lookup?word=take&following=off&dict=waei&dict=eiwa&dict=waei&phrases=1&max=7", s);
    ASSERT_EQ(a.status, 200u) << a.body;
    ASSERT_EQ(s.seen.size(), 1u);
    const ApiLookup &q = s.seen[0];
    EXPECT_EQ(q.word, "take");
    EXPECT_EQ(q.following, "off");
    EXPECT_EQ(q.dicts, (std::vector<int>{1, 0}));
    EXPECT_TRUE(q.phrases);
    EXPECT_FALSE(q.prefix);
    EXPECT_EQ(q.maxEntries, 7);
    json expected = json::parse(R"({"word":"take","records":[
        {"dict":"eiwa","kind":"entry","candidate":"take","headword":"take","definition":"<b>take</b>",
         "reached":"word","rule":"","cut":[]},
        {"dict":"eiwa","kind":"entry","candidate":"take","headword":"take off","definition":"<b>take off</b>",
         "reached":"phrase","rule":"-s","cut":["definition","max"]}]})");
    EXPECT_EQ(body(a), expected);
}

TEST(Api, BadRequests)
{
    struct Case {
        const char *target;
        unsigned status;
    } cases[] = {
        {"/api/lookup", 400},
        {"/api/lookup?word=", 400},
        {"/api/lookup?word=a&word=b", 400},
        {"/api/lookup?word=a&phrases=yes", 400},
        {"/api/lookup?word=a&prefix=2", 400},
        {"/api/lookup?word=a&max=0", 400},
        {"/api/lookup?word=a&max=1001", 400},
        {"/api/lookup?word=a&max=-1", 400},
        {"/api/lookup?word=a&max=99999999999", 400},
        {"/api/lookup?word=%FF", 400},
        {"/api/lookup?word=a&dict=eiwa&dict=nothing", 404},
        {"/api/match?word=a&strategy=soundex", 400},
        {"/api/match?strategy=lev", 400},
        {"/api/longest", 400},
        {"/api/longest?text=x&dict=nothing", 404},
        {"/api/unknown", 404},
        {"/api/lookup?word=a&p1&p2&p3&p4&p5&p6&p7&p8&p9&p10&p11&p12&p13&p14&p15&p16&p17&p18&p19&p20&p21&p22"
         "&p23&p24&p25&p26&p27&p28&p29&p30&p31&p32",
         413},
    };
    // The last target carries 33 parameters, word and p1 to p32, and is refused for their number
    // with 413, not 400. Each target gets its own Stand, so that seen tells of this request alone.
    for (const auto &c : cases) {
        Stand s;
        ApiAnswer a = answer_api(c.target, s);
        EXPECT_EQ(a.status, c.status) << c.target;
        json b = body(a);
        EXPECT_EQ(b["status"], c.status) << c.target;
        EXPECT_TRUE(b["error"].is_string()) << c.target;
        EXPECT_TRUE(s.seen.empty()) << c.target << ": looked up despite the error";
    }
    Stand s;
    EXPECT_EQ(answer_api("/api/lookup?word=a&" + std::string(2000, 'x') + "=1", s).status, 200u)
        << "a long name of an unknown parameter is no value";
    // A value is held to a length where an unknown name is not: 1025 bytes of word are too large.
    EXPECT_EQ(answer_api("/api/lookup?word=" + std::string(1025, 'a'), s).status, 413u);
}

TEST(Api, OutcomesBecomeStatuses)
{
    struct Case {
        int code;
        unsigned status;
        bool retry;
    } cases[] = {
        {YRDIC_OK, 200, false},           {YRDIC_NOT_FOUND, 200, false},   {YRDIC_INDEX_STALE, 503, true},
        {YRDIC_INDEX_MISSING, 503, false}, {YRDIC_UNUSABLE, 503, false},   {YRDIC_BAD_ENCODING, 200, false},
        {YRDIC_MISUSE, 400, false},
    };
    for (const auto &c : cases)
        for (const char *target : {"/api/lookup?word=take", "/api/longest?text=take", "/api/match?word=take"}) {
            Stand s;
            s.outcome = {c.code, 1};
            ApiAnswer a = answer_api(target, s);
            EXPECT_EQ(a.status, c.status) << target << " " << c.code;
            EXPECT_EQ(a.retry, c.retry) << target << " " << c.code;
            if (c.status == 503) {
                EXPECT_NE(body(a)["error"].get<std::string>().find("waei"), std::string::npos) << a.body;
            }
        }
}

TEST(Api, LongestAnswersWithTheStartAsTheTextWritesIt)
{
    Stand s;
    ApiAnswer a = answer_api("/api/longest?text=" + percent(u8"食べたい") + "&dict=waei&dict=eiwa", s);
    ASSERT_EQ(a.status, 200u) << a.body;
    ASSERT_EQ(s.texts.size(), 1u);
    EXPECT_EQ(s.texts[0].first, u8"食べたい");
    EXPECT_EQ(s.texts[0].second, (std::vector<int>{1, 0}));
    EXPECT_TRUE(s.seen.empty()) << "looked up start by start";
    json expected = json::parse(u8R"({"text":"食べたい","match":"食べた","records":[
        {"dict":"waei","kind":"entry","candidate":"食べる","headword":"食べる","definition":"eat",
         "reached":"base","rule":"た","cut":[]}]})");
    EXPECT_EQ(body(a), expected);
    EXPECT_EQ(body(answer_api("/api/longest?text=" + percent(u8"を"), s)),
              json::parse(u8R"({"text":"を","match":"","records":[]})"));
}

TEST(Api, DictsNameNoFiles)
{
    Stand s;
    json expected = json::parse(R"({"dicts":[
        {"name":"eiwa","description":"English","type":"E","inflect":true,"blocks":3},
        {"name":"waei","description":"Japanese","type":"P","inflect":false,"blocks":2}]})");
    // The whole answer is compared, so a member added to a dictionary's description, such as a
    // path, would fail here.
    EXPECT_EQ(body(answer_api("/api/dicts", s)), expected);
    json m = body(answer_api("/api/match?word=go&strategy=lev", s));
    EXPECT_EQ(m, json::parse(R"({"word":"go","strategy":"lev","matches":[{"dict":"waei","headword":"go"}]})"));
}

} // namespace
