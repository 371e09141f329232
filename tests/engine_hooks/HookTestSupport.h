// Helpers of the frame-hook tests: a frame stage built over an engine, synthetic pictures
// and the test hook modules.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MediaFixtures.h"
#include "Transcoder.h"
#include "stages/FrameStage.h"

namespace hook_tests {

inline std::string PaintingHookPath() { return std::string(HOOK_MODULES_DIR) + "/painting_hook.so"; }
inline std::string ProcessOnlyHookPath() { return std::string(HOOK_MODULES_DIR) + "/process_only_hook.so"; }

// An entry of a test module. The system loads a file once, so this is the same module
// instance the engine loads; the tests keep their reference for the whole run.
template <typename Function>
Function ModuleEntry(const std::string &Path, const char *Name)
{
    void *module = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return module ? reinterpret_cast<Function>(dlsym(module, Name)) : nullptr;
}

inline const std::vector<int64_t> &PaintedPts()
{
    using Getter = const std::vector<int64_t> *(*)();
    return *ModuleEntry<Getter>(PaintingHookPath(), "PaintingHookProcessedPts")();
}

inline void ForgetPainting() { ModuleEntry<void (*)()>(PaintingHookPath(), "PaintingHookForget")(); }

struct FrameDeleter {
    void operator()(AVFrame *Frame) const { ff.av_frame_free(&Frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// A picture whose sample (x, y) of plane p is Fill(p, x, y).
FramePtr MakePicture(AVPixelFormat Format, int Width, int Height,
                     const std::function<uint8_t(int, int, int)> &Fill);

// The log lines an engine sent, with their levels.
struct LogLine {
    int Level;
    std::string Text;
};

// An engine that keeps its log lines, and the frame stage of a run of it: the engine
// holds the options and hooks the stage reads, the stage the run's own decisions.
struct HookStage {
    HookStage();
    TCustomTranscoder Engine;
    stages::TFrameStage Stage{Engine};
    std::vector<LogLine> Lines;
};

// A clip made once and shared by the test processes of this program.
inline std::string SourceClip(const std::string &Name, const testing_support::ClipSpec &Recipe)
{
    return testing_support::SharedClip("hook_sources", Name, Recipe);
}

using Options = std::vector<std::pair<std::string, std::string>>;

struct RunResult {
    bool Finished = false;
    std::string Error;                 // of opening a file or of the conversion
    std::vector<LogLine> Log;
};

// Converts Input into Output on the calling thread; Prepare connects hooks first.
RunResult Convert(const std::string &Input, const std::string &Output, const Options &OutputOptions,
                  const std::function<void(TCustomTranscoder &)> &Prepare = {});

// The mean luma of every picture of the file's first video stream, in decoding order.
std::vector<double> PictureLuma(const std::string &Path);

} // namespace hook_tests
