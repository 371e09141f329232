// The engine's one log scale and its one mapping to and from the libraries' levels.
//
// Every message the engine gives (its own through LogHook, and the libraries' lines the
// component routes) carries a level of this scale; an engine's verbosity (option "v") is
// a level of the same scale: messages above it are not wanted from that engine.
//
// The libraries keep one process-wide level, which decides what they bother to format.
// It is set to the widest level that any live engine or component wants (TLogDemand), so
// a verbose task never narrows another's log, and each receiver filters by its own level.
#pragma once

#include <mutex>

enum TEngineLogLevel : int {
    elQuiet = -1,   // nothing
    elError = 0,
    elInfo = 1,     // warnings and information
    elDebug = 2,    // also verbose and debug messages
    elTrace = 3,    // everything
};

namespace engine_log {

// The engine level of a library level (AV_LOG_PANIC ... AV_LOG_TRACE).
TEngineLogLevel LevelOfLibrary(int LibraryLevel);
// The library level that lets through exactly the messages of Level and below;
// levels outside the scale are clamped to it.
int LibraryLevelOf(int Level);
// A level clamped to the scale.
TEngineLogLevel Clamped(int Level);

// Some encoder libraries print on the terminal themselves, past the libraries' log
// (SVT-AV1's "Svt[info]" lines); they are told, once per process and before any encoder
// starts, to print errors only. A level the user set in the environment (SVT_LOG) stays.
void KeepEncoderPrintingToErrors();

} // namespace engine_log

// One holder's wish for log messages up to a level (an engine's verbosity, a component's
// log level). While any demand is held, the libraries' process-wide level is the widest
// one held; with none, it is left as it is.
class TLogDemand {
public:
    TLogDemand() = default;
    ~TLogDemand();
    TLogDemand(const TLogDemand &) = delete;
    TLogDemand &operator=(const TLogDemand &) = delete;

    // Holds the demand at Level (clamped to the scale), replacing what this holder had.
    void Set(int Level);
    // Gives the demand up.
    void Release();

    // The widest level any holder wants; elQuiet when nobody holds a demand.
    static TEngineLogLevel Widest();

private:
    bool Held = false;
    TEngineLogLevel Level = elQuiet;
};
