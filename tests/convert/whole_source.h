// A source dictionary read whole and laid out whole, for the tests and the
// readers' fuzz target: the converter itself streams each entry from its
// reader to the sort.
#ifndef YRDIC_TESTS_WHOLE_SOURCE_H
#define YRDIC_TESTS_WHOLE_SOURCE_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "layout.h"
#include "source.h"

namespace whole {

// The entries that stream gives to its sink, in their order, with what the
// dictionary says of itself.
template <typename Stream> yrconv::Source collect(Stream stream)
{
    yrconv::Source source;
    std::vector<std::pair<uint64_t, yrconv::Entry>> entries;
    stream(source, [&](yrconv::Entry &&entry, uint64_t order) { entries.emplace_back(order, std::move(entry)); });
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &e : entries)
        source.entries.push_back(std::move(e.second));
    return source;
}

// The readers' Sources, as the converter reads them (a dictd database that
// turns out not to be UTF-8 read again in the encoding its reader names).
inline yrconv::Source read_dictd(const std::string &indexPath, const std::string &encoding = "")
{
    auto read = [&](const std::string &as) {
        return collect([&](yrconv::Source &about, const yrconv::EntrySink &sink) {
            yrconv::stream_dictd(indexPath, as, about, sink);
        });
    };
    try {
        return read(encoding);
    } catch (const yrconv::ReadAgain &again) {
        return read(again.encoding);
    }
}
inline yrconv::Source read_stardict(const std::string &ifoPath, const std::string &encoding = "")
{
    return collect([&](yrconv::Source &about, const yrconv::EntrySink &sink) {
        yrconv::stream_stardict(ifoPath, encoding, about, sink);
    });
}
inline yrconv::Source read_edict(const std::string &path)
{
    return collect([&](yrconv::Source &about, const yrconv::EntrySink &sink) { yrconv::stream_edict(path, about, sink); });
}
inline yrconv::Source read_tab(const std::string &path, const std::string &encoding = "")
{
    return collect([&](yrconv::Source &about, const yrconv::EntrySink &sink) {
        yrconv::stream_tab(path, encoding, about, sink);
    });
}

// One entry's lines as OutLines, added to out.
inline void add_lines(const yrconv::LaidOut &laid, yrconv::Converted &out)
{
    for (const yrconv::LaidLine &l : laid.lines) {
        yrconv::OutLine line{std::string(laid.text(l)), laid.place, {}, l.unmappable, l.transliterated, l.cut};
        const std::string_view notes = laid.notes_of(l);
        for (size_t at = 0; at < notes.size();) {
            const size_t end = notes.find('\0', at);
            line.notes.emplace_back(notes.substr(at, end - at));
            at = end + 1;
        }
        out.lines.push_back(std::move(line));
    }
    out.entries += laid.entries;
    out.leftOut.insert(out.leftOut.end(), laid.leftOut.begin(), laid.leftOut.end());
}

// source's description and entries laid out in type, as the converter lays
// them out before it sorts them.
inline yrconv::Converted lay_out(const yrconv::Source &source, int type)
{
    yrconv::Converted out;
    yrconv::lay_out_description(source.description, type, out);
    yrconv::EntryLayout layout(type);
    for (const yrconv::Entry &entry : source.entries)
        add_lines(layout.lay_out(entry), out);
    return out;
}

// A dictionary of one of the types in UTF-8 (or encoding), converted line by line.
inline yrconv::Converted transcode(const std::string &path, int type, const std::string &encoding = "")
{
    yrconv::Converted out;
    out.entries = yrconv::transcode_lines(path, type, encoding, [&](yrconv::OutLine &&line) { out.lines.push_back(std::move(line)); });
    return out;
}

} // namespace whole

#endif
