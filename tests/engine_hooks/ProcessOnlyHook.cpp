// A video-hook module for the tests that exports "Process" only (no "Configure", no
// "Release"): it counts the pictures it sees.
#include "FrameHookModule.h"

namespace {
int ProcessCount = 0;
}

extern "C" {

__attribute__((visibility("default"))) void Process(void *, HookPicture *, int, int, int, int64_t) { ++ProcessCount; }

__attribute__((visibility("default"))) int ProcessOnlyHookCount() { return ProcessCount; }
}
