// From the readers to the written file.
#include "convert.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "cp932_utf8.h"
#include "dict_sort.h"
#include "layout.h"
#include "safe_write.h"
#include "sorted_runs.h"
#include "source.h"

namespace yrconv {

namespace {

void stream_source(const std::string &from, const std::string &path, const std::string &encoding, Source &about,
                   const EntrySink &sink)
{
    if (from == "dictd")
        stream_dictd(path, encoding, about, sink);
    else if (from == "stardict")
        stream_stardict(path, encoding, about, sink);
    else if (from == "edict")
        stream_edict(path, about, sink);
    else
        stream_tab(path, encoding, about, sink);
}

HeadwordGuess guess_source(const std::string &from, const std::string &path, const std::string &encoding)
{
    if (from == "dictd")
        return guess_dictd(path, encoding);
    if (from == "stardict")
        return guess_stardict(path, encoding);
    if (from == "edict")
        return guess_edict(path);
    return guess_tab(path, encoding);
}

// Throws when path is one of the inputs (or their companions): writing it
// would destroy what is read.
void refuse_overwriting_input(const ConvertOptions &options)
{
    std::error_code error;
    const std::filesystem::path out = std::filesystem::weakly_canonical(options.output, error);
    for (const std::string &file : input_files(options)) {
        std::error_code e;
        if (std::filesystem::exists(file, e) && std::filesystem::equivalent(file, options.output, e))
            throw std::runtime_error("--output " + options.output + " names an input, " + file + "; nothing is written");
        if (!error && std::filesystem::weakly_canonical(file, e) == out && !e)
            throw std::runtime_error("--output " + options.output + " names an input, " + file + "; nothing is written");
    }
}

std::string meta_json(const ConvertOptions &options, const Metadata &meta, const ConvertResult &result)
{
    nlohmann::json j;
    j["name"] = meta.name;
    j["description"] = meta.description;
    j["url"] = meta.url;
    j["licence"] = meta.licence;
    j["format"] = options.from;
    j["encoding"] = meta.encoding;
    j["sources"] = options.inputs;
    j["type"] = std::string(1, (char)result.type);
    j["entries"] = result.entries;
    return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The log: how many lines each kind of change touched, then the first
// cases of each kind.
class Summary {
public:
    static constexpr size_t kCases = 20;

    // The kinds of changes: each note's is the first whose mark it holds,
    // else the last, "other changes".
    static constexpr struct {
        const char *mark, *name;
    } kKinds[] = {
        {"transliterated", "characters without a Shift-JIS form transliterated"},
        {"written as '?'", "characters without a Shift-JIS form or a rule written as '?'"},
        {"continued on", "entries longer than a line, continued on further lines"},
        {"cut from", "lines cut to the longest line a dictionary holds"},
        {"control character", "control characters written as spaces"},
        {"holds ':'", "headwords that hold ':'"},
        {"holds a space", "headwords that hold a space"},
        {"began the headword", "headwords that began with ':', ',' or ';'"},
        {"run of spaces", "spaces left out where an entry continues"},
        {"without a headword", "entries without a headword, left out"},
        {"(no text) left out", "fields without text left out"},
        {"", "other changes"},
    };

    static size_t kind_of(std::string_view note)
    {
        size_t k = 0;
        while (k + 1 < std::size(kKinds) && note.find(kKinds[k].mark) == std::string_view::npos)
            k++;
        return k;
    }

    // A note in the log's order: one of the first kCases cases of its kind
    // keeps its line (line() makes it, only then); counted, it also counts
    // under its kind, else count() does.
    template <typename Line> void add(std::string_view note, const Line &line, bool counted = true)
    {
        Kind &k = kind(kind_of(note));
        k.count += counted;
        if (k.cases.size() < kCases)
            k.cases.push_back(line());
    }

    // Adds n notes of kind to its count.
    void count(size_t kind, size_t n)
    {
        if (n)
            this->kind(kind).count += n;
    }

    // "" when nothing was noted; else the counts, each "OUT: N lines: KIND",
    // then the cases of each kind under a line that names it.
    std::string text(const std::string &output) const
    {
        std::string out;
        for (const Kind &k : kinds_)
            out += output + ": " + std::to_string(k.count) + (k.count == 1 ? " line: " : " lines: ") + k.name + "\n";
        for (const Kind &k : kinds_) {
            out += "\n" + k.name + (k.count > kCases ? " (the first " + std::to_string(kCases) + ")" : "") + ":\n";
            for (const std::string &c : k.cases)
                out += c + "\n";
        }
        return out;
    }

private:
    struct Kind {
        std::string name;
        size_t count;
        std::vector<std::string> cases;
    };
    std::vector<Kind> kinds_; // in the order of their first cases

    Kind &kind(size_t kind)
    {
        const std::string name = kKinds[kind].name;
        auto it = std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind &k) { return k.name == name; });
        if (it == kinds_.end())
            it = kinds_.insert(kinds_.end(), Kind{name, 0, {}});
        return *it;
    }
};

std::string output_stem(const std::string &output)
{
    size_t slash = output.rfind('/');
    size_t dot = output.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1) ? output.substr(0, dot) : output;
}

} // namespace

std::vector<std::string> input_files(const ConvertOptions &options)
{
    std::vector<std::string> files;
    for (const std::string &input : options.inputs) {
        files.push_back(input);
        if (options.from == "dictd" || options.from == "stardict") {
            const std::string stem =
                strip_suffix(input, {".index", ".dict.dz", ".dict", ".ifo", ".idx.gz", ".idx", ".syn"});
            for (const char *ext : {".index", ".dict", ".dict.dz", ".ifo", ".idx", ".idx.gz", ".syn"})
                files.push_back(stem + ext);
        }
    }
    return files;
}

std::string log_path_for(const std::string &output) { return output_stem(output) + ".convert.log"; }

std::string meta_path_for(const std::string &output) { return output_stem(output) + ".meta.json"; }

namespace {

// The inputs laid out in one type, their lines sorted as they come.
struct Laid {
    std::unique_ptr<SortedRuns> lines;
    Converted comments;                                  // its comments only
    std::vector<std::pair<uint64_t, std::string>> leftOut; // by entry
    size_t entries = 0;                                  // entries written
    size_t read = 0, japanese = 0;                       // entries read, and those with Japanese headwords
    bool strictFailed = false;                           // the first line --strict refuses, by place
    UnitPlace strictPlace = {};
    std::string strictFailure;
    Metadata meta;
};

// What the notes of characters without a Shift-JIS form say, which --strict refuses.
constexpr std::string_view kStrictMark = "without a Shift-JIS form";

// The note of a line that --strict refuses, or null.
const std::string *strict_note(const OutLine &line)
{
    if (line.unmappable || line.transliterated)
        for (const std::string &note : line.notes)
            if (note.find(kStrictMark) != std::string::npos)
                return &note;
    return nullptr;
}

// The entries of every input in type, each laid out as it is read and its
// lines given to the sort; expected: about how many entries there are, for
// the progress.
// encodings: each input's; one that its reader finds to be another
// (ReadAgain) is set to that, and ReadAgain thrown on.
Laid lay_out_inputs(const ConvertOptions &options, std::vector<std::string> &encodings, int type, size_t expected,
                    const std::function<void(double, const char *)> &progress)
{
    Laid laid;
    const std::string folder = std::filesystem::path(options.output).parent_path().string();
    // The sort keeps the notes of the lines that the log shows.
    laid.lines = std::make_unique<SortedRuns>(type, folder.empty() ? "." : folder,
                                              NoteKinds{std::size(Summary::kKinds), Summary::kCases, Summary::kind_of});
    const size_t step = type == 'P' ? 2 : 1;
    // The first line by place with a note that --strict refuses is the failure.
    auto note_strict = [&](UnitPlace place, std::string_view where, std::string_view notes) {
        if (laid.strictFailed && !(place < laid.strictPlace))
            return;
        for (size_t at = 0; at < notes.size();) {
            const size_t end = std::min(notes.find('\0', at), notes.size());
            const std::string_view note = notes.substr(at, end - at);
            if (note.find(kStrictMark) != std::string_view::npos) {
                laid.strictFailed = true;
                laid.strictPlace = place;
                laid.strictFailure = std::string(where) + ": " + std::string(note);
                return;
            }
            at = end + 1;
        }
    };
    auto add_lines = [&](uint64_t entry, const std::vector<OutLine> &lines) {
        for (size_t k = 0; k < lines.size(); k += step) {
            const UnitPlace place{entry, (uint32_t)k};
            for (size_t j = k; j < lines.size() && j < k + step; j++)
                if (const std::string *note = strict_note(lines[j]); note && options.strict)
                    note_strict(place, lines[j].place, *note);
            laid.lines->add(place, &lines[k], std::min(step, lines.size() - k));
        }
    };
    std::vector<std::string> description;
    if (options.from == "utf8") {
        laid.meta.encoding = options.encoding.empty() ? "UTF-8" : options.encoding;
        // The files' lines are one dictionary: a type P pair may begin in one and end in the next.
        std::vector<OutLine> carried;
        uint64_t lineNo = 0;
        for (const std::string &input : options.inputs)
            laid.entries += transcode_lines(input, type, options.encoding, [&](OutLine &&line) {
                carried.push_back(std::move(line));
                if (carried.size() == step) {
                    add_lines(lineNo, carried);
                    lineNo += step;
                    carried.clear();
                }
            });
        add_lines(lineNo, carried);
    } else {
        EntryLayout layout(type);
        auto take = [&](size_t input, Entry &&entry, uint64_t order) {
            if (++laid.read % 4096 == 0)
                progress(0.8 * std::min(1.0, (double)laid.read / (double)(expected + 1)), "reading");
            laid.japanese += holds_japanese(entry.headword);
            const uint64_t id = (uint64_t)input << 40 | order;
            const LaidOut &one = layout.lay_out(entry);
            laid.entries += one.entries;
            for (const std::string &s : one.leftOut)
                laid.leftOut.emplace_back(id, s);
            for (size_t k = 0; k < one.lines.size(); k += step) {
                const UnitPlace place{id, (uint32_t)k};
                const size_t count = std::min(step, one.lines.size() - k);
                for (size_t j = k; j < k + count; j++)
                    if (options.strict && (one.lines[j].unmappable || one.lines[j].transliterated))
                        note_strict(place, one.place, one.notes_of(one.lines[j]));
                laid.lines->add(place, one, k, count);
            }
        };
        for (size_t input = 0; input < options.inputs.size(); input++) {
            Source about;
            try {
                stream_source(options.from, options.inputs[input], encodings[input], about,
                              [&](Entry &&entry, uint64_t order) { take(input, std::move(entry), order); });
            } catch (const ReadAgain &again) {
                encodings[input] = again.encoding;
                throw;
            }
            if (laid.meta.name.empty())
                laid.meta = about.meta;
            for (std::string &d : about.description)
                description.push_back(std::move(d));
        }
        if (laid.meta.encoding.empty())
            laid.meta.encoding = options.from == "edict" ? "EUC-JP" : options.encoding.empty() ? "UTF-8" : options.encoding;
    }
    lay_out_description(description, type, laid.comments);
    std::stable_sort(laid.leftOut.begin(), laid.leftOut.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    return laid;
}

} // namespace

ConvertResult prepare_conversion(const ConvertOptions &options, std::vector<Replacement> &group)
{
    auto progress = [&](double done, const char *what) {
        if (options.progress)
            options.progress(done, what);
    };
    ConvertResult result;
    refuse_overwriting_input(options);
    if (options.from == "utf8" && !options.type)
        throw std::runtime_error("--from utf8 needs --type: the layout the dictionary is written in");
    // Without --type the headwords choose it: the guess from what is quick
    // to read is checked once all are read, and the inputs laid out again
    // in the other type when it was wrong.
    HeadwordGuess guess;
    if (!options.type)
        for (const std::string &input : options.inputs) {
            const HeadwordGuess one = guess_source(options.from, input, options.encoding);
            guess.japanese += one.japanese;
            guess.entries += one.entries;
        }
    result.type = options.type ? options.type : default_type(guess.japanese, guess.entries);
    std::vector<std::string> encodings(options.inputs.size(), options.encoding);
    Laid laid;
    auto lay_out_all = [&] {
        laid = Laid();
        for (;;)
            try {
                laid = lay_out_inputs(options, encodings, result.type, guess.entries, progress);
                return;
            } catch (const ReadAgain &) {
            }
    };
    lay_out_all();
    if (!options.type && default_type(laid.japanese, laid.read) != result.type) {
        result.type = result.type == 'P' ? 'E' : 'P';
        lay_out_all();
    }
    const Metadata &meta = laid.meta;
    if (laid.lines->lines() == 0)
        throw std::runtime_error("the inputs hold no entry to write; nothing is written");

    if (options.strict) {
        for (const OutLine &line : laid.comments.comments)
            if (const std::string *note = strict_note(line))
                throw std::runtime_error(line.place + ": " + *note + "; with --strict nothing is written");
        if (laid.strictFailed)
            throw std::runtime_error(laid.strictFailure + "; with --strict nothing is written");
    }

    progress(0.8, "sorting");
    Summary summary;
    size_t lineNo = 0;
    // counted: whether its notes count here; the sort counts those of its own lines.
    auto note_line = [&](size_t unmappable, size_t transliterated, bool cut, std::string_view place,
                         std::string_view notes, bool counted) {
        lineNo++;
        result.unmappableLines += unmappable != 0;
        result.unmappableCharacters += unmappable;
        result.transliteratedLines += transliterated != 0;
        result.transliteratedCharacters += transliterated;
        result.cutLines += cut;
        for (size_t at = 0; at < notes.size();) {
            const size_t end = notes.find('\0', at);
            const std::string_view note = notes.substr(at, end - at);
            summary.add(note, [&] {
                return options.output + ":" + std::to_string(lineNo) + ": " + std::string(place) + ": " + std::string(note);
            }, counted);
            at = end + 1;
        }
    };
    const size_t total = laid.comments.comments.size() + laid.lines->lines();

    // The lines go to the file as the sort gives them, in pieces of 256 KB.
    std::string failure = prepare_file(options.output, [&](const PieceSink &write) {
        std::string piece, notes;
        constexpr size_t kPiece = 256u << 10;
        piece.reserve(kPiece + 8192);
        bool ok = true;
        auto add = [&](std::string_view text) {
            piece += text;
            piece += "\r\n";
            if (piece.size() < kPiece)
                return;
            ok = ok && write(piece);
            piece.clear();
            progress(0.8 + 0.2 * (double)lineNo / (double)total, "writing");
        };
        for (const OutLine &line : laid.comments.comments) {
            notes.clear();
            for (const std::string &note : line.notes)
                notes += note + '\0';
            note_line(line.unmappable, line.transliterated, line.cut, line.place, notes, true);
            add(line.text);
        }
        laid.lines->each([&](const StoredLine &line) {
            note_line(line.unmappable, line.transliterated, line.cut, line.place, line.notes, false);
            add(line.text);
        });
        if (ok)
            write(piece);
    });
    if (!failure.empty())
        throw std::runtime_error(failure);
    for (size_t kind = 0; kind < laid.lines->note_counts().size(); kind++)
        summary.count(kind, laid.lines->note_counts()[kind]);
    laid.lines.reset();
    result.lines = lineNo;
    result.entries = laid.entries;
    result.leftOut = laid.leftOut.size();
    for (const auto &s : laid.leftOut)
        summary.add("an entry without a headword, left out", [&] { return options.output + ": " + s.second; });
    const std::string log = summary.text(options.output);
    progress(1.0, "writing");

    std::vector<Replacement> prepared = {{options.output}};
    // What is prepared is removed again when a later step fails.
    auto give_up = [&](const std::string &why) {
        discard_conversion(prepared);
        throw std::runtime_error(why);
    };
    result.meta = meta_path_for(options.output);
    failure = prepare_file(result.meta, meta_json(options, meta, result));
    if (!failure.empty())
        give_up(failure);
    prepared.push_back({result.meta});
    const std::string logPath = log_path_for(options.output);
    if (log.empty()) {
        // A log of an earlier conversion would tell of lines that are gone;
        // a file of that name that is no such log is the user's own.
        FILE *old = fopen(logPath.c_str(), "rb");
        if (old) {
            const std::string mark = options.output + ":";
            std::string start(mark.size(), '\0');
            bool ours = fread(&start[0], 1, start.size(), old) == start.size() && start == mark;
            fclose(old);
            if (ours)
                prepared.push_back({logPath, true});
        }
    } else {
        failure = prepare_file(logPath, log);
        if (!failure.empty())
            give_up(failure);
        prepared.push_back({logPath});
        result.log = logPath;
    }
    group = std::move(prepared);
    return result;
}

ConvertResult convert_dictionary(const ConvertOptions &options)
{
    std::vector<Replacement> group;
    ConvertResult result = prepare_conversion(options, group);
    if (const std::string failure = replace_together(group); !failure.empty())
        throw std::runtime_error(failure);
    return result;
}

void discard_conversion(const std::vector<Replacement> &group)
{
    for (const Replacement &member : group)
        if (!member.remove)
            remove(temporary_path(member.path).c_str());
}

} // namespace yrconv
