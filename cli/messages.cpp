// The command line's message table: English and Japanese side by side.
#include "messages.h"

#include <cstring>

#include "yrdic_engine.h"

namespace messages {

namespace {

struct Text {
    const char *english;
    const char *japanese;
};

const Text table[MESSAGE_COUNT] = {
    {"write error: %s", "書き込みエラー: %s"},
    {"%s: %s", "%s: %s"},
    {"Is a directory", "フォルダです"},
    {"not a regular file", "通常のファイルではありません"},
    {"the file is empty", "ファイルが空です"},
    {"%s has no index; build it with: yrdic index --type TYPE %s\n"
     "       (TYPE is the dictionary's layout: E, F, P, S or T; see yrdic index --help)",
     "%s にはインデックスがありません。作成するには: yrdic index --type TYPE %s\n"
     "       (TYPE は辞書の形式 E, F, P, S, T のどれか。yrdic index --help を参照)"},
    {"%s has changed since its index was built; build it again with: yrdic index --type TYPE %s",
     "%s はインデックスの作成後に更新されています。作り直すには: yrdic index --type TYPE %s"},
    {"%s: the index cannot be used (%s); build it again with: yrdic index --type TYPE %s",
     "%s: インデックスを使用できません (%s)。作り直すには: yrdic index --type TYPE %s"},
    {"%s: indexed %s again (its index was missing or out of date)",
     "%s: %s のインデックスを作り直しました (なかったか古かったため)"},
    {"interrupted; %s", "中断しました。%s"},
    {"%s", "%s"},
    {"no dictionary given: name one with --dict DICT, or add one to %s with: yrdic add NAME PATH",
     "辞書が指定されていません: --dict DICT で指定するか、yrdic add NAME PATH で %s に追加してください"},
    {"no dictionary is named %s in %s", "%s という名前の辞書は %s にありません"},
    {"a dictionary is already named %s in %s (yrdic remove %s first)",
     "%s という名前の辞書はすでに %s にあります (先に yrdic remove %s を)"},
    {"added %s (%s) to %s", "%s (%s) を %s に追加しました"},
    {"removed %s from %s", "%s を %s から削除しました"},
    {"out of memory", "メモリが足りません"},
    {"sorted %zu lines of %s (type %c) into %s", "%zu 行の %s (タイプ %c) を %s に並べ替えました"},
    {"%zu lines are longer than the %zu bytes a dictionary line holds (the first is line %zu of %s); "
     "the index build reads each in pieces",
     "%1$zu 行が辞書の 1 行の上限 %2$zu バイトを超えています (最初は %4$s の %3$zu 行目)。インデックスの作成ではそれぞれを分けて読みます"},
};

} // namespace

bool japanese()
{
    static const bool chosen = yrdic_locale_is_japanese() == 1;
    return chosen;
}

const char *text(Id id) { return japanese() ? table[id].japanese : table[id].english; }

unsigned engine_flags() { return japanese() ? 0 : YRDIC_ENGLISH; }

std::string reason(int error) { return strerror(error); }

} // namespace messages
