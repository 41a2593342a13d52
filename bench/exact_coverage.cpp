// How many of a dictionary's headwords each look-up finds as themselves:
// DicStart's strategy (YRDIC_CLASSIC), the same over the whole index
// (YRDIC_FULL) and the exact look-up (YRDIC_EXACT), each headword of the
// dictionary looked up once, and the time each took for all of them.
//
//   exact_coverage DICT...
//
// Each DICT needs its index (its type is the index's). A headword counts as
// found when a record's headword field, cut as the index builder cuts it,
// equals it under the type's comparison; for the exact look-up the records
// that are not such are counted as well ("others").
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "index/sort_rules.h"
#include "wstr.h"
#include "yrdic_engine.h"

namespace {

std::string builder_headword(int type, const std::string &field)
{
    // A space after the mark: a field may begin with a digit.
    std::string line = (type == 'E' || type == 'F' ? "\x81\xA1 " : "") + field;
    std::vector<char> headword(line.size() + 1);
    int sortLength;
    line_headword(type, line.c_str(), headword.data(), &sortLength);
    return headword.data();
}

bool same(int type, const std::string &a, const std::string &b)
{
    return (type == 'F' || type == 'P' ? strcmp(a.c_str(), b.c_str()) : sjis_stricmp(a.c_str(), b.c_str())) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fputs("usage: exact_coverage DICT...\n", stderr);
        return 2;
    }
    for (int a = 1; a < argc; a++) {
        yrdic_engine *engine = yrdic_open(0);
        if (yrdic_add(engine, argv[a], 0, 0) != YRDIC_OK) {
            fprintf(stderr, "exact_coverage: %s: %s\n", argv[a], yrdic_code_name(yrdic_errcode(engine)));
            return 1;
        }
        yrdic_dict_info info;
        yrdic_dict(engine, 0, &info);
        std::vector<std::string> headwords;
        std::set<std::string> seen;
        auto visit = [](void *context, const char *headword) {
            static_cast<std::vector<std::string> *>(context)->push_back(headword);
            return 0;
        };
        std::vector<std::string> all;
        yrdic_each_headword(engine, 0, visit, &all);
        for (const std::string &h : all)
            if (seen.insert(h).second)
                headwords.push_back(h);
        printf("%s (type %c, %u blocks): %zu headwords\n", argv[a], info.dictType, info.blocks,
               headwords.size());
        for (int mode : {YRDIC_CLASSIC, YRDIC_FULL, YRDIC_EXACT}) {
            size_t found = 0, others = 0;
            unsigned cuts = 0;
            yrdic_options options = {};
            options.mode = mode;
            const auto start = std::chrono::steady_clock::now();
            for (const std::string &h : headwords) {
                const yrdic_record *records;
                int count;
                yrdic_lookup(engine, h.c_str(), &options, &records, &count);
                cuts |= yrdic_cuts(engine);
                bool hit = false;
                for (int i = 0; i < count; i++) {
                    const bool own = same(info.dictType, builder_headword(info.dictType, records[i].headword), h);
                    hit |= own;
                    others += !own;
                }
                found += hit;
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            printf("  %-8s found %zu (%.2f%%)%s, %.2f us a word, cuts 0x%x\n",
                   mode == YRDIC_CLASSIC ? "classic" : mode == YRDIC_FULL ? "full" : "exact", found,
                   100.0 * (double)found / (double)headwords.size(),
                   mode == YRDIC_EXACT ? (", others " + std::to_string(others)).c_str() : "",
                   1e6 * seconds / (double)headwords.size(), cuts);
        }
        yrdic_close(engine);
    }
    return 0;
}
