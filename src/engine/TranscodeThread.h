// A worker thread of an engine. It is created suspended: Resume() launches it (once;
// later calls do nothing). The engine that created it owns it and joins it: when it
// creates the next worker (those whose body has ended) and, at the latest, when it is
// destroyed. When the engine is destroyed on this very worker (its owner freed it from
// the end event the worker delivers), the thread cannot wait for itself: it is handed to
// the thread reaper (ThreadReaper.h), which joins it once the body has returned. The body
// and what the thread reads after it live in a block the thread shares, so the thread may
// outlive this object.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "Transcoder.h"

class TTranscodeThread {
public:
    TTranscodeThread(std::function<void()> Body, TThreadPriority Priority);
    // Joins the thread when it was launched; on the thread itself, hands it to the reaper.
    ~TTranscodeThread();
    TTranscodeThread(const TTranscodeThread &) = delete;
    TTranscodeThread &operator=(const TTranscodeThread &) = delete;

    void Resume();
    // Waits for the body to end; returns at once when the thread was never launched or
    // when called on the thread itself (the thread stays joinable: the destructor hands
    // it to the reaper).
    void Join();
    // The body has run to its end (the thread may still be returning).
    bool Ended() const { return Shared->BodyEnded; }

private:
    struct TShared {
        std::function<void()> Body;
        TThreadPriority Priority;
        std::atomic<bool> BodyEnded{false};
    };
    const std::shared_ptr<TShared> Shared;
    std::mutex Guard;                   // Thread: launched and joined once
    std::thread Thread;
    bool Launched = false;
};

// Applies a worker priority to the calling thread: idle scheduling, or nice 10, 5, 0.
void ApplyThreadPriority(TThreadPriority Priority);
