#include "protocol.h"

namespace yrserve {

std::vector<std::string> split_command(std::string_view line)
{
    std::vector<std::string> params;
    std::size_t i = 0, n = line.size();
    auto space = [](char c) { return c == ' ' || c == '\t'; };
    for (;;) {
        while (i < n && space(line[i]))
            i++;
        if (i == n)
            return params;
        std::string param;
        while (i < n && !space(line[i])) {
            char c = line[i++];
            if (c == '"' || c == '\'') {
                while (i < n && line[i] != c) {
                    if (line[i] == '\\' && i + 1 < n && (line[i + 1] == c || line[i + 1] == '\\'))
                        i++;
                    param += line[i++];
                }
                if (i < n)
                    i++;
            } else if (c == '\\' && i < n && (space(line[i]) || line[i] == '"' || line[i] == '\'' || line[i] == '\\')) {
                param += line[i++];
            } else {
                param += c;
            }
        }
        params.push_back(std::move(param));
    }
}

bool clean_utf8(std::string_view text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        unsigned c = *p;
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t') || c == 0x7F)
                return false;
            p++;
            continue;
        }
        int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The length test comes before p[k] is read, so a sequence cut off at the end of the text
        // is refused without reading past it.
        if (extra < 0 || c == 0xC0 || c == 0xC1 || c > 0xF4 || end - p <= extra)
            return false;
        // The mask keeps the lead byte's payload bits: for E2 82 AC extra is 2, E2 & 0x0F is 2,
        // and the loop builds 0x20AC.
        unsigned cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra; k++) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        static const unsigned least[] = {0, 0x80, 0x800, 0x10000};
        // least refuses overlong forms: E0 80 80 decodes to 0, below the 0x800 a three-byte
        // sequence must reach.
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

std::string dqstring(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string description_text(std::string_view text)
{
    std::string out;
    // One byte in, one byte out. Without the unsigned cast, UTF-8 bytes would be negative where
    // char is signed and turn into spaces.
    for (char c : text)
        out += c == '"' ? '\'' : c == '\\' ? '/' : (unsigned char)c < 0x20 ? ' ' : c;
    return out;
}

namespace {

void append_line(std::string &out, std::string_view line)
{
    // A body line that is just "." would otherwise read as the end of the response.
    if (!line.empty() && line[0] == '.')
        out += '.';
    out.append(line);
    out += "\r\n";
}

} // namespace

void append_text(std::string &out, std::string_view body, bool mime)
{
    if (mime)
        out += "\r\n";
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('\n', start);
        bool last = end == std::string_view::npos;
        std::string_view line = body.substr(start, last ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A body ending in LF leaves an empty last piece, which is no line: "a\n" sends one line,
        // while "a\n\nb" keeps its blank one.
        if (!(last && line.empty())) {
            while (line.size() > text_line_bytes) {
                std::size_t cut = text_line_bytes;
                while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
                    cut--;
                append_line(out, line.substr(0, cut));
                line.remove_prefix(cut);
            }
            append_line(out, line);
        }
        if (last)
            break;
        start = end + 1;
    }
    out += ".\r\n";
}

} // namespace yrserve
