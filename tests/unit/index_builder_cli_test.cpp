// yrdic index as a user runs it: the built command, its output in UTF-8,
// its messages, the progress line on a terminal, Ctrl-C and the exit status.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "index_builder_support.h"

namespace {

namespace fs = std::filesystem;
using builder_test::read_file;
using builder_test::write_file;

// The command sits at the top of the build tree, the tests one level down.
std::string yrdic_command()
{
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "yrdic").string();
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

const std::string mark = "\x81\xA1"; // ■

class IndexBuilderCli : public builder_test::BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        ASSERT_TRUE(fs::exists(yrdic_command())) << yrdic_command() << " is not built";
    }

    // Runs yrdic index with the arguments, in the scratch directory, under
    // the locale lang (the messages are Japanese under ja_*, else English).
    Outcome run(const std::string &arguments, const std::string &lang = "ja_JP.UTF-8")
    {
        std::string command = "cd " + quote(dir) + " && env -u LC_ALL -u LC_MESSAGES LANG=" + lang +
                              " " + quote(yrdic_command()) + " index " + arguments +
                              " >out.txt 2>err.txt </dev/null";
        int status = system(command.c_str());
        Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(file("out.txt")).value_or(""),
                  read_file(file("err.txt")).value_or("")};
        fs::remove(file("out.txt"));
        fs::remove(file("err.txt"));
        return o;
    }
};

TEST_F(IndexBuilderCli, BuildsBesideTheDictionary)
{
    write_file(file("eiwa.txt"), mark + "a : x\r\n");
    Outcome o = run("eiwa.txt");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, u8"辞書のインデックス(eiwa.YRI)を作成しました\n");
    EXPECT_EQ(o.err, ""); // no progress line when stderr is no terminal
    EXPECT_EQ(read_file(file("eiwa.YRI")).value_or("").size(), 1036u);

    o = run("--type S --output " + quote(file("other.idx")) + " eiwa.txt");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, u8"辞書のインデックス(" + file("other.idx") + u8")を作成しました\n");
    EXPECT_EQ(read_file(file("other.idx")).value_or("").substr(22, 1), "S");
}

TEST_F(IndexBuilderCli, Outcomes)
{
    std::string many;
    for (int n = 0; n < 120; n++)
        many += "bad\r\n";
    write_file(file("sorted.txt"), "b x\r\na y\r\n");
    write_file(file("many.txt"), many);
    write_file(file("e.txt"), mark + "a : x\r\n");
    const std::string log = "yrdic: the errors are listed in YMKDIC.LOG\n";
    struct Case {
        std::string arguments;
        int status;
        std::string out, err;         // under ja_JP
        std::string englishOut, englishErr; // under C and en_US
    } cases[] = {
        {"--type S sorted.txt", 1, u8"辞書のインデックス(sorted.YRI)を作成しました\nエラー数 1個\n", log,
         "built the index sorted.YRI with 1 errors (YMKDIC.LOG lists them)\n", log},
        {"many.txt", 2, "",
         u8"yrdic: エラーが多数発生したため処理を中止しました。\n"
         u8"辞書がソートされているか、または「辞書のタイプ」が正しいか確認して下さい\n" + log,
         "", "yrdic: indexing many.txt stopped at 100 errors: check that the dictionary is sorted and "
             "that its type is right (YMKDIC.LOG lists the errors)\n" + log},
        {"none.txt", 2, "", u8"yrdic: none.txt を使用できません\n",
         "", "yrdic: cannot open the dictionary none.txt: No such file or directory\n"},
        {"--output no/such/dir.YRI e.txt", 2, "", u8"yrdic: no/such/dir.YRI に書き込めません\n",
         "", "yrdic: cannot write the index no/such/dir.YRI: No such file or directory\n"},
    };
    for (const Case &c : cases) {
        Outcome o = run(c.arguments);
        EXPECT_EQ(o.status, c.status) << c.arguments;
        EXPECT_EQ(o.out, c.out) << c.arguments;
        EXPECT_EQ(o.err, c.err) << c.arguments;
        for (const char *lang : {"C", "en_US.UTF-8"}) {
            o = run(c.arguments, lang);
            EXPECT_EQ(o.status, c.status) << c.arguments;
            EXPECT_EQ(o.out, c.englishOut) << c.arguments << " " << lang;
            EXPECT_EQ(o.err, c.englishErr) << c.arguments << " " << lang;
        }
    }
}

TEST_F(IndexBuilderCli, UsageErrors)
{
    for (const char *arguments : {"", "--type X e.txt", "--type", "--output", "--fast e.txt", "a.txt b.txt"}) {
        Outcome o = run(arguments);
        EXPECT_EQ(o.status, 2) << arguments;
        EXPECT_NE(o.err.find("Run 'yrdic index --help'"), std::string::npos) << arguments;
        EXPECT_EQ(o.out, "") << arguments;
    }
    EXPECT_EQ(files(), std::vector<std::string>{});
}

TEST_F(IndexBuilderCli, HelpShowsEveryTypeWithAnExample)
{
    Outcome o = run("--help");
    EXPECT_EQ(o.status, 0);
    for (const char *text : {u8"■apple : りんご", u8"■Apple : アップル社", u8"apple\n       りんご",
                             u8"apple りんご", u8"apple pie<TAB>アップルパイ", "--output INDEX"})
        EXPECT_NE(o.out.find(text), std::string::npos) << text;
}

TEST_F(IndexBuilderCli, ProgressOnATerminal)
{
    std::string text;
    for (int n = 0; n < 300; n++)
        text += "w" + std::to_string(100000 + n) + " " + std::string(90, 'x') + "\r\n";
    write_file(file("d.txt"), text);
    // script(1) gives the command a terminal; what it wrote comes back in typescript.
    std::string command = "cd " + quote(dir) + " && LC_ALL=ja_JP.UTF-8 script -qec " +
                          quote(quote(yrdic_command()) + " index --type S d.txt") + " typescript >/dev/null";
    ASSERT_EQ(system(command.c_str()), 0);
    std::string shown = read_file(file("typescript")).value_or("");
    EXPECT_NE(shown.find(u8"\r  0% 処理中　エラー 0個"), std::string::npos) << shown;
    EXPECT_NE(shown.find(u8"\r 75% 処理中　エラー 0個"), std::string::npos) << shown;
    EXPECT_NE(shown.find(u8"\r\x1b[K辞書のインデックス(d.YRI)を作成しました"), std::string::npos) << shown;
}

TEST_F(IndexBuilderCli, CtrlCCancels)
{
    // The dictionary is a pipe, fed from here: once the command has taken in
    // more than the pipe holds it is building, and Ctrl-C comes then; more
    // lines after it bring the next pump, which cancels.
    ASSERT_EQ(mkfifo(file("d.txt").c_str(), 0600), 0);
    // The command may end while lines are still being fed.
    auto previousPipe = signal(SIGPIPE, SIG_IGN);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(dir.c_str()) == 0)
            execl(yrdic_command().c_str(), "yrdic", "index", "--type", "S", "d.txt", (char *)nullptr);
        _exit(127);
    }
    FILE *feed = fopen(file("d.txt").c_str(), "wb");
    ASSERT_NE(feed, nullptr);
    auto lines = [&](int count) {
        for (int n = 0; n < count; n++)
            fprintf(feed, "w%06d %s\r\n", n, std::string(90, 'x').c_str());
        fflush(feed);
    };
    lines(3000);
    kill(child, SIGINT);
    lines(3000);
    fclose(feed);
    signal(SIGPIPE, previousPipe);
    int status;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130); // 128 + SIGINT, as a shell reports Ctrl-C
    EXPECT_FALSE(fs::exists(file("d.YRI")));
    EXPECT_FALSE(fs::exists(file("d.YRI.tmp")));
}

} // namespace
#endif
