// A DICT load client: N connections at once, each sending DEFINEs of a word
// list one after the other, each waiting for its whole answer; prints the
// throughput and the latencies. With --check every answer must equal the one
// a single connection got for the same word before the load.
//
//   dict_load --port P --words FILE [--host ADDR] [--db DB] [--clients N]
//             [--requests M] [--check] [--quickack]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Acknowledge every segment at once (TCP_QUICKACK) instead of after the delayed-ACK
// timer: a server that writes an answer in several small pieces without
// TCP_NODELAY then shows its own speed rather than the timer's.
bool quickack = false;

// One blocking TCP connection with its read buffer. Call open first, then line once for the
// server's banner, then send_all and answer in pairs: answers carry no word, so a reply left
// unread would be taken for the next request's. The destructor closes fd, so one object must stay
// the sole owner of its socket.
struct Connection {
    int fd = -1;
    std::string buffer;
    // Index in buffer of the first byte not yet handed out; what stands before it has been
    // returned by line.
    std::size_t start = 0;

    // Takes a dotted IPv4 address, not a host name, since inet_pton resolves nothing. After a
    // failed connect the descriptor stays in fd for the destructor to close.
    bool open(const std::string &host, int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
            return false;
        fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        // Without this the kernel may hold a small request back until earlier data is
        // acknowledged, and that wait would be counted as the server's latency.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~Connection()
    {
        if (fd >= 0)
            close(fd);
    }
    bool send_all(const std::string &text)
    {
        std::size_t sent = 0;
        while (sent < text.size()) {
            // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a connection
            // closed by the peer into an error return instead of a SIGPIPE that ends the whole
            // run.
            ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += std::size_t(n);
        }
        return true;
    }
    // One line with its CR LF; false when the connection ends first.
    bool line(std::string &out)
    {
        for (;;) {
            std::size_t lf = buffer.find('\n', start);
            if (lf != std::string::npos) {
                out.assign(buffer, start, lf + 1 - start);
                start = lf + 1;
                // Erasing moves the unread rest to the front, so it is put off until more than 64
                // KiB are used up: with lines of 100 bytes, once in 656 lines.
                if (start > 65536) {
                    buffer.erase(0, start);
                    start = 0;
                }
                return true;
            }
            char chunk[65536];
            ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            if (quickack) {
                int one = 1;
                // Linux does not keep this option set for good, so it is renewed after every
                // receive.
                setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
            }
            buffer.append(chunk, std::size_t(n));
        }
    }
    // A whole answer to DEFINE: the status line, and for 150 the 151 texts and the 250.
    bool answer(std::string &out)
    {
        out.clear();
        std::string l;
        if (!line(l))
            return false;
        out += l;
        // Any other status, such as 552 for no match, is a complete answer of one line and counts
        // as success; false means only that the connection ended.
        if (l.compare(0, 4, "150 ") != 0)
            return true;
        for (;;) {
            if (!line(l))
                return false;
            out += l;
            if (l.compare(0, 4, "151 ") == 0) {
                // The text runs to a line holding a single dot. Reading it in this inner loop
                // keeps a definition line that begins with "250 " or "151 " from being taken for a
                // status.
                do {
                    if (!line(l))
                        return false;
                    out += l;
                } while (l != ".\r\n");
            } else {
                return true; // 250 (or an error) ends the answer
            }
        }
    }
};

// Quotes the word so that phrases stay one argument, with a backslash before quotes and
// backslashes: a"b in database * becomes define * "a\"b".
std::string define_line(const std::string &db, const std::string &word)
{
    std::string line = "define " + db + " \"";
    for (char c : word) {
        if (c == '"' || c == '\\')
            line += '\\';
        line += c;
    }
    return line + "\"\r\n";
}

// The answer without its closing 250 line's text, which may carry timings.
std::string comparable(const std::string &answer)
{
    // The search starts one byte before the final LF, so it finds the end of the line before the
    // last. An answer of one line gives npos, and start is then 0.
    std::size_t last = answer.rfind("\n", answer.size() - 2);
    std::size_t start = last == std::string::npos ? 0 : last + 1;
    if (answer.compare(start, 4, "250 ") == 0)
        return answer.substr(0, start + 3);
    return answer;
}

} // namespace

int main(int argc, char **argv)
{
    std::string host = "127.0.0.1", words_file, db = "*";
    int port = 0, clients = 1, requests = 1000;
    bool check = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // Steps i past the option's value. A missing value reads as an empty string, which atoi
        // makes 0, so a bare --port ends in the usage message.
        auto value = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--port") port = std::atoi(value().c_str());
        else if (a == "--host") host = value();
        else if (a == "--words") words_file = value();
        else if (a == "--db") db = value();
        else if (a == "--clients") clients = std::atoi(value().c_str());
        else if (a == "--requests") requests = std::atoi(value().c_str());
        else if (a == "--check") check = true;
        else if (a == "--quickack") quickack = true;
        else {
            fprintf(stderr, "dict_load: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    std::vector<std::string> words;
    std::ifstream in(words_file);
    for (std::string w; std::getline(in, w);)
        if (!w.empty())
            words.push_back(w);
    if (!port || words.empty() || clients < 1) {
        fprintf(stderr, "usage: dict_load --port P --words FILE [--host ADDR] [--db DB] [--clients N] "
                        "[--requests M] [--check] [--quickack]\n");
        return 2;
    }

    std::map<std::string, std::string> expected;
    if (check) {
        Connection c;
        std::string banner, answer;
        if (!c.open(host, port) || !c.line(banner)) {
            fprintf(stderr, "dict_load: cannot connect\n");
            return 1;
        }
        // Goes through the whole list, so every word a client can pick later has its expected
        // answer.
        for (const std::string &w : words) {
            if (!c.send_all(define_line(db, w)) || !c.answer(answer)) {
                fprintf(stderr, "dict_load: the single-client run lost its connection\n");
                return 1;
            }
            expected[w] = comparable(answer);
        }
    }

    // One vector per client, all made before the threads start, so each thread appends to its own
    // without a lock.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::atomic<long> mismatches{0}, failures{0}, found{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int k = 0; k < clients; k++)
        threads.emplace_back([&, k] {
            Connection c;
            std::string banner, answer;
            bool ok = c.open(host, port) && c.line(banner) && banner.compare(0, 4, "220 ") == 0;
            // Counted even when the connection failed; otherwise the main thread would wait for
            // this client forever.
            ready++;
            while (!go)
                std::this_thread::yield();
            if (!ok) {
                failures++;
                return;
            }
            auto &lat = latencies[std::size_t(k)];
            lat.reserve(std::size_t(requests));
            for (int i = 0; i < requests; i++) {
                // Spreads the clients over the list so that they don't ask for the same words in
                // step: with 1000 words, client 1 starts at index 919 and client 2 at 838.
                const std::string &w = words[(std::size_t(k) * 7919 + std::size_t(i)) % words.size()];
                auto t0 = std::chrono::steady_clock::now();
                if (!c.send_all(define_line(db, w)) || !c.answer(answer)) {
                    // A lost connection ends this client, so it adds one failure at most; the
                    // latencies it has already stored still count.
                    failures++;
                    return;
                }
                // Taken before the comparison below, whose cost therefore stays out of the
                // latency, though not out of the throughput.
                lat.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
                if (answer.compare(0, 4, "150 ") == 0)
                    found++;
                if (check && comparable(answer) != expected[w])
                    mismatches++;
            }
            c.send_all("quit\r\n");
        });
    while (ready < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Started once all clients have connected or failed, so connecting and the banner are not part
    // of the throughput.
    auto t0 = std::chrono::steady_clock::now();
    go = true;
    for (auto &t : threads)
        t.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::vector<double> all;
    for (auto &l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    // Expects all to be sorted. With 200 samples, 0.5 picks index 100 and 0.99 picks index 198;
    // the min keeps the index within the vector.
    auto pct = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, std::size_t(p * all.size()))]; };
    printf("clients %d requests %zu seconds %.3f per_second %.0f median_us %.1f p99_us %.1f found %ld "
           "mismatches %ld failures %ld\n",
           clients, all.size(), seconds, all.size() / seconds, pct(0.5), pct(0.99), found.load(),
           mismatches.load(), failures.load());
    // Words not found don't affect the status; they only lower the found count.
    return mismatches || failures ? 1 : 0;
}
