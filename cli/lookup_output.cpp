// --json and --format of yrdic lookup.
#include "lookup_output.h"

#include <cstring>

#include <nlohmann/json.hpp>

namespace lookup_output {

namespace {

// The names of the limits in cut, in the order of their flags.
nlohmann::json cut_names(unsigned cut)
{
    nlohmann::json list = nlohmann::json::array();
    for (unsigned flag = 1; flag <= YRDIC_CUT_MAX; flag <<= 1)
        if (cut & flag)
            list.push_back(yrdic_cut_name(flag));
    return list;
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

std::string json_line(const std::string &word, const yrdic_record *records, int count, unsigned cuts,
                      const std::vector<std::string> &databases)
{
    nlohmann::json entries = nlohmann::json::array();
    for (int i = 0; i < count; i++) {
        const yrdic_record &record = records[i];
        entries.push_back({{"database", database_of(record, databases)},
                           {"dict", record.dict + 1},
                           {"headword", record.headword},
                           {"definition", record.definition},
                           {"kind", yrdic_kind_name(record.kind)},
                           {"candidate", record.candidate},
                           {"reached", yrdic_reach_name(record.reached)},
                           {"rule", record.rule ? record.rule : ""},
                           {"cut", cut_names(record.cut)}});
    }
    const nlohmann::json document = {{"word", word}, {"entries", entries}, {"cut", cut_names(cuts)}};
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
            case 'r': out += yrdic_reach_name(record.reached); break;
            default: out += next; break;
            }
        }
        out += '\n';
    }
    return out;
}

} // namespace lookup_output
