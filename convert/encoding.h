// The encodings of the inputs' texts: UTF-8 checked, any other converted to
// UTF-8, and the character references of dictionaries written in 8-bit
// encodings decoded.
#ifndef YRDIC_CONVERT_ENCODING_H
#define YRDIC_CONVERT_ENCODING_H

#include <memory>
#include <string>
#include <string_view>

namespace yrconv {

// The encoding a reader turns its input's texts from.
class TextEncoding {
public:
    // name: "UTF-8" (or ""): the text is checked; "CP1252" (also
    // "WINDOWS-1252", and what an 8-bit dictionary that names no encoding is
    // read as: Latin-1 with the printable characters of 0x80-0x9F); any other
    // name iconv knows. entities: "&eacute;", "&#233;" and gcide's bracketed
    // forms of its entities ("[ae]", "['e]", "[=a]") become their characters.
    // Throws std::runtime_error for a name iconv does not know.
    explicit TextEncoding(const std::string &name = "UTF-8", bool entities = false);
    ~TextEncoding();
    TextEncoding(TextEncoding &&) noexcept;

    const std::string &name() const { return name_; }
    bool is_utf8() const { return kind_ == Utf8; }

    // bytes in UTF-8. Throws InputError (file, place, "bad UTF-8 at byte N
    // (0xXX)" or "not NAME at byte N") for bytes that are not in the encoding.
    std::string decode(std::string_view bytes, const std::string &file, const std::string &place) const;
    // The same into out, whose text it replaces (and whose room it keeps),
    // for a caller that names the place only when there is a fault: "" when
    // the bytes are in the encoding, else the fault as decode's error says it
    // ("bad UTF-8 at byte N (0xXX)"), out then holding no text to use.
    std::string decode_to(std::string_view bytes, std::string &out) const;

private:
    enum Kind { Utf8, Cp1252, Iconv };
    std::string name_;
    Kind kind_;
    bool entities_;
    struct Converter;
    std::unique_ptr<Converter> iconv_;
};

// text with "&name;", "&#N;" and "&#xN;" references and gcide's bracketed
// entity forms replaced by their characters; unknown ones stay as written.
std::string decode_entities(std::string_view text);

} // namespace yrconv

#endif
