// The engine interface for programs (yrdic_engine.h): engines that a program
// opens and closes beside the default one of the exports, their messages and
// their builds.
#include <stdlib.h>
#include <string.h>

#include "engine.h"
#include "index/index.h"
#include "lookup/lookup.h"
#include "readdic.h"
#include "report.h"
#include "wfnsplit.h"

extern "C" const char *yrdic_code_name(int code)
{
    switch (code) {
    case YRDIC_OK:
        return "ok";
    case YRDIC_NOT_FOUND:
        return "not found";
    case YRDIC_INDEX_MISSING:
        return "index missing";
    case YRDIC_INDEX_DAMAGED:
        return "index damaged";
    case YRDIC_INDEX_STALE:
        return "index stale";
    case YRDIC_UNUSABLE:
        return "dictionary unusable";
    case YRDIC_PATH_TOO_LONG:
        return "path too long";
    case YRDIC_BAD_TYPE:
        return "bad dictionary type";
    case YRDIC_CANNOT_WRITE:
        return "cannot write";
    case YRDIC_BUILT_WITH_ERRORS:
        return "built with errors";
    case YRDIC_TOO_MANY_ERRORS:
        return "too many errors";
    case YRDIC_CANCELLED:
        return "cancelled";
    case YRDIC_BAD_ENCODING:
        return "bad encoding";
    case YRDIC_NO_MEMORY:
        return "out of memory";
    case YRDIC_MISUSE:
        return "misuse";
    case YRDIC_REBUILT:
        return "index rebuilt";
    case YRDIC_CHANGED:
        return "changed while indexing";
    default:
        return "unknown code";
    }
}

extern "C" const char *yrdic_kind_name(int kind)
{
    switch (kind) {
    case YRDIC_ENTRY:
        return "entry";
    case YRDIC_LISTED:
        return "listed";
    case YRDIC_REDIRECTED:
        return "redirected";
    default:
        return "";
    }
}

extern "C" const char *yrdic_reach_name(int reached)
{
    static const char *const names[] = {"word", "case", "base", "redirect", "trim", "prefix", "phrase"};
    return reached >= 0 && reached < (int)(sizeof names / sizeof *names) ? names[reached] : "";
}

extern "C" const char *yrdic_cut_name(unsigned flag)
{
    switch (flag) {
    case YRDIC_CUT_HEADWORD:
        return "headword";
    case YRDIC_CUT_DEFINITION:
        return "definition";
    case YRDIC_CUT_RESULT:
        return "result";
    case YRDIC_CUT_WALK:
        return "walk";
    case YRDIC_CUT_MAX:
        return "max";
    default:
        return "";
    }
}

extern "C" yrdic_engine *yrdic_open(unsigned flags)
{
    // calloc: the large buffers stay untouched (and on most systems unmapped)
    // until a look-up or a build needs them.
    yrdic_engine *engine = (yrdic_engine *)calloc(1, sizeof *engine);
    if (!engine)
        return nullptr;
    dic_engine_start(engine);
    // Set after dic_engine_start, so the program's flags stand whatever the start values are.
    engine->flags = flags;
    return engine;
}

extern "C" void yrdic_close(yrdic_engine *engine)
{
    if (!engine)
        return;
    for (DicIndexImage *image : engine->image)
        free(image);
    for (int i = 0; i < engine->dictCount; i++)
        release_dictionary(&engine->dicts[i]);
    free(engine->dicts);
    free(engine->lookupText);
    free(engine->converted);
    for (char *taken : engine->taken)
        free(taken);
    free_records(engine);
    free(engine);
}

extern "C" void yrdic_set_reporter(yrdic_engine *engine, yrdic_reporter reporter, void *context)
{
    if (!engine)
        return;
    engine->reporter = reporter;
    engine->reporterContext = context;
}

extern "C" void yrdic_set_check_interval(yrdic_engine *engine, int milliseconds)
{
    if (engine)
        engine->checkInterval = milliseconds > 0 ? milliseconds : 0;
}

extern "C" int yrdic_errcode(const yrdic_engine *engine)
{
    return engine ? engine->errcode : YRDIC_MISUSE;
}

// The code's own text is made on first asking, so that a failure that set
// only its code still has a message; that is all the call changes.
extern "C" const char *yrdic_message(const yrdic_engine *engine)
{
    return engine ? dic_message_text(const_cast<yrdic_engine *>(engine)) : "";
}

extern "C" int yrdic_syserr(const yrdic_engine *engine) { return engine ? engine->syserr : 0; }

/* name (a locale variable's value) is a Japanese locale: "ja", "ja_JP.UTF-8", "ja.SJIS". */
static int japanese_locale(const char *name)
{
    return name[0] == 'j' && name[1] == 'a' && (!name[2] || name[2] == '_' || name[2] == '.' || name[2] == '@');
}

extern "C" int yrdic_locale_is_japanese(void)
{
    static const char *const variables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char *variable : variables) {
        const char *value = getenv(variable);
        if (value && value[0])
            return japanese_locale(value);
    }
    return plat_system_is_japanese();
}

// A program's progress callback as the build's watcher: a non-zero return
// where the percentage changes cancels at the next pump, one at a pump there.
typedef struct ProgramBuild {
    yrdic_progress progress;
    void *context;
    int cancelled;
} ProgramBuild;

static void program_progress(void *context, int percent, int errors)
{
    ProgramBuild *build = (ProgramBuild *)context;
    if (build->progress(build->context, percent, errors))
        build->cancelled = 1;
}

static int program_pump(void *context, int percent, int errors)
{
    ProgramBuild *build = (ProgramBuild *)context;
    return !build->cancelled && !build->progress(build->context, percent, errors);
}

/* Takes the count paths into out in the engine's text form. The first that cannot be taken is
 * refused (a path too long with its message, naming it); returns YRDIC_OK or that code. */
static int take_paths(yrdic_engine *engine, const char *const *paths, char (*out)[DIC_LINE_BUFFER], int count)
{
    for (int i = 0; i < count; i++) {
        int taken = dic_take_text(engine, paths[i], out[i], sizeof out[i]);
        if (taken == YRDIC_PATH_TOO_LONG)
            return dic_refuse_given(engine, taken, DIC_MSG_PATH_TOO_LONG, paths[i]);
        if (taken != YRDIC_OK) {
            engine->errcode = taken;
            return taken;
        }
    }
    return YRDIC_OK;
}

/* The result of a program's build: its errors counted where it asked, and its code. */
static int program_build_result(const yrdic_engine *engine, DicBuildOutcome outcome, int *errors)
{
    if (errors && outcome == DIC_BUILT_WITH_ERRORS)
        *errors = engine->buildErrors;
    return build_code(outcome);
}

extern "C" int yrdic_build(yrdic_engine *engine, const char *dictPath, const char *indexPath,
                           int dictType, yrdic_progress progress, void *context, int *errors)
{
    if (errors)
        *errors = 0;
    if (!engine || !dictPath)
        return dic_misuse(engine);
    dic_clear_message(engine);
    char taken[2][DIC_LINE_BUFFER];
    const char *given[2] = {dictPath, indexPath};
    int code = take_paths(engine, given, taken, indexPath ? 2 : 1);
    if (code != YRDIC_OK)
        return code;
    char *dict = taken[0], *index = taken[1];
    if (!indexPath) {
        char drive[WFN_DRIVE], directory[WFN_PART], name[WFN_PART];
        if (!split_path(dict, drive, directory, name, nullptr) || !join_path(index, drive, directory, name, ".YRI"))
            return dic_refuse_given(engine, YRDIC_PATH_TOO_LONG, DIC_MSG_PATH_TOO_LONG, dictPath);
    }
    ProgramBuild build = {progress, context, 0};
    DicBuildWatcher watcher = {program_progress, program_pump, nullptr, &build};
    const DicBuildWatcher *watching = progress ? &watcher : nullptr;
    DicBuildOutcome outcome = indexPath ? program_build(engine, dict, index, dictType, watching)
                                        : build_beside_or_cached(engine, dict, index, DIC_LINE_BUFFER, dictType, watching);
    return program_build_result(engine, outcome, errors);
}

extern "C" int yrdic_build_as(yrdic_engine *engine, const char *textPath, const char *dictPath,
                              const char *indexPath, int dictType, yrdic_progress progress, void *context,
                              int *errors)
{
    if (errors)
        *errors = 0;
    if (!engine || !textPath || !dictPath || !indexPath)
        return dic_misuse(engine);
    dic_clear_message(engine);
    char taken[3][DIC_LINE_BUFFER];
    const char *given[3] = {textPath, dictPath, indexPath};
    int code = take_paths(engine, given, taken, 3);
    if (code != YRDIC_OK)
        return code;
    ProgramBuild build = {progress, context, 0};
    DicBuildWatcher watcher = {program_progress, program_pump, nullptr, &build};
    engine->build.pumpCounter = 0;
    DicBuildOutcome outcome =
        build_index_as(engine, taken[0], taken[1], taken[2], dictType, progress ? &watcher : nullptr);
    return program_build_result(engine, outcome, errors);
}
