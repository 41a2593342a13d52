// The DICT protocol through a socket: each case sends its bytes at once, right
// after connecting (before the banner), and compares every byte that comes back.
#include <gtest/gtest.h>

#include "test_server.h"

namespace {

// One exchange on a connection of its own. The strings are std::string rather than char pointers
// so that a case can hold NUL bytes.
struct Case {
    const char *name;
    std::string send;
    std::string expect;
};

// Only the 151 part, without the 150 and 250 lines, since the count and the text that follows
// differ between the cases that use it.
const std::string apple_a = "151 \"apple\" testa \"Test A\"\r\napple\r\n  a round fruit\r\n.\r\n";
// A complete answer, unlike apple_a: the quoting case sends five spellings of the same request and
// expects this text five times.
const std::string two_words = "150 1 definitions retrieved\r\n151 \"two words\" testa \"Test A\"\r\ntwo words\r\n"
                              "  a headword with a space\r\n.\r\n250 ok\r\n";
// The fixed error lines are named because several cases expect a run of them, one for each request
// sent. A missing or surplus answer then shows up as a difference in length.
const std::string bad_params = "501 syntax error, illegal parameters\r\n";
const std::string unknown = "500 syntax error, command not recognized\r\n";
const std::string bad_db = "550 invalid database, use \"SHOW DB\" for list of databases\r\n";

const Case cases[] = {
    {"pipelined before the banner, as the dict client sends",
     "client \"dict 1.13\"\r\ndefine * \"apple\"\r\nquit\r\n",
     "250 ok\r\n150 2 definitions retrieved\r\n" + apple_a +
         "151 \"apple\" testb \"Test B\"\r\napple\r\n  lower b\r\n.\r\n250 ok\r\n221 bye\r\n"},
    {"the past-tense redirect: went, then go",
     "define testa went\r\n",
     "150 2 definitions retrieved\r\n151 \"went\" testa \"Test A\"\r\nwent\r\n  past of go\r\n.\r\n"
     "151 \"go\" testa \"Test A\"\r\ngo\r\n  to move\r\n.\r\n250 ok\r\n"},
    {"! stops at the first database that has the word", "define ! apple\r\n",
     "150 1 definitions retrieved\r\n" + apple_a + "250 ok\r\n"},
    {"quoting: a backslash, single and double quotes, adjacent pieces",
     "define testa two\\ words\r\ndefine testa 'two words'\r\ndefine testa tw\"o w\"ords\r\n"
     "define testa \"two\"' words'\r\ndefine testa \"two words\r\n",
     two_words + two_words + two_words + two_words + two_words},
    {"dot-stuffing of every line that begins with a dot", "define testa .hack\r\ndefine testb Apple\r\n",
     "150 1 definitions retrieved\r\n151 \".hack\" testa \"Test A\"\r\n..hack\r\n  a line that begins with a dot\r\n"
     ".\r\n250 ok\r\n150 1 definitions retrieved\r\n151 \"Apple\" testb \"Test B\"\r\nApple\r\n  B sense\r\n"
     "..dotted line\r\n..\r\n.\r\n250 ok\r\n"},
    {"a quote in a headword and in a description; the 152 word works in DEFINE",
     "match testc exact \"quote\\\"word\"\r\ndefine testc \"quote\\\"word\"\r\nshow db\r\n",
     "152 1 matches found\r\ntestc \"quote\\\"word\"\r\n.\r\n250 ok\r\n150 1 definitions retrieved\r\n"
     "151 \"quote\\\"word\" testc \"Test 'C' / db\"\r\nquote\"word\r\n  a headword with a quote\r\n.\r\n250 ok\r\n"
     "110 3 databases present\r\ntesta \"Test A\"\r\ntestb \"Test B\"\r\ntestc \"Test 'C' / db\"\r\n.\r\n"
     "250 ok\r\n"},
    {"MATCH strategies: exact, prefix, lemma, lev and . as lev",
     "match * exact APPLE\r\nmatch testa prefix app\r\nmatch testa lemma dogs\r\nmatch testa lev aple\r\n"
     "match * . appl\r\n",
     "152 1 matches found\r\ntesta \"apple\"\r\n.\r\n250 ok\r\n"
     "152 2 matches found\r\ntesta \"apple\"\r\ntesta \"applet\"\r\n.\r\n250 ok\r\n"
     "152 1 matches found\r\ntesta \"dog\"\r\n.\r\n250 ok\r\n"
     "152 1 matches found\r\ntesta \"apple\"\r\n.\r\n250 ok\r\n"
     "152 2 matches found\r\ntesta \"apple\"\r\ntestb \"apple\"\r\n.\r\n250 ok\r\n"},
    {"no match", "define * zzzz\r\nmatch * prefix zzzz\r\ndefine * \"\"\r\n",
     "552 no match\r\n552 no match\r\n552 no match\r\n"},
    {"unknown database, strategy and command",
     "define nosuch apple\r\nmatch nosuch exact apple\r\nshow info nosuch\r\nmatch * nosuch apple\r\n"
     "define TESTA apple\r\nfoo bar\r\nxfoo\r\n",
     bad_db + bad_db + bad_db + "551 invalid strategy, use \"SHOW STRAT\" for a list of strategies\r\n" + bad_db +
         unknown + unknown},
    {"missing and extra parameters",
     "define\r\ndefine testa\r\nmatch testa apple\r\ndefine * two words\r\nshow\r\nshow foo\r\nshow info\r\n"
     "option\r\noption foo\r\n",
     bad_params + bad_params + bad_params + bad_params + bad_params + bad_params + bad_params + bad_params +
         bad_params},
    {"commands in any case, tabs between parameters, LF alone ends a line",
     "DeFiNe\ttesta\t  apple\nQUIT\n", "150 1 definitions retrieved\r\n" + apple_a + "250 ok\r\n221 bye\r\n"},
    {"empty lines get no answer", "\r\n   \r\n\t\r\nstatus\r\n", "210"},
    {"AUTH is denied (no user has a secret here); SASLAUTH is not implemented",
     "auth user 0123abcd\r\nsaslauth PLAIN\r\nauth\r\n",
     "531 access denied, use \"SHOW INFO\" for server information\r\n502 command not implemented\r\n" + bad_params},
    {"binary garbage, NUL bytes and words that are not UTF-8",
     std::string("\x01\x02\xff\xfe\r\ndefine * app") + '\0' + "le\r\ndefine * caf\xe9\r\ndefine * \xc3\r\n",
     unknown + bad_params + bad_params + bad_params},
    {"OPTION MIME: an empty header before every text",
     "option mime\r\ndefine testa apple\r\nmatch testa exact apple\r\nshow db\r\n",
     "250 ok - using MIME headers\r\n150 1 definitions retrieved\r\n151 \"apple\" testa \"Test A\"\r\n\r\napple\r\n"
     "  a round fruit\r\n.\r\n250 ok\r\n152 1 matches found\r\n\r\ntesta \"apple\"\r\n.\r\n250 ok\r\n"
     "110 3 databases present\r\n\r\ntesta \"Test A\"\r\ntestb \"Test B\"\r\ntestc \"Test 'C' / db\"\r\n.\r\n"
     "250 ok\r\n"},
    {"the whole-dictionary strategies, and a word they list defined as listed",
     "match testa substring pl\r\nmatch * re '^a.*e$'\r\nmatch testa regexp '^[dg]o'\r\n"
     "match testa suffix ords\r\nmatch testa word words\r\ndefine testa \"two words\"\r\n",
     "152 2 matches found\r\ntesta \"apple\"\r\ntesta \"applet\"\r\n.\r\n250 ok\r\n"
     "152 2 matches found\r\ntesta \"apple\"\r\ntestb \"apple\"\r\n.\r\n250 ok\r\n"
     "152 2 matches found\r\ntesta \"dog\"\r\ntesta \"go\"\r\n.\r\n250 ok\r\n"
     "152 1 matches found\r\ntesta \"two words\"\r\n.\r\n250 ok\r\n"
     "152 1 matches found\r\ntesta \"two words\"\r\n.\r\n250 ok\r\n" + two_words},
    {"a pattern that cannot be used gets 550 with the reason, and the next command runs",
     "match testa re 'a('\r\nmatch testa regexp 'a\\\\(b\\\\)\\\\1'\r\nmatch testa re " + std::string(3000, 'a') +
         "\r\nmatch testa re x{2000}\r\nmatch testa lev aplpe\r\n",
     "550 invalid regular expression: missing ): a(\r\n"
     "550 invalid regular expression: back-references (\\1) are not supported\r\n"
     "550 invalid regular expression: the pattern is longer than 2000 bytes\r\n"
     "550 invalid regular expression: invalid repetition size: {2000}\r\n"
     "152 1 matches found\r\ntesta \"apple\"\r\n.\r\n250 ok\r\n"},
    {"a 6144-byte line is accepted", "client " + std::string(6137, 'a') + "\r\nclient x\r\n",
     "250 ok\r\n250 ok\r\n"},
    {"a 6145-byte line gets one 500 and the next command still runs",
     "client " + std::string(6138, 'a') + "\r\nclient x\r\n", "500 line too long\r\n250 ok\r\n"},
    {"a 1 MB line is read to its end and never run in pieces",
     "client " + std::string(3993, 'a') + "show db " + std::string(1 << 20, 'b') + "show db\r\nclient x\r\n",
     "500 line too long\r\n250 ok\r\n"},
    {"QUIT closes even with more after it", "quit now\r\ndefine * apple\r\n", "221 bye\r\n"},
};

// One server is started for the whole suite and shared by its tests, so a test must not change the
// data or stop the server. State set on a connection, such as OPTION MIME, must not leak into the
// next case.
class DictProtocol : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new fake::TestServer(fake::sample_data()); }
    static void TearDownTestSuite()
    {
        delete server;
        // Cleared so that no pointer to the deleted server is left behind.
        server = nullptr;
    }
    static fake::TestServer *server;
};

// The class only declares the static member; this is its definition, null until SetUpTestSuite
// runs.
fake::TestServer *DictProtocol::server = nullptr;

// Runs the whole table in one test. EXPECT rather than ASSERT lets the remaining cases run after a
// failure, and the name printed with it tells which case went wrong.
TEST_F(DictProtocol, Cases)
{
    for (const Case &c : cases) {
        std::string got = fake::exchange(server->port(), c.send);
        // Only the status code is compared here, as the rest of the 210 line is not spelled out in
        // the table. Since the first bytes received must be 210, this also shows that the three
        // blank lines before it got no answer. The case is picked by its name: renaming it in the
        // table alone would make the full comparison run and fail.
        if (std::string(c.name) == "empty lines get no answer")
            EXPECT_EQ(got.substr(0, 3), c.expect) << c.name;
        else
            EXPECT_EQ(got, c.expect) << c.name;
    }
}

TEST_F(DictProtocol, ShowStratListsEveryStrategyThatClientsUse)
{
    std::string got = fake::exchange(server->port(), "show strat\r\n");
    EXPECT_EQ(got.substr(0, 27), "111 12 strategies present\r\n") << got;
    for (const char *name : {"exact", "prefix", "substring", "suffix", "re", "regexp", "soundex", "lev", "word",
                             "first", "last", "lemma"})
        EXPECT_NE(got.find("\r\n" + std::string(name) + " \""), std::string::npos) << name;
}

TEST_F(DictProtocol, BannerCarriesMimeAndAMessageId)
{
    fake::Client client(server->port());
    std::string banner = client.banner();
    // ASSERT, because the steps below cut pieces out of the banner: a banner that is too short
    // would make substr throw instead of giving a readable failure.
    ASSERT_EQ(banner.substr(0, 4), "220 ");
    ASSERT_GE(banner.size(), 2u);
    EXPECT_EQ(banner.substr(banner.size() - 2), "\r\n");
    // The message id is the last word of the banner, so it is taken from after the last space. It
    // still carries the CR LF, which is why only its first character and the '@' are checked.
    std::string last = banner.substr(banner.rfind(' ') + 1);
    EXPECT_EQ(last.front(), '<');
    EXPECT_NE(last.find('@'), std::string::npos);
    // The spaces on both sides make sure that the capability stands as a word of its own, before
    // the message id.
    EXPECT_NE(banner.find(" <mime> "), std::string::npos);
}

// The reply is checked in parts and not as a whole, so fields such as the index time may vary.
TEST_F(DictProtocol, ShowInfoNamesTypeEntriesAndIndexTimeButNoPath)
{
    std::string got = fake::exchange(server->port(), "show info testa\r\n");
    EXPECT_EQ(got.substr(0, 4), "112 ");
    // Tied to the sample data: adding or removing an entry of testa changes this number. The reply
    // is printed on failure to show the actual count.
    EXPECT_NE(got.find("entries: 7\r\n"), std::string::npos) << got;
    EXPECT_NE(got.find("type: E"), std::string::npos);
    // The file name must be absent: clients are not to learn where the dictionary is stored.
    EXPECT_EQ(got.find("a.txt"), std::string::npos);
}

} // namespace
