// The block scanner as plain steps, without the shortcuts of the library's
// own (the quick pass over lines that sort before the word, the blocks and
// line starts kept within a call): the reference that the scanner target
// compares scan_block with. Every file read opens, reads and closes anew.
#include <string.h>

#include "engine.h"
#include "lookup/entry_rules.h"
#include "readdic.h"
#include "reference_scanner.h"
#include "wstr.h"

enum { TEXT_LIMIT_COUNT = 1000 };

// The block's bytes, always followed by at least one zero byte.
static char blockBuffer[DIC_BLOCK_LIMIT + 1];

// Ends the line that holds position and returns the start of the next one.
// CR LF, a lone CR and a lone LF end one line each. A NUL inside the block
// ends its line as well, so the scan always moves on; the zero byte at the
// block's end is never stepped over.
static char *end_line(char *position, const char *blockEnd)
{
    while (*position != '\r' && *position != '\n' && *position != '\0')
        ++position;
    if (*position == '\0') {
        if (position < blockEnd)
            ++position;
        return position;
    }
    if (*position == '\r')
        *position++ = '\0';
    if (*position == '\n')
        *position++ = '\0';
    return position;
}

// The scanner's own split, with this file's line ends.
static int split_entry(char dictType, char *line, const char *blockEnd, char **field,
                       char **definition, char **next)
{
    EntrySplit split;
    if (!find_entry(dictType, line, &split)) {
        *next = end_line(split.rest, blockEnd);
        return 0;
    }
    *field = split.field;
    if (dictType == 'P') {
        *definition = end_line(split.field, blockEnd);
        return 1;
    }
    if (split.colon)
        *split.colon = '\0';
    *split.fieldEnd = '\0';
    *definition = split.definition;
    return 1;
}

int reference_scan_block(yrdic_engine *engine, const DicIndexImage *image, const char *word, const char *following,
               uint32_t offset, uint16_t length, int previousResult, int mode, int *stop)
{
    *stop = 0;
    int japanese = has_japanese(word);
    char dictType = image->header.dictType;

    FILE *file = plat_files.open(image->header.dictPath, "rb");
    if (!file) {
        *stop = 1;
        return 0;
    }
    if (plat_files.seek(file, (long)offset) != 0) {
        plat_files.close(file);
        *stop = 1;
        return 0;
    }
    memset(blockBuffer, 0, sizeof blockBuffer);
    size_t got = length > DIC_BLOCK_LIMIT ? 0 : plat_files.read(blockBuffer, length, file);
    // A block one byte past a file that ends in a lone CR (the builder counts
    // the byte it looked for after the CR): that byte reads as the zero.
    if (got > 0 && got + 1 == length && blockBuffer[got - 1] == '\r')
        got = length;
    if (length > DIC_BLOCK_LIMIT || got < length) {
        plat_files.close(file);
        *stop = 1;
        return 0;
    }
    plat_files.close(file);

    char *text = engine->lookup.resultText;
    size_t textLength = strlen(text);
    int result = 0;
    const char *blockEnd = blockBuffer + length;
    char *position = blockBuffer;
    while (position < blockEnd) {
        char *field, *definition, *next;
        if (!split_entry(dictType, position, blockEnd, &field, &definition, &next)) {
            position = next;
            continue;
        }

        char *cut = (char *)word_end(field);
        char cutByte = *cut;
        if (cutByte)
            *cut = '\0';
        const char *headword = field;

        int value = compare_headword(dictType, japanese, word, headword);
        if (value == 0 && cutByte)
            value = judge_rest(engine->lookup.activeSettings.matchPhrases, dictType, cutByte, skip_spaces(cut + 1), following);
        if (value != 0)
            value = order_against(dictType, word, field, value);

        int listed = 0;
        if (value > 0) {
            position = end_line(definition, blockEnd);
            continue;
        }
        if (value < 0) {
            size_t wordLength = strlen(word);
            if (mode != 0 || previousResult == 1 || result == 1 ||
                strlen(headword) <= wordLength ||
                sjis_memicmp(word, headword, (int)wordLength) != 0) {
                *stop = 1;
                return result;
            }
            if (cutByte)
                *cut = cutByte;
            if (!engine->lookup.activeSettings.matchPhrases &&
                is_word_byte((unsigned char)*skip_spaces((char *)single_byte_word_end(field)))) {
                position = end_line(definition, blockEnd);
                continue;
            }
            listed = 1;
        } else if (cutByte) {
            *cut = cutByte;
        }

        next = end_line(definition, blockEnd);
        size_t fieldLength, definitionLength;
        if (!fit_entry(textLength, listed, field, definition, &fieldLength, &definitionLength)) {
            engine->lookup.entryCount = TEXT_LIMIT_COUNT;
            return result;
        }
        field[fieldLength] = '\0';
        definition[definitionLength] = '\0';
        if (listed) {
            result = 2;
            textLength += plat_format(text + textLength, "\x81\xA0%.500s ", field); // "□%.500s "
        } else {
            if (result == 0)
                result = 1;
            textLength += plat_format(text + textLength, "\x81\xA1%s", field); // "■%s"
        }
        textLength += plat_format(text + textLength, " \x81\xA8 %s\n", definition); // " → %s\n"
        ++engine->lookup.entryCount;
        if (textLength > DIC_TEXT_LIMIT) {
            engine->lookup.entryCount = TEXT_LIMIT_COUNT;
            return result;
        }
        if (engine->lookup.entryCount >= engine->lookup.maxEntries)
            return result;
        position = next;
    }
    return result;
}
