// EDICT and EDICT2, in EUC-JP: one entry a line,
//   WRITTEN;WRITTEN2 [READING;READING2] /gloss/gloss/EntL1234X/
// or READING /gloss/.../ for words written in kana alone. Every written form
// and every reading becomes a headword of the entry.
#include <algorithm>
#include <cerrno>

#include <iconv.h>

#include "source.h"

namespace yrconv {

namespace {

// Owns one iconv descriptor from construction to destruction. Opening it can fail without an
// exception, so ready() has to be true before decode() is called. read_edict uses a single decoder
// for all its lines.
class EucDecoder {
public:
    EucDecoder() : cd_(iconv_open("UTF-8", "EUC-JP")) {}
    ~EucDecoder()
    {
        if (cd_ != (iconv_t)-1)
            iconv_close(cd_);
    }
    bool ready() const { return cd_ != (iconv_t)-1; }

    // UTF-8 of line, or the position of the first byte that is no EUC-JP.
    bool decode(std::string_view line, std::string &out, size_t &badAt)
    {
        out.clear();
        // Puts the converter back in its initial state, so that nothing of an earlier line affects
        // this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char *in = const_cast<char *>(line.data());
        size_t inLeft = line.size();
        while (inLeft > 0) {
            char chunk[4096];
            char *dst = chunk;
            size_t dstLeft = sizeof chunk;
            size_t r = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
            out.append(chunk, (size_t)(dst - chunk));
            // E2BIG means no more than a full chunk: what was converted is already in out, and the
            // loop goes on from where in stopped. Another error is an invalid or incomplete
            // character; in then points at its first byte, which gives badAt, counted from 0.
            if (r == (size_t)-1 && errno != E2BIG) {
                badAt = (size_t)(in - line.data());
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

// The forms of a list "A(P);B(iK)": each without its parenthesised marks.
std::vector<std::string> forms(std::string_view list)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t semi = list.find(';', start);
        std::string_view item = list.substr(start, semi == std::string_view::npos ? semi : semi - start);
        std::string plain;
        int depth = 0;
        for (char c : item) {
            if (c == '(')
                depth++;
            else if (c == ')' && depth)
                depth--;
            else if (!depth)
                plain += c;
        }
        plain = trimmed(plain);
        if (!plain.empty() && std::find(out.begin(), out.end(), plain) == out.end())
            out.push_back(plain);
        if (semi == std::string_view::npos)
            return out;
        start = semi + 1;
    }
}

// EDICT2's entry numbers ("EntL1234X") are the file's own bookkeeping.
bool is_entry_number(std::string_view gloss)
{
    if (gloss.size() < 5 || gloss.substr(0, 4) != "EntL")
        return false;
    gloss.remove_prefix(4);
    // "EntL1234X" leaves "1234" and is an entry number; "EntLX" leaves nothing and stays a gloss.
    if (!gloss.empty() && gloss.back() == 'X')
        gloss.remove_suffix(1);
    return !gloss.empty() && std::all_of(gloss.begin(), gloss.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

void stream_edict(const std::string &path, Source &source, const EntrySink &sink)
{
    const std::string text = read_file(path);
    EucDecoder decoder;
    if (!decoder.ready())
        throw InputError(path, "", "cannot be read: this system has no EUC-JP converter");
    source = Source();
    uint64_t order = 0;
    std::string line;
    for_each_line(text, [&](std::string_view raw, size_t lineNo) {
        const std::string place = line_place(lineNo);
        size_t badAt;
        if (!decoder.decode(raw, line, badAt))
            throw InputError(path, place, "bad EUC-JP at byte " + std::to_string(badAt + 1));
        if (trimmed(line).empty())
            return;
        size_t slash = line.find(" /");
        if (slash == std::string::npos || line.back() != '/')
            throw InputError(path, place, "not an EDICT entry (WORD [READING] /gloss/.../)");
        std::string head = trimmed(std::string_view(line).substr(0, slash));
        std::vector<std::string> glosses;
        std::string_view rest = std::string_view(line).substr(slash + 2);
        for (size_t at = 0; at < rest.size();) {
            size_t next = rest.find('/', at);
            if (next == std::string_view::npos)
                next = rest.size();
            std::string gloss = trimmed(rest.substr(at, next - at));
            if (!gloss.empty() && !is_entry_number(gloss))
                glosses.push_back(gloss);
            at = next + 1;
        }
        std::vector<std::string> headwords;
        size_t open = head.find('[');
        if (open != std::string::npos) {
            size_t close = head.find(']', open);
            if (close == std::string::npos || trimmed(std::string_view(head).substr(close + 1)) != "")
                throw InputError(path, place, "the reading's '[' has no ']' at the end of the headwords");
            headwords = forms(std::string_view(head).substr(0, open));
            for (std::string &reading : forms(std::string_view(head).substr(open + 1, close - open - 1)))
                if (std::find(headwords.begin(), headwords.end(), reading) == headwords.end())
                    headwords.push_back(std::move(reading));
        } else {
            headwords = forms(head);
        }
        // The file's first line describes the file, under the headword "　？？？".
        if (lineNo == 1 && head == "\xE3\x80\x80\xEF\xBC\x9F\xEF\xBC\x9F\xEF\xBC\x9F" /* "　？？？" in UTF-8 */) {
            for (const std::string &gloss : glosses)
                source.description.push_back(gloss);
            return;
        }
        if (headwords.empty())
            throw InputError(path, place, "an entry without a headword");
        std::vector<std::string> lines = glosses;
        if (lines.empty())
            lines.push_back(head);
        else
            lines[0] = head + " " + lines[0];
        for (std::string &headword : headwords)
            sink(Entry{std::move(headword), lines, path + " " + place}, order++);
    });
}

HeadwordGuess guess_edict(const std::string &path)
{
    // EDICT's headwords are Japanese, its lines one entry or more each.
    HeadwordGuess guess;
    for_each_line(read_file(path), [&](std::string_view, size_t) { guess.japanese++, guess.entries++; });
    return guess;
}

} // namespace yrconv
