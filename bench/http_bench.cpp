// The answer time of yrdic serve --http's look-up API as a page sees it:
// clients on keep-alive connections, each asking for every word of a list
// in turn, each request timed from its first byte sent to its last byte
// read.
//
//   http_bench --port N --words FILE [--clients N] [--rounds N] [--api lookup|longest]
//
// lookup asks /api/lookup?word=W&following=NEXT&phrases=1 (NEXT: the next
// word of the list, as the page sends the word after the pointer);
// longest asks /api/longest?text=W NEXT ..., a run of 32 characters and
// more, so that every start of it is tried. Prints the median, the 99th
// percentile and the largest time, and the requests per second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

std::string percent(const std::string &text)
{
    std::string out;
    for (unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

int usage()
{
    fputs("usage: http_bench --port N --words FILE [--clients N] [--rounds N] [--api lookup|longest]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string port, wordsFile, api = "lookup";
    int clients = 1, rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--port"))
            port = argv[i + 1];
        else if (!strcmp(argv[i], "--words"))
            wordsFile = argv[i + 1];
        else if (!strcmp(argv[i], "--clients"))
            clients = atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--rounds"))
            rounds = atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--api"))
            api = argv[i + 1];
        else
            return usage();
    }
    if (port.empty() || wordsFile.empty() || clients < 1 || rounds < 1 || (api != "lookup" && api != "longest"))
        return usage();
    std::vector<std::string> words;
    std::ifstream in(wordsFile);
    for (std::string w; std::getline(in, w);)
        if (!w.empty())
            words.push_back(w);
    if (words.size() < 2) {
        fprintf(stderr, "http_bench: no words in %s\n", wordsFile.c_str());
        return 2;
    }
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &next = words[(i + 1) % words.size()];
        if (api == "lookup") {
            targets.push_back("/api/lookup?word=" + percent(words[i]) + "&following=" + percent(next) + "&phrases=1");
        } else {
            std::string text = words[i];
            for (std::size_t k = 1; text.size() < 40; ++k)
                text += " " + words[(i + k) % words.size()];
            targets.push_back("/api/longest?text=" + percent(text));
        }
    }
    const std::string host = "127.0.0.1:" + port;

    std::mutex mutex;
    std::vector<double> times;
    int failures = 0;
    auto client = [&](int n) {
        std::vector<double> mine;
        int failed = 0;
        try {
            net::io_context io;
            beast::tcp_stream stream(io);
            net::ip::tcp::resolver resolver(io);
            stream.connect(resolver.resolve("127.0.0.1", port));
            beast::flat_buffer buffer;
            for (int r = 0; r < rounds; ++r)
                for (std::size_t i = 0; i < targets.size(); ++i) {
                    http::request<http::empty_body> request(http::verb::get, targets[(i + n * 37) % targets.size()], 11);
                    request.set(http::field::host, host);
                    auto t0 = Clock::now();
                    http::write(stream, request);
                    http::response<http::string_body> answer;
                    http::read(stream, buffer, answer);
                    mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                    if (answer.result_int() != 200)
                        ++failed;
                }
        } catch (const std::exception &e) {
            fprintf(stderr, "http_bench: client %d: %s\n", n, e.what());
            ++failed;
        }
        std::lock_guard<std::mutex> lock(mutex);
        times.insert(times.end(), mine.begin(), mine.end());
        failures += failed;
    };
    auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (int n = 0; n < clients; ++n)
        threads.emplace_back(client, n);
    for (auto &t : threads)
        t.join();
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (times.empty())
        return 1;
    std::sort(times.begin(), times.end());
    auto at = [&](double q) { return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))]; };
    printf("%-8s %3d client%s %7zu requests: median %7.1f us  p99 %7.1f us  max %8.1f us  %8.0f requests/s%s\n",
           api.c_str(), clients, clients == 1 ? " " : "s", times.size(), at(0.5), at(0.99), times.back(),
           times.size() / seconds, failures ? "  (some answers were not 200)" : "");
    return failures ? 1 : 0;
}
