// Look-ups per second of engines in threads, one engine per thread over the
// same dictionary, at 1, 2, 4, 8 and all cores, side by side with two
// yardsticks run by the same loop over the same words in the same threads:
//   floor    the least a look-up costs, bench/floor.c's steps: the times of
//            the index and the dictionary taken by path, the index's keys
//            bisected in memory, the dictionary opened, the one block read
//            with pread, the file closed, the word found with strstr;
//   kept     the same without the path calls: the block read from a file
//            kept open;
//   machine  a trivial in-memory work per word (a hash of its bytes), which
//            shows how far the machine itself lets a loop scale.
//
//   threads --dict DICT --words WORDS [--type T] [--seconds S] [--interval MS]
//           [--inflect]
//
// DICT is indexed (DICT with the extension .YRI); WORDS holds one word a line.
// --interval is the engines' check interval (yrdic_set_check_interval; 0,
// the default, checks every call). Each figure is the median of three runs
// of S seconds (default 1).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "yrdic_engine.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string dict, words, index;
    int type = 'E';
    double seconds = 1;
    int interval = 0;
    bool inflect = false;
};

std::vector<std::string> read_words(const std::string &path)
{
    std::vector<std::string> words;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            words.push_back(line);
    return words;
}

// One thread's loop: work(word) for the words in turn, from its own start,
// until stop; the count of words done.
using Work = std::function<void(const std::string &)>;

// Runs threads loops at once for the given time; words per second in all.
double rate(int threads, double seconds, const std::vector<std::string> &words,
            const std::function<Work(int)> &make)
{
    std::atomic<bool> go{false}, stop{false};
    std::atomic<int> ready{0};
    std::vector<long> done((size_t)threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        pool.emplace_back([&, t] {
            Work work = make(t);
            ready++;
            while (!go)
                std::this_thread::yield();
            long n = 0;
            size_t next = (size_t)t * 7919 % words.size();
            while (!stop) {
                work(words[next]);
                next = next + 1 == words.size() ? 0 : next + 1;
                n++;
            }
            done[(size_t)t] = n;
        });
    }
    while (ready < threads)
        std::this_thread::yield();
    auto start = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread &thread : pool)
        thread.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    long total = 0;
    for (long n : done)
        total += n;
    return (double)total / elapsed;
}

double median_rate(int threads, const Options &o, const std::vector<std::string> &words,
                   const std::function<Work(int)> &make)
{
    double r[3];
    for (double &x : r)
        x = rate(threads, o.seconds, words, make);
    std::sort(r, r + 3);
    return r[1];
}

// The index file read once and shared: the floor's threads only read it.
struct Index {
    std::vector<unsigned char> bytes;
    const unsigned char *entries = nullptr;
    size_t count = 0;
};

int fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }

int compare_keys(const unsigned char *a, const unsigned char *b)
{
    for (int i = 0; i < 6; i++)
        if (fold(a[i]) != fold(b[i]))
            return fold(a[i]) - fold(b[i]);
    return 0;
}

// bench/floor.c's look-up of one word; by path (as floor.c) or from a
// dictionary kept open.
struct Floor {
    const Index *index;
    int fd;
    const Options *byPath; // null: the dictionary kept open as fd
    std::vector<char> block = std::vector<char>(16385);
    long found = 0;

    void operator()(const std::string &word)
    {
        struct stat status;
        if (byPath && (stat(byPath->index.c_str(), &status) != 0 || stat(byPath->dict.c_str(), &status) != 0))
            return;
        unsigned char key[6];
        for (size_t i = 0; i < 6; i++)
            key[i] = i < word.size() ? (unsigned char)word[i] : ' ';
        size_t low = 0, high = index->count;
        while (low < high) {
            size_t middle = low + (high - low) / 2;
            if (compare_keys(index->entries + middle * 12 + 4, key) < 0)
                low = middle + 1;
            else
                high = middle;
        }
        const unsigned char *entry = index->entries + (low ? low - 1 : 0) * 12;
        uint32_t offset = entry[0] | (uint32_t)entry[1] << 8 | (uint32_t)entry[2] << 16 | (uint32_t)entry[3] << 24;
        size_t length = entry[10] | (size_t)entry[11] << 8;
        const int from = byPath ? open(byPath->dict.c_str(), O_RDONLY) : fd;
        ssize_t got = pread(from, block.data(), std::min<size_t>(length, 16384), offset);
        if (byPath)
            close(from);
        block[got > 0 ? (size_t)got : 0] = '\0';
        found += strstr(block.data(), word.c_str()) != nullptr;
    }
};

int usage()
{
    fputs("usage: threads --dict DICT --words WORDS [--type T] [--seconds S] [--interval MS] [--inflect]\n",
          stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        if (a == "--dict" && more)
            o.dict = argv[++i];
        else if (a == "--words" && more)
            o.words = argv[++i];
        else if (a == "--type" && more)
            o.type = argv[++i][0];
        else if (a == "--seconds" && more)
            o.seconds = atof(argv[++i]);
        else if (a == "--interval" && more)
            o.interval = atoi(argv[++i]);
        else if (a == "--inflect")
            o.inflect = true;
        else
            return usage();
    }
    if (o.dict.empty() || o.words.empty())
        return usage();
    const std::vector<std::string> words = read_words(o.words);
    if (words.empty()) {
        fprintf(stderr, "threads: no words in %s\n", o.words.c_str());
        return 2;
    }

    Index index;
    {
        o.index = o.dict.substr(0, o.dict.rfind('.')) + ".YRI";
        const std::string &indexPath = o.index;
        std::ifstream in(indexPath, std::ios::binary);
        index.bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (index.bytes.size() < 1024) {
            fprintf(stderr, "threads: cannot read %s\n", indexPath.c_str());
            return 2;
        }
        size_t dataOffset = index.bytes[16] | (size_t)index.bytes[17] << 8;
        index.entries = index.bytes.data() + dataOffset;
        index.count = (index.bytes.size() - dataOffset) / 12;
    }

    // Engines are opened before the clock starts and closed after it stops.
    std::vector<yrdic_engine *> engines;
    auto engine_work = [&](int t) -> Work {
        yrdic_engine *engine = engines[(size_t)t];
        return [engine](const std::string &word) {
            const yrdic_record *records;
            int count;
            yrdic_lookup(engine, word.c_str(), nullptr, &records, &count);
        };
    };
    std::vector<int> fds;
    std::vector<Floor> floors, kept;
    auto floor_work = [&](int t) -> Work {
        Floor *floor = &floors[(size_t)t];
        return [floor](const std::string &word) { (*floor)(word); };
    };
    auto kept_work = [&](int t) -> Work {
        Floor *floor = &kept[(size_t)t];
        return [floor](const std::string &word) { (*floor)(word); };
    };
    std::vector<uint64_t> sinks;
    auto machine_work = [&](int t) -> Work {
        uint64_t *sink = &sinks[(size_t)t * 8];
        return [sink](const std::string &word) {
            uint64_t h = 14695981039346656037ull;
            for (unsigned char c : word)
                h = (h ^ c) * 1099511628211ull;
            *sink += h;
        };
    };

    const int cores = (int)std::thread::hardware_concurrency();
    std::vector<int> counts = {1, 2, 4, 8};
    counts.erase(std::remove_if(counts.begin(), counts.end(), [&](int n) { return n >= cores; }), counts.end());
    counts.push_back(cores);

    printf("threads: %s (%zu blocks), %zu words, %s, check interval %d ms, median of 3 runs of %.1f s\n",
           o.dict.c_str(), index.count, words.size(), o.inflect ? "base forms" : "no base forms", o.interval,
           o.seconds);
    printf("%7s %11s %6s %11s %6s %11s %6s %13s %6s %12s %11s\n", "threads", "yrdic /s", "x1", "floor /s", "x1",
           "kept /s", "x1", "machine /s", "x1", "yrdic/floor", "yrdic/kept");
    double yrdic1 = 0, floor1 = 0, kept1 = 0, machine1 = 0;
    for (int n : counts) {
        engines.clear();
        for (int t = 0; t < n; t++) {
            yrdic_engine *engine = yrdic_open(0);
            int code = engine ? yrdic_add(engine, o.dict.c_str(), o.type, o.inflect ? YRDIC_INFLECT : 0) : -1;
            if (code != YRDIC_OK) {
                fprintf(stderr, "threads: %s: %s\n", o.dict.c_str(), engine ? yrdic_message(engine) : "no memory");
                return 2;
            }
            yrdic_set_check_interval(engine, o.interval);
            engines.push_back(engine);
        }
        floors.clear();
        kept.clear();
        for (int t = 0; t < n; t++) {
            int fd = open(o.dict.c_str(), O_RDONLY);
            if (fd < 0) {
                fprintf(stderr, "threads: cannot open %s\n", o.dict.c_str());
                return 2;
            }
            fds.push_back(fd);
            floors.push_back(Floor{&index, -1, &o});
            kept.push_back(Floor{&index, fd, nullptr});
        }
        sinks.assign((size_t)n * 8, 0); // a cache line each
        double y = median_rate(n, o, words, engine_work);
        double f = median_rate(n, o, words, floor_work);
        double k = median_rate(n, o, words, kept_work);
        double m = median_rate(n, o, words, machine_work);
        if (n == 1) {
            yrdic1 = y;
            floor1 = f;
            kept1 = k;
            machine1 = m;
        }
        printf("%7d %11.0f %6.2f %11.0f %6.2f %11.0f %6.2f %13.0f %6.2f %12.2f %11.2f\n", n, y, y / yrdic1, f,
               f / floor1, k, k / kept1, m, m / machine1, f / y, k / y);
        for (yrdic_engine *engine : engines)
            yrdic_close(engine);
        for (int fd : fds)
            close(fd);
        fds.clear();
    }
    return 0;
}
