// Conversions through iconv; CP932 is the code page that Windows itself uses
// (it differs from plain SHIFT_JIS in 0x5C, 0x7E and the vendor rows).
#include "encoding.h"

#include <cerrno>
#include <iconv.h>

static std::string convert(std::string_view text, const char *to, const char *from)
{
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) {
        for (unsigned char c : text)
            out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    }
    char *in = const_cast<char *>(text.data());
    size_t inLeft = text.size();
    char chunk[4096];
    while (inLeft > 0) {
        char *dst = chunk;
        size_t dstLeft = sizeof chunk;
        size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(chunk, dst - chunk);
        if (r == (size_t)-1 && errno != E2BIG) {
            // EILSEQ or EINVAL (a lead byte at the very end): skip one byte.
            out += '?';
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

std::string sjis_to_utf8(std::string_view text) { return convert(text, "UTF-8", "CP932"); }

std::string utf8_to_sjis(std::string_view text) { return convert(text, "CP932", "UTF-8"); }
