// A worker thread of an engine. It is created suspended: Resume() launches it (once;
// later calls do nothing). The engine that created it owns it and joins it: when it
// creates the next worker (those whose body has ended) and, at the latest, when it is
// destroyed; a worker never frees itself.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "Transcoder.h"

class TTranscodeThread {
public:
    TTranscodeThread(std::function<void()> Body, TThreadPriority Priority);
    // Joins the thread when it was launched.
    ~TTranscodeThread();
    TTranscodeThread(const TTranscodeThread &) = delete;
    TTranscodeThread &operator=(const TTranscodeThread &) = delete;

    void Resume();
    // Waits for the body to end; returns at once when the thread was never launched or
    // when called on the thread itself.
    void Join();
    // The body has run to its end (the thread may still be returning).
    bool Ended() const { return BodyEnded; }

private:
    const std::function<void()> Body;
    const TThreadPriority Priority;
    std::mutex Guard;                   // Thread: launched and joined once
    std::thread Thread;
    bool Launched = false;
    std::atomic<bool> BodyEnded{false};
};

// Applies a worker priority to the calling thread: idle scheduling, or nice 10, 5, 0.
void ApplyThreadPriority(TThreadPriority Priority);
