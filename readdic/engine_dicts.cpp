// A program's dictionaries: adding them (and building their indexes when
// asked), what is known of each, and the walk over their headwords.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "cp932_utf8.h"
#include "engine.h"
#include "index/index.h"
#include "lookup/lookup.h"
#include "readdic.h"
#include "report.h"

// Adds dictionaries to an engine, describes them and walks through their headwords. yrdic_add
// works on a local entry and appends it to the engine's array only after its index has loaded, so
// a failed call leaves the list unchanged. The position in that array is the number that
// yrdic_dict and yrdic_each_headword take. The walk reads the dictionary's text rather than its
// index, through the same line reader and buffers that the builder uses.
enum { HEADWORD_LINE_LIMIT = 4086 /* the builder's */ };

static int known_type(int dictType)
{
    return dictType == 'E' || dictType == 'F' || dictType == 'P' || dictType == 'S' ||
           dictType == 'T';
}

extern "C" int yrdic_add(yrdic_engine *engine, const char *dictPath, int dictType, unsigned flags)
{
    if (!engine || !dictPath)
        return dic_misuse(engine);
    dic_clear_message(engine);
    // Type 0 is the type of an index that is there, which no build writes.
    if (!known_type(dictType) && (dictType != 0 || (flags & (YRDIC_BUILD | YRDIC_REBUILD))))
        return dic_refuse_given(engine, YRDIC_BAD_TYPE, DIC_MSG_BAD_TYPE, dictPath);

    DicEngineDict dict;
    memset(&dict, 0, sizeof dict);
    dict.dictType = dictType;
    dict.inflect = (flags & YRDIC_INFLECT) != 0;
    dict.autobuild = (flags & YRDIC_AUTOBUILD) != 0;
    size_t given = strlen(dictPath);
    if (given >= sizeof dict.givenPath)
        return dic_refuse_given(engine, YRDIC_PATH_TOO_LONG, DIC_MSG_PATH_TOO_LONG, dictPath);
    memcpy(dict.givenPath, dictPath, given + 1);
    int taken = dic_take_text(engine, dictPath, dict.dictPath, sizeof dict.dictPath);
    if (taken == YRDIC_OK && !index_path_of(dict.dictPath, dict.indexPath))
        taken = YRDIC_PATH_TOO_LONG;
    if (taken == YRDIC_PATH_TOO_LONG)
        return dic_refuse_given(engine, taken, DIC_MSG_PATH_TOO_LONG, dictPath);
    if (taken != YRDIC_OK)
        return engine->errcode = taken;

    int code = bind_dictionary(engine, &dict, flags);
    if (code != YRDIC_OK)
        return code;
    DicEngineDict *grown =
        (DicEngineDict *)realloc(engine->dicts, sizeof *grown * (size_t)(engine->dictCount + 1));
    if (!grown) {
        release_dictionary(&dict);
        return engine->errcode = YRDIC_NO_MEMORY;
    }
    engine->dicts = grown;
    engine->dicts[engine->dictCount++] = dict;
    return YRDIC_OK;
}

extern "C" int yrdic_count(const yrdic_engine *engine) { return engine ? engine->dictCount : 0; }

extern "C" int yrdic_dict(const yrdic_engine *engine, int dict, yrdic_dict_info *info)
{
    if (!engine || !info || dict < 0 || dict >= engine->dictCount)
        return YRDIC_MISUSE;
    const DicEngineDict &d = engine->dicts[dict];
    info->dictType = d.image ? d.image->header.dictType : d.dictType;
    info->inflect = d.inflect;
    info->blocks = d.image ? d.image->numEntries : 0;
    info->dictTime = d.image ? d.image->header.dictTime : 0;
    info->indexTime = d.image ? d.image->indexTime : 0;
    info->dictPath = d.givenPath;
    info->indexPath = d.givenIndexPath;
    return YRDIC_OK;
}

extern "C" int yrdic_each_headword(yrdic_engine *engine, int dict, yrdic_visitor visit,
                                   void *context)
{
    if (!engine || !visit || dict < 0 || dict >= engine->dictCount)
        return dic_misuse(engine);
    dic_clear_message(engine);
    const DicEngineDict &d = engine->dicts[dict];
    const int dictType = d.image ? d.image->header.dictType : d.dictType;
    FILE *file = plat_files.open(d.dictPath, "rb");
    if (!file) {
        dic_report_file(engine, YRDIC_UNUSABLE, DIC_OWNER_LOOKUP, DIC_MSG_HEADWORDS_UNUSABLE,
                        d.dictPath, errno, nullptr);
        return YRDIC_UNUSABLE;
    }
    DicLineReader *reader = &engine->build.dictReader;
    line_reader_start(reader, file);
    char *line = engine->build.lineBuffer;
    char headword[DIC_LINE_BUFFER];
    char given[CP932_TO_UTF8_MAX(DIC_LINE_BUFFER)];
    int stopped = 0;
    while (!stopped && read_text_line(line, HEADWORD_LINE_LIMIT, reader)) {
        int sortLength;
        DicLineKind kind = line_headword(dictType, line, headword, &sortLength);
        // Type P: the definition line of the pair is no headword.
        if (dictType == 'P' && !read_text_line(engine->build.secondLineBuffer, HEADWORD_LINE_LIMIT, reader))
            break;
        if (kind == DIC_LINE_MARKED || !headword[0])
            continue;
        const char *out = headword;
        if (engine->flags & YRDIC_UTF8) {
            cp932_to_utf8(headword, strlen(headword), given, sizeof given, nullptr);
            out = given;
        }
        stopped = visit(context, out) != 0;
    }
    plat_files.close(file);
    return YRDIC_OK;
}
