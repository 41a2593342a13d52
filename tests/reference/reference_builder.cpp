// The index builder step by step, as plainly as it can be written: every
// line read a byte at a time, every check done on NUL-terminated strings.
// The orders themselves are the builder's sort rules (sort_rules.h): what is
// compared here is everything the builder does with them.
#include "reference_builder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "index/sort_rules.h"
#include "wstr.h"

namespace {

// Compared with >=, because one line can log up to three errors (bad line, sort order, key order),
// so the count can step from 98 to 101.
const int errorLimit = 100;
const long blockThreshold = 11264;
// read_text_line writes its terminating zero at buffer[limit], so a buffer needs at least 4087
// bytes; the line buffers have 4096.
const int lineLimit = 4086;

const char badLineFormat[] = "%s %ld : \x95\x73\x90\xB3\x82\xC8\x8D\x73 %s\n"; // "%s %ld : 不正な行 %s\n"
const char sortErrorFormat[] = "%s %ld : SortErr [%s][%s]\n";
const char keyErrorFormat[] = "%s %ld : IndexErr [%s][%s]\n";
const char blockKeyErrorFormat[] = "%s %ld : IndexErr1 [%s][%s]\n";
const char errorLimitText[] = "\x83\x47\x83\x89\x81\x5B\x82\xAA\x91\xBD\x90\x94\x94\xAD\x90\xB6\x82\xB5\x82\xBD\x82\xBD\x82\xDF\x8F\x88\x97\x9D\x82\xF0\x92\x86\x8E\x7E\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\n" // "エラーが多数発生したため処理を中止しました。\n"
                              "\x8E\xAB\x8F\x91\x82\xAA\x83\x5C\x81\x5B\x83\x67\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x81\x41\x82\xDC\x82\xBD\x82\xCD\x81\x75\x8E\xAB\x8F\x91\x82\xCC\x83\x5E\x83\x43\x83\x76\x81\x76\x82\xAA\x90\xB3\x82\xB5\x82\xA2\x82\xA9\x8A\x6D\x94\x46\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\n"; // "辞書がソートされているか、または「辞書のタイプ」が正しいか確認して下さい\n"
const char builtText[] = "\x8E\xAB\x8F\x91\x82\xCC\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4E\x83\x58(%s)\x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n"; // "辞書のインデックス(%s)を作成しました\n"
const char errorCountText[] = "\x83\x47\x83\x89\x81\x5B\x90\x94 %d\x8C\xC2\n"; // "エラー数 %d個\n"
const char progressText[] = "%3ld%% \x8F\x88\x97\x9D\x92\x86\x81\x40\x83\x47\x83\x89\x81\x5B %d\x8C\xC2"; // "%3ld%% 処理中　エラー %d個"

// The dictionary as a stream of bytes with getc and ungetc.
struct ByteStream {
    const std::string *bytes;
    size_t position;
};

int get_byte(ByteStream &file)
{
    if (file.position >= file.bytes->size())
        return EOF;
    return static_cast<unsigned char>((*file.bytes)[file.position++]);
}

// Valid only after a get_byte that returned a byte: at the end get_byte returns EOF without
// moving, and stepping back then would give an earlier byte a second time.
void unget_byte(ByteStream &file) { file.position--; }

int read_text_line(char *buffer, int limit, ByteStream &file)
{
    int count = 0;
    int stored = 0;
    for (;;) {
        if (stored == limit) {
            buffer[stored] = 0;
            return count;
        }
        int c = get_byte(file);
        count++;
        if (c == EOF)
            return 0;
        if (c == '\r') {
            buffer[stored] = 0;
            c = get_byte(file);
            count++;
            // A lone CR as the last byte counts as 2, since the failed read after it is counted
            // too. The last block's length can therefore reach one byte past the file.
            if (c == EOF || c == '\n')
                return count;
            unget_byte(file);
            return count - 1;
        }
        if (c == '\n') {
            buffer[stored] = 0;
            return count;
        }
        buffer[stored++] = static_cast<char>(c);
    }
}

// The second byte is looked at only after a lead byte, so on a terminated string this reads no
// further than the zero.
bool is_char(const char *p)
{
    return is_sjis_lead(static_cast<unsigned char>(p[0])) && is_sjis_trail(static_cast<unsigned char>(p[1]));
}

// Formats twice: the first vsnprintf only measures, the second writes. The first pass uses up
// args, hence the copy taken before it. The string gets one extra byte for the terminating zero,
// which the last resize drops.
std::string format(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string out(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(&out[0], out.size(), fmt, again);
    va_end(again);
    out.resize(static_cast<size_t>(n));
    return out;
}

struct Build {
    const std::string *dictPath;
    std::string log;
    int errorCount;
    long lineNo;

    // Passes all four arguments whatever the format; the bad line format uses only three, and
    // printf ignores the surplus. lineNo must still be the current line's number, so the build
    // loop advances it last.
    void error(const char *fmt, const char *first, const char *second)
    {
        errorCount++;
        std::string line = format(fmt, dictPath->c_str(), lineNo, first, second);
        for (char c : line) {
            if (c == '\n')
                log += '\r';
            log += c;
        }
    }
};

// Low byte first: 11264 (0x2C00) is written as 00 2C. Bits above the sixteenth are dropped.
void put_16(std::string &out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void put_32(std::string &out, uint32_t value)
{
    put_16(out, value & 0xFFFF);
    put_16(out, value >> 16);
}

} // namespace

ReferenceBuild reference_build_index(const std::string &dictionary, int dictType,
                                     const std::string &dictPath, const std::string &headerPath,
                                     uint32_t dictTime, const std::string &indexPath,
                                     int lastPercent)
{
    // The static buffers make the function non-reentrant. prevHeadword has to be emptied at the
    // start, or the first headword would be compared with the last one of the previous build.
    static char lineBuffer[4096];
    static char secondLineBuffer[4096];
    static char prevHeadword[512];

    ReferenceBuild result = {};
    Build build = {&dictPath, "", 0, 1};
    prevHeadword[0] = 0;
    char prevKey[7] = "      ";
    ByteStream file = {&dictionary, 0};
    long long fileSize = static_cast<long long>(dictionary.size());

    // The length is given so that exactly 16 bytes go in, the 0x1A included and the literal's own
    // zero left out.
    std::string index("YR DicIndex    \x1A", 16);
    put_16(index, 1024);
    put_32(index, 11264);
    index += static_cast<char>(dictType & 0xFF);
    put_32(index, dictTime);
    index.append(32, '\0');
    index += headerPath;
    // The fixed fields take 59 bytes, so a path longer than 963 bytes is cut here. The first line
    // then adds a 16-bit zero as the length before it, which puts the first block's offset at byte
    // 1024.
    index.resize(1022, '\0');

    // True while the previous block's length is written but the next block has no start yet,
    // because the lines since then were marked. The first unmarked line supplies offset and key.
    bool pending = false;
    long long blockBytes = 0, bytesRead = 0;
    bool endOfData = false;
    while (build.errorCount < errorLimit) {
        int lineBytes = read_text_line(lineBuffer, lineLimit, file);
        if (!lineBytes) {
            endOfData = true;
            break;
        }
        char *headword = lineBuffer;
        bool marked = false;
        // Two physical lines form one entry: the first is the headword as it stands, the second is
        // read only for its byte count. If the second is missing, the first is dropped as well.
        if (dictType == 'P') {
            int second = read_text_line(secondLineBuffer, lineLimit, file);
            if (!second) {
                endOfData = true;
                break;
            }
            lineBytes += second;
        } else if (dictType == 'S') {
            while (*headword == ' ')
                headword++;
            char *end = headword;
            while (*end && *end != ' ')
                end++;
            *end = 0;
        } else if (dictType == 'T') {
            while (*headword == ' ')
                headword++;
            char *end = headword;
            while (*end && static_cast<unsigned char>(*end) >= 0x20 && *end != '\t')
                end++;
            *end = 0;
        } else {
            if (static_cast<unsigned char>(lineBuffer[0]) == 0x81 &&
                static_cast<unsigned char>(lineBuffer[1]) == 0xA1) {
                headword = lineBuffer + 2;
                if (*headword == '-' || (*headword >= '0' && *headword <= '9'))
                    marked = true;
            } else if (lineBuffer[0] == '*') {
                marked = true;
                headword = lineBuffer + 1;
            } else {
                // The error is only logged: the line goes on with its text from the first byte as
                // headword, and is still checked and may start a block.
                build.error(badLineFormat, lineBuffer, nullptr);
            }
            while (*headword == ' ')
                headword++;
            char *end = headword;
            while (*end != ':' && static_cast<unsigned char>(*end) >= 0x20)
                end += is_char(end) ? 2 : 1;
            while (end > headword && end[-1] == ' ')
                end--;
            *end = 0;
            // Only the first of several spellings counts: "colour;color" becomes "colour".
            for (char *p = headword; *p; p += is_char(p) ? 2 : 1) {
                if (*p == ';' || *p == ',') {
                    *p = 0;
                    break;
                }
            }
        }
        blockBytes += lineBytes;
        bytesRead += lineBytes;

        if (!marked) {
            char sortForm[4096];
            strcpy(sortForm, headword);
            if (dictType == 'E' || dictType == 'F') {
                // For E and F the order is judged on the leading run of two-byte characters,
                // letters, digits and '[' alone: "ice cream" is compared as "ice". A headword such
                // as "'tis" leaves nothing, so it is neither checked nor remembered.
                char *p = sortForm;
                for (;;) {
                    if (is_char(p))
                        p += 2;
                    else if (is_ascii_alnum(static_cast<unsigned char>(*p)) || *p == '[')
                        p++;
                    else
                        break;
                }
                *p = 0;
            }
            if (sortForm[0]) {
                if (!check_sort_order(dictType, sortForm, prevHeadword))
                    build.error(sortErrorFormat, prevHeadword, sortForm);
                // Remembered even after a sort error, so the next line is compared with its direct
                // predecessor. strncpy adds no zero when it fills all 511 bytes, hence the
                // explicit one.
                strncpy(prevHeadword, sortForm, 511);
                prevHeadword[511] = 0;
            }
        }

        // Start of the current entry, since bytesRead already includes it.
        long long offset = bytesRead - lineBytes;
        char key[7];
        // Exactly six bytes, padded or cut: "go" becomes "go" and four spaces, "applesauce"
        // becomes "apples".
        snprintf(key, sizeof key, "%-*.*s", 6, 6, headword);
        if (pending && !marked) {
            put_32(index, static_cast<uint32_t>(offset));
            index.append(key, 6);
            if (!check_key_order(dictType, prevKey, key))
                build.error(keyErrorFormat, prevKey, headword);
            memcpy(prevKey, key, 7);
            pending = false;
            // Counting restarts at this line, so the marked lines passed over while waiting belong
            // to no block.
            blockBytes = lineBytes;
        } else if (build.lineNo == 1 || blockBytes >= blockThreshold) {
            if (!(marked && pending)) {
                // The line that reaches the threshold opens the next block. With 11200 bytes
                // counted, a line of 80 makes 11280: the old block is closed at 11200 and the new
                // one starts at 80. Lengths thus stay below 11264 and fit 16 bits.
                put_16(index, static_cast<unsigned>(blockBytes - lineBytes));
                if (marked) {
                    pending = true;
                } else {
                    put_32(index, static_cast<uint32_t>(offset));
                    index.append(key, 6);
                    if (!check_key_order(dictType, prevKey, key))
                        build.error(blockKeyErrorFormat, prevKey, headword);
                    memcpy(prevKey, key, 7);
                }
                blockBytes = lineBytes;
                if (fileSize) {
                    long percent = static_cast<long>(bytesRead * 100 / fileSize);
                    // Reported only when a block is closed here and the figure has changed.
                    // lastPercent comes from the caller, so a figure equal to the one the previous
                    // build ended on is not shown again.
                    if (percent != lastPercent) {
                        result.progress.push_back(format(progressText, percent, build.errorCount));
                        lastPercent = static_cast<int>(percent);
                    }
                }
            }
        }
        build.lineNo += dictType == 'P' ? 2 : 1;
    }
    // Closes the last block. While pending, its length is already written and there is no open
    // block to close. Empty input gets a single zero length.
    if (endOfData && !pending)
        put_16(index, static_cast<unsigned>(blockBytes));

    result.lastPercent = lastPercent;
    result.log = build.log;
    if (build.errorCount >= errorLimit) {
        result.message = errorLimitText;
        result.logKept = true;
    } else {
        result.indexKept = true;
        result.index = index;
        result.message = format(builtText, indexPath.c_str());
        if (build.errorCount)
            result.message += format(errorCountText, build.errorCount);
        result.logKept = build.errorCount != 0;
    }
    if (!result.logKept)
        result.log.clear();
    return result;
}
