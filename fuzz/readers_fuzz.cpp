// The readers of yrdic convert on arbitrary files, and the layouts and the
// sort of what they read.
//
// Input: one byte that chooses the format, then the files, parted by the
// four bytes 00 FF 00 FF: tab, utf8 and edict read the first; dictd reads
// an index and its data (a third part, when there is one, is the data as
// .dict.dz instead); stardict reads .ifo, .idx, .dict and .syn.
// A reader either refuses its input with an InputError or gives entries
// whose lines, in every type, hold no line end, fit a dictionary's line,
// are no comment where an entry is meant, and sort into a permutation.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "dict_sort.h"
#include "fuzz_support.h"
#include "index/sort_rules.h"
#include "layout.h"
#include "source.h"
#include "whole_source.h"

namespace {

std::string dir;

void remove_dir() { (void)!system(("rm -rf '" + dir + "'").c_str()); }

std::string file(const char *name) { return dir + "/" + name; }

void put(const char *name, const std::string &bytes)
{
    FILE *f = fopen(file(name).c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f))
        fuzz_fail("cannot write a file of the input");
}

std::vector<std::string> parts_of(const uint8_t *data, size_t size)
{
    static const std::string separator("\0\xFF\0\xFF", 4);
    std::string all((const char *)data, size);
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = all.find(separator, start)) != std::string::npos; start = at + 4)
        parts.push_back(all.substr(start, at - start));
    parts.push_back(all.substr(start));
    return parts;
}

void check_layouts(const yrconv::Source &source)
{
    for (int type : {'E', 'F', 'P', 'S', 'T'}) {
        yrconv::Converted out = whole::lay_out(source, type);
        std::vector<std::string_view> lines;
        for (const yrconv::OutLine &line : out.lines) {
            FUZZ_CHECK(line.text.size() <= yrconv::kMaxLineBytes);
            FUZZ_CHECK(line.text.find_first_of("\r\n") == std::string::npos);
            lines.push_back(line.text);
        }
        FUZZ_CHECK(type != 'P' || lines.size() % 2 == 0);
        if (type == 'E' || type == 'F') {
            for (std::string_view line : lines) {
                std::string text(line.substr(0, line.find('\0')));
                std::vector<char> headword(text.size() + 1);
                int sortLength;
                FUZZ_CHECK(line_headword(type, text.c_str(), headword.data(), &sortLength) == DIC_LINE_ENTRY);
            }
        }
        std::vector<size_t> order = yrconv::sort_order(lines, type);
        std::vector<bool> seen(lines.size());
        FUZZ_CHECK(order.size() == lines.size());
        for (size_t k : order) {
            FUZZ_CHECK(k < lines.size() && !seen[k]);
            seen[k] = true;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    if (dir.empty()) {
        char name[] = "/tmp/yrdic-readers-fuzz-XXXXXX";
        if (!mkdtemp(name))
            fuzz_fail("no scratch directory");
        dir = name;
        atexit(remove_dir);
    }
    for (const char *name : {"d.txt", "d.index", "d.dict", "d.dict.dz", "d.ifo", "d.idx", "d.syn"})
        unlink(file(name).c_str());
    const std::vector<std::string> parts = parts_of(data + 1, size - 1);
    auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    try {
        yrconv::Source source;
        switch (data[0] % 5) {
        case 0:
            put("d.txt", part(0));
            source = whole::read_tab(file("d.txt"));
            break;
        case 1:
            put("d.txt", part(0));
            source = whole::read_edict(file("d.txt"));
            break;
        case 2:
            put("d.index", part(0));
            put(parts.size() > 2 ? "d.dict.dz" : "d.dict", parts.size() > 2 ? part(2) : part(1));
            source = whole::read_dictd(file("d.index"));
            break;
        case 3:
            put("d.ifo", part(0));
            put("d.idx", part(1));
            put("d.dict", part(2));
            if (parts.size() > 3)
                put("d.syn", part(3));
            source = whole::read_stardict(file("d.ifo"));
            break;
        default: {
            put("d.txt", part(0));
            yrconv::Converted out = whole::transcode(file("d.txt"), 'E');
            for (const yrconv::OutLine &line : out.lines)
                FUZZ_CHECK(line.text.size() <= yrconv::kMaxLineBytes);
            return 0;
        }
        }
        check_layouts(source);
    } catch (const yrconv::InputError &) {
        // Refused, with its file and place: what a malformed input gets.
    }
    return 0;
}
