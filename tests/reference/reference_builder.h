// The index builder's contract in its plain steps: lines read one byte at a
// time, the line rules of the five types, the sort and key checks, the block
// rule, the log and the report, all in memory. The builder's own output is
// compared with it byte for byte.
#ifndef YRDIC_FUZZ_REFERENCE_BUILDER_H
#define YRDIC_FUZZ_REFERENCE_BUILDER_H

#include <cstdint>
#include <string>
#include <vector>

struct ReferenceBuild {
    bool indexKept;                    // the index is left in place
    std::string index;                 // its bytes, when kept
    bool logKept;                      // the log is left in place
    std::string log;                   // its bytes (CR LF line ends), when kept
    std::string message;               // the one report shown
    std::vector<std::string> progress; // the texts of control 100, in order
    int lastPercent;                   // the percentage last shown, after the build
};

// A build of dictionary (the file's bytes) of the type letter dictType,
// named dictPath by the host; headerPath is the path that the header
// records and dictTime the file's time. lastPercent is the percentage that
// the build before showed last (-1 when none).
ReferenceBuild reference_build_index(const std::string &dictionary, int dictType,
                                     const std::string &dictPath, const std::string &headerPath,
                                     uint32_t dictTime, const std::string &indexPath,
                                     int lastPercent);

#endif
