/*
 * A process-wide reaper, made on first use, queues adopted threads and joins them in order on one
 * worker thread that the first adoption starts. The worker joins each thread with the lock
 * released, then counts the join and wakes AwaitAll callers. One condition variable serves both
 * the worker and those waiters, so every change notifies all.
 */
#include "ThreadReaper.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace thread_reaper {
namespace {

class TReaper {
public:
    ~TReaper()
    {
        std::thread worker;
        {
            std::lock_guard lock(Guard);
            Quitting = true;
            // Taken out under the lock and joined after it is released, since the worker must lock
            // Guard to see Quitting and to drain Pending.
            worker = std::move(Worker);
        }
        Changed.notify_all();
        if (worker.joinable())
            worker.join();   // it joins everything still pending before it ends
    }

    void Adopt(std::thread Thread)
    {
        // An empty or already joined thread is ignored and not counted, so AwaitAll never waits on
        // it.
        if (!Thread.joinable())
            return;
        {
            std::lock_guard lock(Guard);
            Pending.push_back(std::move(Thread));
            ++Adopted;
            // Started with the first adoption: most processes never need it.
            if (!Worker.joinable())
                Worker = std::thread([this] { Run(); });
        }
        Changed.notify_all();
    }

    void AwaitAll()
    {
        std::unique_lock lock(Guard);
        // Only threads adopted before this call are awaited: with Adopted at 3 and Joined at 1, it
        // returns once the worker has joined two more, whatever is adopted meanwhile.
        size_t target = Adopted;
        Changed.wait(lock, [&] { return Joined >= target; });
    }

    size_t JoinedCount()
    {
        std::lock_guard lock(Guard);
        return Joined;
    }

private:
    void Run()
    {
        std::unique_lock lock(Guard);
        for (;;) {
            Changed.wait(lock, [this] { return Quitting || !Pending.empty(); });
            // Pending is drained before Quitting is honoured.
            if (Pending.empty())
                return;   // quitting with nothing left
            std::thread next = std::move(Pending.front());
            Pending.pop_front();
            // Joined unlocked: the thread may be handing over another one meanwhile.
            lock.unlock();
            next.join();
            lock.lock();
            ++Joined;
            Changed.notify_all();
        }
    }

    std::mutex Guard;
    std::condition_variable Changed;
    std::deque<std::thread> Pending;
    size_t Adopted = 0;
    size_t Joined = 0;
    bool Quitting = false;
    std::thread Worker;
};

TReaper &Reaper()
{
    static TReaper reaper;
    return reaper;
}

} // namespace

void Adopt(std::thread Thread)
{
    Reaper().Adopt(std::move(Thread));
}

void AwaitAll()
{
    Reaper().AwaitAll();
}

size_t JoinedCount()
{
    return Reaper().JoinedCount();
}

} // namespace thread_reaper
