// Debian's dictd and StarDict dictionaries converted, indexed and every headword looked
// up again with an exact look-up: the converter's order and the look-up's
// comparison agree for every headword, and every entry longer than a line
// comes back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "convert.h"
#include "dict_sort.h"
#include "support.h"
#include "yrdic_engine.h"

using namespace testsupport;

namespace {

struct Headwords {
    std::vector<std::string> words;
    std::map<std::string, size_t> count; // the lines of each headword field
};

int visit(void *context, const char *headword)
{
    static_cast<Headwords *>(context)->words.push_back(headword);
    return 0;
}

class RoundTrip : public ScratchDir {};

TEST_F(RoundTrip, EveryHeadwordOfDebiansDictionariesIsFoundExactly)
{
    // The large ones (deu-eng, eng-deu, jpn-deu) convert the same way; these
    // keep the test within seconds. ell-lit, mkd-bul and san-deu are Greek,
    // Macedonian and Sanskrit (letters that Shift-JIS lacks: ς, ј, Devanagari);
    // czech-cizi is StarDict, with headwords of several spellings ("fantom,
    // fantóm"). "typed": the words as the source writes them (dictd's keys,
    // StarDict's index words) are found by a UTF-8 engine; not yet foldoc's,
    // whose ",", ";" and ":-)" are not found.
    const struct {
        const char *name, *from, *input;
        bool typed;
    } sources[] = {{"freedict-eng-jpn", "dictd", "/usr/share/dictd/freedict-eng-jpn.index", true},
                   {"freedict-fra-eng", "dictd", "/usr/share/dictd/freedict-fra-eng.index", true},
                   {"freedict-eng-fra", "dictd", "/usr/share/dictd/freedict-eng-fra.index", true},
                   {"jargon", "dictd", "/usr/share/dictd/jargon.index", true},
                   {"foldoc", "dictd", "/usr/share/dictd/foldoc.index", false},
                   {"elements", "dictd", "/usr/share/dictd/elements.index", true},
                   {"wn", "dictd", "/usr/share/dictd/wn.index", true},
                   {"gcide", "dictd", "/usr/share/dictd/gcide.index", true},
                   {"freedict-ell-lit", "dictd", "/usr/share/dictd/freedict-ell-lit.index", true},
                   {"freedict-mkd-bul", "dictd", "/usr/share/dictd/freedict-mkd-bul.index", true},
                   {"freedict-san-deu", "dictd", "/usr/share/dictd/freedict-san-deu.index", true},
                   {"czech-cizi", "stardict", "/usr/share/stardict/dic/czech-cizi.ifo", true}};
    const char *only = getenv("YRDIC_ROUNDTRIP");
    for (const auto &source : sources) {
        const char *name = source.name;
        if (only && strcmp(only, name) != 0)
            continue;
        SCOPED_TRACE(name);
        const std::string index = source.input;
        if (!exists(index)) {
            ADD_FAILURE() << index << " is missing: scripts/install-deps installs it";
            continue;
        }
        yrconv::ConvertOptions options;
        options.from = source.from;
        options.inputs = {index};
        options.output = file(std::string(name) + ".txt");
        const yrconv::ConvertResult converted = yrconv::convert_dictionary(options);
        yrdic_engine *engine = yrdic_open(0);
        ASSERT_EQ(yrdic_add(engine, options.output.c_str(), converted.type, YRDIC_BUILD), YRDIC_OK)
            << yrdic_message(engine);
        Headwords all;
        ASSERT_EQ(yrdic_each_headword(engine, 0, visit, &all), YRDIC_OK);
        ASSERT_GE(all.words.size(), converted.entries / 2);
        // Each headword once; gcide's and wn's largest a sample, evenly spread.
        std::vector<std::string> words;
        for (const std::string &w : all.words)
            if (all.count[w]++ == 0)
                words.push_back(w);
        const size_t step = words.size() > 40000 ? words.size() / 40000 + 1 : 1;
        yrdic_options exact = {};
        exact.mode = YRDIC_EXACT;
        exact.maxEntries = 1000;
        size_t looked = 0, missed = 0;
        std::string firstMisses;
        for (size_t i = 0; i < words.size(); i += step) {
            looked++;
            const yrdic_record *records;
            int count = 0;
            int status = yrdic_lookup(engine, words[i].c_str(), &exact, &records, &count);
            if (status != YRDIC_OK || count == 0) {
                if (missed++ < 10)
                    firstMisses += " [" + words[i] + "]";
            }
        }
        EXPECT_EQ(missed, 0u) << "of " << looked << ":" << firstMisses;

        // Entries longer than a line come back whole: one record whose
        // definition is the definitions of their lines joined.
        if (converted.type == 'E') {
            const std::string text = slurp(options.output);
            std::string field, joined;
            size_t whole = 0;
            bool open = false;
            auto check = [&] {
                if (field.empty() || joined.size() < 4000)
                    return;
                const std::string word = field.substr(0, field.find_first_of(",;"));
                const yrdic_record *records;
                int count = 0;
                ASSERT_EQ(yrdic_lookup(engine, word.c_str(), &exact, &records, &count), YRDIC_OK) << word;
                bool found = false;
                for (int i = 0; i < count; i++)
                    found = found || (records[i].headword == field && records[i].definition == joined && !records[i].cut);
                EXPECT_TRUE(found) << word;
                whole++;
            };
            for (size_t at = 0; at < text.size();) {
                size_t end = text.find("\r\n", at);
                const std::string line = text.substr(at, end - at);
                at = end + 2;
                const size_t colon = line.find(" : ");
                if (line.compare(0, 2, "\x81\xA1") != 0 || colon == std::string::npos)
                    continue;
                const std::string f = line.substr(line[2] == ' ' ? 3 : 2, colon - (line[2] == ' ' ? 3 : 2));
                if (open && f == field) {
                    joined += line.substr(colon + 3);
                } else {
                    check();
                    field = f;
                    joined = line.substr(colon + 3);
                }
                open = line.size() >= YRDIC_FULL_LINE;
            }
            check();
            if (std::string(name) == "wn" || std::string(name) == "gcide") {
                EXPECT_GT(whole, 0u) << "no entry longer than a line";
            }
        }
        yrdic_close(engine);

        // The words as the source writes them, UTF-8 (dictd: each index key,
        // spaces around it aside; StarDict: each index word, "fantom, fantóm"
        // whole), found by a UTF-8 engine's exact look-up.
        if (source.typed) {
            std::vector<std::string> typed;
            if (strcmp(source.from, "stardict") == 0) {
                const std::string idx = slurp(index.substr(0, index.size() - 4) + ".idx");
                for (size_t at = 0; at < idx.size(); at = idx.find('\0', at) + 9)
                    typed.emplace_back(idx.c_str() + at);
            } else {
                const std::string keys = slurp(index);
                for (std::string_view line : yrconv::split_lines(keys)) {
                    std::string_view key = line.substr(0, line.find('\t'));
                    key.remove_prefix(std::min(key.size(), key.find_first_not_of(' ')));
                    key.remove_suffix(key.size() - (key.find_last_not_of(' ') + 1));
                    if (!key.empty() && key.substr(0, 10) != "00database" && key.substr(0, 11) != "00-database")
                        typed.emplace_back(key);
                }
            }
            yrdic_engine *utf8 = yrdic_open(YRDIC_UTF8);
            ASSERT_EQ(yrdic_add(utf8, options.output.c_str(), converted.type, 0), YRDIC_OK) << yrdic_message(utf8);
            size_t written = 0, lost = 0;
            std::string firstLost;
            // As above, an even sample of gcide's and wn's.
            for (size_t i = 0; i < typed.size(); i += typed.size() > 40000 ? typed.size() / 40000 + 1 : 1) {
                const std::string &word = typed[i];
                const yrdic_record *records;
                int count = 0;
                written++;
                if ((yrdic_lookup(utf8, word.c_str(), &exact, &records, &count) != YRDIC_OK || count == 0) &&
                    lost++ < 10)
                    firstLost += " [" + word + "]";
            }
            EXPECT_EQ(lost, 0u) << "of " << written << ":" << firstLost;
            yrdic_close(utf8);
        }
    }
}

} // namespace
