/*
 * What the index builder shares with DicMakeIndex beyond the chief header.
 */
#ifndef YRDIC_INDEX_BUILDER_H
#define YRDIC_INDEX_BUILDER_H

/* Set while a build runs whose progress dialog could not be created: then a
 * missing dialog means no dialog rather than a cancel, and the build runs
 * to its end. */
extern int buildWithoutDialog;

#endif
