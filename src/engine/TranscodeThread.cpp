#include "TranscodeThread.h"

#include "ThreadReaper.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

void ApplyThreadPriority(TThreadPriority Priority)
{
    static const int NiceOf[] = {0, 10, 5, 0};   // idle (unused), lowest, lower, normal
    pid_t thread = gettid();
    if (Priority == tpIdle) {
        sched_param parameters{};
        sched_setscheduler(thread, SCHED_IDLE, &parameters);
        return;
    }
    // A priority the system refuses (raising it back without the right) leaves it as is.
    setpriority(PRIO_PROCESS, static_cast<id_t>(thread), NiceOf[Priority]);
}

TTranscodeThread::TTranscodeThread(std::function<void()> Body, TThreadPriority Priority)
    : Shared(std::make_shared<TShared>())
{
    Shared->Body = std::move(Body);
    Shared->Priority = Priority;
}

TTranscodeThread::~TTranscodeThread()
{
    Join();
    // Still joinable only when destroyed on the thread itself; a joinable std::thread must
    // never be destroyed.
    std::lock_guard lock(Guard);
    if (Thread.joinable())
        thread_reaper::Adopt(std::move(Thread));
}

void TTranscodeThread::Resume()
{
    std::lock_guard lock(Guard);
    if (Launched)
        return;
    Launched = true;
    // The thread touches only the shared block: the body may free this object.
    Thread = std::thread([shared = Shared] {
        ApplyThreadPriority(shared->Priority);
        shared->Body();
        shared->BodyEnded = true;
    });
}

void TTranscodeThread::Join()
{
    // Joined outside the guard: the body may itself call Resume (a stop request from an
    // event handler on this thread) and must not wait for its own joiner.
    std::thread running;
    {
        std::lock_guard lock(Guard);
        if (!Thread.joinable() || Thread.get_id() == std::this_thread::get_id())
            return;
        running = std::move(Thread);
    }
    running.join();
}
