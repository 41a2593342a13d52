// --json and --format of yrdic lookup.
#include "lookup_output.h"

#include <cstring>

#include <nlohmann/json.hpp>

namespace lookup_output {

const char placeholders_help[] =
    "%w the word looked up, %d the database (its name, or the --dict path), %i its\n"
    "number (1 for the first), %h the headword, %D the definition, %c the form\n"
    "that found it, %r how it was reached (word, base-form, redirect, prefix),\n"
    "%% a percent sign; \\t a tab, \\n a newline, \\\\ a backslash.";

namespace {

const char *kind_name(int kind)
{
    switch (kind) {
    case YRDIC_LISTED:
        return "listed";
    case YRDIC_REDIRECTED:
        return "redirected";
    default:
        return "entry";
    }
}

// How the entry was reached: through a past-tense reference, listed by the
// prefix, by the word itself (as typed, or with only ASCII letters' case changed),
// else by another form of it (a base form, a trailing period dropped).
const char *reached(const std::string &word, const yrdic_record &record)
{
    if (record.kind == YRDIC_REDIRECTED)
        return "redirect";
    if (record.kind == YRDIC_LISTED)
        return "prefix";
    const char *a = word.c_str(), *b = record.candidate;
    while (*a && (*a | 0x20) == (*b | 0x20) && (((*a | 0x20) >= 'a' && (*a | 0x20) <= 'z') || *a == *b))
        a++, b++;
    return !*a && !*b ? "word" : "base-form";
}

std::string database_of(const yrdic_record &record, const std::vector<std::string> &databases)
{
    return record.dict >= 0 && (size_t)record.dict < databases.size() ? databases[(size_t)record.dict] : "";
}

} // namespace

std::string check_template(const std::string &format)
{
    for (size_t i = 0; i < format.size(); i++) {
        if (format[i] != '%' && format[i] != '\\')
            continue;
        if (i + 1 == format.size())
            return std::string("the template ends in a lone ") + format[i];
        const char next = format[++i];
        const char *known = format[i - 1] == '%' ? "wdihDcr%" : "tn\\";
        if (!strchr(known, next))
            return std::string("unknown placeholder ") + format[i - 1] + next + " in the template";
    }
    return "";
}

std::string json_line(const std::string &word, const yrdic_record *records, int count,
                      const std::vector<std::string> &databases)
{
    nlohmann::json entries = nlohmann::json::array();
    for (int i = 0; i < count; i++) {
        const yrdic_record &record = records[i];
        entries.push_back({{"database", database_of(record, databases)},
                           {"dict", record.dict + 1},
                           {"headword", record.headword},
                           {"definition", record.definition},
                           {"kind", kind_name(record.kind)},
                           {"candidate", record.candidate},
                           {"reached", reached(word, record)}});
    }
    const nlohmann::json document = {{"word", word}, {"entries", entries}};
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string format_lines(const std::string &format, const std::string &word, const yrdic_record *records,
                         int count, const std::vector<std::string> &databases)
{
    std::string out;
    for (int r = 0; r < count; r++) {
        const yrdic_record &record = records[r];
        for (size_t i = 0; i < format.size(); i++) {
            const char c = format[i];
            if ((c != '%' && c != '\\') || i + 1 == format.size()) {
                out += c;
                continue;
            }
            const char next = format[++i];
            if (c == '\\') {
                out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
                continue;
            }
            switch (next) {
            case 'w': out += word; break;
            case 'd': out += database_of(record, databases); break;
            case 'i': out += std::to_string(record.dict + 1); break;
            case 'h': out += record.headword; break;
            case 'D': out += record.definition; break;
            case 'c': out += record.candidate; break;
            case 'r': out += reached(word, record); break;
            default: out += next; break;
            }
        }
        out += '\n';
    }
    return out;
}

} // namespace lookup_output
