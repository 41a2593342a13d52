/*
 * Gives the converter's tests their file helpers, a way to run the built command through the
 * shell, and an index build made inside the test process. Both kinds of run hand their results
 * over in files: the command's streams are redirected into a directory made for that run and read
 * back, and the build's log is read from beside the dictionary. Fixtures derived from ScratchDir
 * get a new directory before a test and lose it afterwards.
 */
#include "support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include "dict_sort.h"
#include "yrdic.h"

namespace fs = std::filesystem;

namespace testsupport {

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const std::string &path, const std::string &bytes)
{
    // The stream is a temporary, closed at the end of this statement, so a command started next
    // finds the bytes in the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string &path) { return fs::exists(path); }

std::vector<std::string> names_in(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

static std::string quote(const std::string &arg)
{
    // The shell takes text in single quotes literally, so just the quote itself needs care: it's
    // becomes 'it'\''s'.
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Outcome run_yrdic(const std::vector<std::string> &args, const std::string &input)
{
    // The command sits at the top of the build tree, the tests one level down.
    const fs::path top = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    char name[] = "/tmp/yrdic-run-XXXXXX";
    if (!mkdtemp(name))
        return {-1, "", "no scratch directory"};
    const std::string io = name;
    spit(io + "/in", input);
    std::string command = quote((top / "yrdic").string());
    for (const std::string &arg : args)
        command += " " + quote(arg);
    command += " <" + quote(io + "/in") + " >" + quote(io + "/out") + " 2>" + quote(io + "/err");
    int raw = std::system(command.c_str());
    // -1 cannot be mistaken for an exit status, which runs from 0 to 255. The outputs must be read
    // before the directory goes.
    Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(io + "/out"), slurp(io + "/err")};
    fs::remove_all(io);
    return r;
}

std::string index_log(const std::string &dict, int type)
{
    // The callback is a lambda without captures, so the list it fills has to be static, and is
    // emptied of an earlier build's messages.
    static std::vector<std::string> messages;
    messages.clear();
    DicHost host = {};
    host.message = [](void *, DicWindow, const char *text, const char *) { messages.push_back(text); };
    DicSetHost(&host);
    const std::string index = fs::path(dict).replace_extension(".YRI").string();
    const std::string log = (fs::path(dict).parent_path() / "YMKDIC.LOG").string();
    // A log left by an earlier build in this directory would otherwise be returned as this one's.
    fs::remove(log);
    int result = DicMakeIndex(nullptr, dict.c_str(), index.c_str(), type);
    DicSetHost(nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(exists(index)) << (messages.empty() ? "" : messages[0]);
    return exists(log) ? slurp(log) : "";
}

std::vector<std::string> sorted_lines(const std::string &text)
{
    std::vector<std::string> lines;
    for (std::string_view l : yrconv::split_lines(text))
        lines.emplace_back(l);
    std::sort(lines.begin(), lines.end());
    return lines;
}

void ScratchDir::SetUp()
{
    char name[] = "/tmp/yrdic-convert-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
}

void ScratchDir::TearDown() { fs::remove_all(dir); }

} // namespace testsupport
