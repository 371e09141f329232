#include "TranscodeThread.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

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

TEngineThread::TEngineThread(TCustomTranscoder *Engine, TThreadPriority Priority)
    : Engine(Engine), Priority(Priority)
{
}

void TEngineThread::Resume()
{
    if (Launched.exchange(true))
        return;
    Engine->WorkerBodyStarting();
    // Nothing of this object may be touched after the launch: the body may already have
    // ended and freed it.
    std::thread(&TEngineThread::Body, this).detach();
}

void TEngineThread::Body()
{
    ApplyThreadPriority(Priority);
    Execute();
    TCustomTranscoder *engine = Engine;
    delete this;
    // The last access to the engine: once told, its owner may destroy it.
    engine->WorkerBodyEnded();
}

TTranscodeThread::TTranscodeThread(TCustomTranscoder *Engine, TThreadPriority Priority)
    : TEngineThread(Engine, Priority)
{
}

void TTranscodeThread::Execute()
{
    Engine->RunConversion();
}

TDoTerminateThread::TDoTerminateThread(TCustomTranscoder *Engine) : TEngineThread(Engine, tpNormal)
{
}

void TDoTerminateThread::Execute()
{
    Engine->NotifyTerminated();
}
