// Writes the seed corpora of the fuzz targets from the sample
// dictionaries and the test fixtures, in the layouts that the targets read.
//
// usage: make_seeds SAMPLES FIXTURES OUT
// OUT receives a folder for each target.
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "fuzz_support.h"
#include "readdic.h"

namespace {

// Turns a set of dictionaries into starting inputs, one file per case. main gathers the
// dictionaries from two directories, adds five synthetic ones, and passes the list to the seed
// functions for the index loader, key search, builder, look-up and scanner; the paths and readers
// seeds are fixed text. Each function assembles the bytes its target parses and hands them to
// write_seed, which ends the whole run at the first failed write. The layouts are repeated here by
// hand, so a change in a target's input format needs the same change here.
struct Dictionary {
    std::string name;    // file name
    std::string content; // bytes
    std::string types;   // the types it is seeded under
};

// Set by main before the first write_seed, which builds every path from it.
std::string outDir;
int seedCount;

// A seed of the same target and name overwrites the earlier one, so callers must keep names
// distinct within a target.
void write_seed(const std::string &target, const std::string &name, const std::string &bytes)
{
    std::string dir = outDir + "/" + target;
    // The result is ignored because the folder already exists from the second seed on; if it
    // really could not be made, the fopen below fails and reports it. mkdir makes one level only,
    // so outDir must exist by now.
    mkdir(dir.c_str(), 0777);
    std::string path = dir + "/" + name;
    FILE *file = fopen(path.c_str(), "wb");
    if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || fclose(file)) {
        fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
        exit(1);
    }
    ++seedCount;
}

// The samples are one of each type; a fixture's type is not known.
std::string sample_type(const std::string &name)
{
    static const char *const known[][2] = {
        {"eiwa.txt", "E"}, {"names.txt", "F"}, {"waei.txt", "P"},
        {"terms.txt", "S"}, {"phrases.txt", "T"},
    };
    for (const auto &k : known)
        if (name == k[0])
            return k[1];
    // A sample that is not in the table is treated like a fixture and seeded under all five types.
    return "EFPST";
}

// Appends to out, so main can call it once for each directory. A directory that cannot be opened
// adds nothing.
void read_directory(const char *directory, bool samples, std::vector<Dictionary> &out)
{
    DIR *dir = opendir(directory);
    if (!dir)
        return;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        // The length test must come before compare: for a shorter name, size() - 4 would wrap
        // round to a huge position and compare would throw.
        if (name[0] == '.' || name.size() < 4 || name.compare(name.size() - 4, 4, ".txt"))
            continue;
        std::string content = read_real_file(std::string(directory) + "/" + name);
        // Exactly 1 MiB (1048576 bytes) is still taken; one byte more is skipped. Empty files give
        // no seed.
        if (content.empty() || content.size() > (1 << 20))
            continue;
        out.push_back({name, content, samples ? sample_type(name) : "EFPST"});
    }
    closedir(dir);
}

// Headwords spread over a dictionary, found crudely by its type's layout.
std::vector<std::string> headwords(const Dictionary &d, char type, size_t most)
{
    std::vector<std::string> words;
    size_t lineNo = 0;
    // lineNo is stepped in the loop header so that the continues below still count their line,
    // which the odd/even test for type P depends on.
    for (size_t at = 0; at < d.content.size(); ++lineNo) {
        size_t lf = d.content.find('\n', at);
        std::string line = d.content.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
        // A last line without a line feed moves at to the end of the content, which ends the loop.
        at = lf == std::string::npos ? d.content.size() : lf + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string word;
        if (type == 'E' || type == 'F') {
            if (line.compare(0, 2, "\x81\xa1"))
                continue;
            // The word runs from behind the two-byte mark to the first space or colon: a marked
            // line "apple : x" gives "apple". With neither, find_first_of returns npos, the count
            // stays huge, and substr takes the rest of the line.
            word = line.substr(2, line.find_first_of(" :", 2) - 2);
        } else if (type == 'P') {
            if (lineNo % 2)
                continue;
            word = line;
        } else {
            // Type S ends the word at the first space and type T at the first tab; without one the
            // whole line is the word.
            word = line.substr(0, line.find(type == 'S' ? ' ' : '\t'));
        }
        if (!word.empty())
            words.push_back(word);
    }
    if (words.size() <= most)
        return words;
    std::vector<std::string> spread;
    // Picks evenly spaced words: with 20 words and most 8 the indexes are 0, 2, 5, 7, 10, 12, 15
    // and 17. Since size exceeds most here, no index repeats.
    for (size_t i = 0; i < most; ++i)
        spread.push_back(words[i * words.size() / most]);
    return spread;
}

// Runs the real builder inside the in-memory file system and returns the index bytes, or an empty
// string when no index file came out.
std::string build(const Dictionary &d, char type)
{
    const std::string dictPath = FUZZ_DIR + d.name;
    const std::string indexPath = FUZZ_DIR "x.YRI";
    // Cleared first, so that an index left by the previous build cannot be taken for this one's.
    memfs_clear();
    memfs_put(dictPath, d.content);
    DicMakeIndex(nullptr, dictPath.c_str(), indexPath.c_str(), type);
    const std::string *index = memfs_get(indexPath);
    return index ? *index : std::string();
}

void seed_index_loader(const std::vector<Dictionary> &dictionaries)
{
    for (const Dictionary &d : dictionaries) {
        for (char type : d.types) {
            std::string index = build(d, type);
            if (index.empty())
                continue;
            std::string stem = d.name + "." + type;
            write_seed("index_loader", stem, index);
            // The same index read through a smaller data offset, and with a
            // partial entry at its end.
            std::string moved = index;
            // Bytes 16 and 17 become 00 01, which is 0x0100 = 256 with the low byte first.
            moved[16] = 0x00;
            moved[17] = 0x01;
            write_seed("index_loader", stem + ".offset256", moved);
            write_seed("index_loader", stem + ".partial", index + std::string(5, '\x01'));

            // The same entries with search keys from the headwords.
            std::vector<std::string> words = headwords(d, type, 8);
            // Each key fills exactly DIC_KEY_SIZE bytes: a short word is padded with NULs and a
            // long one is cut.
            std::string keys;
            for (const std::string &w : words)
                keys += (w + std::string(DIC_KEY_SIZE, '\0')).substr(0, DIC_KEY_SIZE);
            // Layout: type selector, number of keys, the keys, then the index without its first
            // DIC_DATA_OFFSET bytes. headwords was asked for at most 8, so the number fits in its
            // byte.
            write_seed("key_search", stem,
                       std::string(1, static_cast<char>(builder_selector(type))) +
                           static_cast<char>(words.size()) + keys + index.substr(DIC_DATA_OFFSET));
        }
    }
}

// Ignores each dictionary's own types on purpose of coverage: text laid out for one type is also
// fed to the builder as the other four.
void seed_builder(const std::vector<Dictionary> &dictionaries)
{
    // The builder's target and its comparison with the plain steps read the same layout.
    for (const char *target : {"builder", "builder_diff"})
        for (const Dictionary &d : dictionaries)
            for (char type : std::string("EFPST"))
                write_seed(target, d.name + "." + type,
                           std::string(1, static_cast<char>(builder_selector(type))) + d.content);
}

// Bytes: 0 enabled slots, 1 flags, 2 to 6 one type per slot (0xFF for a slot without one), 7 and 8
// maxEntries with the low byte first, so 100 is stored as 64 00 in hex.
std::string lookup_header(unsigned enabled, unsigned flags, const char types[YRDIC_SLOTS],
                          int maxEntries)
{
    std::string h(LOOKUP_HEADER, '\0');
    h[0] = static_cast<char>(enabled);
    h[1] = static_cast<char>(flags);
    for (int i = 0; i < YRDIC_SLOTS; ++i)
        h[2 + i] = static_cast<char>(types[i] ? strchr("EFPST", types[i]) - "EFPST" : 0xFF);
    h[7] = static_cast<char>(maxEntries & 0xFF);
    h[8] = static_cast<char>(maxEntries >> 8 & 0xFF);
    return h;
}

void seed_lookup(const std::vector<Dictionary> &dictionaries)
{
    // Words that take the strategy's other paths: inflections, the redirect,
    // a trailing period, an apostrophe, a Japanese word, the empty word.
    const char *const extra[] = {"went", "takes", "Dogs.", "don't", "wait...", "APPLE",
                                 "\x93\xfa\x96\x7b\x8c\xea\x82\xf0", ""};
    const unsigned flagSets[] = {0x01, 0x21, 0x41, 0x00};
    // Runs on across dictionaries, which keeps the names unique.
    int n = 0;
    for (const Dictionary &d : dictionaries) {
        // Only the first type is used, so a fixture, listed as "EFPST", is searched for headwords
        // as type E.
        char type = d.types[0];
        std::vector<std::string> words = headwords(d, type, 10);
        for (const char *w : extra)
            words.push_back(w);
        char types[YRDIC_SLOTS] = {type, 0, 0, 0, 0};
        for (size_t i = 0; i < words.size(); ++i) {
            // Flags repeat every 4 words and the following text every 3, so the pairs repeat only
            // after 12 words.
            unsigned flags = flagSets[i % 4];
            std::string following = i % 3 == 0 ? "off" : "";
            write_seed("lookup", d.name + "." + std::to_string(n++),
                       lookup_header(0x01, flags, types, 100) + words[i] + '\0' + following +
                           '\0' + d.content);
        }
        // Several slots over the same text, one of them with an empty path.
        const char several[YRDIC_SLOTS] = {type, 'E', 0, 'T', 'F'};
        // words[0] always exists because the extra words were appended; with no headwords it is
        // "went". The two NULs in a row make the following text empty.
        write_seed("lookup", d.name + "." + std::to_string(n++),
                   lookup_header(0x1F, 0x7F, several, 3) + words[0] + '\0' + '\0' + d.content);
    }
}

void seed_complete(const std::vector<Dictionary> &dictionaries)
{
    int n = 0;
    for (const Dictionary &d : dictionaries) {
        char type = d.types[0];
        std::vector<std::string> words = headwords(d, type, 6);
        words.push_back("");
        for (size_t i = 0; i < words.size(); ++i)
            write_seed("complete", d.name + "." + std::to_string(n++),
                       std::string{static_cast<char>(builder_selector(type)), static_cast<char>(i % 3 ? 0 : 2)} +
                           words[i] + '\0' + d.content);
    }
}

void seed_scanner(const std::vector<Dictionary> &dictionaries)
{
    int n = 0;
    for (const Dictionary &d : dictionaries) {
        char type = d.types[0];
        std::vector<std::string> words = headwords(d, type, 4);
        // The target reads four words before the following text. With fewer, it would take the
        // following text and dictionary bytes as words, so gaps are filled with "went".
        words.resize(4, "went");
        // In turn: plain; phrase matching; look-ups 0 and 1 in listing mode (bits 1 and 2); phrase
        // matching with the result text near its limit.
        const unsigned char flagSets[] = {0x00, 0x01, 0x06, 0x81};
        for (unsigned char flags : flagSets) {
            // Bytes 3 to 5 stay zero: the block begins at offset 0 and each look-up's
            // previousResult is 0.
            std::string seed(SCANNER_HEADER, '\0');
            seed[0] = static_cast<char>(builder_selector(type));
            seed[1] = static_cast<char>(flags);
            seed[2] = 100;
            for (const std::string &w : words)
                seed += w + '\0';
            seed += std::string(flags & 1 ? "off" : "") + '\0';
            write_seed("scanner", d.name + "." + std::to_string(n++),
                       seed + d.content.substr(0, DIC_BLOCK_LIMIT));
        }
    }
}

void seed_paths()
{
    const char *const paths[] = {
        "C:\\dic\\eiwa.txt", "eiwa.txt", "C:eiwa", "D:/dic/sub\\eiwa.dic.txt",
        "C:\\dic\\.eiwa", "C:\\dic.d\\eiwa", "C:\\\x95\x5c\\eiwa.txt", "C:\\dic\\eiwa.txt   ",
        "\\\x95\x5c", "..", "", "\x81/x",
    };
    int n = 0;
    for (const char *path : paths) {
        std::string split = path;
        // The zero mask byte asks for all split outputs and passes all join inputs. The last
        // string needs no NUL, as the target stops at the end of the data.
        write_seed("paths", std::to_string(n++),
                   std::string(1, '\0') + split + '\0' + "C:" + '\0' + "\\\x95\x5c" + '\0' +
                       "eiwa" + '\0' + ".YRI");
    }
    // Paths at the splitter's and the joiner's limits.
    write_seed("paths", std::to_string(n++),
               std::string(1, '\0') + "C:\\" + std::string(268, 'a') + '\0' + "C:" + '\0' +
                   std::string(255, 'd') + '\0' + std::string(10, 'n') + '\0' + ".YRI");
}

// The readers' target: a format byte, then the files parted by 00 FF 00 FF.
void seed_readers()
{
    // The explicit length keeps the NULs, at the first of which a plain C string would end.
    const std::string sep("\0\xFF\0\xFF", 4);
    // Most significant byte first, so 16 becomes 00 00 00 10 in hex.
    auto be32 = [](uint32_t v) { return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v}; };
    const std::string item = "apple pie\nsweet\n";
    write_seed("readers", "tab", std::string(1, 0) + "tea\tgreen\\nblack\ncafe\tcoffee\n");
    write_seed("readers", "edict", std::string(1, 1) +
                                       "\xC6\xFC\xCB\xDC;\xC6\xFC\xCB\xDC\xB9\xF1(P) [\xA4\xCB\xA4\xDB\xA4\xF3] /(n) Japan/EntL1X/\n");
    // The index gives offset and length as base64 digits: A is 0, F is 5 and Q is 16. So "short"
    // is bytes 0 to 4 of the data, and apple's entry is the 16 bytes from offset 5.
    write_seed("readers", "dictd", std::string(1, 2) + "00databaseshort\tA\tF\napple\tF\tQ\tApple\n" + sep + "shortapple pie\nsweet\n");
    write_seed("readers", "stardict",
               std::string(1, 3) + "StarDict's dict ifo file\nversion=2.4.2\nsametypesequence=tm\n" + sep +
                   std::string("apple\0", 6) + be32(0) + be32((uint32_t)item.size()) + sep + "ap\0" + item + sep +
                   std::string("pomme\0", 6) + be32(0));
    // The literal is split because the letter a is also a hex digit and would be read as part of
    // the escape before it.
    write_seed("readers", "utf8", std::string(1, 4) + "\xE2\x96\xA0" "a : x\r\n");
}

// The patterns' target: a strategy byte (bit 7: ASCII case ignored), then the word.
void seed_patterns()
{
    const char *const words[] = {"^ic[[:alpha:]]*e$", "a**|(b", "\\(a\\)\\{1,2\\}\\1", "[]a-]", "x{1000}",
                                 "ice", "^\xE6\x97\xA5", "[[=e=][.-.]]"};
    int n = 0;
    for (const char *w : words)
        for (int strategy = 0; strategy < 9; strategy++, n++)
            write_seed("patterns", std::to_string(n), std::string(1, char(strategy | (n % 2 ? 0x80 : 0))) + w);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: make_seeds SAMPLES FIXTURES OUT\n");
        return 2;
    }
    outDir = argv[3];
    mkdir(outDir.c_str(), 0777);
    fuzz_setup();
    std::vector<Dictionary> dictionaries;
    read_directory(argv[1], true, dictionaries);
    read_directory(argv[2], false, dictionaries);
    for (char type : std::string("EFPST"))
        dictionaries.push_back({std::string("big-") + type + ".txt", synthetic_dictionary(type),
                                std::string(1, type)});
    if (dictionaries.empty()) {
        fprintf(stderr, "make_seeds: no dictionaries in %s\n", argv[1]);
        return 1;
    }
    seed_index_loader(dictionaries);
    seed_builder(dictionaries);
    seed_lookup(dictionaries);
    seed_complete(dictionaries);
    seed_scanner(dictionaries);
    seed_paths();
    seed_readers();
    seed_patterns();
    printf("make_seeds: %d seeds in %s\n", seedCount, outDir.c_str());
    return 0;
}
