// The command line's encodings: UTF-8 on POSIX, the code pages of the
// console on Windows.
#include "console.h"

#include <cstdarg>
#include <vector>

#include "cp932_utf8.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
enum : unsigned { SHIFT_JIS = 932, UTF8 = CP_UTF8 };

bool utf8Streams = false;

// Without a console (output to a file or a pipe, started by a program
// that has none) text is in the ANSI code page, as Windows programs write it.
unsigned output_page()
{
    if (utf8Streams)
        return UTF8;
    const unsigned page = GetConsoleOutputCP();
    return page ? page : GetACP();
}

unsigned input_page()
{
    if (utf8Streams)
        return UTF8;
    const unsigned page = GetConsoleCP();
    return page ? page : GetACP();
}

// Shift-JIS and UTF-8 convert as everywhere else in the project; any other
// code page goes through UTF-16 with Windows' own tables.
std::string convert(std::string_view text, unsigned from, unsigned to)
{
    if (from == to || text.empty())
        return std::string(text);
    if (from == SHIFT_JIS && to == UTF8)
        return sjis_to_utf8(text);
    if (from == UTF8 && to == SHIFT_JIS)
        return utf8_to_sjis(text);
    const int length = (int)text.size();
    const int wide = MultiByteToWideChar(from, 0, text.data(), length, nullptr, 0);
    std::vector<wchar_t> utf16(wide > 0 ? wide : 1);
    MultiByteToWideChar(from, 0, text.data(), length, utf16.data(), wide);
    // UTF-8 takes no replacement character of its own: it has every one.
    const char *replacement = to == UTF8 ? nullptr : "?";
    const int n = WideCharToMultiByte(to, 0, utf16.data(), wide, nullptr, 0, replacement, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    WideCharToMultiByte(to, 0, utf16.data(), wide, &out[0], n, replacement, nullptr);
    return out;
}
#endif

} // namespace

namespace console {

#ifdef _WIN32
void use_utf8() { utf8Streams = true; }
std::string utf8_from_argument(std::string_view text) { return convert(text, GetACP(), UTF8); }
std::string utf8_from_input(std::string_view text) { return convert(text, input_page(), UTF8); }
std::string from_sjis(std::string_view text) { return convert(text, SHIFT_JIS, output_page()); }
static std::string from_utf8(std::string_view text) { return convert(text, UTF8, output_page()); }
#else
void use_utf8() {}
std::string utf8_from_argument(std::string_view text) { return std::string(text); }
std::string utf8_from_input(std::string_view text) { return std::string(text); }
std::string from_sjis(std::string_view text) { return sjis_to_utf8(text); }
static std::string from_utf8(std::string_view text) { return std::string(text); }
#endif

void write(FILE *stream, std::string_view text)
{
    const std::string out = from_utf8(text);
    fwrite(out.data(), 1, out.size(), stream);
}

void print(FILE *stream, const char *format, ...)
{
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int n = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? n : 0, '\0');
    vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    write(stream, text);
}

} // namespace console
