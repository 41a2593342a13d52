// Runs of units, each sorted when it fills and written to one scratch file,
// then a merge of them all.
#include "sorted_runs.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include <sys/resource.h>
#include <unistd.h>

namespace yrconv {

namespace {

// A run is sorted once its units take this many bytes (a longer unit is a
// run of its own).
constexpr size_t kRunBytes = 512u << 10;
// What each run's reader reads at a time in the merge.
constexpr size_t kReadBytes = 32u << 10;
// What a run is written out in, a piece at a time.
constexpr size_t kWriteBytes = 64u << 10;
// The memory that the merge and the output's writing take besides the runs.
constexpr size_t kMergeBytes = 4u << 20;

// A unit, as it is kept: a header of kHeader bytes (its size, the prefix of
// its key, its place, its key's length with the NUL, its line count), the
// key and its NUL, then each line: kLineHeader bytes (the lengths of its
// text, place and notes, its counts, whether it was cut) and those bytes.
constexpr size_t kHeader = 40;
constexpr size_t kLineHeader = 21;
// The flags of a line's last header byte.
constexpr char kCut = 1;
constexpr char kNotesApart = 2; // its notes are not in the unit but, when they are kept, in noted_

// A header's fields, laid out in place and appended at once.
template <size_t N> struct Fields {
    char bytes[N];
    size_t at = 0;
    template <typename T> void put(T value)
    {
        memcpy(bytes + at, &value, sizeof value);
        at += sizeof value;
    }
};

template <typename T> T get(const char *at)
{
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

struct UnitView {
    const char *bytes;
    uint32_t size() const { return get<uint32_t>(bytes); }
    KeyPrefix prefix() const { return {get<uint64_t>(bytes + 4), get<uint64_t>(bytes + 12)}; }
    UnitPlace place() const { return {get<uint64_t>(bytes + 20), get<uint32_t>(bytes + 28)}; }
    const char *key() const { return bytes + kHeader; }

    // Calls visit for each of its lines, with its number in the unit and
    // whether its notes are kept apart (SortedRuns::Noted).
    template <typename Visit> void lines(Visit visit) const
    {
        const uint32_t count = get<uint32_t>(bytes + 36);
        const char *at = bytes + kHeader + get<uint32_t>(bytes + 32);
        for (uint32_t k = 0; k < count; k++) {
            const uint32_t text = get<uint32_t>(at), place = get<uint32_t>(at + 12), notes = get<uint32_t>(at + 16);
            StoredLine line;
            line.unmappable = get<uint32_t>(at + 4);
            line.transliterated = get<uint32_t>(at + 8);
            line.cut = (at[20] & kCut) != 0;
            const bool apart = (at[20] & kNotesApart) != 0;
            at += kLineHeader;
            line.text = std::string_view(at, text);
            line.place = std::string_view(at + text, place);
            line.notes = std::string_view(at + text + place, notes);
            at += text + place + notes;
            visit(line, k, apart);
        }
    }
};

std::string reason(int error) { return std::string(" (") + strerror(error) + ")"; }

} // namespace

// The units of one run of the scratch file, in order, read a piece at a time.
class SortedRuns::Reader {
public:
    Reader(int fd, Run run) : fd_(fd), next_(run.begin), end_(run.end) { buffer_.reserve(kReadBytes); }

    // The next unit, or false at the run's end; the view lasts until the next call.
    bool next(UnitView &unit)
    {
        at_ += size_;
        size_ = 0;
        if (!fill(4))
            return false;
        const uint32_t size = get<uint32_t>(buffer_.data() + at_);
        if (!fill(size))
            throw std::runtime_error("the scratch file of the sort is cut short");
        size_ = size;
        unit.bytes = buffer_.data() + at_;
        return true;
    }

private:
    // Whether n bytes from at_ are in the buffer, read in when they can be.
    bool fill(size_t n)
    {
        if (buffer_.size() - at_ >= n)
            return true;
        if (next_ == end_ && buffer_.size() == at_)
            return false;
        buffer_.erase(0, at_);
        at_ = 0;
        // The buffer holds kReadBytes, or one unit that is longer.
        while (buffer_.size() < n && next_ < end_) {
            const size_t want = (size_t)std::min<uint64_t>(std::max(kReadBytes, n) - buffer_.size(), end_ - next_);
            const size_t had = buffer_.size();
            buffer_.resize(had + want);
            const ssize_t got = pread(fd_, &buffer_[had], want, (off_t)next_);
            if (got <= 0)
                throw std::runtime_error("cannot read the scratch file of the sort" + reason(got < 0 ? errno : EIO));
            buffer_.resize(had + (size_t)got);
            next_ += (uint64_t)got;
        }
        return buffer_.size() >= n;
    }

    int fd_;
    uint64_t next_, end_;
    std::string buffer_;
    size_t at_ = 0, size_ = 0;
};

SortedRuns::SortedRuns(int type, std::string folder, NoteKinds kinds)
    : folder_(std::move(folder)), order_(type), kinds_(std::move(kinds)),
      noteCounts_(kinds_.kinds), firsts_(kinds_.kinds)
{
}

SortedRuns::~SortedRuns()
{
    if (scratch_ >= 0)
        close(scratch_);
}

void SortedRuns::add(UnitPlace place, const OutLine *lines, size_t count)
{
    std::vector<std::string> notes(count);
    std::vector<StoredLine> stored(count);
    for (size_t k = 0; k < count; k++) {
        const OutLine &line = lines[k];
        for (const std::string &note : line.notes)
            notes[k].append(note).append(1, '\0');
        stored[k] = {line.text, line.place, notes[k], line.unmappable, line.transliterated, line.cut};
    }
    add(place, stored.data(), count);
}

void SortedRuns::add(UnitPlace place, const LaidOut &laid, size_t first, size_t count)
{
    stored_.resize(count);
    for (size_t k = 0; k < count; k++) {
        const LaidLine &line = laid.lines[first + k];
        stored_[k] = {laid.text(line), laid.place, laid.notes_of(line), line.unmappable, line.transliterated, line.cut};
    }
    add(place, stored_.data(), count);
}

void SortedRuns::add(UnitPlace place, const StoredLine *lines, size_t count)
{
    KeyPrefix prefix;
    const bool keyed = count > 0 && order_.key(lines[0].text, key_, prefix);
    if (!keyed)
        key_.clear();
    size_t size = kHeader + key_.size() + 1;
    for (size_t k = 0; k < count; k++) {
        const StoredLine &line = lines[k];
        if (!line.notes.empty() && keyed) {
            keep_if_first(prefix, place, (uint32_t)k, line); // which counts them too
        } else if (!line.notes.empty()) {
            count_notes(line.notes);
            size += line.place.size() + line.notes.size();
        }
        size += kLineHeader + line.text.size();
        lineBytes_ += line.text.size() + 2;
    }
    std::string local;
    char *to;
    if (keyed) {
        to = room_for(size);
    } else {
        local.resize(size);
        to = &local[0];
    }
    Fields<kHeader> header;
    header.put<uint32_t>((uint32_t)size);
    header.put<uint64_t>(prefix.high);
    header.put<uint64_t>(prefix.low);
    header.put<uint64_t>(place.entry);
    header.put<uint32_t>(place.line);
    header.put<uint32_t>((uint32_t)key_.size() + 1);
    header.put<uint32_t>((uint32_t)count);
    const char *unit = to;
    memcpy(to, header.bytes, kHeader);
    to += kHeader;
    memcpy(to, key_.c_str(), key_.size() + 1);
    to += key_.size() + 1;
    for (size_t k = 0; k < count; k++) {
        const StoredLine &line = lines[k];
        const bool apart = keyed && !line.notes.empty();
        const std::string_view notes = apart ? std::string_view() : line.notes;
        const size_t placeSize = notes.empty() ? 0 : line.place.size();
        Fields<kLineHeader> fields;
        fields.put<uint32_t>((uint32_t)line.text.size());
        fields.put<uint32_t>((uint32_t)line.unmappable);
        fields.put<uint32_t>((uint32_t)line.transliterated);
        fields.put<uint32_t>((uint32_t)placeSize);
        fields.put<uint32_t>((uint32_t)notes.size());
        fields.put<char>((char)((line.cut ? kCut : 0) | (apart ? kNotesApart : 0)));
        memcpy(to, fields.bytes, kLineHeader);
        to += kLineHeader;
        for (std::string_view part : {line.text, line.place.substr(0, placeSize), notes}) {
            if (!part.empty())
                memcpy(to, part.data(), part.size());
            to += part.size();
        }
    }
    lines_ += count;
    if (keyed)
        run_.units.push_back({prefix, unit});
    else
        loose_.push_back(std::move(local));
}

void SortedRuns::count_notes(std::string_view notes)
{
    for (size_t at = 0; at < notes.size();) {
        const size_t end = notes.find('\0', at);
        noteCounts_[kinds_.kind_of ? kinds_.kind_of(notes.substr(at, end - at)) : 0]++;
        at = end + 1;
    }
}

bool SortedRuns::before(const Noted &a, const Noted &b) const
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    const int order = order_.compare(a.prefix, a.key.c_str(), b.prefix, b.key.c_str());
    if (order != 0)
        return order < 0;
    return a.place < b.place || (!(b.place < a.place) && a.line < b.line);
}

void SortedRuns::keep_if_first(const KeyPrefix &prefix, UnitPlace place, uint32_t line, const StoredLine &stored)
{
    // The line's notes counted, and their kinds, each once.
    kindsOfLine_.clear();
    for (size_t at = 0; at < stored.notes.size();) {
        const size_t end = stored.notes.find('\0', at);
        const size_t kind = kinds_.kind_of ? kinds_.kind_of(stored.notes.substr(at, end - at)) : 0;
        noteCounts_[kind]++;
        if (std::find(kindsOfLine_.begin(), kindsOfLine_.end(), kind) == kindsOfLine_.end())
            kindsOfLine_.push_back(kind);
        at = end + 1;
    }
    candidate_.prefix = prefix;
    candidate_.key = key_;
    candidate_.place = place;
    candidate_.line = line;
    auto later = [&](const Noted *a, const Noted *b) { return before(*a, *b); };
    Noted *kept = nullptr;
    for (size_t kind : kindsOfLine_) {
        std::vector<Noted *> &firsts = firsts_[kind];
        if (firsts.size() >= kinds_.cases && !before(candidate_, *firsts.front()))
            continue;
        if (!kept) {
            kept = &noted_[{place, line}];
            *kept = candidate_;
            kept->where.assign(stored.place);
            kept->notes.assign(stored.notes);
        }
        kept->heaps++;
        firsts.push_back(kept);
        std::push_heap(firsts.begin(), firsts.end(), later);
        if (firsts.size() > kinds_.cases) {
            std::pop_heap(firsts.begin(), firsts.end(), later);
            Noted *out = firsts.back();
            firsts.pop_back();
            if (--out->heaps == 0)
                noted_.erase({out->place, out->line});
        }
    }
}

// Room for a unit of size bytes in the run being filled; a full run is
// finished first.
char *SortedRuns::room_for(size_t size)
{
    if (run_.block.bytes && run_.block.used + size > run_.block.size)
        finish_run();
    if (!run_.block.bytes) {
        const size_t bytes = std::max(kRunBytes, size);
        // Not zeroed: its pages are memory only once units fill them.
        run_.block = {std::unique_ptr<char[]>(new char[bytes]), bytes, 0};
    }
    char *at = run_.block.bytes.get() + run_.block.used;
    run_.block.used += size;
    return at;
}

// A full run sorted, and kept in memory when may_keep says it may be, else
// written out and its block used again (one for a long unit alone given back).
void SortedRuns::finish_run()
{
    sort_units(run_.units);
    if (may_keep()) {
        kept_.push_back(std::move(run_));
        run_ = MemoryRun();
        return;
    }
    spill(run_.units);
    run_.units.clear();
    run_.block.used = 0;
    if (run_.block.size > kRunBytes)
        run_.block = Block();
}

// Whether memory allows another run: the process's peak memory with a run
// more and what the merge takes stays within one and a half times the lines
// added, which the output holds (the bound promised is twice the output:
// the rest is room for what a peak read here does not yet show).
bool SortedRuns::may_keep() const
{
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return false;
    const uint64_t peak = (uint64_t)usage.ru_maxrss * 1024; // kilobytes on Linux
    // A run's block and, at most, as much again for its list of units.
    return peak + 2 * kRunBytes + kMergeBytes <= lineBytes_ + lineBytes_ / 2;
}

void SortedRuns::sort_units(std::vector<Unit> &units) const
{
    // Most comparisons are decided by the prefixes beside the units'
    // places, touching no unit.
    std::sort(units.begin(), units.end(), [&](const Unit &a, const Unit &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        const UnitView x{a.bytes}, y{b.bytes};
        const int order = order_.compare(a.prefix, x.key(), b.prefix, y.key());
        return order != 0 ? order < 0 : x.place() < y.place();
    });
}

void SortedRuns::write_scratch(const char *bytes, size_t size)
{
    if (scratch_ < 0) {
        std::string name = (folder_.empty() ? std::string(".") : folder_) + "/.yrdic-sort-XXXXXX";
        scratch_ = mkstemp(&name[0]);
        if (scratch_ < 0)
            throw std::runtime_error("cannot make a scratch file for the sort in " + folder_ + reason(errno));
        unlink(name.c_str()); // it lasts as long as the descriptor, whatever ends the program
    }
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(scratch_, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("cannot write the scratch file of the sort in " + folder_ +
                                     reason(n < 0 ? errno : ENOSPC));
        done += (size_t)n;
    }
    scratchSize_ += size;
}

void SortedRuns::spill(const std::vector<Unit> &units)
{
    const uint64_t begin = scratchSize_;
    std::string piece;
    piece.reserve(kWriteBytes);
    for (const Unit &unit : units) {
        const uint32_t size = UnitView{unit.bytes}.size();
        if (piece.size() + size > kWriteBytes && !piece.empty()) {
            write_scratch(piece.data(), piece.size());
            piece.clear();
        }
        if (size >= kWriteBytes)
            write_scratch(unit.bytes, size);
        else
            piece.append(unit.bytes, size);
    }
    write_scratch(piece.data(), piece.size());
    runs_.push_back({begin, scratchSize_});
}

void SortedRuns::each(const std::function<void(const StoredLine &)> &visit)
{
    sort_units(run_.units);
    // The sources of the merge: the runs written out, then those in memory.
    std::vector<Reader> readers;
    for (const Run &run : runs_)
        readers.emplace_back(scratch_, run);
    std::vector<const std::vector<Unit> *> memory;
    for (const MemoryRun &run : kept_)
        memory.push_back(&run.units);
    memory.push_back(&run_.units);
    const size_t inMemory = readers.size();
    std::vector<UnitView> current(inMemory + memory.size());
    std::vector<size_t> memoryAt(memory.size());
    // A source's next unit, and its prefix: from a run in memory, from the
    // list of its units, while the unit itself, apart in the block, is
    // fetched ahead of its turn.
    auto advance = [&](size_t source, KeyPrefix &prefix) {
        if (source < inMemory) {
            if (!readers[source].next(current[source]))
                return false;
            prefix = current[source].prefix();
            return true;
        }
        const std::vector<Unit> &units = *memory[source - inMemory];
        size_t &at = memoryAt[source - inMemory];
        if (at == units.size())
            return false;
        __builtin_prefetch(units[at].bytes);
        current[source] = UnitView{units[at].bytes};
        prefix = units[at++].prefix;
        return true;
    };

    // Each unit without a headword goes before the first unit with one that
    // follows it by place: the least such place over all runs.
    std::sort(loose_.begin(), loose_.end(),
              [](const std::string &a, const std::string &b) { return UnitView{a.data()}.place() < UnitView{b.data()}.place(); });
    std::multimap<std::pair<uint64_t, uint32_t>, size_t> looseBefore; // a unit's place: the loose units to go first
    if (!loose_.empty()) {
        std::vector<UnitPlace> next(loose_.size(), UnitPlace{UINT64_MAX, UINT32_MAX});
        std::vector<bool> found(loose_.size(), false);
        auto note = [&](UnitPlace p) {
            // The last loose unit before p.
            size_t k = (size_t)(std::lower_bound(loose_.begin(), loose_.end(), p,
                                                 [](const std::string &l, const UnitPlace &q) {
                                                     return UnitView{l.data()}.place() < q;
                                                 }) -
                                loose_.begin());
            if (k > 0 && (!found[k - 1] || p < next[k - 1]))
                next[k - 1] = p, found[k - 1] = true;
        };
        for (const Run &run : runs_) {
            Reader reader(scratch_, run);
            UnitView unit;
            while (reader.next(unit))
                note(unit.place());
        }
        for (const std::vector<Unit> *units : memory)
            for (const Unit &unit : *units)
                note(UnitView{unit.bytes}.place());
        for (size_t k = loose_.size() - 1; k-- > 0;)
            if (found[k + 1] && (!found[k] || next[k + 1] < next[k]))
                next[k] = next[k + 1], found[k] = true;
        for (size_t k = 0; k < loose_.size(); k++)
            if (found[k])
                looseBefore.emplace(std::make_pair(next[k].entry, next[k].line), k);
            else
                looseBefore.emplace(std::make_pair(UINT64_MAX, UINT32_MAX), k);
    }

    // A source in the heap, with its unit's prefix, so that most
    // comparisons read no unit.
    struct Top {
        KeyPrefix prefix;
        size_t source;
    };
    auto later = [&](const Top &a, const Top &b) {
        if (a.prefix != b.prefix)
            return b.prefix < a.prefix;
        const UnitView &x = current[a.source], &y = current[b.source];
        const int order = order_.compare(a.prefix, x.key(), b.prefix, y.key());
        return order != 0 ? order > 0 : y.place() < x.place();
    };
    // A heap whose top is the source to take from next; the top, once
    // taken, is replaced by its source's next unit and moved down in one pass.
    std::vector<Top> heap;
    for (size_t source = 0; source < current.size(); source++)
        if (KeyPrefix prefix; advance(source, prefix))
            heap.push_back({prefix, source});
    std::make_heap(heap.begin(), heap.end(), later);
    auto sift_down = [&]() {
        const Top moving = heap[0];
        size_t k = 0;
        for (;;) {
            size_t child = 2 * k + 1;
            if (child >= heap.size())
                break;
            if (child + 1 < heap.size() && later(heap[child], heap[child + 1]))
                child++;
            if (!later(moving, heap[child]))
                break;
            heap[k] = heap[child];
            k = child;
        }
        heap[k] = moving;
    };
    auto emit_loose_before = [&](std::pair<uint64_t, uint32_t> place) {
        auto range = looseBefore.equal_range(place);
        for (auto it = range.first; it != range.second; ++it)
            UnitView{loose_[it->second].data()}.lines([&](const StoredLine &line, uint32_t, bool) { visit(line); });
    };
    while (!heap.empty()) {
        const size_t source = heap[0].source;
        const UnitView unit = current[source];
        if (!looseBefore.empty()) {
            const UnitPlace p = unit.place();
            emit_loose_before({p.entry, p.line});
        }
        unit.lines([&](StoredLine &line, uint32_t k, bool apart) {
            if (apart) {
                const auto kept = noted_.find({unit.place(), k});
                if (kept != noted_.end()) {
                    line.place = kept->second.where;
                    line.notes = kept->second.notes;
                }
            }
            visit(line);
        });
        if (KeyPrefix prefix; advance(source, prefix)) {
            heap[0] = {prefix, source};
        } else {
            heap[0] = heap.back();
            heap.pop_back();
        }
        if (!heap.empty())
            sift_down();
    }
    emit_loose_before({UINT64_MAX, UINT32_MAX});
}

} // namespace yrconv
