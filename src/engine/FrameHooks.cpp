// The hook modules an engine loads (the vhook option) and the owner's hook time ranges;
// the pictures go through them in the frame stage (stages/FrameStage.h).
#include "Transcoder.h"

void TCustomTranscoder::AddVideoHookOption(const std::string &Text)
{
    std::vector<std::string> words = FrameHook::SplitHookCommand(Text);
    std::vector<char *> arguments;
    for (std::string &word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    if (FrameHook::AddFrameHook(HookModules, static_cast<int>(words.size()), arguments.data()) != 0)
        throw TranscodeException("Failed to add video hook function: " + Text);
    VideoHooksInUse = 1;
}

void TCustomTranscoder::ResetFrameHookState()
{
    HookRanges.clear();
}

void TCustomTranscoder::ReleaseFrameHooks() { FrameHook::ReleaseFrameHooks(HookModules); }
