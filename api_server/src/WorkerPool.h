#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zantrel::api {

// A fixed set of threads for blocking work (chain calls, metadata fetches). A job goes to the thread
// that became idle last, so under light load one warm thread serves call after call; a pool that wakes
// its longest-sleeping thread instead paid about 300 µs per call here for the cold wake-up. Jobs
// beyond the thread count wait their turn in order.
class WorkerPool {
public:
    // Starts `threads` threads (at least one).
    explicit WorkerPool(unsigned threads);
    // Joins (see Join).
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `job` on a worker thread, now or when one is free. `job` must not throw.
    void Post(std::function<void()> job);

    // Runs every job already posted, then ends the threads; returns when they have ended. A job posted
    // afterwards never runs (it is destroyed with the pool).
    void Join();

private:
    struct Worker {
        std::condition_variable Wake;
        std::function<void()> Job;
    };
    void Run(Worker& self);

    std::mutex Lock;
    std::vector<std::unique_ptr<Worker>> Workers;
    std::vector<Worker*> Idle; // the one idle longest first, the last one to become idle at the back
    std::deque<std::function<void()>> Waiting;
    bool Stopping = false;
    std::vector<std::thread> Threads;
};

} // namespace zantrel::api
