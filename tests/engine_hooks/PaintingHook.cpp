// A video-hook module for the tests: paints the first sample of plane 0 with the value
// given as its argument (255 without one) and records what it was called with. The word
// "refuse" makes Configure fail.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FrameHookModule.h"

namespace {

struct PaintingContext {
    int Value = 255;
};

std::vector<int64_t> ProcessedPts;
std::vector<std::string> ConfiguredWords;
int LoadCount = 0;
int ReleaseCount = 0;

__attribute__((constructor)) void CountLoad() { ++LoadCount; }

} // namespace

extern "C" {

__attribute__((visibility("default"))) int Configure(void **Context, int ArgCount, char *ArgVector[], int LastIndex)
{
    ConfiguredWords.assign(ArgVector, ArgVector + ArgCount);
    if (LastIndex < ArgCount || ArgVector[ArgCount] != nullptr)
        return -1;
    if (ArgCount > 1 && std::strcmp(ArgVector[1], "refuse") == 0)
        return -1;
    auto *context = new PaintingContext;
    if (ArgCount > 1)
        context->Value = std::atoi(ArgVector[1]);
    *Context = context;
    return 0;
}

__attribute__((visibility("default"))) void Process(void *Context, HookPicture *Picture, int, int, int,
                                                    int64_t Pts)
{
    ProcessedPts.push_back(Pts);
    Picture->data[0][0] = static_cast<uint8_t>(static_cast<PaintingContext *>(Context)->Value);
}

__attribute__((visibility("default"))) void Release(void *Context)
{
    ++ReleaseCount;
    delete static_cast<PaintingContext *>(Context);
}

// Read back by the tests through dlsym on the same (cached) module.
__attribute__((visibility("default"))) const std::vector<int64_t> *PaintingHookProcessedPts() { return &ProcessedPts; }
__attribute__((visibility("default"))) const std::vector<std::string> *PaintingHookConfiguredWords()
{
    return &ConfiguredWords;
}
__attribute__((visibility("default"))) int PaintingHookLoadCount() { return LoadCount; }
__attribute__((visibility("default"))) int PaintingHookReleaseCount() { return ReleaseCount; }
__attribute__((visibility("default"))) void PaintingHookForget()
{
    ProcessedPts.clear();
    ConfiguredWords.clear();
}
}
