// What the server has done since it started, as counters that any thread adds
// to, and their page in the Prometheus text format (/metrics of the HTTP
// listener): connections, DICT commands by kind, answers by code, and the
// time each request took, as histograms.
#ifndef YRDIC_SERVER_METRICS_H
#define YRDIC_SERVER_METRICS_H

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace yrserve {

class Server;

class Metrics {
public:
    // A DICT command (its line; the kind is its first word) answered with status in seconds.
    void command(std::string_view line, int status, double seconds);
    // An HTTP request answered with status in seconds.
    void request(int status, double seconds);

    // The page of /metrics for server.
    std::string text(Server &server) const;

    // The kinds of DICT command counted apart; any other is "other".
    static constexpr std::array<const char *, 11> kinds = {
        "define", "match", "show", "client", "status", "help", "quit", "option", "auth", "saslauth", "other"};
    // The histograms' upper bounds in seconds (then +Inf).
    static constexpr std::array<double, 14> bounds = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                      0.025,  0.05,    0.1,    0.25,  0.5,    1,     5};

private:
    struct Histogram {
        std::array<std::atomic<std::uint64_t>, bounds.size() + 1> counts{}; // per bucket, not summed
        std::atomic<std::uint64_t> micros{0};
        void add(double seconds);
    };
    static constexpr int codes = 600; // status codes 0..599; others count as 0

    std::array<std::atomic<std::uint64_t>, kinds.size()> commands_{};
    std::array<std::atomic<std::uint64_t>, codes> dict_codes_{};
    std::array<std::atomic<std::uint64_t>, codes> http_codes_{};
    Histogram dict_time_, http_time_;
};

} // namespace yrserve

#endif
