// From the readers to the written file.
#include "convert.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "cp932_utf8.h"
#include "dict_sort.h"
#include "layout.h"
#include "safe_write.h"
#include "source.h"

namespace yrconv {

namespace {

Source read_source(const std::string &from, const std::string &path, const std::string &encoding)
{
    if (from == "dictd")
        return read_dictd(path, encoding);
    if (from == "stardict")
        return read_stardict(path, encoding);
    if (from == "edict")
        return read_edict(path);
    return read_tab(path, encoding);
}

// The files a conversion reads for input: each named one and its companions.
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

void append(Converted &to, Converted &&from)
{
    for (OutLine &l : from.comments)
        to.comments.push_back(std::move(l));
    for (OutLine &l : from.lines)
        to.lines.push_back(std::move(l));
    for (std::string &s : from.leftOut)
        to.leftOut.push_back(std::move(s));
    to.entries += from.entries;
}

// The log: how many lines each kind of change touched, then the first
// cases of each kind.
class Summary {
public:
    static constexpr size_t kCases = 20;

    void add(const std::string &note, std::string line)
    {
        const char *kind = kind_of(note);
        auto it = std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind &k) { return k.name == kind; });
        if (it == kinds_.end())
            it = kinds_.insert(kinds_.end(), Kind{kind, 0, {}});
        if (it->count++ < kCases)
            it->cases.push_back(std::move(line));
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
    std::vector<Kind> kinds_;

    static const char *kind_of(const std::string &note)
    {
        static const struct {
            const char *mark, *kind;
        } kinds[] = {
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
        };
        for (const auto &k : kinds)
            if (note.find(k.mark) != std::string::npos)
                return k.kind;
        return "other changes";
    }
};

void count(const OutLine &line, ConvertResult &result)
{
    if (line.unmappable) {
        result.unmappableLines++;
        result.unmappableCharacters += line.unmappable;
    }
    if (line.transliterated) {
        result.transliteratedLines++;
        result.transliteratedCharacters += line.transliterated;
    }
    if (line.cut)
        result.cutLines++;
}

} // namespace

bool known_format(const std::string &from)
{
    return from == "utf8" || from == "tab" || from == "dictd" || from == "stardict" || from == "edict";
}

namespace {

std::string output_stem(const std::string &output)
{
    size_t slash = output.rfind('/');
    size_t dot = output.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1) ? output.substr(0, dot) : output;
}

} // namespace

std::string log_path_for(const std::string &output) { return output_stem(output) + ".convert.log"; }

std::string meta_path_for(const std::string &output) { return output_stem(output) + ".meta.json"; }

ConvertResult prepare_conversion(const ConvertOptions &options, std::vector<Replacement> &group)
{
    auto progress = [&](double done, const char *what) {
        if (options.progress)
            options.progress(done, what);
    };
    ConvertResult result;
    Converted converted;
    refuse_overwriting_input(options);
    Metadata meta;
    if (options.from == "utf8") {
        if (!options.type)
            throw std::runtime_error("--from utf8 needs --type: the layout the dictionary is written in");
        result.type = options.type;
        meta.encoding = options.encoding.empty() ? "UTF-8" : options.encoding;
        for (const std::string &input : options.inputs)
            append(converted, transcode(input, options.type, options.encoding));
    } else {
        Source source;
        for (const std::string &input : options.inputs) {
            progress(0.4 * (double)(&input - &options.inputs[0]) / (double)options.inputs.size(), "reading");
            Source one = read_source(options.from, input, options.encoding);
            if (meta.name.empty())
                meta = one.meta;
            for (Entry &e : one.entries)
                source.entries.push_back(std::move(e));
            for (std::string &d : one.description)
                source.description.push_back(std::move(d));
        }
        result.type = options.type ? options.type : default_type(source);
        converted = lay_out(source, result.type, [&](double share) { progress(0.4 + 0.4 * share, "laying out"); });
        if (meta.encoding.empty())
            meta.encoding = options.from == "edict" ? "EUC-JP" : options.encoding.empty() ? "UTF-8" : options.encoding;
    }
    if (converted.lines.empty())
        throw std::runtime_error("the inputs hold no entry to write; nothing is written");

    if (options.strict) {
        for (const auto *lines : {&converted.comments, &converted.lines})
            for (const OutLine &line : *lines)
                if (line.unmappable || line.transliterated)
                    for (const std::string &note : line.notes)
                        if (note.find("without a Shift-JIS form") != std::string::npos)
                            throw std::runtime_error(line.place + ": " + note + "; with --strict nothing is written");
    }

    std::vector<std::string_view> views;
    views.reserve(converted.lines.size());
    for (const OutLine &l : converted.lines)
        views.push_back(l.text);
    progress(0.8, "sorting");
    std::vector<size_t> order = sort_order(views, result.type);
    progress(0.9, "writing");

    Summary summary;
    size_t lineNo = 0;
    auto put = [&](const OutLine &line) {
        lineNo++;
        count(line, result);
        for (const std::string &note : line.notes)
            summary.add(note, options.output + ":" + std::to_string(lineNo) + ": " + line.place + ": " + note);
    };
    for (const OutLine &line : converted.comments)
        put(line);
    for (size_t k : order)
        put(converted.lines[k]);
    result.lines = lineNo;
    result.entries = converted.entries;
    result.leftOut = converted.leftOut.size();
    for (const std::string &s : converted.leftOut)
        summary.add("an entry without a headword, left out", options.output + ": " + s);
    const std::string log = summary.text(options.output);
    progress(1.0, "writing");

    // The lines go to the file as they are joined, a megabyte at a time.
    std::string failure = prepare_file(options.output, [&](const PieceSink &write) {
        std::string piece;
        auto add = [&](const OutLine &line) {
            piece += line.text;
            piece += "\r\n";
            if (piece.size() < (1u << 20))
                return true;
            const bool ok = write(piece);
            piece.clear();
            return ok;
        };
        for (const OutLine &line : converted.comments)
            if (!add(line))
                return;
        for (size_t k : order)
            if (!add(converted.lines[k]))
                return;
        write(piece);
    });
    if (!failure.empty())
        throw std::runtime_error(failure);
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
