/*
 * Lines said on helper threads while holding is on wait in Held, and the thread that called
 * HoldOthers hands them to the owner's hook. Deliverer is written before the release store of
 * Holding, so any thread that sees Holding also sees Deliverer. Log lets each held line wait, and
 * it delivers the waiting lines before its own, so the hook gets them in order.
 */
#include "run/RunLog.h"

#include "Transcoder.h"

void TRunLog::HoldOthers()
{
    Deliverer = std::this_thread::get_id();
    Holding.store(true, std::memory_order_release);
}

void TRunLog::StopHolding() { Holding.store(false, std::memory_order_release); }

bool TRunLog::Hold(int Level, const std::string &Text)
{
    if (!Holding.load(std::memory_order_acquire) || std::this_thread::get_id() == Deliverer)
        return false;
    std::lock_guard lock(Guard);
    Held.push_back({Level, Text});
    AnyHeld.store(true, std::memory_order_relaxed);
    return true;
}

std::vector<TRunLog::TLine> TRunLog::TakeHeld()
{
    std::vector<TLine> lines;
    // Most units pass without a line of a helper thread: no lock is taken for them.
    if (!AnyHeld.load(std::memory_order_relaxed))
        return lines;
    std::lock_guard lock(Guard);
    // Swapping empties Held under the lock, so the hook later runs with no lock held.
    lines.swap(Held);
    AnyHeld.store(false, std::memory_order_relaxed);
    return lines;
}

void TCustomTranscoder::Log(int Level, const std::string &Text)
{
    if (RunLog.Hold(Level, Text))
        return;
    DeliverHeldLines();
    if (LogHook)
        LogHook(this, Level, Text);
}

void TCustomTranscoder::DeliverHeldLines()
{
    for (const TRunLog::TLine &line : RunLog.TakeHeld())
        if (LogHook)
            LogHook(this, line.Level, line.Text);
}
