// The server: one Boost.Asio event loop that every listener runs on, the loops
// that connections are spread over (each a thread with an engine of its own for
// the short look-ups), the database registry, the worker threads that run the
// longer look-ups with engines of their own, and the background rebuild of
// stale indexes.
//
// Plugging in another listener (the DICT one, dict_listener.h, is the model):
//  1. Derive from Listener. Open (bind) the socket in a factory of your own
//     before Server::run, so that an address in use is reported (exit 2)
//     before any index is built; start() begins accepting, stop() stops
//     accepting and lets each open connection finish the request in
//     progress, then close.
//  2. For every accepted connection call admit(); false means the connection
//     limit is reached: answer "busy" in your protocol and close. Call
//     release() once for an admitted connection as you close it, before the
//     client can see it closed: a client that connects again once it has seen
//     the close is counted without it.
//  3. Run look-ups with query() (DEFINE and MATCH as the DICT side runs
//     them, result on the loop) or, for anything else, run_job() with a
//     Backend of a worker; never call a Backend on the loop yourself. A
//     listener may put its connections on session_loop() (as the DICT one
//     does, to spread them over threads); it then names that loop to
//     run_job() and query() (whose short look-ups then run on that loop),
//     and everything a connection touches that is not its own must be safe
//     from several threads (the registry, the log, stats, admit/release are). A database in
//     state rebuilding (registry().find(name)->state()) answers "try again"
//     (420 on DICT); Result::unavailable says the same for a query.
//  4. Log a line per connection at info and per request at debug with log(),
//     and count requests and answers in metrics().
//  5. Hand it to add_listener() before run().
#ifndef YRDIC_SERVER_SERVER_H
#define YRDIC_SERVER_SERVER_H

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include "backend.h"
#include "log.h"
#include "metadata.h"
#include "metrics.h"
#include "options.h"
#include "query.h"
#include "registry.h"

namespace yrserve {

class WorkerPool;
class Rebuilder;

class Listener {
public:
    virtual ~Listener() = default;
    // Begins accepting; on the loop, once every database was checked.
    virtual void start() = 0;
    // Stops accepting; open connections finish what they are doing and close.
    virtual void stop() = 0;
    // "dict 127.0.0.1:2628", for the log.
    virtual std::string describe() const = 0;
};

// Counters that STATUS and SHOW SERVER report.
struct Stats {
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> connections{0}; // admitted since the start
    std::atomic<std::uint64_t> refused{0};     // over the connection limit
    std::atomic<std::uint64_t> commands{0};
    std::atomic<int> open{0};                  // admitted and not yet released
};

// What SHOW INFO tells of a database (never its path).
struct DbReport {
    std::string name, description;
    char type = 'E';
    bool inflect = true;
    DbState state = DbState::ready;
    std::uint64_t entries = 0;   // headwords; 0 with counted false
    bool counted = false;
    std::uint32_t blocks = 0;
    std::uint32_t index_time = 0; // MS-DOS form, local time
    bool described = false;       // about holds the dictionary's metadata file
    Metadata about;
};

class Server {
public:
    // options.threads workers (0: one per core), each with a backend from factory;
    // the databases are those of options (collect_databases), checked by load().
    Server(Options options, BackendFactory factory);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // The main loop: listeners, signals, and the connections of listeners that
    // keep them there.
    boost::asio::io_context &io() { return io_; }
    // One of the loops that connections are spread over, in turn (each run by a
    // thread of its own); any thread.
    boost::asio::io_context &session_loop();
    const Options &options() const { return options_; }
    const Limits &limits() const { return options_.limits; }
    Registry &registry() { return registry_; }
    Log &log() { return log_; }
    Metrics &metrics() { return metrics_; }
    Stats &stats() { return stats_; }

    // Reads the databases and checks each index, building what is missing or
    // stale unless options.no_build (progress: a line on standard error per
    // build step). Blocks; call before run(). False with the reason in error.
    bool load(std::string &error, bool progress);

    // Runs work on a worker with its backend, then done on the loop on (null: the
    // main loop). Any thread.
    void run_job(std::function<void(Backend &)> work, std::function<void()> done,
                 boost::asio::io_context *on = nullptr);
    // Runs a DEFINE or MATCH, at most limit answers; done gets the result on the
    // loop on (null: the main loop). Called on a loop from session_loop(), the
    // short look-ups (DEFINE, MATCH exact and lemma: a few blocks of each
    // dictionary) run there, with that loop's own backend, since handing them
    // to a worker and back costs more than the look-up; the rest run on workers.
    void query(Request request, int limit, std::function<void(Result)> done, boost::asio::io_context *on = nullptr);
    // SHOW INFO's facts about the database named name (counting its entries on a
    // worker the first time); done on the loop on, with nothing for an unknown name.
    void report(const std::string &name, std::function<void(std::optional<DbReport>)> done,
                boost::asio::io_context *on = nullptr);

    // Counts a new connection; false (and nothing counted) when limits().connections
    // are open already.
    bool admit();
    // A connection that admit() counted is closing; called before its socket is shut.
    void release();

    void add_listener(std::unique_ptr<Listener> listener);

    // Starts the listeners and runs the loop until stop() and every connection
    // is done. SIGINT and SIGTERM stop, SIGHUP reloads. Returns 0.
    int run();
    // Stops accepting; connections finish the command in progress and close.
    void stop();
    bool stopping() const { return stopping_; }
    // Reads the config and the indexes again; connections stay open.
    void reload();

private:
    void stale(const std::shared_ptr<Database> &db);
    void tick();

    // A loop connections are spread over, with the backend of its thread (made
    // and ended there, as a worker's is).
    struct Loop {
        boost::asio::io_context io{1};
        std::unique_ptr<Backend> backend;
    };
    // The backend of the loop from session_loop() that the calling thread runs,
    // if on is that loop; else null.
    Backend *loop_backend(boost::asio::io_context *on);

    Options options_;
    boost::asio::io_context io_;
    std::vector<std::unique_ptr<Loop>> loops_;
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> loop_guards_;
    std::atomic<unsigned> next_loop_{0};
    std::atomic<int> spinning_loops_{0}; // loops polling for work instead of sleeping
    Log log_;
    Metrics metrics_;
    Registry registry_;
    Stats stats_;
    BackendFactory factory_;
    std::unique_ptr<WorkerPool> workers_;
    std::unique_ptr<Rebuilder> rebuilder_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    boost::asio::signal_set signals_;
    boost::asio::steady_timer ticker_;
    bool stopping_ = false;
};

} // namespace yrserve

#endif
