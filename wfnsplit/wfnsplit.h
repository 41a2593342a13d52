/*
 * Splitting and joining Windows-style paths that may hold Shift-JIS names.
 */
#ifndef YRDIC_WFNSPLIT_H
#define YRDIC_WFNSPLIT_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
    WFN_DRIVE = 4,    /* bytes callers give for the drive */
    WFN_PART = 256,   /* bytes callers give for directory, name and extension */
    WFN_PATH = 272    /* bytes of the splitter's working copy and of a joined path */
};

/* Both return 1 when the path fitted; what they do with one that does not
 * is told at their definitions. */
int split_path(const char *path, char *drive, char *directory, char *name, char *extension);
int join_path(char *out, const char *drive, const char *directory, const char *name,
              const char *extension);

#ifdef __cplusplus
}
#endif

#endif
