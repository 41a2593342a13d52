// read_text_line against a byte-at-a-time reading of the same bytes, on
// every line end, across the reader's buffer, with short reads and with each
// way of mapping the line ends.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "index/line_reader.h"
#include "index_builder_support.h"
#include "readdic.h"

namespace {

using builder_test::write_file;

struct Line {
    int count;
    std::string text; // the stored bytes, NULs included
    bool operator==(const Line &other) const { return count == other.count && text == other.text; }
};

// One byte at a time, as the builder's reading is defined.
std::vector<Line> reference_lines(const std::string &data, int limit)
{
    std::vector<Line> lines;
    size_t pos = 0;
    for (;;) {
        Line line{0, {}};
        for (;;) {
            if ((int)line.text.size() == limit)
                break;
            if (pos == data.size())
                return lines;
            unsigned char c = data[pos++];
            line.count++;
            if (c == '\r') {
                line.count++;
                if (pos < data.size() && data[pos] != '\n')
                    line.count--;
                else if (pos < data.size())
                    pos++;
                break;
            }
            if (c == '\n')
                break;
            line.text += static_cast<char>(c);
        }
        lines.push_back(line);
    }
}

int chunk = 0; // bytes per read when short reads are injected

size_t short_read(void *buffer, size_t size, FILE *file)
{
    return plat_default_files.read(buffer, size < (size_t)chunk ? size : (size_t)chunk, file);
}

class IndexBuilderReader : public builder_test::BuildTest {
protected:
    // The reader's lines; each text is taken at the length of the reference
    // line of that number (strlen beyond them) and must be terminated there.
    std::vector<Line> read_all(const std::string &data, int limit, bool narrowMap = false)
    {
        write_file(file("lines"), data);
        FILE *f = plat_files.open(file("lines").c_str(), "rb");
        EXPECT_NE(f, nullptr);
        static DicLineReader reader;
        static char buffer[8192];
        line_reader_start(&reader, f);
        if (narrowMap)
            reader.wideMap = 0;
        std::vector<Line> lines;
        for (;;) {
            memset(buffer, 0x55, sizeof buffer);
            int count = read_text_line(buffer, limit, &reader);
            if (!count)
                break;
            size_t n = lines.size() < reference.size() ? reference[lines.size()].text.size()
                                                       : strlen(buffer);
            lines.push_back({count, buffer[n] ? "<unterminated>" : std::string(buffer, n)});
        }
        plat_files.close(f);
        return lines;
    }
    std::vector<Line> reference;
};

TEST_F(IndexBuilderReader, LineEndsAndPieces)
{
    const std::string a4086(4086, 'a');
    struct Case {
        std::string data;
        std::vector<Line> lines;
    } cases[] = {
        {"abc\r\n", {{5, "abc"}}},
        {"abc\n", {{4, "abc"}}},
        {"abc\rdef\n", {{4, "abc"}, {4, "def"}}},
        {"abc", {}},                               // no line end: not returned
        {"abc\r", {{5, "abc"}}},                   // the byte asked for after the CR is counted
        {"\n\r", {{1, ""}, {2, ""}}},
        {"\r\n\r\n", {{2, ""}, {2, ""}}},
        {"\r\r\n", {{1, ""}, {2, ""}}},
        {a4086 + "\r\n", {{4086, a4086}, {2, ""}}},
        {a4086 + "b\n", {{4086, a4086}, {2, "b"}}},
        {a4086, {{4086, a4086}}},                  // a full piece comes back before the end is seen
        {std::string("a\0b\n", 4), {{4, std::string("a\0b", 3)}}},
    };
    for (const Case &c : cases) {
        reference = reference_lines(c.data, 4086);
        EXPECT_EQ(reference, c.lines) << "reference for " << c.data.size() << " bytes";
        EXPECT_EQ(read_all(c.data, 4086), c.lines) << "reader for " << c.data.size() << " bytes";
    }
}

TEST_F(IndexBuilderReader, SameAsByteAtATimeAcrossBuffers)
{
    std::mt19937 random(7);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\0', ' '};
    std::string data;
    while (data.size() < 200000) {
        int kind = random() % 10;
        if (kind == 0)
            data.append(4000 + random() % 200, 'x'); // around the piece limit
        else
            for (int n = random() % 40; n > 0; n--)
                data += alphabet[random() % (kind < 5 ? 6 : 2)];
        data += kind % 3 == 0 ? "\r" : kind % 3 == 1 ? "\n" : "\r\n";
    }
    // Line ends on both sides of the reader's buffer boundary.
    data[DIC_READ_BUFFER - 1] = '\r';
    data[DIC_READ_BUFFER] = '\n';
    data[2 * DIC_READ_BUFFER - 1] = '\r';
    data[2 * DIC_READ_BUFFER] = 'q';
    for (std::string tail : {"", "\r", "end"}) {
        std::string bytes = data + tail;
        reference = reference_lines(bytes, 4086);
        EXPECT_EQ(read_all(bytes, 4086), reference);
        EXPECT_EQ(read_all(bytes, 4086, true), reference) << "line ends mapped 16 bytes at a time";
        for (int c : {1, 3, 4096}) {
            chunk = c;
            plat_files.read = short_read;
            EXPECT_EQ(read_all(bytes, 4086), reference) << "reads of " << c;
            plat_files = plat_default_files;
        }
    }
}

} // namespace
