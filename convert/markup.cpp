// Tags out, line breaks and character references in.
#include "markup.h"

#include <cctype>
#include <cstdlib>

namespace yrconv {

// cp must be a code point up to 0x10FFFF and no surrogate, which reference() sees to. 0xE9 gives
// C3 A9.
void append_utf8(std::string &out, unsigned long cp)
{
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | cp >> 6);
        out += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += (char)(0xE0 | cp >> 12);
        out += (char)(0x80 | (cp >> 6 & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    } else {
        out += (char)(0xF0 | cp >> 18);
        out += (char)(0x80 | (cp >> 12 & 0x3F));
        out += (char)(0x80 | (cp >> 6 & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}

namespace {

// The code point of a reference's name ("amp", "#233", "#x3042"); 0 when unknown.
unsigned long reference(std::string_view name)
{
    // Names are matched with their case: "amp" is known, "AMP" is not.
    static const struct {
        const char *name;
        unsigned long cp;
    } named[] = {{"amp", '&'},     {"lt", '<'},      {"gt", '>'},      {"quot", '"'},
                 {"apos", '\''},   {"nbsp", 0xA0},   {"copy", 0xA9},   {"reg", 0xAE},
                 {"deg", 0xB0},    {"middot", 0xB7}, {"times", 0xD7},  {"divide", 0xF7},
                 {"ndash", 0x2013}, {"mdash", 0x2014}, {"hellip", 0x2026}, {"laquo", 0xAB},
                 {"raquo", 0xBB}};
    if (name.size() > 1 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        std::string digits(name.substr(hex ? 2 : 1));
        // Eight digits at most keep the value within 32 bits, so strtoul cannot overflow.
        if (digits.empty() || digits.size() > 8)
            return 0;
        char *end;
        unsigned long cp = strtoul(digits.c_str(), &end, hex ? 16 : 10);
        // A character that is no digit leaves *end non-zero, so "#12a" is unknown. 0 is refused as
        // it is the answer for "unknown".
        if (*end || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return 0;
        return cp;
    }
    for (const auto &n : named)
        if (name == n.name)
            return n.cp;
    return 0;
}

bool breaks_line(std::string_view tag)
{
    // The tag's name, without a leading '/' and up to a space, '/' or the end.
    size_t start = !tag.empty() && tag[0] == '/' ? 1 : 0;
    // The name stops at the first character that is no letter or digit, so "br/" and "br class=x"
    // are both "br". Closing tags count as well: "<p>a</p>" gives a break on both sides of "a".
    size_t end = start;
    while (end < tag.size() && std::isalnum((unsigned char)tag[end]))
        end++;
    std::string name;
    for (size_t i = start; i < end; i++)
        name += (char)std::tolower((unsigned char)tag[i]);
    return name == "br" || name == "p" || name == "div" || name == "li" || name == "tr" || name == "h1" ||
           name == "h2" || name == "h3" || name == "h4" || name == "h5" || name == "h6";
}

} // namespace

std::string markup_to_text(std::string_view markup)
{
    std::string out;
    for (size_t i = 0; i < markup.size();) {
        char c = markup[i];
        if (c == '<') {
            size_t end = markup.find('>', i);
            // A '<' that is not closed is no tag: the rest is copied as it stands, references
            // included.
            if (end == std::string_view::npos) {
                out.append(markup.substr(i));
                break;
            }
            if (breaks_line(markup.substr(i + 1, end - i - 1)))
                out += '\n';
            i = end + 1;
        } else if (c == '&') {
            size_t end = markup.find(';', i);
            // The limit allows names of up to 9 characters, so a distant ';' does not turn a plain
            // '&' into a reference.
            unsigned long cp = end != std::string_view::npos && end - i <= 10 ? reference(markup.substr(i + 1, end - i - 1)) : 0;
            if (cp) {
                // The character goes straight to out and is not read again: "&amp;lt;" becomes
                // "&lt;", not '<'.
                append_utf8(out, cp);
                i = end + 1;
            } else {
                out += c;
                i++;
            }
        } else {
            out += c;
            i++;
        }
    }
    return out;
}

} // namespace yrconv
