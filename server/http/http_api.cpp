#include "http_api.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "http_query.h"
#include "yrdic_engine.h"

using json = nlohmann::ordered_json;

namespace {

// The highest max that /api/lookup takes: max=1000 is passed on, while max=1001 gets a 400 instead
// of being cut down.
constexpr int mostEntries = 1000;

std::string dump(const json &value)
{
    // A definition with bytes that are not UTF-8 shows U+FFFD instead of failing the answer.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

ApiAnswer error(unsigned status, std::string_view message)
{
    ApiAnswer answer;
    answer.status = status;
    answer.body = api_error_body(status, message);
    return answer;
}


// The parameters of one request, checked as they are read; the first
// problem found becomes the answer.
class Params {
public:
    Params(const std::vector<QueryParam> &params, ApiDictionaries &dicts) : params_(params), dicts_(dicts) {}

    std::optional<ApiAnswer> failure;

    // A parameter given at most once; required ones must be there and not empty.
    std::string text(const char *name, bool required)
    {
        const std::string *found = nullptr;
        for (const auto &p : params_) {
            if (p.first != name)
                continue;
            // A repeated name is a failure even if both values are equal; reading goes on, since
            // the caller tests failure only after all its parameters.
            if (found)
                fail(400, std::string(name) + " is given more than once");
            found = &p.second;
        }
        if (required && (!found || found->empty()))
            fail(400, std::string("the parameter ") + name + " is missing");
        return found ? *found : std::string();
    }

    // Absent, empty and "0" all mean false and "1" means true; any other value, such as "true" or
    // "01", is a 400.
    bool flag(const char *name)
    {
        std::string value = text(name, false);
        if (value.empty() || value == "0")
            return false;
        if (value == "1")
            return true;
        fail(400, std::string(name) + " must be 0 or 1");
        return false;
    }

    int number(const char *name, int low, int high)
    {
        std::string value = text(name, false);
        // An absent or empty parameter gives 0 without the range check, so 0 can mean "not given"
        // although low is 1; an explicit "0" is still refused.
        if (value.empty())
            return 0;
        int n = 0;
        // At most nine digits are let through, so the largest value, 999999999, fits an int and
        // std::stoi cannot throw. A sign or a space is not a digit, so "+5" and "-1" are refused
        // as well.
        bool digits = value.size() <= 9 && std::all_of(value.begin(), value.end(), [](char c) {
                          return c >= '0' && c <= '9';
                      });
        if (digits)
            n = std::stoi(value);
        if (!digits || n < low || n > high)
            fail(400, std::string(name) + " must be a number from " + std::to_string(low) + " to " +
                          std::to_string(high));
        return n;
    }

    // The dict parameters as database numbers, each once, in the order given.
    std::vector<int> dict_list()
    {
        // With databases a and b, "dict=b&dict=a&dict=b" gives {1, 0}. No dict parameter gives an
        // empty list, which the dictionaries take as all of them.
        std::vector<int> chosen;
        const auto &all = dicts_.dicts();
        for (const auto &p : params_) {
            if (p.first != "dict")
                continue;
            auto it = std::find_if(all.begin(), all.end(), [&](const ApiDict &d) { return d.name == p.second; });
            // The first unknown name ends the search, and it is a 404 where the other parameter
            // problems are 400. The partly filled list is not used, because the handlers return
            // the failure first.
            if (it == all.end()) {
                fail(404, "no dictionary is named " + p.second);
                break;
            }
            int n = static_cast<int>(it - all.begin());
            if (std::find(chosen.begin(), chosen.end(), n) == chosen.end())
                chosen.push_back(n);
        }
        return chosen;
    }

private:
    // Keeps only the first failure, so the order in which a handler reads its parameters decides
    // which message the client gets.
    void fail(unsigned status, const std::string &message)
    {
        if (!failure)
            failure = error(status, message);
    }

    const std::vector<QueryParam> &params_;
    ApiDictionaries &dicts_;
};

std::optional<ApiAnswer> outcome_failure(const ApiOutcome &outcome, ApiDictionaries &dicts)
{
    if (!outcome.problem.empty())
        return error(400, "invalid regular expression: " + outcome.problem);
    // A word with a character that Shift-JIS lacks is in no dictionary: not found, not refused.
    if (outcome.code == YRDIC_OK || outcome.code == YRDIC_NOT_FOUND || outcome.code == YRDIC_BAD_ENCODING)
        return std::nullopt;
    const auto &all = dicts.dicts();
    std::string name = outcome.dict >= 0 && outcome.dict < static_cast<int>(all.size())
                           ? all[outcome.dict].name
                           : std::string("a dictionary");
    if (outcome.code == YRDIC_MISUSE)
        return error(400, "the word cannot be looked up (too long?)");
    // The engine's own message names the file; the answer names only the database.
    ApiAnswer answer = error(503, outcome.code == YRDIC_INDEX_STALE
                                      ? name + " is being rebuilt"
                                      : name + " cannot be used now (" + yrdic_code_name(outcome.code) + ")");
    answer.retry = outcome.code == YRDIC_INDEX_STALE;
    return answer;
}

// The names of the limits in a record's cut flags, in the flags' order.
json cut_names(unsigned cut)
{
    json list = json::array();
    for (unsigned flag = 1; flag <= YRDIC_CUT_MAX; flag <<= 1)
        if (cut & flag)
            list.push_back(yrdic_cut_name(flag));
    return list;
}

json records_json(const std::vector<ApiRecord> &records, ApiDictionaries &dicts)
{
    json list = json::array();
    for (const auto &r : records)
        list.push_back({{"dict", dicts.dicts()[r.dict].name},
                        {"kind", yrdic_kind_name(r.kind)},
                        {"candidate", r.candidate},
                        {"headword", r.headword},
                        {"definition", r.definition},
                        {"reached", yrdic_reach_name(r.reached)},
                        {"rule", r.rule},
                        {"cut", cut_names(r.cut)}});
    return list;
}

ApiAnswer ok(const json &body)
{
    ApiAnswer answer;
    answer.body = dump(body);
    return answer;
}

ApiAnswer api_lookup(Params &p, ApiDictionaries &dicts)
{
    ApiLookup query;
    query.word = p.text("word", true);
    query.following = p.text("following", false);
    query.dicts = p.dict_list();
    query.phrases = p.flag("phrases");
    query.prefix = p.flag("prefix");
    query.exact = p.flag("exact");
    query.maxEntries = p.number("max", 1, mostEntries);
    if (p.failure)
        return *p.failure;
    std::vector<ApiRecord> records;
    if (auto failure = outcome_failure(dicts.lookup(query, records), dicts))
        return *failure;
    return ok({{"word", query.word}, {"records", records_json(records, dicts)}});
}

ApiAnswer api_match(Params &p, ApiDictionaries &dicts)
{
    std::string word = p.text("word", true);
    std::string strategy = p.text("strategy", false);
    std::vector<int> chosen = p.dict_list();
    if (p.failure)
        return *p.failure;
    // The default is filled in before the check and is also what the answer shows, so the client
    // sees "exact" when it named no strategy.
    if (strategy.empty())
        strategy = "exact";
    if (!dicts.has_strategy(strategy))
        return error(400, "no strategy is named " + strategy);
    std::vector<ApiMatch> matches;
    if (auto failure = outcome_failure(dicts.match(word, strategy, chosen, matches), dicts))
        return *failure;
    json list = json::array();
    for (const auto &m : matches)
        list.push_back({{"dict", dicts.dicts()[m.dict].name}, {"headword", m.headword}});
    return ok({{"word", word}, {"strategy", strategy}, {"matches", list}});
}

ApiAnswer api_dicts(ApiDictionaries &dicts)
{
    json list = json::array();
    for (const auto &d : dicts.dicts())
        list.push_back({{"name", d.name},
                        {"description", d.description},
                        {"type", std::string(1, d.type)},
                        {"inflect", d.inflect},
                        {"blocks", d.blocks}});
    return ok({{"dicts", list}});
}

// The longest start of the text that some chosen database holds as a
// headword or as a conjugation's dictionary form; match is that start as the
// text writes it (食べた for 食べる).
ApiAnswer api_longest(Params &p, ApiDictionaries &dicts)
{
    std::string text = p.text("text", true);
    std::vector<int> chosen = p.dict_list();
    if (p.failure)
        return *p.failure;
    std::vector<ApiRecord> records;
    std::size_t matched = 0;
    if (auto failure = outcome_failure(dicts.longest(text, chosen, records, matched), dicts))
        return *failure;
    return ok({{"text", text}, {"match", text.substr(0, std::min(matched, text.size()))},
               {"records", records_json(records, dicts)}});
}

} // namespace

std::string api_error_body(unsigned status, std::string_view message)
{
    return dump({{"error", std::string(message)}, {"status", status}});
}

ApiAnswer answer_api(std::string_view target, ApiDictionaries &dicts)
{
    // Parsing comes before the path is compared, so an oversized or malformed query gets 413 or
    // 400 even under an unknown path.
    ParsedTarget parsed = parse_target(target);
    if (parsed.error == QueryError::too_large)
        return error(413, "too many parameters, or a parameter too long");
    if (parsed.error == QueryError::malformed)
        return error(400, "the query is not well-formed UTF-8 in percent encoding");
    // Params keeps references to the parsed parameters, so parsed must live until the handler
    // returns.
    Params params(parsed.params, dicts);
    if (parsed.path == "/api/lookup")
        return api_lookup(params, dicts);
    if (parsed.path == "/api/match")
        return api_match(params, dicts);
    if (parsed.path == "/api/dicts")
        return api_dicts(dicts);
    if (parsed.path == "/api/longest")
        return api_longest(params, dicts);
    return error(404, "no such API: " + parsed.path);
}
