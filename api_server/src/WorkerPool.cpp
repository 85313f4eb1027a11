/*
 * Hands a posted job straight to the thread that went idle last, or queues it when none is idle.
 * One mutex guards the idle list, the queue, the stop flag and the workers' job slots. A thread
 * looks in the queue before it goes idle, so the queue is empty while any thread is listed as
 * idle.
 */
#include "WorkerPool.h"

#include <algorithm>

namespace zantrel::api {

WorkerPool::WorkerPool(unsigned threads)
{
    for (unsigned i = 0; i < std::max(1u, threads); ++i) {
        Workers.push_back(std::make_unique<Worker>());
    }
    for (auto& worker : Workers) {
        Threads.emplace_back([this, self = worker.get()] { Run(*self); });
    }
}

WorkerPool::~WorkerPool()
{
    Join();
}

void WorkerPool::Post(std::function<void()> job)
{
    std::unique_lock lock(Lock);
    if (Idle.empty()) {
        Waiting.push_back(std::move(job));
        return;
    }
    Worker* worker = Idle.back();
    Idle.pop_back();
    worker->Job = std::move(job);
    lock.unlock();
    worker->Wake.notify_one();
}

void WorkerPool::Join()
{
    {
        std::lock_guard lock(Lock);
        Stopping = true;
    }
    for (auto& worker : Workers) worker->Wake.notify_one();
    for (auto& thread : Threads) {
        if (thread.joinable()) thread.join();
    }
}

void WorkerPool::Run(Worker& self)
{
    std::unique_lock lock(Lock);
    for (;;) {
        if (!self.Job && !Waiting.empty()) {
            self.Job = std::move(Waiting.front());
            Waiting.pop_front();
        }
        if (!self.Job) {
            // Stopping counts only once the queue is empty, so jobs posted before Join still run.
            if (Stopping) return;
            Idle.push_back(&self);
            // The predicate makes spurious wake-ups harmless.
            self.Wake.wait(lock, [&] { return self.Job || Stopping; });
            if (!self.Job) std::erase(Idle, &self); // stopping: nobody may hand this thread a job now
            continue;
        }
        std::function<void()> job = std::move(self.Job);
        self.Job = nullptr;
        lock.unlock();
        job();
        job = nullptr; // what the job holds is released outside the lock
        lock.lock();
    }
}

} // namespace zantrel::api
