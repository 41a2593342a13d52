// DicMakeIndex through the host's dialog callbacks: the texts of the
// dialog, the progress line, the pump and the cancel. (On Windows the real
// dialog is tested by tests/win32/build_dialog_host.cpp.)
#ifndef _WIN32
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine.h"
#include "host/build_dialog.h"
#include "index/index_builder.h"
#include "index_builder_support.h"
#include "readdic.h"

namespace {

using builder_test::read_file;
using builder_test::write_file;
using Strings = std::vector<std::string>;

const std::string mark = "\x81\xA1"; // ■

// count lines of type S, 100 bytes each with CR LF; line badLine is out of order.
std::string dictionary(int count, int badLine = 0)
{
    std::string text;
    for (int n = 1; n <= count; n++) {
        std::string line = n == badLine ? "a " : "w" + std::to_string(100000 + n) + " ";
        line.resize(98, 'x');
        text += line + "\r\n";
    }
    return text;
}

class BuildDialog : public builder_test::BuildTest {};

TEST_F(BuildDialog, ControlTexts)
{
    ASSERT_EQ(build(mark + "a : x\r\n", 'E'), 1);
    std::vector<std::pair<int, std::string>> expected = {
        {200, file("d.txt")}, {300, "DICTYPE=E"}, {100, "100% \x8F\x88\x97\x9D\x92\x86\x81\x40\x83\x47\x83\x89\x81\x5B 0\x8C\xC2"}}; // "100% 処理中　エラー 0個"
    EXPECT_EQ(dialogTexts, expected);
    EXPECT_EQ(dic_default_engine()->host.progressDialog, nullptr);
}

TEST_F(BuildDialog, ProgressAtBlockBoundaries)
{
    // Boundaries at lines 1, 113 and 225 of 300: 100, 11300 and 22500 bytes of 30000 read.
    ASSERT_EQ(build(dictionary(300, 10), 'S'), 1);
    EXPECT_EQ(progress(), (Strings{"  0% \x8F\x88\x97\x9D\x92\x86\x81\x40\x83\x47\x83\x89\x81\x5B 0\x8C\xC2", " 37% \x8F\x88\x97\x9D\x92\x86\x81\x40\x83\x47\x83\x89\x81\x5B 1\x8C\xC2", " 75% \x8F\x88\x97\x9D\x92\x86\x81\x40\x83\x47\x83\x89\x81\x5B 1\x8C\xC2"})); // "  0% 処理中　エラー 0個", " 37% 処理中　エラー 1個", " 75% 処理中　エラー 1個"
}

TEST_F(BuildDialog, LastPercentCarriesOverToTheNextBuild)
{
    ASSERT_EQ(build(mark + "a : x\r\n", 'E'), 1);
    ASSERT_EQ(build(mark + "b : x\r\n", 'E'), 1);
    EXPECT_EQ(progress(), Strings{"100% \x8F\x88\x97\x9D\x92\x86\x81\x40\x83\x47\x83\x89\x81\x5B 0\x8C\xC2"}); // "100% 処理中　エラー 0個"
    EXPECT_EQ(dic_default_engine()->build.lastPercent, 100);
}

TEST_F(BuildDialog, PumpsAfterEveryThousandLinesAcrossBuilds)
{
    // 2501 turns of the loop (the last one finds the end) pump twice and leave
    // the counter at 499; the next build pumps at its 502nd turn.
    ASSERT_EQ(build(dictionary(2500), 'S'), 1);
    EXPECT_EQ(cancelCalls, 2);
    EXPECT_EQ(dic_default_engine()->build.pumpCounter, 499);
    ASSERT_EQ(build(dictionary(600), 'S'), 1);
    EXPECT_EQ(cancelCalls, 3);
}

TEST_F(BuildDialog, CancelTakesEffectAtTheNextPump)
{
    for (int lines : {900, 1500}) {
        write_file(file("d.YRI"), "old index");
        messages.clear();
        dic_default_engine()->build.pumpCounter = 0;
        cancelCalls = 0;
        cancelAt = 1;
        ASSERT_EQ(build(dictionary(lines, 2), 'S'), 1);
        const std::string log = file("d.txt") + " 2 : SortErr [w100001][a]\r\n";
        EXPECT_EQ(read_file(file("YMKDIC.LOG")), log) << lines;
        EXPECT_EQ(dic_default_engine()->host.progressDialog, nullptr);
        if (lines == 900) {
            // No pump came before the end: the build is complete.
            EXPECT_EQ(cancelCalls, 0);
            EXPECT_EQ(messages.size(), 1u);
            EXPECT_NE(read_file(file("d.YRI")), "old index");
        } else {
            EXPECT_EQ(cancelCalls, 1);
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(read_file(file("d.YRI")), "old index");
            EXPECT_EQ(files(), (Strings{"YMKDIC.LOG", "d.YRI", "d.txt"}));
        }
    }
}

TEST_F(BuildDialog, MissingDialog)
{
    // A dialog that went away cancels; one that never was there does not.
    for (int withoutDialog : {0, 1}) {
        messages.clear();
        write_file(file("d.txt"), dictionary(1500));
        dic_default_engine()->build.pumpCounter = 0;
        dic_default_engine()->host.progressDialog = nullptr;
        dic_default_engine()->host.buildWithoutDialog = withoutDialog;
        DicBuildWatcher watcher = progress_dialog_watcher(dic_default_engine());
        EXPECT_EQ(build_index(dic_default_engine(), file("d.txt").c_str(), file("d.YRI").c_str(), 'S',
                              &watcher),
                  withoutDialog ? DIC_BUILT : DIC_BUILD_CANCELLED);
        dic_default_engine()->host.buildWithoutDialog = 0;
        EXPECT_EQ(messages.size(), (size_t)withoutDialog);
        EXPECT_EQ(read_file(file("d.YRI")).has_value(), withoutDialog == 1);
    }
}

} // namespace

#endif
