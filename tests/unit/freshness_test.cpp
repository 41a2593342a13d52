// An engine's dictionary answers only from its own text as it is now: the
// rewrites that keep a dictionary's size and time (and the other ways a text
// changes under an open engine) make it stale or rebuilt, never an answer
// from the index of another text; a copied folder answers for the copy;
// builds at once leave one valid index; a folder that cannot be written
// keeps the index in the cache folder; and a thousand rewrites under
// look-ups in threads give no wrong answer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#endif
#include <vector>

#include "dic_fixture.h"

namespace {

namespace fs = std::filesystem;

enum { WORDS = 500, TEXT_SIZE = 48000 };

std::string word(int i)
{
    char w[8];
    snprintf(w, sizeof w, "w%03d", i);
    return w;
}

// The definition of word i in version v: its length moves with both, so that
// the versions' lines, and so their blocks, stand at different places.
std::string definition(int i, int v)
{
    char head[16];
    snprintf(head, sizeof head, "%s-v%04d-", word(i).c_str(), v);
    return head + std::string((size_t)(20 + (i * 7 + v * 13) % 40), 'x');
}

// Version v of a type S dictionary: every version the same size (the last
// line takes up the difference) and the same words.
std::string version(int v)
{
    std::string text;
    for (int i = 0; i < WORDS; i++)
        text += word(i) + " " + definition(i, v) + "\r\n";
    text += "zzzz " + std::string(TEXT_SIZE - text.size() - 7, 'z') + "\r\n";
    return text;
}

// The version of a definition of word i, or -1 when it is none of them.
int version_of(int i, const std::string &text)
{
    int v;
    return sscanf(text.c_str() + word(i).size(), "-v%04d-", &v) == 1 && definition(i, v) == text ? v : -1;
}

struct Dict {
    fixture::TempDir dir;
    std::string text = dir.file("d.txt"), index = dir.file("d.YRI");
    Dict(int v = 0)
    {
        fixture::write_file(text, version(v));
        yrdic_engine *builder = yrdic_open(0);
        EXPECT_EQ(yrdic_build(builder, text.c_str(), nullptr, 'S', nullptr, nullptr, nullptr), YRDIC_OK);
        yrdic_close(builder);
    }
};

// What a look-up of word i gives: the definition's version, -1 for a wrong
// answer (a headword or definition that no version has), -2 for none.
int look_up(yrdic_engine *engine, int i, int *code = nullptr)
{
    const yrdic_record *records;
    int count;
    int result = yrdic_lookup(engine, word(i).c_str(), nullptr, &records, &count);
    if (code)
        *code = result;
    if (count == 0)
        return -2;
    if (count != 1 || records[0].headword != word(i))
        return -1;
    return version_of(i, records[0].definition);
}

void set_time(const std::string &path, fs::file_time_type time) { fs::last_write_time(path, time); }

// As cp does it: the file opened over (or created), truncated and written.
void copy_over(const std::string &from, const std::string &to)
{
    fixture::write_file(to, fixture::read_file(from));
}

// The version of word i's line in the file path as it is now, -2 when the
// file has no whole line of it.
int version_in_file(const std::string &path, int i)
{
    const std::string text = fs::is_regular_file(path) ? fixture::read_file(path) : "";
    const std::string start = word(i) + " ";
    size_t at = text.rfind("\n" + start, std::string::npos);
    at = text.compare(0, start.size(), start) == 0 ? 0 : at == std::string::npos ? at : at + 1;
    if (at == std::string::npos)
        return -2;
    size_t end = text.find("\r\n", at);
    return end == std::string::npos ? -2 : version_of(i, text.substr(at + start.size(), end - at - start.size()));
}

TEST(Freshness, ARewrittenTextIsStaleOrRebuiltNeverAnsweredFromTheOldIndex)
{
    struct Case {
        const char *name;
        std::function<void(Dict &)> change;
        int code; // the look-up's code without YRDIC_AUTOBUILD
    } cases[] = {
        {"same second, same size",
         [](Dict &d) {
             auto time = fs::last_write_time(d.text);
             fixture::write_file(d.text, version(1));
             set_time(d.text, time + std::chrono::microseconds(1));
         },
         YRDIC_INDEX_STALE},
        {"time set back",
         [](Dict &d) {
             auto time = fs::last_write_time(d.text);
             fixture::write_file(d.text, version(1));
             set_time(d.text, time);
         },
         YRDIC_INDEX_STALE},
        {"copied over in place",
         [](Dict &d) {
             fixture::write_file(d.dir.file("v1"), version(1));
             copy_over(d.dir.file("v1"), d.text);
         },
         YRDIC_INDEX_STALE},
#ifndef _WIN32
        {"renamed over",
         [](Dict &d) {
             fixture::write_file(d.dir.file("v1"), version(1));
             set_time(d.dir.file("v1"), fs::last_write_time(d.text));
             fs::rename(d.dir.file("v1"), d.text);
         },
         YRDIC_INDEX_STALE},
#endif
        {"shrunk", [](Dict &d) { fs::resize_file(d.text, TEXT_SIZE / 2); }, YRDIC_INDEX_STALE},
        {"grown",
         [](Dict &d) { std::ofstream(d.text, std::ios::app | std::ios::binary) << "zzzzz more\r\n"; },
         YRDIC_INDEX_STALE},
#ifndef _WIN32
        {"removed", [](Dict &d) { fs::remove(d.text); }, YRDIC_UNUSABLE},
        {"turned into a folder",
         [](Dict &d) {
             fs::remove(d.text);
             fs::create_directory(d.text);
         },
         YRDIC_UNUSABLE},
#endif
    };
    for (const Case &c : cases) {
        for (unsigned flags : {0u, (unsigned)YRDIC_AUTOBUILD}) {
            SCOPED_TRACE(std::string(c.name) + (flags ? ", autobuild" : ""));
            Dict d;
            yrdic_engine *engine = yrdic_open(0);
            ASSERT_EQ(yrdic_add(engine, d.text.c_str(), 'S', flags), YRDIC_OK) << yrdic_message(engine);
            ASSERT_EQ(look_up(engine, 300), 0);
            c.change(d);
            // With YRDIC_AUTOBUILD the text that is there now answers, rebuilt
            // at the first look-up; without, the dictionary is refused.
            const bool rebuilt = flags && c.code != YRDIC_UNUSABLE;
            int first = 1;
            for (int i : {0, 150, 300, 420, 499}) {
                int code;
                int found = look_up(engine, i, &code);
                if (rebuilt) {
                    EXPECT_EQ(code, found == -2 ? YRDIC_NOT_FOUND : YRDIC_OK) << yrdic_message(engine);
                    EXPECT_EQ(found, version_in_file(d.text, i)) << word(i);
                    EXPECT_EQ(yrdic_errcode(engine), first ? YRDIC_REBUILT : YRDIC_OK);
                } else {
                    EXPECT_EQ(code, c.code) << yrdic_message(engine);
                    EXPECT_EQ(found, -2);
                }
                first = 0;
            }
            yrdic_close(engine);
        }
    }
}

TEST(Freshness, AnIndexAnswersOnlyForItsOwnText)
{
    // A folder copied with its times kept: the copy answers from its own
    // text, whatever becomes of the original.
    Dict original;
    fixture::TempDir copy;
    for (const char *name : {"d.txt", "d.YRI"}) {
        copy_over(original.dir.file(name), copy.file(name));
        set_time(copy.file(name), fs::last_write_time(original.dir.file(name)));
    }
    fixture::write_file(original.text, version(1));
    yrdic_engine *engine = yrdic_open(0);
    ASSERT_EQ(yrdic_add(engine, copy.file("d.txt").c_str(), 'S', 0), YRDIC_OK) << yrdic_message(engine);
    EXPECT_EQ(look_up(engine, 123), 0);
    fs::remove(original.text);
    EXPECT_EQ(look_up(engine, 321), 0);
    yrdic_close(engine);

    // The index of another dictionary under this one's name, its time made
    // the same: refused, or replaced by a build.
    Dict other(2);
    fixture::write_file(original.text, version(0));
    copy_over(other.index, original.index);
    set_time(original.text, fs::last_write_time(other.text));
    engine = yrdic_open(0);
    EXPECT_EQ(yrdic_add(engine, original.text.c_str(), 'S', 0), YRDIC_INDEX_STALE);
    ASSERT_EQ(yrdic_add(engine, original.text.c_str(), 'S', YRDIC_BUILD), YRDIC_OK);
    EXPECT_EQ(look_up(engine, 42), 0);
    yrdic_close(engine);
}

#ifndef _WIN32
std::set<std::string> names_in(const std::string &dir)
{
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// A text and its index made under names of their own and renamed into
// place, the text first: the old index is stale beside the new text, and
// the new one answers for it, naming the final text as its dictionary.
TEST(Freshness, AnIndexBuiltForARenamedTextAnswersOnceBothAreInPlace)
{
    Dict d(0);
    const std::string text = d.text + ".tmp", index = d.index + ".tmp";
    fixture::write_file(text, version(1));
    yrdic_engine *builder = yrdic_open(0);
    ASSERT_EQ(yrdic_build_as(builder, text.c_str(), d.text.c_str(), index.c_str(), 'S', nullptr, nullptr, nullptr),
              YRDIC_OK)
        << yrdic_message(builder);
    yrdic_close(builder);
    const std::string header = fixture::read_file(index).substr(0, 1024);
    EXPECT_NE(header.find(d.text + std::string(1, '\0')), std::string::npos);
    EXPECT_EQ(header.find(".tmp"), std::string::npos);

    fs::rename(text, d.text);
    yrdic_engine *engine = yrdic_open(0);
    EXPECT_EQ(yrdic_add(engine, d.text.c_str(), 'S', 0), YRDIC_INDEX_STALE);
    yrdic_close(engine);

    fs::rename(index, d.index);
    engine = yrdic_open(0);
    ASSERT_EQ(yrdic_add(engine, d.text.c_str(), 'S', 0), YRDIC_OK) << yrdic_message(engine);
    for (int i : {0, 7, WORDS - 1})
        EXPECT_EQ(look_up(engine, i), 1) << word(i);
    yrdic_close(engine);
}

TEST(Freshness, BuildsAtOnceLeaveOneIndexAndNoTemporaryFiles)
{
    Dict d;
    const std::string expected = fixture::read_file(d.index);
    fs::remove(d.index);
    std::atomic<int> failed{0};
    std::vector<std::thread> builds;
    for (int t = 0; t < 160; t++) {
        builds.emplace_back([&] {
            yrdic_engine *engine = yrdic_open(0);
            if (yrdic_build(engine, d.text.c_str(), nullptr, 'S', nullptr, nullptr, nullptr) != YRDIC_OK)
                failed++;
            yrdic_close(engine);
        });
    }
    for (std::thread &build : builds)
        build.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(names_in(d.dir.path()), (std::set<std::string>{"d.txt", "d.YRI"}));
    EXPECT_EQ(fixture::read_file(d.index), expected);
}

TEST(Freshness, ABuildWhoseTextChangesIsReadAgainOrFails)
{
    struct Run {
        std::string text;
        int rewrites; // the text is rewritten at the start of this many readings
        int seen = 0;
    };
    for (int rewrites : {1, 3}) {
        Dict d;
        fs::remove(d.index);
        Run run{d.text, rewrites};
        auto progress = [](void *context, int percent, int) -> int {
            Run &r = *static_cast<Run *>(context);
            if (percent == 0 && r.seen < r.rewrites)
                fixture::write_file(r.text, version(++r.seen));
            return 0;
        };
        // The text is long enough for a progress call before its end.
        yrdic_engine *engine = yrdic_open(0);
        int code = yrdic_build(engine, d.text.c_str(), nullptr, 'S', progress, &run, nullptr);
        if (rewrites < 3) {
            EXPECT_EQ(code, YRDIC_OK) << yrdic_message(engine);
            ASSERT_EQ(yrdic_add(engine, d.text.c_str(), 'S', 0), YRDIC_OK);
            EXPECT_EQ(look_up(engine, 7), rewrites);
            EXPECT_EQ(names_in(d.dir.path()), (std::set<std::string>{"d.txt", "d.YRI"}));
        } else {
            EXPECT_EQ(code, YRDIC_CHANGED);
            EXPECT_NE(std::string(yrdic_message(engine)).find("d.txt"), std::string::npos);
            EXPECT_EQ(names_in(d.dir.path()), std::set<std::string>{"d.txt"});
        }
        yrdic_close(engine);
    }
}

TEST(Freshness, AFolderThatCannotBeWrittenKeepsTheIndexInTheCacheFolder)
{
    fixture::TempDir cache;
    const char *saved = getenv("XDG_CACHE_HOME");
    const std::string previous = saved ? saved : "";
    setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    struct Case {
        const char *name;
        std::function<bool(Dict &)> block; // false: the case cannot be made here
    } cases[] = {
        {"a folder without write permission",
         [](Dict &d) {
             chmod(d.dir.path().c_str(), 0555);
             return access(d.dir.path().c_str(), W_OK) != 0; // not for root
         }},
        {"an index name taken by a folder", [](Dict &d) { return fs::create_directory(d.index); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dict d;
        fs::remove(d.index);
        if (!c.block(d)) {
            chmod(d.dir.path().c_str(), 0755);
            continue;
        }
        yrdic_engine *engine = yrdic_open(0);
        ASSERT_EQ(yrdic_add(engine, d.text.c_str(), 'S', YRDIC_BUILD), YRDIC_OK) << yrdic_message(engine);
        yrdic_dict_info info;
        ASSERT_EQ(yrdic_dict(engine, 0, &info), YRDIC_OK);
        const std::string index = info.indexPath;
        EXPECT_EQ(index.rfind(cache.path() + "/yrdic/d-", 0), 0u) << index;
        EXPECT_TRUE(fs::is_regular_file(index));
        EXPECT_EQ(look_up(engine, 5), 0);
        yrdic_close(engine);

        // Found there by the next engine, and rebuilt there.
        engine = yrdic_open(0);
        ASSERT_EQ(yrdic_add(engine, d.text.c_str(), 'S', YRDIC_AUTOBUILD), YRDIC_OK) << yrdic_message(engine);
        fixture::write_file(d.text, version(1));
        EXPECT_EQ(look_up(engine, 5), 1);
        EXPECT_EQ(yrdic_errcode(engine), YRDIC_REBUILT);
        EXPECT_EQ(names_in(cache.path() + "/yrdic"), std::set<std::string>{fs::path(index).filename().string()});
        yrdic_close(engine);
        chmod(d.dir.path().c_str(), 0755);
    }
    if (saved)
        setenv("XDG_CACHE_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}

// A thousand rewrites, by every kind of rewrite in turn, while engines in
// threads look words up: every answer is a line of a version that was
// whole when the look-up began or was written during it.
TEST(Freshness, AThousandRewritesUnderLookUpsGiveNoWrongAnswer)
{
    Dict d;
    const int rewrites = 1000, readers = 6;
    std::atomic<int> committed{0}, started{0};
    std::atomic<bool> done{false};
    std::atomic<long> lookups{0}, answered{0}, wrong{0};
    std::atomic<int> ready{0};
    auto reader = [&](int seed) {
        yrdic_engine *engine = yrdic_open(0);
        const int added = yrdic_add(engine, d.text.c_str(), 'S', YRDIC_AUTOBUILD);
        EXPECT_EQ(added, YRDIC_OK) << yrdic_message(engine);
        ready++;
        for (unsigned n = (unsigned)seed; !done; n = n * 1103515245u + 12345u) {
            const int i = (int)(n >> 8) % WORDS;
            const int before = committed;
            const int found = look_up(engine, i);
            const int after = started;
            lookups++;
            if (found == -2)
                continue;
            answered++;
            if (found < before || found > after) {
                if (wrong++ < 5)
                    ADD_FAILURE() << word(i) << ": version " << found << " outside " << before << ".." << after;
            }
        }
        yrdic_close(engine);
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < readers; t++)
        pool.emplace_back(reader, t * 7919 + 1);
    while (ready < readers)
        std::this_thread::yield();
    const std::string staged = d.dir.file("staged");
    for (int v = 1; v <= rewrites; v++) {
        auto time = fs::last_write_time(d.text);
        started = v;
        switch (v % 4) {
        case 0: // in place, in the same second
            fixture::write_file(d.text, version(v));
            break;
        case 1: // in place, its time set back
            fixture::write_file(d.text, version(v));
            set_time(d.text, time);
            break;
        case 2: // copied over in place
            fixture::write_file(staged, version(v));
            copy_over(staged, d.text);
            break;
        default: // renamed over, with the old time
            fixture::write_file(staged, version(v));
            set_time(staged, time);
            fs::rename(staged, d.text);
            break;
        }
        committed = v;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    done = true;
    for (std::thread &thread : pool)
        thread.join();
    EXPECT_EQ(wrong, 0) << answered << " answers of " << lookups << " look-ups";
    EXPECT_GT(answered, rewrites) << "the look-ups ran and found words";
    printf("%d rewrites: %ld look-ups, %ld answered, %ld wrong\n", rewrites, lookups.load(), answered.load(),
           wrong.load());
}
#endif

} // namespace
