// The server's parts without a socket: quoting both ways, text blocks, the
// edit-distance test (transpositions count one), and the option and config parsers.
#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

#include "options.h"
#include "protocol.h"
#include "query.h"

namespace {

using namespace yrserve;

TEST(Protocol, SplitCommandFollowsTheQuotingRules)
{
    struct {
        std::string line;
        std::vector<std::string> params;
    } cases[] = {
        {"define * apple", {"define", "*", "apple"}},
        {"  define\t*  \t apple  ", {"define", "*", "apple"}},
        {"define * \"two words\"", {"define", "*", "two words"}},
        {"define * 'two words'", {"define", "*", "two words"}},
        {"define * two\\ words", {"define", "*", "two words"}},
        {"define * tw\"o w\"ords", {"define", "*", "two words"}},
        {"define * \"two\"' words'", {"define", "*", "two words"}},
        {"define * \"a\\\"b\"", {"define", "*", "a\"b"}},
        {"define * 'it''s'", {"define", "*", "its"}},
        {"define * \"back\\slash\"", {"define", "*", "back\\slash"}},
        {"match * regexp \"^t\\(a\\|o\\)\\.\"", {"match", "*", "regexp", "^t\\(a\\|o\\)\\."}},
        {"define * \"a\\\\b\"", {"define", "*", "a\\b"}},
        {"define * 'it\\'s'", {"define", "*", "it's"}},
        {"define * \"unterminated", {"define", "*", "unterminated"}},
        {"define * \"\"", {"define", "*", ""}},
        {"define * trailing\\", {"define", "*", "trailing\\"}},
        {"", {}},
        {" \t ", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(split_command(c.line), c.params) << c.line;
}

TEST(Protocol, QuotedIsReadBackAsItWas)
{
    // The leading x takes the command's place, so the empty text must come back as a second, empty
    // parameter and not disappear.
    for (std::string text : {"plain", "two words", "a\"b", "back\\slash", "\"", "", "日本語"})
        EXPECT_EQ(split_command("x " + dqstring(text)), (std::vector<std::string>{"x", text})) << text;
}

// Both line endings in a body become CR LF, a last line without one is completed, and a line with
// a single dot closes the block. With mime set, an empty line comes before the body, even an empty
// one.
TEST(Protocol, TextBlocksAreDotStuffedWrappedAndClosed)
{
    // The limit of 1000 bytes is counted before dots are doubled: 1001 dots give a first line of
    // 1000 plus the added one, and the dot left over starts a new line, so it is doubled too. In
    // the Japanese case 999 + 3 would make 1002 bytes, hence the break after 999.
    struct {
        std::string body;
        bool mime;
        std::string text;
    } cases[] = {
        {"a\nb\n", false, "a\r\nb\r\n.\r\n"},
        {"a\r\nb", false, "a\r\nb\r\n.\r\n"},
        {".\n..x\n.y", false, "..\r\n...x\r\n..y\r\n.\r\n"},
        {"a\n\nb", true, "\r\na\r\n\r\nb\r\n.\r\n"},
        {"", false, ".\r\n"},
        {"", true, "\r\n.\r\n"},
        {std::string(1001, 'x'), false, std::string(1000, 'x') + "\r\nx\r\n.\r\n"},
        // A character is never cut: the wrap falls before the three bytes of あ.
        {std::string(999, 'x') + "あい", false, std::string(999, 'x') + "\r\nあい\r\n.\r\n"},
        {std::string(1000, '.') + ".", false, "." + std::string(1000, '.') + "\r\n..\r\n.\r\n"},
    };
    for (const auto &c : cases) {
        // Fresh for each case, since append_text adds to what the string already holds.
        std::string out;
        append_text(out, c.body, c.mime);
        EXPECT_EQ(out, c.text) << c.body.substr(0, 40);
    }
}

TEST(Protocol, CleanUtf8)
{
    EXPECT_TRUE(clean_utf8("apple"));
    EXPECT_TRUE(clean_utf8("日本語 café\t𝄞"));
    // The explicit length 3 keeps the NUL inside the string. The others are a lead byte without
    // its continuation, an overlong form, a surrogate, a code point above U+10FFFF, and the
    // control characters DEL and CR; a tab, by contrast, passes above.
    for (std::string bad : {std::string("a\0b", 3), std::string("caf\xe9"), std::string("\xc3"),
                            std::string("\xc0\xaf"), std::string("\xed\xa0\x80"), std::string("a\x7f"),
                            std::string("a\rb"), std::string("\xf4\x90\x80\x80")})
        EXPECT_FALSE(clean_utf8(bad)) << bad;
}

TEST(Query, WithinOneEdit)
{
    struct {
        const char *a, *b;
        bool fold, near;
    } cases[] = {
        {"apple", "apple", false, true},   {"aple", "apple", false, true},   {"applex", "apple", false, true},
        {"appla", "apple", false, true},   {"appel", "apple", false, true},  {"ale", "apple", false, false},
        {"recieve", "receive", false, true}, {"teh", "the", false, true}, {"abcd", "badc", false, false},
        {"paple", "apple", false, true},   {"aplpe", "apple", false, true},  {"語本日", "日本語", false, false},
        {"本日語", "日本語", false, true},
        {"Apple", "apple", false, true},   {"APPLE", "apple", false, false}, {"APPLE", "apple", true, true},
        {"APLE", "apple", true, true},     {"日本語", "日本", false, true},  {"日本語", "日本人", false, true},
        {"日本", "日本語を", false, false}, {"", "a", false, true},         {"", "ab", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(within_one_edit(c.a, c.b, c.fold), c.near) << c.a << " " << c.b;
        EXPECT_EQ(within_one_edit(c.b, c.a, c.fold), c.near) << c.b << " " << c.a;
    }
    EXPECT_EQ(find_strategy("."), find_strategy("LEV"));
    EXPECT_EQ(find_strategy("nprefix"), nullptr);
}

TEST(Options, DbSpecsAndAddresses)
{
    DbSettings settings;
    std::string error;
    ASSERT_TRUE(parse_db_settings("eiwa=/d/eiwa.txt", settings, error));
    EXPECT_EQ(settings.name, "eiwa");
    EXPECT_EQ(settings.path, "/d/eiwa.txt");
    EXPECT_EQ(settings.type, 'E');
    // Only the last colon sets off the type; the one inside the directory name stays in the path.
    // Without a type, as above, the result is E.
    ASSERT_TRUE(parse_db_settings("n=/d/a:b/names.txt:F", settings, error));
    EXPECT_EQ(settings.path, "/d/a:b/names.txt");
    EXPECT_EQ(settings.type, 'F');
    // In turn: no equals sign, empty name, empty path, unknown type, then names holding a space, a
    // star or a quote.
    for (const char *bad : {"eiwa", "=x", "e=", "e=x:Q", "two words=x", "*=x", "a\"b=x"})
        EXPECT_FALSE(parse_db_settings(bad, settings, error)) << bad;

    // An IPv6 host needs brackets, as its own colons would hide where the port begins. Port 0 is
    // accepted, and 65536 is one more than an unsigned short holds.
    struct {
        const char *text;
        bool ok;
        const char *host;
        unsigned short port;
    } addresses[] = {
        {"127.0.0.1:2628", true, "127.0.0.1", 2628}, {"[::1]:26", true, "::1", 26},
        {"localhost:0", true, "localhost", 0},        {"::1:2628", false, "", 0},
        {"127.0.0.1", false, "", 0},                  {"127.0.0.1:65536", false, "", 0},
        {":2628", false, "", 0},                      {"1.2.3.4:x", false, "", 0},
    };
    for (const auto &a : addresses) {
        std::string host;
        unsigned short port = 0;
        EXPECT_EQ(split_address(a.text, host, port), a.ok) << a.text;
        // Host and port are compared only after a success, so their values in the failing rows
        // claim nothing.
        if (a.ok) {
            EXPECT_EQ(host, a.host);
            EXPECT_EQ(port, a.port);
        }
    }
}

TEST(Options, ConfigFile)
{
    // The process id keeps test processes running side by side from writing the same file.
    std::string file = ::testing::TempDir() + "yrdic-serve-parts-" + std::to_string(getpid()) + ".conf";
    auto read = [&](const std::string &text, std::vector<DbSettings> &out, std::string &error) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // read_config opens the file.
        std::ofstream(file) << text;
        out.clear();
        return read_config(file, out, error);
    };
    std::vector<DbSettings> dbs;
    std::string error;
    ASSERT_TRUE(read("# c\n; c\n[eiwa]\npath = eiwa.txt\ntype = E\ndescription = English \"J\"\n\n"
                     "[names]\npath=/abs/names.txt\ntype=F\ninflect = no\n",
                     dbs, error))
        << error;
    // Stops the test here on a wrong count, since the lines below index both elements.
    ASSERT_EQ(dbs.size(), 2u);
    // A relative path is taken from the config file's directory; the absolute one below stays as
    // written.
    EXPECT_EQ(dbs[0].path, ::testing::TempDir() + "eiwa.txt");
    EXPECT_EQ(dbs[0].description, "English \"J\"");
    EXPECT_EQ(dbs[1].path, "/abs/names.txt");
    EXPECT_EQ(dbs[1].type, 'F');
    EXPECT_FALSE(dbs[1].inflect);
    // The second section sets no description, so its name serves instead.
    EXPECT_EQ(dbs[1].description, "names");

    // Each text is a part of the expected message, and the number between colons is the line at
    // fault. A missing path has no such number, as no single line causes it.
    struct {
        const char *text, *error;
    } bad[] = {
        {"path = x\n", ":1: a setting before the first [NAME]"},
        {"[a]\ntype = E\n", "database a has no path"},
        {"[a]\npath = x\ntype = Q\n", ":3: the type is one of E F P S T"},
        {"[a]\npath = x\ncolour = red\n", ":3: unknown setting 'colour'"},
        {"[a b]\n", ":1: a database name"},
        {"[a\n", ":1: a section is [NAME]"},
        {"[a]\npath x\n", ":2: a setting is KEY = VALUE"},
        {"[a]\npath = x\ninflect = maybe\n", ":3: inflect is yes or no"},
    };
    for (const auto &b : bad) {
        EXPECT_FALSE(read(b.text, dbs, error)) << b.text;
        EXPECT_NE(error.find(b.error), std::string::npos) << error;
    }
    Options options;
    options.config_file = file;
    std::ofstream(file) << "[a]\npath = x\n";
    // The same name a comes once from the config file and once from the options, and the clash
    // must be refused, not settled by letting one win.
    options.dicts.push_back(DbSettings{"a", "y", 'E', "a", true});
    EXPECT_FALSE(collect_databases(options, dbs, error));
    EXPECT_NE(error.find("used twice"), std::string::npos);
    std::remove(file.c_str());
}

} // namespace
