#include "server.h"

#include <algorithm>
#include <csignal>
#include <string_view>
#include <thread>

#include <boost/asio/post.hpp>

#include <sched.h>

#include "rebuild.h"
#include "workers.h"

namespace yrserve {

namespace asio = boost::asio;

namespace {

// How long an idle loop polls before it sleeps, and how many loops may poll at
// once. Polling spares the wake-up of a sleeping thread, which costs more than a
// look-up, when a client's next command or a worker's result comes soon; but a
// polling loop holds a core, and with more loops polling than idle cores the
// busy threads (clients' among them) wait for the scheduler instead.
constexpr std::chrono::microseconds spin_time{200};
constexpr int max_spinning = 2;

// Runs loop until it has no more work; spinning counts the loops that poll.
void run_loop(asio::io_context &loop, std::atomic<int> &spinning)
{
    for (;;) {
        if (loop.poll() > 0)
            continue;
        if (loop.stopped())
            return;
        // fetch_add returns the count before this loop joined, so the third loop sees 2 and goes
        // straight to sleep. It has still raised the count, which is why both branches lower it
        // again.
        if (spinning.fetch_add(1) < max_spinning) {
            auto until = std::chrono::steady_clock::now() + spin_time;
            std::size_t ran = 0;
            while ((ran = loop.poll()) == 0 && !loop.stopped() && std::chrono::steady_clock::now() < until) {
            }
            spinning.fetch_sub(1);
            if (ran > 0)
                continue;
            if (loop.stopped())
                return;
        } else {
            spinning.fetch_sub(1);
        }
        // Blocks until one handler has run; 0 means the loop is stopped or has no work left.
        if (loop.run_one() == 0)
            return;
    }
}

// The cores this process may run on (its affinity, which taskset or a container
// may have narrowed), at least 1: what the loops and workers are counted by.
int usable_cores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    // hardware_concurrency may return 0 when the number is unknown.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

} // namespace

Server::Server(Options options, BackendFactory factory)
    : options_(std::move(options)), factory_(std::move(factory)), signals_(io_), ticker_(io_)
{
    int cores = usable_cores();
    int threads = options_.threads > 0 ? options_.threads : cores;
    workers_ = std::make_unique<WorkerPool>(threads, factory_);
    rebuilder_ = std::make_unique<Rebuilder>(factory_, log_);
    int loops = options_.loops > 0 ? options_.loops : cores;
    for (int i = 0; i < loops; i++) {
        loops_.push_back(std::make_unique<Loop>());
        // An idle loop without connections would otherwise count as out of work and end; stop()
        // clears these guards.
        loop_guards_.push_back(asio::make_work_guard(loops_.back()->io));
    }
    registry_.on_stale = [this](const std::shared_ptr<Database> &db) { stale(db); };
}

Server::~Server()
{
    listeners_.clear();
    rebuilder_.reset();
    workers_.reset();
    log_.flush();
}

bool Server::load(std::string &error, bool progress)
{
    log_.set_level(options_.log_level);
    if (!log_.open(options_.log_file, error))
        return false;
    std::vector<DbSettings> wanted;
    if (!collect_databases(options_, wanted, error))
        return false;
    std::unique_ptr<Backend> backend = factory_();
    auto list = std::make_shared<DbList>();
    for (const DbSettings &settings : wanted) {
        IndexInfo info;
        std::string message;
        int shown = -2;
        Progress show = [&](int percent) {
            if (percent != shown) {
                shown = percent;
                if (!progress)
                    return false;
                if (percent >= 0)
                    fprintf(stderr, "\rbuilding the index of %s: %d%%", settings.name.c_str(), percent);
                else
                    fprintf(stderr, "\rbuilding the index of %s", settings.name.c_str());
            }
            return false;
        };
        Outcome outcome = backend->prepare(settings, !options_.no_build, false, info, message, show);
        if (shown != -2) {
            if (progress)
                fprintf(stderr, "\rbuilding the index of %s: %s\n", settings.name.c_str(),
                        outcome == Outcome::found ? "done" : "failed");
            log_.write(outcome == Outcome::found ? Level::info : Level::error,
                       "index of " + settings.name + (outcome == Outcome::found ? " built" : " not built"));
        }
        if (outcome != Outcome::found) {
            error = "database " + settings.name + ": " + message;
            return false;
        }
        auto db = std::make_shared<Database>(settings);
        db->finish_rebuild(true, info, std::string());
        list->push_back(db);
    }
    registry_.replace(list);
    return true;
}

asio::io_context &Server::session_loop()
{
    // Hands out the loops in turn: with three loops, 0, 1, 2, 0 and so on.
    return loops_[next_loop_++ % loops_.size()]->io;
}

// Gives the backend of loop on, but only to a caller on that loop's own thread, so no two threads
// use it at once. It is null for io_, which is not among loops_, and the caller must then use a
// worker.
Backend *Server::loop_backend(asio::io_context *on)
{
    if (!on || !on->get_executor().running_in_this_thread())
        return nullptr;
    for (auto &loop : loops_)
        if (&loop->io == on)
            return loop->backend.get();
    return nullptr;
}

void Server::run_job(std::function<void(Backend &)> work, std::function<void()> done, asio::io_context *on)
{
    asio::io_context &loop = on ? *on : io_;
    // While the job waits or runs, the loop may have nothing else to do; the guard keeps it from
    // ending before done is posted. The posted handler carries a copy until done has run.
    auto guard = asio::make_work_guard(loop);
    workers_->submit([&loop, work = std::move(work), done = std::move(done), guard](Backend &backend) mutable {
        work(backend);
        asio::post(loop, [done = std::move(done), guard]() { done(); });
    });
}

void Server::query(Request request, int limit, std::function<void(Result)> done, asio::io_context *on)
{
    const Strategy *strategy = request.kind == Request::match ? find_strategy(request.strategy) : nullptr;
    // define, exact and lemma are looked up directly, while prefix and lev, which may go through
    // many headwords, go to a worker so as not to hold up the loop's other connections. An unknown
    // strategy counts as short because run_query refuses it at once.
    bool short_lookup = request.kind == Request::define || !strategy || std::string_view(strategy->name) == "exact" ||
                        std::string_view(strategy->name) == "lemma";
    if (Backend *backend = short_lookup ? loop_backend(on) : nullptr) {
        // run_query runs here, while the handler is being built; only done is posted, so the
        // callback does not run inside query().
        asio::post(*on, [result = run_query(*backend, registry_, request, limit), done = std::move(done)]() mutable {
            done(std::move(result));
        });
        return;
    }
    // Shared by both closures: the worker fills it before done is posted, and done then moves it
    // out on the loop.
    auto result = std::make_shared<Result>();
    run_job([this, request = std::move(request), limit, result](Backend &backend) {
                *result = run_query(backend, registry_, request, limit);
            },
            [result, done = std::move(done)]() { done(std::move(*result)); }, on);
}

void Server::report(const std::string &name, std::function<void(std::optional<DbReport>)> done,
                    asio::io_context *on)
{
    std::shared_ptr<Database> db = registry_.find(name);
    if (!db) {
        done(std::nullopt);
        return;
    }
    auto report = std::make_shared<DbReport>();
    run_job([db, report](Backend &backend) {
                report->name = db->settings.name;
                report->description = db->settings.description;
                report->type = db->settings.type;
                report->inflect = db->settings.inflect;
                report->state = db->state();
                IndexInfo index = db->index();
                report->blocks = index.blocks;
                report->index_time = index.index_time;
                report->described = read_metadata(db->settings.path, report->about);
                if (report->state == DbState::ready) {
                    if (auto table = headword_table(backend, *db)) {
                        report->entries = table->entries();
                        report->counted = true;
                    }
                }
            },
            [report, done = std::move(done)]() { done(*report); }, on);
}

// Reserves a place for a connection, from any thread; each true must be matched by one release().
bool Server::admit()
{
    int open = stats_.open.load();
    do {
        if (open >= options_.limits.connections) {
            stats_.refused++;
            return false;
        }
    } while (!stats_.open.compare_exchange_weak(open, open + 1));
    stats_.connections++;
    return true;
}

void Server::release()
{
    stats_.open--;
}

void Server::add_listener(std::unique_ptr<Listener> listener)
{
    listeners_.push_back(std::move(listener));
}

void Server::stale(const std::shared_ptr<Database> &db)
{
    rebuilder_->request(db);
}

void Server::tick()
{
    ticker_.expires_after(std::chrono::seconds(1));
    ticker_.async_wait([this](const boost::system::error_code &ec) {
        // A tick already due when stop() cancelled the timer still comes, without an error.
        if (ec || stopping_)
            return;
        log_.flush();
        tick();
    });
}

int Server::run()
{
    signals_.add(SIGINT);
    signals_.add(SIGTERM);
    signals_.add(SIGHUP);
    std::function<void()> wait;
    wait = [this, &wait]() {
        signals_.async_wait([this, &wait](const boost::system::error_code &ec, int signal) {
            if (ec || stopping_)
                return;
            if (signal == SIGHUP) {
                reload();
                wait();
            } else {
                log_.info(signal == SIGINT ? "SIGINT: stopping" : "SIGTERM: stopping");
                stop();
            }
        });
    };
    wait();
    // The headword tables (entry counts, the edit-distance match) are made now, on
    // the workers, rather than by the first client that needs one.
    for (const auto &db : *registry_.snapshot())
        run_job([db](Backend &backend) { headword_table(backend, *db); }, [] {});
    for (auto &listener : listeners_) {
        listener->start();
        log_.info("listening: " + listener->describe());
    }
    tick();
    std::vector<std::thread> threads;
    for (auto &loop : loops_)
        threads.emplace_back([this, &loop] {
            loop->backend = factory_();
            run_loop(loop->io, spinning_loops_);
            loop->backend.reset();
        });
    run_loop(io_, spinning_loops_);
    for (std::thread &t : threads)
        t.join();
    log_.info("stopped");
    log_.flush();
    return 0;
}

void Server::stop()
{
    if (stopping_)
        return;
    // Set before the cancels, because handlers already queued arrive without an error and check
    // this flag to avoid arming themselves again.
    stopping_ = true;
    signals_.cancel();
    ticker_.cancel();
    for (auto &listener : listeners_)
        listener->stop();
    // The connection loops end once their last connection is closed.
    loop_guards_.clear();
}

void Server::reload()
{
    log_.reopen();
    std::vector<DbSettings> wanted;
    std::string error;
    if (!collect_databases(options_, wanted, error)) {
        log_.warn("SIGHUP: the databases stay as they were: " + error);
        return;
    }
    auto old = registry_.snapshot();
    auto list = std::make_shared<DbList>();
    for (const DbSettings &settings : wanted) {
        std::shared_ptr<Database> kept;
        for (const auto &db : *old)
            if (db->settings == settings)
                kept = db;
        if (kept) {
            kept->reload();
            list->push_back(kept);
        } else {
            // A new database answers 420 until the background check of its index is done.
            auto db = std::make_shared<Database>(settings);
            rebuilder_->request(db);
            list->push_back(db);
        }
    }
    registry_.replace(list);
    log_.info("SIGHUP: " + std::to_string(list->size()) + " databases");
}

} // namespace yrserve
