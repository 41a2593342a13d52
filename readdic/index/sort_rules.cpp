// The sort rules of the index builder: the orders it checks, and how it
// finds a line's headword.
#include <string.h>

#include "headword_scan.h"
#include "readdic.h"
#include "sort_rules.h"
#include "wstr.h"
#include "yrdic_engine.h"

using namespace headword_scan;

static int has_digit(const char *s) { return strpbrk(s, "0123456789") != nullptr; }

int check_sort_order(int dictType, const char *headword, const char *previous)
{
    switch (dictType) {
    case 'E':
        return sjis_stricmp(headword, previous) >= 0 || has_digit(headword);
    case 'F':
        return strcmp(headword, previous) >= 0 || has_digit(headword);
    case 'P':
        return strcmp(headword, previous) >= 0;
    case 'S':
        return sjis_stricmp(headword, previous) >= 0;
    case 'T':
        return strcmp(headword, previous) >= 0 || sjis_stricmp(headword, previous) >= 0;
    default:
        return 1;
    }
}

int check_key_order(int dictType, const char *previousKey, const char *key)
{
    switch (dictType) {
    case 'E':
    case 'S':
    case 'T':
        return sjis_memicmp(previousKey, key, DIC_KEY_SIZE) <= 0;
    case 'F':
    case 'P':
        return memcmp(previousKey, key, DIC_KEY_SIZE) <= 0;
    default:
        return 1;
    }
}

DicLineKind line_headword(int dictType, const char *line, char *headword, int *sortLength)
{
    const unsigned char *p = (const unsigned char *)line;
    const unsigned char *limit = p + strlen(line) + 1;
    const unsigned char *end;
    DicLineKind kind = DIC_LINE_ENTRY;
    *sortLength = 0;
    headword[0] = 0;
    switch (dictType) {
    case 'P':
        end = limit - 1;
        break;
    case 'E':
    case 'F': {
        if (p[0] == 0x81 && p[1] == 0xA1) {
            p += 2;
            if (*p == '-' || is_ascii_digit(*p))
                return DIC_LINE_MARKED;
        } else if (p[0] == '*') {
            return DIC_LINE_MARKED;
        } else {
            kind = DIC_LINE_BAD;
        }
        while (*p == ' ')
            p++;
        const unsigned char *sortEnd = sort_form_end(p, limit);
        const unsigned char *cut;
        const unsigned char *last = headword_end(sortEnd, limit, &cut);
        if (!cut) {
            while (last > p && last[-1] == ' ')
                last--;
            cut = last;
        }
        memcpy(headword, p, (size_t)(cut - p));
        headword[cut - p] = 0;
        *sortLength = (int)(sortEnd - p);
        return kind;
    }
    case 'T':
        while (*p == ' ')
            p++;
        for (end = p; *end >= 0x20; end++) {
        }
        break;
    default:
        while (*p == ' ')
            p++;
        for (end = p; *end && *end != ' '; end++) {
        }
        break;
    }
    memcpy(headword, p, (size_t)(end - p));
    headword[end - p] = 0;
    *sortLength = (int)(end - p);
    return kind;
}

/* Type T accepts byte order too, but its block keys compare with ASCII case
 * ignored: in byte order a key after "Zoo" would begin with "a". */
int compare_sort_forms(int dictType, const char *a, const char *b)
{
    return dictType == 'E' || dictType == 'S' || dictType == 'T' ? sjis_stricmp(a, b) : strcmp(a, b);
}

/* The length of the part of headword that yrdic_compare compares first in a
 * dictionary of type dictType: E and F its sort form, or the whole headword
 * where that is empty, so that "~#" stands where its block key does. */
static size_t sort_form_length(int dictType, const char *headword)
{
    const size_t length = strlen(headword);
    if (dictType != 'E' && dictType != 'F')
        return length;
    const unsigned char *p = (const unsigned char *)headword;
    const size_t form = (size_t)(sort_form_end(p, p + length + 1) - p);
    return form ? form : length;
}

extern "C" int yrdic_compare(int dictType, const char *a, const char *b)
{
    const size_t la = sort_form_length(dictType, a), lb = sort_form_length(dictType, b);
    const size_t common = la < lb ? la : lb;
    const int folds = dictType == 'E' || dictType == 'S' || dictType == 'T';
    int order = folds ? sjis_strnicmp(a, b, (int)common) : memcmp(a, b, common);
    if (order == 0 && la != lb)
        order = la < lb ? -1 : 1;
    return order ? order : compare_sort_forms(dictType, a, b);
}

extern "C" int yrdic_line_headword(int dictType, const char *line, char *headword, int *sortLength)
{
    return line_headword(dictType, line, headword, sortLength) != DIC_LINE_MARKED;
}
