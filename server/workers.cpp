#include "workers.h"

namespace yrserve {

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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

void WorkerPool::run(const BackendFactory &factory)
{
    std::unique_ptr<Backend> backend = factory();
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(*backend);
    }
}

} // namespace yrserve
