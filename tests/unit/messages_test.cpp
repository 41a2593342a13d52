// What an engine says when it cannot do what it is asked: a table of the
// failures of adding a dictionary, each with its code, the errno behind it,
// its English text (the file and the system's reason) and its Japanese one;
// and the locale that decides which one the programs ask for.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "dic_fixture.h"
#include "yrdic_engine.h"

namespace {

namespace fs = std::filesystem;

// The Japanese texts after the path, in Shift-JIS.
// " を使用できません"
const std::string unusable = " \x82\xF0\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
// " を使用できません\n"
const std::string unusableLf = " \x82\xF0\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";
// " が壊れています"
const std::string damaged = " \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
// " が更新されています\nインデックスを作り直して下さい"
const std::string stale = " \x82\xAA\x8D\x58\x90\x56\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58\x82\xF0\x8D\xEC\x82\xE8\x92\xBC\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2";
// " はパスが長すぎるため使用できません"
const std::string tooLong = " \x82\xCD\x83\x70\x83\x58\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xE9\x82\xBD\x82\xDF\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
// " の「辞書のタイプ」が正しくありません\n"
const std::string badType = " \x82\xCC\x81\x75\x8E\xAB\x8F\x91\x82\xCC\x83\x5E\x83\x43\x83\x76\x81\x76\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

const std::string dictText = "apple x\r\nbanana y\r\n";

// The index of the scratch directory's dictionary name, built.
void build_index(const fixture::TempDir &dir, const std::string &name)
{
    yrdic_engine *engine = yrdic_open(0);
    ASSERT_EQ(yrdic_build(engine, dir.file(name).c_str(), nullptr, 'S', nullptr, nullptr, nullptr),
              YRDIC_OK);
    yrdic_close(engine);
}

FILE *refuse_dictionary(const char *path, const char *mode)
{
    if (fs::path(path).filename() == "d.txt") {
        errno = EACCES;
        return nullptr;
    }
    return plat_default_files.open(path, mode);
}

struct Failure {
    const char *what;
    std::function<void(const fixture::TempDir &)> make; // the files, in the scratch directory
    std::string added;                                  // the dictionary added, in it
    int dictType;
    unsigned flags;
    int code, syserr;
    std::string english, japanese; // "@" stands for the scratch directory
    bool build = false;            // yrdic_build instead of yrdic_add
};

std::string in(const fixture::TempDir &dir, std::string text)
{
    for (size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, dir.path());
    return text;
}

const std::string longName = std::string(300, 'x') + ".txt";

TEST(Messages, EveryFailureHasItsCodeErrnoAndTextInBothLanguages)
{
    const Failure failures[] = {
        {"missing dictionary", [](const fixture::TempDir &) {}, "none.txt", 'S', YRDIC_BUILD,
         YRDIC_UNUSABLE, ENOENT, "cannot open the dictionary @/none.txt: No such file or directory",
         "@/none.txt" + unusableLf},
        {"missing index", [](const fixture::TempDir &dir) { fixture::write_file(dir.file("d.txt"), dictText); },
         "d.txt", 'S', 0, YRDIC_INDEX_MISSING, ENOENT,
         "cannot open the index @/d.YRI: No such file or directory", "@/d.YRI" + unusable},
        {"a folder", [](const fixture::TempDir &dir) { fs::create_directory(dir.file("d.txt")); },
         "d.txt", 'S', YRDIC_BUILD, YRDIC_UNUSABLE, EISDIR,
         "cannot open the dictionary @/d.txt: Is a directory", "@/d.txt" + unusableLf},
        {"an index that is a folder",
         [](const fixture::TempDir &dir) {
             fixture::write_file(dir.file("d.txt"), dictText);
             fs::create_directory(dir.file("d.YRI"));
         },
         "d.txt", 'S', 0, YRDIC_INDEX_MISSING, EISDIR, "cannot open the index @/d.YRI: Is a directory",
         "@/d.YRI" + unusable},
        {"unreadable", [](const fixture::TempDir &dir) { fixture::write_file(dir.file("d.txt"), dictText); },
         "d.txt", 'S', YRDIC_BUILD, YRDIC_UNUSABLE, EACCES,
         "cannot open the dictionary @/d.txt: Permission denied", "@/d.txt" + unusableLf},
        // Its time made the same as the text's: the index is read against
        // the text it is added for, never the file its header names.
        {"an index from another dictionary",
         [](const fixture::TempDir &dir) {
             fixture::write_file(dir.file("a.txt"), dictText);
             build_index(dir, "a.txt");
             fixture::write_file(dir.file("d.txt"), "cherry z\r\n");
             fs::copy_file(dir.file("a.YRI"), dir.file("d.YRI"));
             fs::last_write_time(dir.file("d.txt"), fs::last_write_time(dir.file("a.txt")));
             fs::remove(dir.file("a.txt"));
         },
         "d.txt", 'S', 0, YRDIC_INDEX_STALE, 0,
         "the dictionary @/d.txt is not the text its index was made from (a block does not begin on a line "
         "with the key its index holds): build the index again",
         "@/d.txt" + stale},
        {"not an index",
         [](const fixture::TempDir &dir) {
             fixture::write_file(dir.file("d.txt"), dictText);
             fixture::write_file(dir.file("d.YRI"), "apple x\r\n");
         },
         "d.txt", 'S', 0, YRDIC_INDEX_DAMAGED, 0, "the index @/d.YRI is damaged: not an index file",
         "@/d.YRI" + damaged},
        {"a cut index",
         [](const fixture::TempDir &dir) {
             fixture::write_file(dir.file("d.txt"), dictText);
             build_index(dir, "d.txt");
             fs::resize_file(dir.file("d.YRI"), 40);
         },
         "d.txt", 'S', 0, YRDIC_INDEX_DAMAGED, 0, "the index @/d.YRI is damaged: it ends too soon",
         "@/d.YRI" + damaged},
        {"a stale index",
         [](const fixture::TempDir &dir) {
             fixture::write_file(dir.file("d.txt"), dictText);
             build_index(dir, "d.txt");
             fixture::shift_mtime(dir.file("d.txt"), 10);
         },
         "d.txt", 'S', 0, YRDIC_INDEX_STALE, 0,
         "the dictionary @/d.txt was changed after its index was built: build the index again",
         "@/d.txt" + stale},
        {"path too long", [](const fixture::TempDir &) {}, longName, 'S', YRDIC_BUILD, YRDIC_PATH_TOO_LONG, 0,
         "the path @/" + longName + " is too long", "@/" + longName + tooLong},
        {"path too long to build", [](const fixture::TempDir &) {}, longName, 'S', 0, YRDIC_PATH_TOO_LONG, 0,
         "the path @/" + longName + " is too long", "@/" + longName + tooLong, true},
        {"bad type", [](const fixture::TempDir &dir) { fixture::write_file(dir.file("d.txt"), dictText); },
         "d.txt", 'X', 0, YRDIC_BAD_TYPE, 0, "@/d.txt: a dictionary type is one of E, F, P, S and T",
         "@/d.txt" + badType},
    };
    for (const Failure &f : failures) {
        fixture::TempDir dir;
        f.make(dir);
        for (unsigned language : {0u, (unsigned)YRDIC_ENGLISH}) {
            if (std::string(f.what) == "unreadable")
                plat_files.open = refuse_dictionary;
            yrdic_engine *engine = yrdic_open(language);
            int reported = 0;
            yrdic_set_reporter(engine, [](void *count, int, const char *) { ++*(int *)count; }, &reported);
            const std::string added = dir.file(f.added);
            EXPECT_EQ(f.build ? yrdic_build(engine, added.c_str(), nullptr, f.dictType, nullptr, nullptr, nullptr)
                              : yrdic_add(engine, added.c_str(), f.dictType, f.flags),
                      f.code)
                << f.what;
            plat_files = plat_default_files;
            EXPECT_EQ(yrdic_errcode(engine), f.code) << f.what;
            EXPECT_EQ(yrdic_syserr(engine), f.syserr) << f.what;
            EXPECT_EQ(yrdic_message(engine), in(dir, language ? f.english : f.japanese)) << f.what;
            EXPECT_EQ(reported, 1) << f.what;
            yrdic_close(engine);
        }
    }
}

TEST(Messages, Utf8EnginesGiveTheirTextsInUtf8)
{
    fixture::TempDir dir;
    const std::string dict = dir.file(u8"\u8F9E\u66F8.txt"); // 辞書.txt
    fixture::write_file(dict, dictText);
    yrdic_engine *english = yrdic_open(YRDIC_UTF8 | YRDIC_ENGLISH);
    EXPECT_EQ(yrdic_add(english, dict.c_str(), 'S', 0), YRDIC_INDEX_MISSING);
    EXPECT_EQ(yrdic_message(english),
              "cannot open the index " + dir.file(u8"\u8F9E\u66F8.YRI") + ": No such file or directory");
    yrdic_close(english);
    yrdic_engine *japanese = yrdic_open(YRDIC_UTF8);
    EXPECT_EQ(yrdic_add(japanese, dict.c_str(), 'S', 0), YRDIC_INDEX_MISSING);
    EXPECT_EQ(yrdic_message(japanese), dir.file(u8"\u8F9E\u66F8.YRI") + u8" \u3092\u4F7F\u7528\u3067\u304D\u307E\u305B\u3093");
    yrdic_close(japanese);
}

TEST(Messages, FailuresWithoutAFileHaveTheirCodesText)
{
    const std::string misuse = "no such dictionary, or a null or out-of-range argument";
    struct Case {
        const char *what;
        std::function<int(yrdic_engine *)> call;
        int code;
        std::string english;
    } cases[] = {
        {"a word that is not UTF-8",
         [](yrdic_engine *e) { return yrdic_lookup(e, "\xFF", nullptr, nullptr, nullptr); }, YRDIC_BAD_ENCODING,
         "a text is not UTF-8, or holds a character that Shift-JIS cannot write"},
        {"no word", [](yrdic_engine *e) { return yrdic_lookup(e, nullptr, nullptr, nullptr, nullptr); },
         YRDIC_MISUSE, misuse},
        {"no such dictionary",
         [](yrdic_engine *e) { return yrdic_list(e, 7, "a", 10, nullptr, nullptr); }, YRDIC_MISUSE, misuse},
        {"no visitor", [](yrdic_engine *e) { return yrdic_each_headword(e, 0, nullptr, nullptr); },
         YRDIC_MISUSE, misuse},
        {"no path", [](yrdic_engine *e) { return yrdic_add(e, nullptr, 'E', 0); }, YRDIC_MISUSE, misuse},
    };
    yrdic_engine *engine = yrdic_open(YRDIC_UTF8 | YRDIC_ENGLISH);
    for (const Case &c : cases) {
        // A message of the call before is not taken for this one's.
        yrdic_add(engine, "/nonexistent/d.txt", 'E', 0);
        EXPECT_EQ(c.call(engine), c.code) << c.what;
        EXPECT_EQ(yrdic_errcode(engine), c.code) << c.what;
        EXPECT_EQ(yrdic_message(engine), c.english) << c.what;
        EXPECT_EQ(yrdic_syserr(engine), 0) << c.what;
    }
    yrdic_close(engine);
}

TEST(Messages, TheLocaleIsJapaneseUnderJa)
{
    struct Case {
        const char *all, *messages, *lang;
        int japanese;
    } cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", 1}, {nullptr, nullptr, "ja", 1},
        {nullptr, nullptr, "en_US.UTF-8", 0}, {nullptr, nullptr, nullptr, 0},
        {"C", nullptr, "ja_JP.UTF-8", 0},     {"", "ja_JP.eucJP", "C", 1},
        {"", "", "ja_JP.SJIS", 1},            {nullptr, "en_GB", "ja_JP", 0},
        {nullptr, nullptr, "japanese", 0},    {"ja_JP@cjknarrow", nullptr, nullptr, 1},
    };
    const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; i++) {
        const char *value = getenv(names[i]);
        had[i] = value != nullptr;
        saved[i] = value ? value : "";
    }
    for (const Case &c : cases) {
        const char *values[] = {c.all, c.messages, c.lang};
        for (int i = 0; i < 3; i++)
            values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
        EXPECT_EQ(yrdic_locale_is_japanese(), c.japanese)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
    for (int i = 0; i < 3; i++)
        had[i] ? setenv(names[i], saved[i].c_str(), 1) : unsetenv(names[i]);
}

} // namespace

#endif
