#include "metrics.h"

#include <chrono>
#include <cstdio>

#include "server.h"
#include "wstr.h"

namespace yrserve {

namespace {

std::size_t kind_of(std::string_view line)
{
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return Metrics::kinds.size() - 1;
    std::size_t end = line.find_first_of(" \t", start);
    std::string_view word = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    for (std::size_t k = 0; k + 1 < Metrics::kinds.size(); k++) {
        std::string_view name = Metrics::kinds[k];
        bool same = word.size() == name.size();
        for (std::size_t i = 0; same && i < word.size(); i++)
            same = ascii_lower((unsigned char)word[i]) == (unsigned char)name[i];
        if (same)
            return k;
    }
    return Metrics::kinds.size() - 1;
}

int code_slot(int status)
{
    return status > 0 && status < 600 ? status : 0;
}

std::string number(double value)
{
    char text[32];
    snprintf(text, sizeof text, "%.6g", value);
    return text;
}

} // namespace

constexpr std::array<const char *, 11> Metrics::kinds;
constexpr std::array<double, 14> Metrics::bounds;

void Metrics::Histogram::add(double seconds)
{
    std::size_t b = 0;
    while (b < bounds.size() && seconds > bounds[b])
        b++;
    counts[b].fetch_add(1, std::memory_order_relaxed);
    micros.fetch_add(std::uint64_t(seconds * 1e6), std::memory_order_relaxed);
}

void Metrics::command(std::string_view line, int status, double seconds)
{
    commands_[kind_of(line)].fetch_add(1, std::memory_order_relaxed);
    dict_codes_[code_slot(status)].fetch_add(1, std::memory_order_relaxed);
    dict_time_.add(seconds);
}

void Metrics::request(int status, double seconds)
{
    http_codes_[code_slot(status)].fetch_add(1, std::memory_order_relaxed);
    http_time_.add(seconds);
}

std::string Metrics::text(Server &server) const
{
    std::string out;
    auto family = [&](const char *name, const char *type, const char *help) {
        out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
    };
    auto sample = [&](const std::string &name, double value) { out += name + " " + number(value) + "\n"; };

    const Stats &stats = server.stats();
    family("yrdic_uptime_seconds", "gauge", "Seconds since the server started.");
    sample("yrdic_uptime_seconds",
           std::chrono::duration<double>(std::chrono::steady_clock::now() - stats.started).count());
    family("yrdic_connections_total", "counter", "Connections admitted, DICT and HTTP.");
    sample("yrdic_connections_total", double(stats.connections.load()));
    family("yrdic_connections_refused_total", "counter", "Connections refused over the connection limit.");
    sample("yrdic_connections_refused_total", double(stats.refused.load()));
    family("yrdic_connections_open", "gauge", "Connections open now.");
    sample("yrdic_connections_open", double(stats.open.load()));

    int states[3] = {0, 0, 0};
    for (const auto &db : *server.registry().snapshot())
        states[int(db->state())]++;
    family("yrdic_databases", "gauge", "Databases by state.");
    static const char *const state_names[] = {"ready", "rebuilding", "unusable"};
    for (int s = 0; s < 3; s++)
        sample(std::string("yrdic_databases{state=\"") + state_names[s] + "\"}", states[s]);

    family("yrdic_dict_commands_total", "counter", "DICT commands by kind.");
    for (std::size_t k = 0; k < kinds.size(); k++)
        sample(std::string("yrdic_dict_commands_total{kind=\"") + kinds[k] + "\"}", double(commands_[k].load()));
    auto codes_of = [&](const char *name, const char *help, const std::array<std::atomic<std::uint64_t>, codes> &by) {
        family(name, "counter", help);
        for (int c = 0; c < codes; c++)
            if (std::uint64_t n = by[c].load())
                sample(std::string(name) + "{code=\"" + std::to_string(c) + "\"}", double(n));
    };
    codes_of("yrdic_dict_answers_total", "DICT answers by their status code.", dict_codes_);
    codes_of("yrdic_http_responses_total", "HTTP responses by their status code.", http_codes_);

    auto histogram = [&](const char *name, const char *help, const Histogram &h) {
        family(name, "histogram", help);
        std::uint64_t total = 0;
        for (std::size_t b = 0; b <= bounds.size(); b++) {
            total += h.counts[b].load();
            std::string le = b < bounds.size() ? number(bounds[b]) : std::string("+Inf");
            sample(std::string(name) + "_bucket{le=\"" + le + "\"}", double(total));
        }
        sample(std::string(name) + "_sum", double(h.micros.load()) / 1e6);
        sample(std::string(name) + "_count", double(total));
    };
    histogram("yrdic_dict_command_seconds", "Time from a DICT command read to its answer made.", dict_time_);
    histogram("yrdic_http_request_seconds", "Time from an HTTP request read to its answer made.", http_time_);
    return out;
}

} // namespace yrserve
