// The headword of a dictd article as the article writes it, found from the
// key that dictd's index searches it under.
#ifndef YRDIC_CONVERT_WRITTEN_HEADWORD_H
#define YRDIC_CONVERT_WRITTEN_HEADWORD_H

#include <memory>
#include <string>
#include <string_view>

namespace yrconv {

// The search of written headwords, which keeps what it works in from one
// search to the next.
class WrittenHeadwordSearch {
public:
    WrittenHeadwordSearch();
    ~WrittenHeadwordSearch();
    WrittenHeadwordSearch(const WrittenHeadwordSearch &) = delete;
    WrittenHeadwordSearch &operator=(const WrittenHeadwordSearch &) = delete;

    // The headword as the article writes it, whose letters are the key's:
    // one of the article's first three lines that are not empty, or the
    // start of one before a pronunciation, part of speech or note
    // ("Abfallen /ˈapfalən/ <neut>", "Actinia \\Ac*tin\"i*a\\, n."), or one of
    // the forms a line lists ("葦船 /.../, あしぶね /.../"). Letters are
    // compared as dictd's index keeps them: letters and digits, lower-cased,
    // without the accents that Shift-JIS has no letter for (or, for a key in
    // a script whose vowel signs dictd drops, as they are). key and body are
    // UTF-8 (the index's key and the article's text); a key without letters
    // finds a short first line without letters. "" when no line writes it.
    std::string find(std::string_view key, std::string_view body);

private:
    struct Buffers;
    std::unique_ptr<Buffers> buffers_;
};

} // namespace yrconv

#endif
