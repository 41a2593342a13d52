// DicStart end to end over real dictionaries and indexes: which slots take
// part, the separator lines, the results, the fallback's entry limit, the
// bound of the result text, and the hand-over to the popup.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine.h"
#include "readdic.h"

namespace {

// "　〓〓〓 n 〓〓〓\n": 81 40, three times 81 AC, the number, three times 81 AC.
std::string separator(int n)
{
    return "\x81\x40\x81\xAC\x81\xAC\x81\xAC " + std::to_string(n) + " \x81\xAC\x81\xAC\x81\xAC\n";
}

struct Events {
    std::vector<std::string> messages;
    std::vector<std::string> popup;
    std::vector<std::string> opened;
};

Events *events;

FILE *tap_open(const char *path, const char *mode)
{
    events->opened.push_back(path);
    return plat_default_files.open(path, mode);
}

class LookupDriverTest : public ::testing::Test {
protected:
    std::string dir;
    Events seen;
    DicSettings settings = {};
    std::vector<char> result = std::vector<char>(YRDIC_RESULT_MAX, '\x55');
    std::string paths[YRDIC_SLOTS];

    void SetUp() override
    {
        char name[] = "/tmp/yrdic-driver-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        events = &seen;
        DicHost host = {};
        host.message = [](void *, DicWindow, const char *text, const char *) {
            events->messages.push_back(text);
        };
        host.popup_moved = [](void *, int x, int y, int width, int height) {
            events->popup.push_back("move " + std::to_string(x) + " " + std::to_string(y) + " " +
                                    std::to_string(width) + " " + std::to_string(height));
        };
        host.popup_visible = [](void *, int visible) {
            events->popup.push_back(visible ? "show" : "hide");
        };
        DicSetHost(&host);
        settings.popupShown = 7;
        settings.indexOk = 7;
    }

    void TearDown() override
    {
        plat_files = plat_default_files;
        EndDictionary();
        DicSetHost(nullptr);
        std::filesystem::remove_all(dir);
    }

    std::string file(const std::string &name) const { return dir + "/" + name; }

    // Writes a dictionary and builds its index beside it, as a host would.
    std::string dictionary(const std::string &name, char type, const std::string &text)
    {
        std::string path = file(name);
        std::ofstream(path, std::ios::binary) << text;
        std::string index = path.substr(0, path.rfind('.')) + ".YRI";
        EXPECT_EQ(DicMakeIndex(nullptr, path.c_str(), index.c_str(), type), 1);
        seen.messages.clear();
        return path;
    }

    // The five small dictionaries of the table: cat in 1 and 3, fish in 4.
    void five_dictionaries()
    {
        paths[0] = dictionary("one.txt", 'E', "\x81\xA1" "cat : \x94\x4C" "1\r\n\x81\xA1" "dog : \x8C\xA2" "1\r\n"); // "■cat : 猫1\r\n■dog : 犬1\r\n"
        paths[1] = dictionary("two.txt", 'E', "\x81\xA1" "bird : \x92\xB9" "2\r\n"); // "■bird : 鳥2\r\n"
        paths[2] = dictionary("three.txt", 'E', "\x81\xA1" "cat : \x94\x4C" "3\r\n"); // "■cat : 猫3\r\n"
        paths[3] = dictionary("four.txt", 'E', "\x81\xA1" "fish : \x8B\x9B" "4\r\n"); // "■fish : 魚4\r\n"
        paths[4] = dictionary("five.txt", 'E', "\x81\xA1owl : \x9E\x86" "5\r\n"); // "■owl : 梟5\r\n"
    }

    void use(int slot, const std::string &path)
    {
        paths[slot] = path;
        settings.dictPath[slot] = paths[slot].c_str();
        settings.enabled[slot] = 1;
    }

    int start(const char *word, int showPopup = 0, int maxEntries = 100)
    {
        events->opened.clear();
        plat_files.open = tap_open;
        int r = DicStart(word, "", 100, 200, showPopup, maxEntries, result.data(), &settings);
        plat_files = plat_default_files;
        return r;
    }

    std::string text() const { return result.data(); }
};

struct SlotCase {
    const char *name;
    std::vector<int> enabled; // slots 0 to 4
    const char *word;
    int result;
    std::string text;
};

TEST_F(LookupDriverTest, SlotsInOrderWithTheirSeparators)
{
    five_dictionaries();
    const SlotCase cases[] = {
        {"all disabled", {}, "cat", 0, ""},
        {"found only in 4 of 2 and 4", {1, 3}, "fish", 1, "\x81\xA1" "fish \x81\xA8 \x8B\x9B" "4\n" + separator(4)}, // "■fish → 魚4\n"
        {"found in 1 and 3", {0, 1, 2, 3, 4}, "cat", 1,
         "\x81\xA1" "cat \x81\xA8 \x94\x4C" "1\n" + separator(1) + "\x81\xA1" "cat \x81\xA8 \x94\x4C" "3\n" + separator(3)}, // "■cat → 猫1\n", "■cat → 猫3\n"
        {"found nowhere", {0, 1, 2, 3, 4}, "zebra", 1, ""},
    };
    for (const SlotCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < YRDIC_SLOTS; i++) {
            settings.dictPath[i] = paths[i].c_str();
            settings.enabled[i] = 0;
        }
        for (int i : c.enabled)
            settings.enabled[i] = 1;
        settings.popupShown = 7;
        settings.indexOk = 7;
        EXPECT_EQ(start(c.word), c.result);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(settings.indexOk, 1);
        EXPECT_EQ(settings.popupShown, 0);
        EXPECT_TRUE(seen.messages.empty());
        if (c.enabled.empty()) {
            EXPECT_TRUE(seen.opened.empty());
        }
    }
}

TEST_F(LookupDriverTest, EmptyAndNullPathsArePassedOver)
{
    five_dictionaries();
    std::string three = paths[2];
    use(0, "");
    settings.enabled[1] = 1; // dictPath[1] stays null
    use(2, three);
    EXPECT_EQ(start("cat"), 1);
    EXPECT_EQ(text(), "\x81\xA1" "cat \x81\xA8 \x94\x4C" "3\n" + separator(3)); // "■cat → 猫3\n"
    EXPECT_EQ(settings.indexOk, 1);
    EXPECT_TRUE(seen.messages.empty());
}

TEST_F(LookupDriverTest, AFailedIndexStopsTheLookUp)
{
    five_dictionaries();
    std::ofstream(file("two.YRI"), std::ios::binary) << "no index at all";
    for (int i = 0; i < 2; i++)
        use(i, paths[i]);
    for (int i = 2; i < YRDIC_SLOTS; i++)
        use(i, file("missing" + std::to_string(i + 1) + ".txt"));
    DicWindow popup = InitDictionary();
    ASSERT_NE(popup, nullptr);

    EXPECT_EQ(start("cat", 1), 0);
    EXPECT_EQ(settings.indexOk, 0);
    EXPECT_EQ(settings.popupShown, 0);
    EXPECT_EQ(text(), "\x81\xA1" "cat \x81\xA8 \x94\x4C" "1\n" + separator(1)); // "■cat → 猫1\n"
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0], file("two.YRI") + " \x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7"); // " が壊れています"
    for (const std::string &path : seen.opened)
        EXPECT_EQ(path.find("missing"), std::string::npos) << path;
    EXPECT_TRUE(seen.popup.empty());
}

// Index paths that do not fit their buffers are refused like an index that
// cannot be opened, naming the dictionary.
TEST_F(LookupDriverTest, DictionaryPathsTooLongForTheIndexPath)
{
    five_dictionaries();
    const std::string tooLong[] = {
        "/" + std::string(299, 'd') + ".txt",         // longer than the splitter takes
        "/" + std::string(200, 'd') + "/" + std::string(69, 'n'), // 271 bytes, joined 275
    };
    for (const std::string &path : tooLong) {
        SCOPED_TRACE(path.size());
        seen.messages.clear();
        use(0, paths[0]);
        use(1, path);
        use(2, paths[2]);
        EXPECT_EQ(start("cat"), 0);
        EXPECT_EQ(settings.indexOk, 0);
        EXPECT_EQ(text(), "\x81\xA1" "cat \x81\xA8 \x94\x4C" "1\n" + separator(1)); // "■cat → 猫1\n"
        EXPECT_EQ(seen.messages, std::vector<std::string>{path + " \x82\xF0\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"}); // " を使用できません"
        for (const std::string &opened : seen.opened)
            EXPECT_EQ(opened.find("three"), std::string::npos) << opened;
    }
}

TEST_F(LookupDriverTest, FallbackLimitsTheLaterSlotsOfTheCall)
{
    std::string many;
    for (int i = 0; i < 60; i++)
        many += "\x81\xA1zz : z" + std::to_string(i) + "\r\n"; // "■zz : z"
    use(0, dictionary("one.txt", 'E', "\x81\xA1" "cat : \x94\x4C\r\n")); // "■cat : 猫\r\n"
    use(1, dictionary("many.txt", 'E', many));
    settings.prefixFallback = 1;

    auto count = [&] {
        size_t n = 0;
        for (size_t at = text().find("\x81\xA1zz"); at != std::string::npos; at = text().find("\x81\xA1zz", at + 1)) // "■zz", "■zz"
            n++;
        return n;
    };
    EXPECT_EQ(start("zz"), 1);
    EXPECT_EQ(count(), 50u);
    EXPECT_EQ(dic_default_engine()->lookup.maxEntries, 50);

    // Without slot 1 no fallback runs, and the next call starts from its argument again.
    settings.enabled[0] = 0;
    EXPECT_EQ(start("zz"), 1);
    EXPECT_EQ(count(), 60u);
    EXPECT_EQ(dic_default_engine()->lookup.maxEntries, 100);
}

// Every pass of the strategy adds entries again, past 40960 bytes too. Here
// WS and ten periods makes eleven passes a slot, each finding one entry of
// 2007 bytes under its lower-case form (ws.........., ws........., ... ws):
// five slots would write 110 kB.
TEST_F(LookupDriverTest, ResultNeverPassesItsBound)
{
    const std::string definition(1000, 'x');
    std::string big;
    for (int periods = 0; periods <= 10; periods++) {
        std::string headword = "ws" + std::string(periods, '.') + ";";
        big += "\x81\xA1" + headword + std::string(1000 - headword.size(), 'f') + " : " + definition + // "■"
               "\r\n";
    }
    std::string path = dictionary("big.txt", 'F', big);
    for (int i = 0; i < YRDIC_SLOTS; i++)
        use(i, path);
    const size_t guard = 4096, entrySize = 2007;
    result.assign(YRDIC_RESULT_MAX + guard, '\x55');

    EXPECT_EQ(start("WS.........."), 1);
    const std::string t = text();
    EXPECT_LT(t.size(), (size_t)YRDIC_RESULT_MAX);
    // The bound was reached: no further entry would have fitted.
    EXPECT_GT(t.size() + entrySize, (size_t)YRDIC_RESULT_MAX - YRDIC_SLOTS * DIC_SEPARATOR_MAX);
    for (size_t i = YRDIC_RESULT_MAX; i < result.size(); i++)
        ASSERT_EQ(result[i], '\x55') << "byte " << i << " written";

    // Whole entries only, each dictionary's share closed by its separator.
    int slot = 1;
    for (size_t at = 0, end; at < t.size(); at = end + 1) {
        end = t.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        if (t.compare(at, 2, "\x81\xA1") == 0) { // "■"
            EXPECT_EQ(end + 1 - at, entrySize) << "at " << at;
            continue;
        }
        ASSERT_EQ(t.substr(at, end + 1 - at), separator(slot)) << "at " << at;
        slot++;
    }
    EXPECT_GE(slot, 4); // slots 1 to 3 all added text
}

TEST_F(LookupDriverTest, HandsTheTextToThePopup)
{
    use(0, dictionary("tabs.txt", 'T', "cat\t\x94\x4C\t\x82\xCB\x82\xB1\r\n")); // "cat\t猫\tねこ\r\n"
    DicWindow popup = InitDictionary();
    ASSERT_NE(popup, nullptr);

    EXPECT_EQ(start("cat", 1), 1);
    EXPECT_EQ(settings.popupShown, 1);
    // The tab inside the definition became a space in the host's buffer.
    EXPECT_EQ(text(), "\x81\xA1" "cat \x81\xA8 \x94\x4C \x82\xCB\x82\xB1\n" + separator(1)); // "■cat → 猫 ねこ\n"
    ASSERT_FALSE(seen.popup.empty());
    EXPECT_EQ(seen.popup[0], "move 100 200 1 1");

    seen.popup.clear();
    EXPECT_EQ(start("zebra", 1), 1);
    EXPECT_EQ(settings.popupShown, 0);
    EXPECT_EQ(seen.popup, std::vector<std::string>{"hide"});

    // Before InitDictionary there is no window: nothing is shown.
    dic_default_engine()->host.popup = nullptr;
    seen.popup.clear();
    EXPECT_EQ(start("cat", 1), 1);
    EXPECT_EQ(settings.popupShown, 0);
    EXPECT_TRUE(seen.popup.empty());
    dic_default_engine()->host.popup = popup;
}

// Look-ups in turn with the images cached, as a batch makes them, and a
// rewrite between every two: a dictionary written again with its index built
// anew is searched through the new index, one written again without it is
// refused, until its index is built again. Each file gets a time of its own
// (the file times have a two-second step).
TEST_F(LookupDriverTest, RewriteBetweenEveryTwoLookUpsIsNoticed)
{
    const std::string dict = file("words.txt"), index = file("words.YRI");
    const auto base = std::filesystem::last_write_time(dir);
    auto set_time = [&](const std::string &path, int step) {
        std::filesystem::last_write_time(path, base + std::chrono::seconds(4 * step));
    };
    use(0, dict);
    for (int round = 0; round < 12; round++) {
        SCOPED_TRACE(round);
        // Lines before the word move its entry from round to round.
        std::string text;
        for (int i = 0; i < round; i++)
            text += "\x81\xA1" "aa" + std::to_string(i) + " : filler\r\n"; // "■aa"
        const std::string definition = "def" + std::to_string(round);
        std::ofstream(dict, std::ios::binary | std::ios::trunc) << text << "\x81\xA1word : " << definition << "\r\n"; // "■word : "
        set_time(dict, 2 * round);
        const bool rebuilt = round % 3 != 2;
        if (rebuilt) {
            ASSERT_EQ(DicMakeIndex(nullptr, dict.c_str(), index.c_str(), 'E'), 1);
            set_time(index, 2 * round + 1);
        }
        seen.messages.clear();
        if (rebuilt) {
            EXPECT_EQ(start("word"), 1);
            EXPECT_EQ(settings.indexOk, 1);
            EXPECT_EQ(this->text(), "\x81\xA1word \x81\xA8 " + definition + "\n" + separator(1)); // "■word → "
            EXPECT_TRUE(seen.messages.empty());
        } else {
            EXPECT_EQ(start("word"), 0);
            EXPECT_EQ(settings.indexOk, 0);
            EXPECT_EQ(seen.messages, std::vector<std::string>{dict + " \x82\xAA\x8D\x58\x90\x56\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58\x82\xF0\x8D\xEC\x82\xE8\x92\xBC\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2"}); // " が更新されています\nインデックスを作り直して下さい"
        }
    }
}

} // namespace
#endif
