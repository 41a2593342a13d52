// Benchmarks of the look-up library on the generated dictionaries, with the
// ratios that say whether a look-up's cost is independent of the
// dictionary's size (and what a fresh load costs beyond reading the file):
//   DicStart, cached image, large dictionary / small dictionary, same words
//   a fresh index load of the large dictionary / reading its index file once
//
//   lookup_bench --data DIR [benchmark options]
//
// DIR holds large.txt, small.txt, their .YRI indexes and words.txt (bench/run.sh
// makes them).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine.h"
#include "index/index_loader.h"
#include "lookup/index_search.h"
#include "readdic.h"
#include "yrdic.h"
#include "yrdic_engine.h"

namespace {

std::string dataDir;
std::vector<std::string> words;

std::string data(const char *name) { return dataDir + "/" + name; }

void show_message(void *, DicWindow, const char *text, const char *)
{
    fprintf(stderr, "lookup_bench: message: %s\n", text);
}

// One DicStart per iteration, the words in turn, the image cached after the
// first call.
void look_up(benchmark::State &state, const char *dictionary)
{
    std::string path = data(dictionary);
    DicSettings settings = {};
    settings.dictPath[0] = path.c_str();
    settings.enabled[0] = 1;
    settings.inflect[0] = 1;
    std::vector<char> result(YRDIC_RESULT_MAX);
    if (!DicStart("a", "", 0, 0, 0, 100, result.data(), &settings)) {
        state.SkipWithError("the dictionary's index cannot be used");
        return;
    }
    size_t next = 0, found = 0;
    for (auto _ : state) {
        DicStart(words[next].c_str(), "", 0, 0, 0, 100, result.data(), &settings);
        found += result[0] != 0;
        next = (next + 1) % words.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found"] = benchmark::Counter((double)found / (double)state.iterations());
    EndDictionary();
}

void BM_DicStartLarge(benchmark::State &state) { look_up(state, "large.txt"); }
void BM_DicStartSmall(benchmark::State &state) { look_up(state, "small.txt"); }

// One yrdic_lookup per iteration on the large dictionary in the given mode,
// the words in turn, from an engine of its own (inflections on).
void engine_look_up(benchmark::State &state, int mode)
{
    yrdic_engine *engine = yrdic_open(0);
    if (yrdic_add(engine, data("large.txt").c_str(), 'E', YRDIC_INFLECT) != YRDIC_OK) {
        state.SkipWithError("the dictionary's index cannot be used");
        yrdic_close(engine);
        return;
    }
    yrdic_options options = {};
    options.mode = mode;
    size_t next = 0, found = 0;
    for (auto _ : state) {
        const yrdic_record *records;
        int count;
        found += yrdic_lookup(engine, words[next].c_str(), &options, &records, &count) == YRDIC_OK;
        next = (next + 1) % words.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found"] = benchmark::Counter((double)found / (double)state.iterations());
    yrdic_close(engine);
}

void BM_EngineClassic(benchmark::State &state) { engine_look_up(state, YRDIC_CLASSIC); }
void BM_EngineFull(benchmark::State &state) { engine_look_up(state, YRDIC_FULL); }
void BM_EngineExact(benchmark::State &state) { engine_look_up(state, YRDIC_EXACT); }

// A fresh load: the slot is emptied before every load, as after a change of
// the index file.
void BM_IndexLoadFresh(benchmark::State &state)
{
    std::string index = data("large.YRI");
    DicIndexImage *slot = nullptr;
    for (auto _ : state) {
        free(slot);
        slot = nullptr;
        if (!load_index(dic_default_engine(), index.c_str(), &slot)) {
            state.SkipWithError("the index cannot be loaded");
            break;
        }
    }
    free(slot);
}

// What any reader of the index pays at least: open it, read it whole into
// memory of its size, close it.
void BM_IndexFileRead(benchmark::State &state)
{
    std::string index = data("large.YRI");
    for (auto _ : state) {
        FILE *file = fopen(index.c_str(), "rb");
        if (!file) {
            state.SkipWithError("the index cannot be opened");
            break;
        }
        fseek(file, 0, SEEK_END);
        long size = ftell(file);
        fseek(file, 0, SEEK_SET);
        char *bytes = (char *)malloc((size_t)size);
        benchmark::DoNotOptimize(fread(bytes, 1, (size_t)size, file));
        fclose(file);
        free(bytes);
    }
}

// Choosing the first block on the large index: the linear pass against the
// bisection that the search uses on keys in order.
void choose_start(benchmark::State &state, long (*find)(const DicIndexImage *, const char *, int))
{
    std::string index = data("large.YRI");
    DicIndexImage *image = nullptr;
    if (!load_index(dic_default_engine(), index.c_str(), &image)) {
        state.SkipWithError("the index cannot be loaded");
        return;
    }
    std::vector<std::string> keys;
    for (const std::string &word : words) {
        std::string key = word.substr(0, DIC_KEY_SIZE);
        key.resize(DIC_KEY_SIZE, ' ');
        keys.push_back(key);
    }
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(find(image, keys[next].c_str(), 0));
        next = (next + 1) % keys.size();
    }
    free(image);
}

// What the first search of a freshly loaded image pays once: noting how far
// its keys are in order.
void BM_KeyOrderNote(benchmark::State &state)
{
    std::string index = data("large.YRI");
    DicIndexImage *image = nullptr;
    if (!load_index(dic_default_engine(), index.c_str(), &image)) {
        state.SkipWithError("the index cannot be loaded");
        return;
    }
    for (auto _ : state) {
        note_key_order(image);
        benchmark::ClobberMemory();
    }
    free(image);
}

void BM_FindStartLinear(benchmark::State &state) { choose_start(state, find_start_linear); }
void BM_FindStartBisect(benchmark::State &state) { choose_start(state, find_start); }

BENCHMARK(BM_DicStartLarge);
BENCHMARK(BM_DicStartSmall);
BENCHMARK(BM_EngineClassic);
BENCHMARK(BM_EngineFull);
BENCHMARK(BM_EngineExact);
BENCHMARK(BM_IndexLoadFresh);
BENCHMARK(BM_IndexFileRead);
BENCHMARK(BM_KeyOrderNote);
BENCHMARK(BM_FindStartLinear);
BENCHMARK(BM_FindStartBisect);

// Keeps each benchmark's time per iteration for the ratios: the median of
// its repetitions when it is repeated.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median))
                continue;
            std::string name = run.run_name.function_name;
            if (median || !medians.count(name))
                nanoseconds[name] = run.GetAdjustedRealTime() *
                                    benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                    benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (median)
                medians.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> medians;
};

void print_ratio(const Reporter &reporter, const char *what, const char *a, const char *b,
                 double goal)
{
    auto x = reporter.nanoseconds.find(a), y = reporter.nanoseconds.find(b);
    if (x == reporter.nanoseconds.end() || y == reporter.nanoseconds.end())
        return;
    double ratio = x->second / y->second;
    printf("%-52s %8.0f ns / %8.0f ns = %5.2f  (goal <= %.1f: %s)\n", what, x->second, y->second,
           ratio, goal, ratio <= goal ? "met" : "NOT met");
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; i++) {
        if (!strcmp(argv[i], "--data") && i + 1 < argc)
            dataDir = argv[++i];
        else
            args.push_back(argv[i]);
    }
    if (dataDir.empty()) {
        fputs("usage: lookup_bench --data DIR [benchmark options]\n", stderr);
        return 2;
    }
    std::ifstream list(data("words.txt"));
    for (std::string word; std::getline(list, word);)
        words.push_back(word);
    if (words.empty()) {
        fprintf(stderr, "lookup_bench: no words in %s\n", data("words.txt").c_str());
        return 1;
    }

    DicHost host = {};
    host.message = show_message;
    DicSetHost(&host);

    int count = (int)args.size();
    benchmark::Initialize(&count, args.data());
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    printf("\n");
    print_ratio(reporter, "DicStart, 2M-entry / 100-entry dictionary, per word", "BM_DicStartLarge",
                "BM_DicStartSmall", 1.5);
    print_ratio(reporter, "fresh index load / reading the index file once", "BM_IndexLoadFresh",
                "BM_IndexFileRead", 2.0);
    print_ratio(reporter, "exact look-up / the classic strategy, per word", "BM_EngineExact",
                "BM_EngineClassic", 1.0);
    print_ratio(reporter, "the strategy over the whole index / classic, per word", "BM_EngineFull",
                "BM_EngineClassic", 2.0);
    return 0;
}
