#include "workers.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define YRSERVE_RELAX() _mm_pause()
#else
#define YRSERVE_RELAX() std::this_thread::yield()
#endif

namespace yrserve {

namespace {

// How long a worker that ran out of jobs looks for a new one before it sleeps:
// waking a sleeping thread costs more than a look-up, and under load the next
// job comes within this time. Only a few workers look at a time, so that idle
// ones do not take the cores from the busy ones.
constexpr std::chrono::microseconds spin_time{100};
constexpr int max_spinning = 2;

} // namespace

WorkerPool::WorkerPool(int threads, const BackendFactory &factory)
{
    for (int i = 0; i < threads; i++)
        threads_.emplace_back([this, factory] { run(factory); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread &t : threads_)
        t.join();
}

void WorkerPool::submit(Job job)
{
    bool wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        queued_.store(jobs_.size(), std::memory_order_release);
        // A worker counted in spinning_ looks at the queue under the lock before
        // it sleeps, so it takes this job without a wake-up; waking a sleeper as
        // well would only put a futex call and a contended lock in the way.
        wake = sleeping_ > 0 && jobs_.size() > std::size_t(spinning_.load());
    }
    if (wake)
        ready_.notify_one();
}

void WorkerPool::run(const BackendFactory &factory)
{
    std::unique_ptr<Backend> backend = factory();
    for (;;) {
        if (spinning_.fetch_add(1) < max_spinning) {
            auto until = std::chrono::steady_clock::now() + spin_time;
            while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
                for (int i = 0; i < 64; i++)
                    YRSERVE_RELAX();
        }
        spinning_.fetch_sub(1);
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            sleeping_++;
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            sleeping_--;
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            queued_.store(jobs_.size(), std::memory_order_release);
        }
        job(*backend);
    }
}

} // namespace yrserve
