// The loaded video-hook modules of one engine, in the order the vhook options named them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FrameHookModule.h"

namespace FrameHook {

// Words of a vhook option after the module file; the vector keeps 64 slots, the last
// one always empty.
constexpr int MaxHookWords = 63;

struct THookEntry {
    FrameHookConfigureFunction Configure = nullptr;
    FrameHookProcessFunction Process = nullptr;
    FrameHookReleaseFunction Release = nullptr;
    void *Context = nullptr;
    // The module may keep pointers into its argument vector, so the words live as long
    // as the entry.
    std::vector<std::string> Words;
    std::vector<char *> ArgVector;
};

using THookList = std::vector<std::unique_ptr<THookEntry>>;

// Splits a vhook option text into words: at "|" when the text holds one (so a word may
// contain spaces), otherwise at spaces; empty words are skipped, at most MaxHookWords.
std::vector<std::string> SplitHookCommand(const std::string &Text);

// Loads the module named by ArgVector[0] (through the process-wide module cache), binds
// its entry points, configures it and appends it to List. Returns 0, -2 (no words,
// "Process" missing, or "Configure" missing while arguments are given), -1 (module not
// loadable), -12 (no memory) or -22 (the module refused its configuration).
int AddFrameHook(THookList &List, int ArgCount, char *ArgVector[]);

// Runs "Process" of every module in list order.
void ProcessFrameHooks(THookList &List, HookPicture *Picture, int PixelFormat, int Width, int Height,
                       int64_t Pts);

// Calls "Release" of every module that has one and empties the list. The modules stay
// loaded for the life of the process.
void ReleaseFrameHooks(THookList &List);

} // namespace FrameHook
