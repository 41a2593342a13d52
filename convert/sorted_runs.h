// The lines of a converted dictionary put in sort_order's order without
// holding them all: they are kept in runs of 512 KB, each sorted as it
// fills and kept in memory while the process's memory stays within one
// and a half times the lines added, else written to a scratch file, and all merged as they
// are read back; a dictionary that memory allows is sorted without the file.
#ifndef YRDIC_CONVERT_SORTED_RUNS_H
#define YRDIC_CONVERT_SORTED_RUNS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dict_sort.h"
#include "layout.h"

namespace yrconv {

// Where a unit stands in the dictionary's own order: its entry, then its
// first line within the entry's lines.
struct UnitPlace {
    uint64_t entry;
    uint32_t line;
    bool operator<(const UnitPlace &o) const { return entry != o.entry ? entry < o.entry : line < o.line; }
};

// A line as it comes back: its text and what the log needs of it.
struct StoredLine {
    std::string_view text;
    std::string_view place;    // where it came from; "" when it has no notes
    std::string_view notes;    // its notes, each ending in a NUL
    size_t unmappable;
    size_t transliterated;
    bool cut;
};

// What the store keeps of its lines' notes. Every note is counted under its
// kind (kind_of: 0 to kinds - 1; without it, all are of kind 0); a line with
// a headword keeps its notes and place only while it is among the first
// cases lines in the order that have a note of one of its kinds, which is
// all that a log of the first cases of each kind needs. Lines without a
// headword keep theirs.
struct NoteKinds {
    size_t kinds = 1;
    size_t cases = SIZE_MAX;
    std::function<size_t(std::string_view note)> kind_of;
};

class SortedRuns {
public:
    // type: the dictionary's; folder: where the scratch file is made (it is
    // removed from the folder at once, and gone when the store is).
    SortedRuns(int type, std::string folder, NoteKinds kinds = {});
    ~SortedRuns();
    SortedRuns(const SortedRuns &) = delete;
    SortedRuns &operator=(const SortedRuns &) = delete;

    // Adds a unit: count lines that sort together (one; type P: a headword
    // line and its definition line). Units may come in any order; each
    // place once. Throws std::runtime_error when the scratch file cannot be
    // written.
    void add(UnitPlace place, const OutLine *lines, size_t count);
    // The same for count of laid's lines from first on.
    void add(UnitPlace place, const LaidOut &laid, size_t first, size_t count);

    size_t lines() const { return lines_; }
    // How many notes of each kind the lines added have.
    const std::vector<size_t> &note_counts() const { return noteCounts_; }

    // Calls visit for every line in sort_order's order of the units in the
    // order of their places: by their headwords, equal ones by place; a
    // unit without a headword (sort_order's comments) just before the unit
    // with a headword that follows it by place, those after the last at the
    // end. A line's notes and place are there where they were kept
    // (NoteKinds), else empty. Once only; throws std::runtime_error when
    // the scratch file cannot be read.
    void each(const std::function<void(const StoredLine &)> &visit);

private:
    struct Run {
        uint64_t begin, end; // its bytes in the scratch file
    };
    // A unit of a run in memory: its key's prefix and where it is.
    struct Unit {
        KeyPrefix prefix;
        const char *bytes;
    };
    class Reader;

    // A line whose notes are kept apart from its unit, with its place in the order.
    struct Noted {
        KeyPrefix prefix;
        std::string key;
        UnitPlace place;
        uint32_t line; // in its unit
        std::string where, notes;
        size_t heaps;  // the kinds of whose first lines it is one
    };

    void add(UnitPlace place, const StoredLine *lines, size_t count);
    void count_notes(std::string_view notes);
    bool before(const Noted &a, const Noted &b) const;
    void keep_if_first(const KeyPrefix &prefix, UnitPlace place, uint32_t line, const StoredLine &stored);
    char *room_for(size_t size);
    void finish_run();
    bool may_keep() const;
    void sort_units(std::vector<Unit> &units) const;
    void spill(const std::vector<Unit> &units);
    void write_scratch(const char *bytes, size_t size);

    std::string folder_;
    LineOrder order_;
    std::string key_;
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t size, used;
    };
    // A run in memory: its units one after another in a block, and a list
    // of them, sorted once the run is full.
    struct MemoryRun {
        Block block;
        std::vector<Unit> units;
    };
    MemoryRun run_;                  // the run being filled
    std::vector<MemoryRun> kept_;    // the full runs that memory holds
    std::vector<std::string> loose_; // units without a headword
    std::vector<Run> runs_;
    std::vector<StoredLine> stored_; // the lines of the unit being added
    int scratch_ = -1;
    uint64_t scratchSize_ = 0;
    size_t lines_ = 0;
    uint64_t lineBytes_ = 0;         // the bytes of the lines added with their line ends, which the output holds
    NoteKinds kinds_;
    std::vector<size_t> noteCounts_;
    std::map<std::pair<UnitPlace, uint32_t>, Noted> noted_; // the lines with a headword whose notes are kept
    // For each kind, a heap of its first lines so far, the last of them on top.
    std::vector<std::vector<Noted *>> firsts_;
    std::vector<size_t> kindsOfLine_;
    Noted candidate_ = {};
};

} // namespace yrconv

#endif
