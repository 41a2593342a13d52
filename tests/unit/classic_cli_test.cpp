// yrdic lookup --classic against DicStart: the command's text and the
// library's, byte for byte, over the sample dictionaries, for every headword
// and forms that reach the strategy's other steps, with each option. The
// command is the tree's own: yrdic natively, yrdic.exe under wine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "dic_fixture.h"
#include "yrdic.h"
#include "yrdic_engine.h"

namespace {

namespace fs = std::filesystem;

struct Sample {
    const char *name;
    char type;
};
const Sample samples[YRDIC_SLOTS] = {
    {"eiwa.txt", 'E'}, {"names.txt", 'F'}, {"waei.txt", 'P'}, {"terms.txt", 'S'}, {"phrases.txt", 'T'},
};

// The command sits at the top of the build tree: beside the tests in the
// Windows trees, one level up natively.
fs::path yrdic_command()
{
#ifdef _WIN32
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    return fs::path(self).parent_path() / "yrdic.exe";
#else
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "yrdic";
#endif
}

// The command's output for the words of input (--batch --raw), with the
// line ends Windows' text streams add taken out again.
std::string run_batch(const fixture::TempDir &dir, const std::vector<std::string> &args)
{
    std::string command = "\"" + yrdic_command().generic_string() + "\" lookup --classic --raw --batch";
    for (const std::string &arg : args)
        command += " \"" + arg + "\"";
    command += " <\"" + dir.file("words") + "\" >\"" + dir.file("out") + "\"";
#ifdef _WIN32
    command = "\"" + command + "\""; // cmd /c takes the outer quotes off
#endif
    std::system(command.c_str());
    std::string out = fixture::read_file(dir.file("out"));
#ifdef _WIN32
    std::string lf;
    for (size_t i = 0; i < out.size(); i++)
        if (!(out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n'))
            lf += out[i];
    out = lf;
#endif
    return out;
}

TEST(ClassicCli, PrintsDicStartsTextByteForByte)
{
    ASSERT_TRUE(fs::exists(yrdic_command())) << yrdic_command() << " is not built";
    fixture::TempDir dir;
    std::vector<std::string> paths, words = {"went", "Dogs.", "don't", "'tis", "wait...", "", "zzzz"};
    yrdic_engine *engine = yrdic_open(0);
    for (const Sample &s : samples) {
        paths.push_back(dir.file(s.name));
        fs::copy_file(std::string(YRDIC_SAMPLES) + "/" + s.name, paths.back());
        ASSERT_EQ(yrdic_add(engine, paths.back().c_str(), s.type, YRDIC_BUILD), YRDIC_OK);
        yrdic_each_headword(
            engine, yrdic_count(engine) - 1,
            [](void *context, const char *headword) {
                auto &list = *static_cast<std::vector<std::string> *>(context);
                const std::string h = headword;
                for (const std::string &w : {h, h + "s", h + "ed", h + ".", h.substr(0, (h.size() + 1) / 2)})
                    list.push_back(w);
                if (h[0] >= 'a' && h[0] <= 'z')
                    list.push_back(std::string(1, (char)(h[0] - 32)) + h.substr(1));
                return 0;
            },
            &words);
    }
    yrdic_close(engine);
    std::string input;
    for (const std::string &w : words)
        input += w + "\n";
    fixture::write_file(dir.file("words"), input);

    struct Case {
        std::vector<std::string> args;
        int inflect, phrases, prefix, maxEntries;
        const char *following;
    } cases[] = {
        {{}, 1, 0, 0, 100, ""},
        {{"--phrases", "--following", "off"}, 1, 1, 0, 100, "off"},
        {{"--prefix", "--max", "2"}, 1, 0, 1, 2, ""},
        {{"--no-inflect", "--prefix"}, 0, 0, 1, 100, ""},
    };
    std::vector<char> result(YRDIC_RESULT_MAX);
    for (const Case &c : cases) {
        std::vector<std::string> args;
        DicSettings settings = {};
        for (int i = 0; i < YRDIC_SLOTS; i++) {
            args.insert(args.end(), {"--dict", paths[i]});
            settings.dictPath[i] = paths[i].c_str();
            settings.enabled[i] = 1;
            settings.inflect[i] = c.inflect;
        }
        args.insert(args.end(), c.args.begin(), c.args.end());
        settings.matchPhrases = c.phrases;
        settings.prefixFallback = c.prefix;
        std::string expected;
        for (const std::string &w : words) {
            ASSERT_EQ(DicStart(w.c_str(), c.following, 0, 0, 0, c.maxEntries, result.data(), &settings), 1);
            expected += std::string(result.data()) + "\n";
        }
        EndDictionary();
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(run_batch(dir, args), expected);
    }
}

} // namespace
