#include "http_query.h"

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool percent_decode(std::string_view in, std::string &out)
{
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (in.size() - i < 3)
                return false;
            int high = hex_value(in[i + 1]), low = hex_value(in[i + 2]);
            if (high < 0 || low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    // A NUL (%00) would end the text at the engine's C strings: refused as malformed.
    return valid_utf8(out) && out.find('\0') == std::string::npos;
}

} // namespace

bool valid_utf8(std::string_view text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        unsigned c = *p++;
        if (c < 0x80)
            continue;
        int more;
        unsigned min;
        // 0x80 to 0xBF cannot start a character, and 0xC0 and 0xC1 could only start overlong
        // forms. min is the smallest code that needs this length.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, min = 0x10000;
        } else {
            return false;
        }
        if (end - p < more)
            return false;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three more
        // bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        unsigned code = c & (0x3F >> more);
        for (int k = 0; k < more; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (p[k] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += more;
    }
    return true;
}

ParsedTarget parse_target(std::string_view target, const QueryLimits &limits)
{
    ParsedTarget parsed;
    std::size_t mark = target.find('?');
    parsed.path = std::string(target.substr(0, mark));
    if (mark == std::string_view::npos)
        return parsed;
    std::string_view query = target.substr(mark + 1);
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty())
            continue;
        // Tested before decoding, so with a limit of 32 the 33rd non-empty pair ends the parse.
        if (parsed.params.size() == limits.maxParams) {
            parsed.error = QueryError::too_large;
            return parsed;
        }
        // Only the first '=' splits: "a=b=c" has the value "b=c", and a pair without '=' gets an
        // empty value.
        std::size_t eq = pair.find('=');
        std::string_view name = pair.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        // A decoded value is never longer than its encoding, and at least a third of it.
        if (value.size() / 3 > limits.maxValueBytes) {
            parsed.error = QueryError::too_large;
            return parsed;
        }
        QueryParam param;
        if (!percent_decode(name, param.first) || !percent_decode(value, param.second)) {
            parsed.error = QueryError::malformed;
            return parsed;
        }
        // The test on the encoded length lets some long values through: with a limit of 1024, 3072
        // plain bytes pass it and are caught here.
        if (param.second.size() > limits.maxValueBytes) {
            parsed.error = QueryError::too_large;
            return parsed;
        }
        parsed.params.push_back(std::move(param));
    }
    return parsed;
}
