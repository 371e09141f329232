// The engine's lines on their way to the owner's log hook. While the stages of a run go
// on several threads, the lines said on the helper threads wait here, and the run's own
// thread hands them to the hook between its units: the hook is called from one thread at
// a time, and no lock of the engine is held while it runs (the owner takes its own locks
// in it, in whatever order its other paths take them).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TRunLog {
public:
    struct TLine {
        int Level;
        std::string Text;
    };

    // From now on the lines said on threads other than the calling one are held.
    void HoldOthers();
    // Lines are said straight again; those held stay until taken.
    void StopHolding();
    // True when the line is held for later: it was said on a helper thread of a run
    // whose lines are held.
    bool Hold(int Level, const std::string &Text);
    // The lines held so far, in the order they were said; they are no longer held.
    std::vector<TLine> TakeHeld();

private:
    std::atomic<bool> Holding{false};
    std::thread::id Deliverer;   // written before Holding is set, read after it is seen
    std::mutex Guard;            // guards Held; never held while a hook runs
    std::vector<TLine> Held;
    std::atomic<bool> AnyHeld{false};
};
