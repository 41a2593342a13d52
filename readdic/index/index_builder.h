/*
 * Building the index file of a dictionary text file, and what became of a
 * build.
 */
#ifndef YRDIC_INDEX_BUILDER_H
#define YRDIC_INDEX_BUILDER_H

#include "engine.h"
#include "readdic.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum DicBuildOutcome {
    DIC_BUILT,                 /* the index is in place, no errors */
    DIC_BUILT_WITH_ERRORS,     /* the index is in place; the log lists the errors */
    DIC_BUILD_TOO_MANY_ERRORS, /* stopped at the error limit; no index, the log stays */
    DIC_BUILD_CANCELLED,       /* no index; no message */
    DIC_BUILD_NOT_SAVED,       /* the index could not be completed or moved into place */
    DIC_BUILD_CANNOT_OPEN,     /* the dictionary cannot be opened: nothing was built */
    DIC_BUILD_CANNOT_CREATE,   /* the index cannot be created: nothing was built */
    DIC_BUILD_PATH_TOO_LONG,   /* a path does not fit: nothing was built */
    DIC_BUILD_BAD_TYPE,        /* not a type with line rules: nothing was built */
    DIC_BUILD_CHANGED          /* a program's build: the dictionary changed while it was read,
                                  every time it was read; no index */
} DicBuildOutcome;

/* Whom a build tells how it goes, given by whoever starts it (DicMakeIndex's
 * progress dialog, a program's callback); every member may be null, and a
 * null watcher is told nothing and never cancels. */
typedef struct DicBuildWatcher {
    /* The percentage read changed (checked where a block begins), with the
     * errors so far. */
    void (*progress)(void *context, int percent, int errors);
    /* After every 1000 lines (percent -1 when the size is unknown): 0 cancels
     * the build there. */
    int (*pump)(void *context, int percent, int errors);
    /* The build needs the watcher no more: called before its closing message
     * or refusal is reported, and not after a cancel. */
    void (*finish)(void *context);
    void *context;
} DicBuildWatcher;

/* DicMakeIndex's value for an outcome: 0 when nothing was built, else 1. */
int build_ran(DicBuildOutcome outcome);

/* The yrdic_code of an outcome. */
int build_code(DicBuildOutcome outcome);

/* Builds the index indexPath (null: "YDIC.YRI") of dictPath, of type
 * dictType, and the log YMKDIC.LOG beside the dictionary (removed when
 * there were no errors). The index is written beside itself and moved into
 * place only when the build succeeds. Progress goes to watcher (may be
 * null), which can cancel; the closing message is reported (none after a
 * cancel). The engine's buildErrors is the number of errors of a build that
 * wrote its index.
 *
 * A program's build (an engine that is not windowed) writes the index under
 * a name of its own (the exports: indexPath with ".tmp"), and checks the
 * text's stamp before and after reading it: a text that changed is read
 * again, up to three times in all, and the engine's buildStamp is the stamp
 * of the text that the index was made from. */
DicBuildOutcome build_index(yrdic_engine *engine, const char *dictPath, const char *indexPath,
                            int dictType, const DicBuildWatcher *watcher);

/* build_index of the text at textPath for the dictionary that recordedPath
 * names: the header records recordedPath's name and extension in textPath's
 * folder, the text's path once it is renamed there, and the log's lines
 * name recordedPath; the log's place, the messages and the checks of the
 * text while it is read are textPath's. A path that
 * does not fit is refused as build_index refuses one. */
DicBuildOutcome build_index_as(yrdic_engine *engine, const char *textPath, const char *recordedPath,
                               const char *indexPath, int dictType, const DicBuildWatcher *watcher);

#ifdef __cplusplus
}
#endif

#endif
