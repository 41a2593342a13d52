/*
 * The least that a look-up of one word must cost on this machine, as a
 * yardstick for yrdic lookup --batch: for each word of standard input (one a
 * line) it takes the last-write times of the index and of the dictionary by
 * path and refuses to go on when either has changed, bisects the index's
 * keys in memory (ASCII case ignored), opens the dictionary, reads the one
 * block where the word's key stands, closes it, and looks for the word in
 * the block with strstr. The line that holds it, if any, is written to
 * standard output through the stream's buffer, then an empty line.
 *
 *   floor INDEX DICT < WORDS
 *
 * Exit status 0 when every word was looked up, 2 on an error.
 */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { KEY = 6, ENTRY = 12, BLOCK_LIMIT = 16384 };

static int fail(const char *what, const char *path)
{
    fprintf(stderr, "floor: %s: %s\n", what, path);
    return 2;
}

static int fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }

/* The sign of key a against key b, ASCII letters compared without case. */
static int compare_keys(const unsigned char *a, const unsigned char *b)
{
    for (int i = 0; i < KEY; i++)
        if (fold(a[i]) != fold(b[i]))
            return fold(a[i]) - fold(b[i]);
    return 0;
}

static int same_time(const char *path, const struct stat *then)
{
    struct stat now;
    return stat(path, &now) == 0 && now.st_mtim.tv_sec == then->st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == then->st_mtim.tv_nsec;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fputs("usage: floor INDEX DICT < WORDS\n", stderr);
        return 2;
    }
    const char *indexPath = argv[1], *dictPath = argv[2];
    struct stat indexStat, dictStat;
    if (stat(indexPath, &indexStat) != 0)
        return fail("cannot use", indexPath);
    if (stat(dictPath, &dictStat) != 0)
        return fail("cannot use", dictPath);

    unsigned char *image = malloc((size_t)indexStat.st_size + 1);
    int fd = open(indexPath, O_RDONLY);
    if (!image || fd < 0 || read(fd, image, (size_t)indexStat.st_size) != indexStat.st_size)
        return fail("cannot read", indexPath);
    close(fd);
    size_t dataOffset = image[16] | (size_t)image[17] << 8;
    if (indexStat.st_size < (off_t)dataOffset)
        return fail("damaged", indexPath);
    const unsigned char *entries = image + dataOffset;
    size_t count = ((size_t)indexStat.st_size - dataOffset) / ENTRY;
    if (!count)
        return fail("no blocks in", indexPath);

    static char block[BLOCK_LIMIT + 1];
    char word[256];
    while (fgets(word, sizeof word, stdin)) {
        word[strcspn(word, "\r\n")] = '\0';
        if (!same_time(indexPath, &indexStat) || !same_time(dictPath, &dictStat))
            return fail("changed since the start", dictPath);

        unsigned char key[KEY];
        size_t n = strlen(word);
        for (int i = 0; i < KEY; i++)
            key[i] = i < (int)n ? (unsigned char)word[i] : ' ';
        /* The last block whose key sorts below the word's, else the first. */
        size_t low = 0, high = count;
        while (low < high) {
            size_t middle = low + (high - low) / 2;
            if (compare_keys(entries + middle * ENTRY + 4, key) < 0)
                low = middle + 1;
            else
                high = middle;
        }
        const unsigned char *entry = entries + (low ? low - 1 : 0) * ENTRY;
        uint32_t offset = entry[0] | (uint32_t)entry[1] << 8 | (uint32_t)entry[2] << 16 |
                          (uint32_t)entry[3] << 24;
        size_t length = entry[10] | (size_t)entry[11] << 8;
        if (length > BLOCK_LIMIT)
            return fail("damaged", indexPath);

        fd = open(dictPath, O_RDONLY);
        if (fd < 0)
            return fail("cannot use", dictPath);
        ssize_t got = pread(fd, block, length, offset);
        close(fd);
        if (got < 0)
            return fail("cannot read", dictPath);
        block[got] = '\0';

        const char *hit = n ? strstr(block, word) : NULL;
        if (hit) {
            const char *start = hit, *end = hit + strcspn(hit, "\r\n");
            while (start > block && start[-1] != '\n')
                start--;
            fwrite(start, 1, (size_t)(end - start), stdout);
            putchar('\n');
        }
        putchar('\n');
    }
    free(image);
    return fclose(stdout) == 0 ? 0 : 2;
}
