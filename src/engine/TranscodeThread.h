// Worker threads of an engine. Both kinds are created suspended: Resume() launches the
// thread (once; later calls do nothing). The object frees itself when its body ends, so
// the creator must not touch it after the body may have ended.
#pragma once

#include <atomic>

#include "Transcoder.h"

class TEngineThread {
public:
    TEngineThread(const TEngineThread &) = delete;
    TEngineThread &operator=(const TEngineThread &) = delete;

    void Resume();

protected:
    TEngineThread(TCustomTranscoder *Engine, TThreadPriority Priority);
    virtual ~TEngineThread() = default;
    virtual void Execute() = 0;

    TCustomTranscoder *const Engine;

private:
    void Body();

    const TThreadPriority Priority;
    std::atomic<bool> Launched{false};
};

// Runs the engine's conversion (RunConversion) at the given priority.
class TTranscodeThread : public TEngineThread {
public:
    TTranscodeThread(TCustomTranscoder *Engine, TThreadPriority Priority);

protected:
    void Execute() override;
};

// Delivers the end notification of a task that was stopped before it started.
class TDoTerminateThread : public TEngineThread {
public:
    explicit TDoTerminateThread(TCustomTranscoder *Engine);

protected:
    void Execute() override;
};

// Applies a worker priority to the calling thread: idle scheduling, or nice 10, 5, 0.
void ApplyThreadPriority(TThreadPriority Priority);
