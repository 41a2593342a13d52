#include "dict_answers.h"

#include <chrono>
#include <cstdio>

#include <unistd.h>

#include "protocol.h"
#include "yrdic_version.h"

namespace yrserve {

namespace {

std::string version()
{
    return YRDIC_VERSION_TEXT;
}

// The host name as an atom: what gethostname says, less what an atom or a
// msg-id cannot hold.
std::string host_name()
{
    // The zeroed buffer and the size less one leave a NUL at the end even if gethostname cuts a
    // long name without terminating it.
    char name[256] = "";
    if (gethostname(name, sizeof name - 1) != 0 || !name[0])
        return "localhost";
    std::string out;
    for (const char *p = name; *p; p++)
        if ((unsigned char)*p > ' ' && *p != '<' && *p != '>' && *p != '@' && *p != '"' && *p != '\'' && *p != '\\')
            out += *p;
    return out.empty() ? "localhost" : out;
}

// "eiwa (its index is being rebuilt), names (cannot be used now)": the databases left out and why.
std::string left_out_text(const Result &result)
{
    std::string out;
    for (const auto &l : result.left_out)
        out += (out.empty() ? "" : ", ") + l.db +
               (l.rebuilding ? " (its index is being rebuilt)" : " (cannot be used now, see the server's log)");
    return out;
}

std::string unavailable_line(const Result &result)
{
    return "420 database " + left_out_text(result) + ", try again shortly\r\n";
}

std::string done_line(const Result &result)
{
    if (result.left_out.empty())
        return "250 ok\r\n";
    return "250 ok (not searched: " + left_out_text(result) + ")\r\n";
}

// text with its control bytes as spaces, at most 200 bytes: a reason on a status line.
std::string one_line(std::string_view text)
{
    std::string out(text.substr(0, 200));
    for (char &c : out)
        if ((unsigned char)c < 0x20 || c == 0x7F)
            c = ' ';
    return out;
}

// The line of a result that has no answers.
std::string failure(const Result &result)
{
    switch (result.status) {
    case Result::bad_db:
        return "550 invalid database, use \"SHOW DB\" for list of databases\r\n";
    case Result::bad_strategy:
        return "551 invalid strategy, use \"SHOW STRAT\" for a list of strategies\r\n";
    case Result::unavailable:
        return unavailable_line(result);
    case Result::bad_pattern:
        // 550 as the nearest of the RFC's codes: the request cannot be run as sent.
        return "550 invalid regular expression: " + one_line(result.problem) + "\r\n";
    default:
        return "552 no match\r\n";
    }
}

} // namespace

std::string banner_line(unsigned long long connection)
{
    // Initialised on the first call and reused, so a host renamed while the server runs keeps its
    // old name here.
    static const std::string host = host_name();
    long long now = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch()).count();
    // The last part is a msg-id made of connection number, process id and Unix time: connection 7
    // of process 4242 at second 1700000000 gives <7.4242.1700000000@host>. The process id and time
    // tell apart equal connection numbers of different server runs.
    return "220 " + host + " yrdic " + version() + " <mime> <" + std::to_string(connection) + "." +
           std::to_string(getpid()) + "." + std::to_string(now) + "@" + host + ">\r\n";
}

std::string define_answer(const Result &result, bool mime)
{
    // Tested on the answers and not on the status, so the count in the 150 line is at least 1.
    if (result.answers.empty())
        return failure(result);
    std::string out = "150 " + std::to_string(result.answers.size()) + " definitions retrieved\r\n";
    for (const Answer &a : result.answers) {
        out += "151 " + dqstring(a.headword) + " " + a.db + " " + dqstring(description_text(a.description)) +
               "\r\n";
        // Each definition is a text of its own after its 151 line: the headword on the first line,
        // the definition indented by two spaces below it.
        append_text(out, a.headword + "\n  " + a.definition, mime);
    }
    return out + done_line(result);
}

std::string match_answer(const Result &result, bool mime)
{
    if (result.answers.empty())
        return failure(result);
    std::string out = "152 " + std::to_string(result.answers.size()) + " matches found\r\n";
    // Unlike definitions, the matches share one text, a line for each, so append_text is called
    // once after the loop.
    std::string body;
    for (const Answer &a : result.answers)
        body += a.db + " " + dqstring(a.headword) + "\n";
    append_text(out, body, mime);
    return out + done_line(result);
}

std::string show_db(const DbList &list, bool mime)
{
    if (list.empty())
        return "554 no databases present\r\n";
    std::string body;
    for (const auto &db : list)
        body += db->settings.name + " " + dqstring(description_text(db->settings.description)) + "\n";
    std::string out = "110 " + std::to_string(list.size()) + " databases present\r\n";
    append_text(out, body, mime);
    return out + "250 ok\r\n";
}

std::string show_strat(bool mime)
{
    std::string body;
    for (const Strategy &s : strategies())
        body += std::string(s.name) + " " + dqstring(s.description) + "\n";
    std::string out = "111 " + std::to_string(strategies().size()) + " strategies present\r\n";
    append_text(out, body, mime);
    return out + "250 ok\r\n";
}

std::string dos_time_text(std::uint32_t time)
{
    // The date is the high half: 7 bits of years since 1980, 4 of month, 5 of day. The low half
    // holds 5 bits of hours, 6 of minutes and 5 of seconds in steps of two. A low half of 0x5C25
    // gives 11, 33 and 5, printed as 11:33:10.
    unsigned date = time >> 16, clock = time & 0xFFFF;
    // The longest result has 19 characters, as 7 bits of year reach 2107 at most and the other
    // fields stay at two digits.
    char text[32];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (date >> 9), (date >> 5) & 15,
             date & 31, clock >> 11, (clock >> 5) & 63, (clock & 31) * 2);
    return text;
}

std::string show_info(const DbReport &r, bool mime)
{
    static const char *const layouts[] = {
        "E: one entry a line, the mark and the headword up to a colon, ASCII case ignored",
        "F: one entry a line, the mark and the headword up to a colon, case counts",
        "P: a headword line and a definition line, case counts",
        "S: headword, a space and the definition on one line, ASCII case ignored",
        "T: headword, a tab and the definition on one line, ASCII case ignored"};
    std::string type = std::string(1, r.type);
    for (const char *layout : layouts)
        if (layout[0] == r.type)
            type = layout;
    std::string body = "============ " + r.name + " ============\n" + r.description + "\n\n";
    if (r.described) {
        // Never the sources: they are paths.
        if (!r.about.name.empty())
            body += "name: " + r.about.name + "\n";
        if (!r.about.url.empty())
            body += "url: " + r.about.url + "\n";
        if (!r.about.licence.empty())
            body += "licence: " + r.about.licence + "\n";
        if (!r.about.format.empty())
            body += "converted from: " + r.about.format + "\n";
    }
    body += "type: " + type + "\n";
    body += std::string("English base forms and past-tense redirect: ") + (r.inflect ? "on" : "off") + "\n";
    if (r.state == DbState::ready) {
        if (r.counted)
            body += "entries: " + std::to_string(r.entries) + "\n";
        body += "index blocks: " + std::to_string(r.blocks) + "\n";
        if (r.index_time)
            body += "index built: " + dos_time_text(r.index_time) + "\n";
    } else {
        body += r.state == DbState::rebuilding ? "state: the index is being rebuilt\n"
                                               : "state: unusable (see the server's log)\n";
    }
    if (r.described && !r.about.description.empty())
        body += "\n" + r.about.description + "\n";
    std::string out = "112 database information follows\r\n";
    append_text(out, body, mime);
    return out + "250 ok\r\n";
}

namespace {

std::string uptime(const Stats &stats)
{
    // The steady clock does not jump when the system time is set, so the uptime cannot run
    // backwards.
    auto up = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - stats.started);
    return std::to_string(up.count());
}

} // namespace

std::string show_server(const Stats &stats, std::size_t databases, bool mime)
{
    std::string body = "yrdic " + version() + "\n";
    body += "up " + uptime(stats) + " s, " + std::to_string(databases) + " databases\n";
    // The counters are loaded one after another, not as one snapshot, so under load the numbers
    // may disagree slightly.
    body += std::to_string(stats.connections.load()) + " connections (" + std::to_string(stats.open.load()) +
            " open, " + std::to_string(stats.refused.load()) + " refused), " +
            std::to_string(stats.commands.load()) + " commands\n";
    std::string out = "114 server information\r\n";
    append_text(out, body, mime);
    return out + "250 ok\r\n";
}

std::string status_line(const Stats &stats)
{
    // The status line is the whole reply: no text follows, hence no 250 line and no mime
    // parameter.
    return "210 status: up " + uptime(stats) + " s, " + std::to_string(stats.connections.load()) +
           " connections, " + std::to_string(stats.open.load()) + " open, " +
           std::to_string(stats.commands.load()) + " commands\r\n";
}

std::string help_text(bool mime)
{
    // A fixed text: a command or default strategy that changes elsewhere must be changed here by
    // hand too.
    static const char body[] =
        "DEFINE database word         -- look a word up in a database\n"
        "MATCH database strategy word -- list the headwords a strategy finds\n"
        "SHOW DB                      -- list the databases\n"
        "SHOW STRAT                   -- list the strategies\n"
        "SHOW INFO database           -- facts about a database\n"
        "SHOW SERVER                  -- facts about the server\n"
        "CLIENT info                  -- say who you are\n"
        "OPTION MIME                  -- a MIME header before every text\n"
        "STATUS                       -- the server's counters\n"
        "HELP                         -- this text\n"
        "QUIT                         -- close the connection\n"
        "\n"
        "database: a name from SHOW DB, * (all of them) or ! (the first that has the word)\n"
        "strategy: a name from SHOW STRAT, or . for lev\n";
    std::string out = "113 help text follows\r\n";
    append_text(out, body, mime);
    return out + "250 ok\r\n";
}

} // namespace yrserve
