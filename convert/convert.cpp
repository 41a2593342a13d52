// From the readers to the written file.
#include "convert.h"

#include <cstdio>
#include <stdexcept>

#include "cp932_utf8.h"
#include "dict_sort.h"
#include "layout.h"
#include "safe_write.h"
#include "source.h"

namespace yrconv {

namespace {

Source read_source(const std::string &from, const std::string &path)
{
    if (from == "dictd")
        return read_dictd(path);
    if (from == "stardict")
        return read_stardict(path);
    if (from == "edict")
        return read_edict(path);
    return read_tab(path);
}

void append(Converted &to, Converted &&from)
{
    for (OutLine &l : from.comments)
        to.comments.push_back(std::move(l));
    for (OutLine &l : from.lines)
        to.lines.push_back(std::move(l));
    for (std::string &s : from.leftOut)
        to.leftOut.push_back(std::move(s));
}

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

std::string log_path_for(const std::string &output)
{
    size_t slash = output.rfind('/');
    size_t dot = output.rfind('.');
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1) ? output.substr(0, dot) : output;
    return stem + ".convert.log";
}

ConvertResult convert_dictionary(const ConvertOptions &options)
{
    ConvertResult result;
    Converted converted;
    if (options.from == "utf8") {
        if (!options.type)
            throw std::runtime_error("--from utf8 needs --type: the layout the dictionary is written in");
        result.type = options.type;
        for (const std::string &input : options.inputs)
            append(converted, transcode(input));
    } else {
        Source source;
        for (const std::string &input : options.inputs) {
            Source one = read_source(options.from, input);
            for (Entry &e : one.entries)
                source.entries.push_back(std::move(e));
            for (std::string &d : one.description)
                source.description.push_back(std::move(d));
        }
        result.type = options.type ? options.type : default_type(source);
        converted = lay_out(source, result.type);
    }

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
    std::vector<size_t> order = sort_order(views, result.type);

    std::string text;
    std::string log;
    size_t lineNo = 0;
    auto put = [&](const OutLine &line) {
        lineNo++;
        text += line.text;
        text += "\r\n";
        count(line, result);
        if (line.notes.empty())
            return;
        log += options.output + ":" + std::to_string(lineNo) + ": " + line.place + ":";
        for (size_t k = 0; k < line.notes.size(); k++)
            log += (k ? "; " : " ") + line.notes[k];
        log += "\n";
    };
    for (const OutLine &line : converted.comments)
        put(line);
    for (size_t k : order)
        put(converted.lines[k]);
    result.lines = lineNo;
    result.entries = result.type == 'P' ? converted.lines.size() / 2 : converted.lines.size();
    result.leftOut = converted.leftOut.size();
    for (const std::string &s : converted.leftOut)
        log += options.output + ": " + s + "\n";

    std::string failure = write_file_safely(options.output, text);
    if (!failure.empty())
        throw std::runtime_error(failure);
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
                remove(logPath.c_str());
        }
    } else {
        failure = write_file_safely(logPath, log);
        if (!failure.empty())
            throw std::runtime_error(failure);
        result.log = logPath;
    }
    return result;
}

} // namespace yrconv
