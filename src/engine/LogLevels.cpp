#include "LogLevels.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "MediaApi.h"
#include "MediaLibraries.h"

namespace {

struct LevelRow {
    int LibraryLevel;   // the most detailed library level of the step
    TEngineLogLevel Level;
};
// Ascending in both columns.
constexpr LevelRow LevelRows[] = {
    {AV_LOG_QUIET, elQuiet}, {AV_LOG_ERROR, elError}, {AV_LOG_INFO, elInfo},
    {AV_LOG_DEBUG, elDebug}, {AV_LOG_TRACE, elTrace},
};

constexpr int LevelCount = elTrace - elQuiet + 1;

// Holders per level, and the lock that keeps the counts and the libraries' level in step.
std::mutex &DemandLock()
{
    static auto *lock = new std::mutex();
    return *lock;
}
std::array<int, LevelCount> Holders{};
std::atomic<int> WidestHeld{elQuiet};

// Needs DemandLock.
void PublishWidest()
{
    int widest = elQuiet;
    bool any = false;
    for (int level = elQuiet; level <= elTrace; ++level)
        if (Holders[level - elQuiet] > 0) {
            widest = level;
            any = true;
        }
    WidestHeld = widest;
    if (any && binding::MediaLibrariesLoaded())
        ff.av_log_set_level(engine_log::LibraryLevelOf(widest));
}

} // namespace

namespace engine_log {

TEngineLogLevel LevelOfLibrary(int LibraryLevel)
{
    for (const LevelRow &row : LevelRows)
        if (LibraryLevel <= row.LibraryLevel)
            return row.Level;
    return elTrace;
}

TEngineLogLevel Clamped(int Level)
{
    if (Level < elQuiet)
        return elQuiet;
    if (Level > elTrace)
        return elTrace;
    return static_cast<TEngineLogLevel>(Level);
}

int LibraryLevelOf(int Level)
{
    return LevelRows[Clamped(Level) - elQuiet].LibraryLevel;
}

} // namespace engine_log

TLogDemand::~TLogDemand()
{
    Release();
}

void TLogDemand::Set(int NewLevel)
{
    std::lock_guard lock(DemandLock());
    if (Held)
        --Holders[Level - elQuiet];
    Level = engine_log::Clamped(NewLevel);
    Held = true;
    ++Holders[Level - elQuiet];
    PublishWidest();
}

void TLogDemand::Release()
{
    std::lock_guard lock(DemandLock());
    if (!Held)
        return;
    --Holders[Level - elQuiet];
    Held = false;
    PublishWidest();
}

TEngineLogLevel TLogDemand::Widest()
{
    return static_cast<TEngineLogLevel>(WidestHeld.load(std::memory_order_relaxed));
}

void engine_log::KeepEncoderPrintingToErrors()
{
    // SVT-AV1 reads its level from the environment when an encoder starts: 1 is errors.
    // Its lines cannot be given to the log of the conversion they belong to: the library
    // reads SVT_LOG and SVT_LOG_FILE once per process (pthread_once) and from then on
    // writes every encoder's lines, from its own threads, to the one stream chosen then
    // (the standard error, or that file). Lines of conversions running at once arrive
    // mixed with nothing to tell them apart, and taking the standard error over would
    // take every other library's and the program's own output with it. A pipe given as
    // that file does not help either: the library writes it through a block-buffered
    // stream, so its lines come through only when 4 KiB have gathered or at the
    // program's exit, long after the conversion they tell of. So they are silenced, as a
    // library line of no conversion would be.
    static std::once_flag once;
    std::call_once(once, [] { setenv("SVT_LOG", "1", 0); });
}
