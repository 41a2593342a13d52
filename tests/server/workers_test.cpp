// The worker pool hands every job to a worker, whether its workers are
// looking for work or asleep, so that no look-up waits behind another.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "fake_backend.h"
#include "workers.h"

namespace {

using namespace std::chrono_literals;

// Rounds of as many jobs as workers, each job waiting until all of them run at
// once: a round completes only if every job got a worker of its own. Between
// rounds the pool is left idle for no time, for less than its workers look
// for work, and for long enough that they sleep.
TEST(Workers, EachJobOfABurstGetsAWorkerAfterAnyIdleTime)
{
    constexpr int threads = 4;
    yrserve::WorkerPool pool(threads, fake::factory(std::make_shared<fake::Data>()));
    const std::chrono::microseconds idle[] = {0us, 50us, 2ms};
    for (int round = 0; round < 30; round++) {
        std::this_thread::sleep_for(idle[round % 3]);
        auto started = std::make_shared<std::atomic<int>>(0);
        auto together = std::make_shared<std::atomic<int>>(0);
        auto finished = std::make_shared<std::atomic<int>>(0);
        for (int i = 0; i < threads; i++)
            pool.submit([=](yrserve::Backend &) {
                started->fetch_add(1);
                auto until = std::chrono::steady_clock::now() + 2s;
                while (started->load() < threads && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                if (started->load() == threads)
                    together->fetch_add(1);
                finished->fetch_add(1);
            });
        auto until = std::chrono::steady_clock::now() + 5s;
        while (finished->load() < threads && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(100us);
        ASSERT_EQ(finished->load(), threads) << "round " << round;
        ASSERT_EQ(together->load(), threads) << "round " << round;
    }
}

} // namespace
