// The MATCH strategies of yrdic serve on arbitrary words: the POSIX patterns
// rewritten for RE2 and run over a small headword table, and every other
// strategy that searches the table. A pattern that RE2 refuses must come back
// as an error, never a crash, and every answer must name headwords of the
// table, in file order, within the room given.
//
// Input: a byte choosing the strategy (its value modulo the number of
// strategies) and, in bit 7, whether the table ignores ASCII case; the word.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "headwords.h"
#include "posix_regex.h"
#include "strategies.h"

namespace {

const yrserve::Headwords &table(bool fold)
{
    static const auto make = [](bool f) {
        auto *t = new yrserve::Headwords();
        for (const char *h : {"Abbey", "abbey", "ice", "ice cream", "ice-cream", "a.b", "a+b", "x]y", "[", "\\",
                              "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "C++", "tab\there",
                              "\xC3\xA9t\xC3\xA9", "zzz"})
            t->add(h);
        t->finish(f);
        return t;
    };
    static const yrserve::Headwords *folded = make(true), *exact = make(false);
    return fold ? *folded : *exact;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const auto &all = yrserve::strategies();
    std::vector<const yrserve::Strategy *> whole;
    for (const auto &s : all)
        if (s.whole)
            whole.push_back(&s);
    const yrserve::Strategy &strategy = *whole[(data[0] & 0x7F) % whole.size()];
    const yrserve::Headwords &t = table(data[0] & 0x80);
    std::string word(reinterpret_cast<const char *>(data + 1), size - 1);

    std::string re2, error;
    yrserve::posix_to_re2(word, true, data[0] & 0x80, re2, error);
    yrserve::posix_to_re2(word, false, data[0] & 0x80, re2, error);

    std::vector<std::uint32_t> found;
    std::size_t room = 1 + data[0] % 7;
    if (!yrserve::match_table(t, strategy, word, room, found, error))
        return error.empty() ? (abort(), 0) : 0; // a refusal says why
    if (found.size() > room)
        abort();
    for (std::size_t i = 0; i < found.size(); i++)
        if (found[i] >= t.size() || (i > 0 && found[i] <= found[i - 1]))
            abort();
    return 0;
}
