// The worker threads that run the longer look-ups, each with a backend of its
// own, so that no client waits on another's long look-up and no two threads
// share an engine.
#ifndef YRDIC_SERVER_WORKERS_H
#define YRDIC_SERVER_WORKERS_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "backend.h"

namespace yrserve {

class WorkerPool {
public:
    using Job = std::function<void(Backend &)>;

    // Starts threads workers; each makes its backend with factory on its own thread.
    WorkerPool(int threads, const BackendFactory &factory);
    // Runs the jobs still queued, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Queues job; the next free worker runs it with its backend. Any thread.
    void submit(Job job);
    int size() const { return int(threads_.size()); }

private:
    void run(const BackendFactory &factory);

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    int sleeping_ = 0;                // workers waiting on ready_
    std::atomic<std::size_t> queued_{0}; // jobs_.size(), read without the lock
    std::atomic<int> spinning_{0};       // workers looking for a job before they sleep
    std::vector<std::thread> threads_;
};

} // namespace yrserve

#endif
