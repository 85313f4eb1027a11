/*
 * Checks that WorkerPool runs every posted job, in order on one thread and side by side on
 * several, and that Join and the destructor wait for them.
 */
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <vector>

using zantrel::api::WorkerPool;

TEST(WorkerPool, JoinRunsEveryPostedJobAndJobsBeyondTheThreadsWaitInOrder)
{
    std::mutex lock;
    std::vector<int> order;
    {
        // With a single thread the jobs cannot overlap, so the recorded order must be the posting
        // order.
        WorkerPool pool(1);
        for (int i = 0; i < 100; ++i) {
            pool.Post([&, i] { std::lock_guard guard(lock); order.push_back(i); });
        }
        pool.Join();
    }
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[size_t(i)], i);
}

TEST(WorkerPool, ABlockedJobHoldsUpNoOtherWhileAThreadIsFree)
{
    WorkerPool pool(2);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> secondRan;
    // The wait is bounded so that a pool that runs the jobs one after another cannot hang the
    // test.
    pool.Post([released] { released.wait_for(std::chrono::seconds(30)); });
    pool.Post([&] { secondRan.set_value(); });
    // The second job runs while the first still waits for it.
    EXPECT_EQ(secondRan.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    release.set_value();
    pool.Join();
}

TEST(WorkerPool, WorksFromManyPostingThreads)
{
    std::atomic<int> ran{0};
    {
        WorkerPool pool(4);
        std::vector<std::thread> posters;
        for (int t = 0; t < 8; ++t) {
            posters.emplace_back([&] {
                for (int i = 0; i < 500; ++i) pool.Post([&] { ran.fetch_add(1); });
            });
        }
        // All posting has to be over before the pool is destroyed at the end of this block.
        for (auto& poster : posters) poster.join();
    } // the destructor joins after running what was posted
    EXPECT_EQ(ran.load(), 8 * 500);
}
