// yrdic convert against the programs that read the same files: Debian's
// dict client asking a dictd that serves the original dictd files, and
// sdcv reading a StarDict dictionary made by StarDict's tabfile. For a few
// hundred headwords, yrdic lookup --no-inflect must give each definition
// that they give, its lines joined with " / " as convert joins them.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cp932_utf8.h"
#include "dict_sort.h"
#include "source.h"
#include "support.h"
#include "translit.h"
#include "whole_source.h"

using namespace testsupport;

namespace {

const std::string freedict = "/usr/share/dictd/freedict-eng-jpn";

// Output of a shell command.
std::string capture(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, n);
    pclose(p);
    return out;
}

// The lines of a definition trimmed, empty ones dropped, joined with " / ".
std::string joined(const std::string &text)
{
    std::string out;
    for (std::string_view line : yrconv::split_lines(text)) {
        size_t b = line.find_first_not_of(" \t"), e = line.find_last_not_of(" \t");
        if (b == std::string_view::npos)
            continue;
        out += (out.empty() ? "" : " / ") + std::string(line.substr(b, e - b + 1));
    }
    return out;
}

// What a look-up shows of a peer's definition: Shift-JIS (transliterated as
// the converter writes it), its first 1000 bytes.
std::string as_shown(const std::string &utf8)
{
    return utf8_to_sjis(transliterated_for_cp932(joined(utf8))).substr(0, 1000);
}

// A few hundred headwords of freedict-eng-jpn that are one plain word and
// stand once in its index.
std::vector<std::string> sample_words()
{
    std::map<std::string, int> count;
    std::vector<std::string> order;
    const std::string index = slurp(freedict + ".index");
    for (std::string_view line : yrconv::split_lines(index)) {
        std::string word(line.substr(0, line.find('\t')));
        if (word.empty() || word.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
            continue;
        if (count[word]++ == 0)
            order.push_back(word);
    }
    std::vector<std::string> words;
    for (size_t i = 0; i < order.size(); i += 100)
        words.push_back(order[i]);
    return words;
}

std::string ascii_lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c + 32);
    return s;
}

// yrdic lookup --raw --no-inflect --batch of words: for each word the
// definitions of the entries whose headword is the word (ASCII case
// ignored, as type E compares: the converter writes the headword as the
// entry does, "Apollo" for the key "apollo"), in their order.
std::vector<std::vector<std::string>> yrdic_definitions(const std::string &dict, const std::vector<std::string> &words)
{
    std::string input;
    for (const std::string &w : words)
        input += w + "\n";
    Outcome r = run_yrdic({"lookup", "--raw", "--no-inflect", "--batch", "--dict", dict}, input);
    std::vector<std::vector<std::string>> all(1);
    for (std::string_view line : yrconv::split_lines(r.out)) {
        if (line.empty()) {
            all.emplace_back();
            continue;
        }
        const std::string arrow = " \x81\xA8 ";
        size_t at = line.find(arrow);
        if (line.substr(0, 2) != "\x81\xA1" || at == std::string_view::npos || all.size() > words.size())
            continue;
        if (ascii_lower(std::string(line.substr(2, at - 2))) == ascii_lower(words[all.size() - 1]))
            all.back().emplace_back(line.substr(at + arrow.size()));
    }
    all.resize(words.size());
    return all;
}

int free_port()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(s, (sockaddr *)&a, sizeof a);
    getsockname(s, (sockaddr *)&a, &n);
    close(s);
    return ntohs(a.sin_port);
}

bool accepts(int port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, (sockaddr *)&a, sizeof a) == 0;
    close(s);
    return ok;
}

class Peers : public ScratchDir {
protected:
    pid_t dictd = -1;
    void TearDown() override
    {
        if (dictd > 0) {
            kill(dictd, SIGTERM);
            waitpid(dictd, nullptr, 0);
        }
        ScratchDir::TearDown();
    }
};

TEST_F(Peers, DictdDefinitionsAsTheDictClientShowsThem)
{
    const std::vector<std::string> words = sample_words();
    ASSERT_GT(words.size(), 200u);
    const int port = free_port();
    // dictd may drop its privileges: what it reads must be readable by all.
    chmod(dir.c_str(), 0755);
    spit(file("dictd.conf"), "database freedict-eng-jpn {\n  data \"" + freedict + ".dict.dz\"\n  index \"" +
                                 freedict + ".index\"\n}\n");
    dictd = fork();
    if (dictd == 0) {
        int log = open(file("dictd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        const std::string portText = std::to_string(port), conf = file("dictd.conf");
        execl("/usr/sbin/dictd", "dictd", "-c", conf.c_str(), "-d", "nodetach", "--listen-to", "127.0.0.1", "-p",
              portText.c_str(), "--pid-file", "/dev/null", "--locale", "C.UTF-8", (char *)nullptr);
        _exit(127);
    }
    ASSERT_GT(dictd, 0);
    bool up = false;
    for (int i = 0; i < 200 && !(up = accepts(port)); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(up) << slurp(file("dictd.out"));

    Outcome r = run_yrdic({"convert", "--from", "dictd", freedict + ".index", "--output", file("fd.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto ours = yrdic_definitions(file("fd.txt"), words);
    for (size_t i = 0; i < words.size(); i++) {
        SCOPED_TRACE(words[i]);
        // Each definition: a "From ..." line, an empty line, then its lines indented.
        const std::string shown = capture("dict -h 127.0.0.1 -p " + std::to_string(port) + " -d freedict-eng-jpn '" + words[i] + "'");
        std::vector<std::string> theirs;
        std::string current;
        bool in = false;
        for (std::string_view line : yrconv::split_lines(shown)) {
            if (line.substr(0, 5) == "From " && line.find("[freedict-eng-jpn]:") != std::string_view::npos) {
                if (in)
                    theirs.push_back(as_shown(current));
                current.clear();
                in = true;
            } else if (in) {
                current.append(line).append("\n");
            }
        }
        if (in)
            theirs.push_back(as_shown(current));
        ASSERT_FALSE(theirs.empty()) << shown;
        EXPECT_EQ(ours[i], theirs);
    }
}

TEST_F(Peers, StardictDefinitionsAsSdcvShowsThem)
{
    // A tab file of the sample words with their freedict definitions, made
    // into a StarDict dictionary by tabfile.
    const std::vector<std::string> words = sample_words();
    std::map<std::string, std::string> definition;
    for (const std::string &w : words)
        definition[w];
    // The words are index keys: an entry's headword is as written, its key among its others.
    for (const yrconv::Entry &e : whole::read_dictd(freedict + ".index").entries) {
        std::vector<std::string> names = e.alsoUnder;
        names.push_back(e.headword);
        for (const std::string &name : names)
            if (definition.count(name) && definition[name].empty())
                definition[name] = e.lines[0];
    }
    std::string tab;
    for (const std::string &w : words) {
        tab += w + "\t";
        for (char c : definition[w])
            tab += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
        tab += "\n";
    }
    spit(file("words.txt"), tab);
    const std::string made = capture("cd '" + dir + "' && /usr/lib/stardict-tools/tabfile words.txt 2>&1");
    ASSERT_TRUE(exists(file("words.ifo"))) << made;

    Outcome r = run_yrdic({"convert", "--from", "stardict", file("words.ifo"), "--output", file("sd.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto ours = yrdic_definitions(file("sd.txt"), words);

    // sdcv prints one JSON array a word, every entry's definition as it stores it.
    std::string command = "HOME='" + dir + "' sdcv -n -e -x -j -2 '" + dir + "'";
    for (const std::string &w : words)
        command += " '" + w + "'";
    std::vector<std::string_view> shown;
    const std::string output = capture(command + " 2>/dev/null");
    for (std::string_view line : yrconv::split_lines(output))
        if (!line.empty() && line[0] == '[')
            shown.push_back(line);
    ASSERT_EQ(shown.size(), words.size()) << output.substr(0, 2000);
    for (size_t i = 0; i < words.size(); i++) {
        SCOPED_TRACE(words[i]);
        std::vector<std::string> theirs;
        for (const auto &item : nlohmann::json::parse(shown[i]))
            theirs.push_back(as_shown(item["definition"].get<std::string>()));
        EXPECT_EQ(ours[i], theirs);
    }

    // The tab file itself converts to the same entries.
    r = run_yrdic({"convert", "--from", "tab", "--no-index", file("words.txt"), "--output", file("tab.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string fromStardict = slurp(file("sd.txt"));
    EXPECT_EQ(fromStardict.substr(fromStardict.find("\r\n") + 2), slurp(file("tab.txt")));
}

} // namespace
