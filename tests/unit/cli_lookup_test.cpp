// yrdic lookup as a user runs it: the built command over a small dictionary,
// its output in UTF-8, its messages and its exit status.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "yrdic.h"

namespace {

namespace fs = std::filesystem;

// The command sits at the top of the build tree, the tests one level down.
std::string yrdic_command()
{
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "yrdic").string();
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string quote(const std::string &arg)
{
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Outcome {
    int status;
    std::string out, err;
};

// u8 literals: the output is UTF-8, while this file's plain literals are code page 932.
const std::string wentResult = u8"■went → goの過去\n■go → 行く\n　〓〓〓 1 〓〓〓\n";

class CliLookupTest : public ::testing::Test {
protected:
    std::string dir, dict;

    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(yrdic_command())) << yrdic_command() << " is not built";
        char name[] = "/tmp/yrdic-cli-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        dict = dir + "/eiwa.txt";
        std::ofstream(dict, std::ios::binary)
            << "■cat : 猫\r\n■dog : 犬\r\n■dog : 飼い犬\r\n■go : 行く\r\n■take : 取る\r\n■take off : 離陸する\r\n"
               "■taken : takeの過去分詞\r\n■went : goの過去\r\n";
        DicHost quiet = {};
        quiet.message = [](void *, DicWindow, const char *, const char *) {};
        DicSetHost(&quiet);
        ASSERT_EQ(DicMakeIndex(nullptr, dict.c_str(), (dir + "/eiwa.YRI").c_str(), 'E'), 1);
        DicSetHost(nullptr);
    }

    void TearDown() override { fs::remove_all(dir); }

    Outcome run(const std::vector<std::string> &args, const std::string &input = "")
    {
        std::ofstream(dir + "/in", std::ios::binary) << input;
        std::string command = quote(yrdic_command()) + " lookup";
        for (const std::string &arg : args)
            command += " " + quote(arg);
        command += " <" + quote(dir + "/in") + " >" + quote(dir + "/out") + " 2>" +
                   quote(dir + "/err");
        int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir + "/out"), slurp(dir + "/err")};
    }
};

TEST_F(CliLookupTest, LooksUpInUtf8)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int status;
    };
    const std::string sep = u8"　〓〓〓 1 〓〓〓\n";
    const Case cases[] = {
        {{"--dict", dict, "went"}, wentResult, 0},
        {{"--dict", dict, "dogs"}, u8"■dog → 犬\n■dog → 飼い犬\n" + sep, 0},
        {{"--dict", dict, "--no-inflect", "dogs"}, "", 1},
        {{"--dict", dict, "zebra"}, "", 1},
        {{"--dict", dict, "--max", "1", "dog"}, u8"■dog → 犬\n" + sep, 0},
        {{"--dict", dict, "--phrases", "--following", "off", "take"},
         u8"■take → 取る\n■take off → 離陸する\n" + sep, 0},
        {{"--dict", dict, "--prefix", "tak"}, u8"□take  → 取る\n□taken  → takeの過去分詞\n" + sep, 0},
        // Several words: every result followed by an empty line.
        {{"--dict", dict, "cat", "zebra"}, u8"■cat → 猫\n" + sep + "\n\n", 0},
        {{"--dict", dict, "--dict", dict, "cat"},
         u8"■cat → 猫\n" + sep + u8"■cat → 猫\n　〓〓〓 2 〓〓〓\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back());
        Outcome r = run(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(CliLookupTest, RawPassesShiftJisBytes)
{
    Outcome r = run({"--dict", dict, "--raw", "cat"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "■cat → 猫\n\x81\x40\x81\xAC\x81\xAC\x81\xAC 1 \x81\xAC\x81\xAC\x81\xAC\n");
}

TEST_F(CliLookupTest, BatchReadsOneWordALine)
{
    Outcome r = run({"--dict", dict, "--batch"}, "went\r\nzebra\ncat\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, wentResult + "\n" + "\n" + u8"■cat → 猫\n　〓〓〓 1 〓〓〓\n\n");

    r = run({"--dict", dict, "--batch"}, "zebra\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\n");
}

TEST_F(CliLookupTest, MissingIndexIsAnErrorWithAHint)
{
    std::string other = dir + "/other.txt";
    std::ofstream(other) << "■cat : 猫\r\n";
    Outcome r = run({"--dict", dict, "--dict", other, "cat"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(dir + u8"/other.YRI を使用できません"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("yrdic index --type TYPE " + other), std::string::npos) << r.err;

    // In a batch the first failure ends the run.
    r = run({"--dict", other, "--batch"}, "cat\ndog\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
}

TEST_F(CliLookupTest, UsageErrors)
{
    const std::vector<std::vector<std::string>> cases = {
        {"went"},
        {"--dict", dict},
        {"--dict", dict, "--max", "0", "went"},
        {"--dict", dict, "--max", "many", "went"},
        {"--dict", dict, "--frobnicate", "went"},
        {"--dict", dict, "--batch", "went"},
        {"--dict", dict, "--dict", dict, "--dict", dict, "--dict", dict, "--dict", dict, "--dict",
         dict, "went"},
        {"--dict"},
    };
    for (const auto &args : cases) {
        SCOPED_TRACE(args.size());
        Outcome r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("yrdic lookup --help"), std::string::npos) << r.err;
    }
    Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Examples:"), std::string::npos);
}

} // namespace
#endif
