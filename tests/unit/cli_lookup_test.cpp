// yrdic lookup as a user runs it: the built command over a small dictionary,
// its output in UTF-8, its messages and its exit status.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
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
        // The user's own config stays out of the tests; messages in English.
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::ofstream(dict, std::ios::binary)
            << "\x81\xA1" "cat : \x94\x4C\r\n\x81\xA1" "dog : \x8C\xA2\r\n\x81\xA1" "dog : \x8E\x94\x82\xA2\x8C\xA2\r\n\x81\xA1go : \x8D\x73\x82\xAD\r\n\x81\xA1take : \x8E\xE6\x82\xE9\r\n\x81\xA1take off : \x97\xA3\x97\xA4\x82\xB7\x82\xE9\r\n" // "■cat : 猫\r\n■dog : 犬\r\n■dog : 飼い犬\r\n■go : 行く\r\n■take : 取る\r\n■take off : 離陸する\r\n"
               "\x81\xA1taken : take\x82\xCC\x89\xDF\x8B\x8E\x95\xAA\x8E\x8C\r\n\x81\xA1went : go\x82\xCC\x89\xDF\x8B\x8E\r\n"; // "■taken : takeの過去分詞\r\n■went : goの過去\r\n"
        DicHost quiet = {};
        quiet.message = [](void *, DicWindow, const char *, const char *) {};
        DicSetHost(&quiet);
        ASSERT_EQ(DicMakeIndex(nullptr, dict.c_str(), (dir + "/eiwa.YRI").c_str(), 'E'), 1);
        DicSetHost(nullptr);
    }

    void TearDown() override { fs::remove_all(dir); }

    // Runs the command in the directory cwd, or where the tests run.
    Outcome run(const std::vector<std::string> &args, const std::string &input = "",
                const std::string &cwd = "", const std::string &locale = "C.UTF-8")
    {
        std::ofstream(dir + "/in", std::ios::binary) << input;
        std::string command = (cwd.empty() ? "" : "cd " + quote(cwd) + " && ") + "LC_ALL=" + locale + " " +
                              quote(yrdic_command()) + " lookup";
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
    EXPECT_EQ(r.out, "\x81\xA1" "cat \x81\xA8 \x94\x4C\n\x81\x40\x81\xAC\x81\xAC\x81\xAC 1 \x81\xAC\x81\xAC\x81\xAC\n"); // "■cat → 猫\n\x81\x40\x81\xAC\x81\xAC\x81\xAC 1 \x81\xAC\x81\xAC\x81\xAC\n"
}

TEST_F(CliLookupTest, BatchReadsOneWordALine)
{
    Outcome r = run({"--dict", dict, "--batch"}, "went\r\nzebra\ncat\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, wentResult + "\n" + "\n" + u8"■cat → 猫\n　〓〓〓 1 〓〓〓\n\n");

    r = run({"--dict", dict, "--batch"}, "zebra\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\n");

    // A last word without a line end; the dictionary named from its directory.
    r = run({"--dict", "eiwa.txt", "--batch"}, "zebra\ncat", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\n" + std::string(u8"■cat → 猫\n　〓〓〓 1 〓〓〓\n\n"));
}

// The command with pipes to its standard input and from its standard
// output; its messages go to the file err.
class Session {
public:
    Session(const std::vector<std::string> &args, const std::string &err)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(e, 2);
            for (int fd : {in[0], in[1], out[0], out[1], e})
                close(fd);
            std::vector<char *> argv;
            std::string command = yrdic_command(), lookup = "lookup";
            argv.push_back(command.data());
            argv.push_back(lookup.data());
            std::vector<std::string> copies(args);
            for (std::string &arg : copies)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(command.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toCommand = in[1];
        fromCommand = out[0];
    }
    ~Session() { finish(); }

    void send(const std::string &text) { EXPECT_EQ(write(toCommand, text.data(), text.size()), (ssize_t)text.size()); }

    // What the command writes until its output ends with ending, or until it
    // ends or ten seconds have passed.
    std::string read_until(const std::string &ending)
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.size() < ending.size() || got.compare(got.size() - ending.size(), ending.size(), ending) != 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p = {fromCommand, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, (int)left.count()) <= 0)
                break;
            char buffer[4096];
            ssize_t n = read(fromCommand, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, (size_t)n);
        }
        return got;
    }

    // Ends the input and gives the exit status.
    int finish()
    {
        if (pid <= 0)
            return -1;
        close(toCommand);
        close(fromCommand);
        int raw = 0;
        waitpid(pid, &raw, 0);
        pid = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

private:
    pid_t pid = -1;
    int toCommand = -1, fromCommand = -1;
};

// A batch answers each word before the next one comes, and between every
// two words the dictionary is written again: with its index built anew the
// next word is found in the new text; without, the batch ends with the
// message that the dictionary has been updated.
TEST_F(CliLookupTest, BatchNoticesARewriteBetweenEveryTwoWords)
{
    const std::string index = dir + "/eiwa.YRI";
    const auto base = fs::last_write_time(dict);
    Session session({"--dict", dict, "--batch"}, dir + "/err");
    // The command opens its dictionaries as it starts: the rewrites wait until it has answered once.
    session.send("cat\n");
    const std::string cat = u8"■cat → 猫\n　〓〓〓 1 〓〓〓\n\n";
    ASSERT_EQ(session.read_until(cat), cat);
    for (int round = 1; round <= 6; round++) {
        SCOPED_TRACE(round);
        const std::string definition = "def" + std::to_string(round);
        std::ofstream(dict, std::ios::binary | std::ios::trunc)
            << std::string((size_t)round * 7, '*') << "\r\n\x81\xA1word : " << definition << "\r\n"; // "\r\n■word : "
        // Times of their own: the file times have a two-second step.
        fs::last_write_time(dict, base + std::chrono::seconds(4 * round));
        if (round < 6) {
            DicHost quiet = {};
            quiet.message = [](void *, DicWindow, const char *, const char *) {};
            DicSetHost(&quiet);
            ASSERT_EQ(DicMakeIndex(nullptr, dict.c_str(), index.c_str(), 'E'), 1);
            DicSetHost(nullptr);
            fs::last_write_time(index, base + std::chrono::seconds(4 * round + 2));
        }
        session.send("word\n");
        if (round < 6) {
            const std::string expected = u8"■word → " + definition + u8"\n　〓〓〓 1 〓〓〓\n\n";
            EXPECT_EQ(session.read_until(expected), expected);
        } else {
            EXPECT_EQ(session.read_until("<end>"), "");
        }
    }
    EXPECT_EQ(session.finish(), 2);
    EXPECT_NE(slurp(dir + "/err").find(dict + " has changed since its index was built"), std::string::npos)
        << slurp(dir + "/err");
}

TEST_F(CliLookupTest, MissingIndexIsAnErrorWithAHint)
{
    std::string other = dir + "/other.txt";
    std::ofstream(other) << "\x81\xA1" "cat : \x94\x4C\r\n"; // "■cat : 猫\r\n"
    Outcome r = run({"--dict", dict, "--dict", other, "cat"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(other + " has no index; build it with: yrdic index --type TYPE " + other),
              std::string::npos)
        << r.err;

    // Under a Japanese locale, the library's message and the hint in Japanese.
    r = run({"--dict", dict, "--dict", other, "cat"}, "", "", "ja_JP.UTF-8");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(dir + u8"/other.YRI を使用できません"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(other + u8" にはインデックスがありません"), std::string::npos) << r.err;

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
