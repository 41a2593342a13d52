/* The tables of code page 932, made by scripts/gen-cp932-table. */
#ifndef YRDIC_CP932_TABLE_H
#define YRDIC_CP932_TABLE_H

#include <stdint.h>

enum {
    CP932_LEADS = 60,         /* lead bytes 0x81-0x9F and 0xE0-0xFC, in that order */
    CP932_LEAD_MARK = 0xFFFF  /* cp932_single's value for a lead byte */
};

/* The character of each single byte, or CP932_LEAD_MARK. */
extern const uint16_t cp932_single[256];
/* The character of each lead and trail byte; 0 where the pair has none. */
extern const uint16_t cp932_double[CP932_LEADS][256];
/* The code of a character c below U+10000 from 0x80 up:
 * cp932_encode[cp932_encode_page[c >> 8]][c & 0xFF], 0 where it has none
 * (page 0 is all zeros). */
extern const uint8_t cp932_encode_page[256];
extern const uint16_t cp932_encode[][256];

#endif
