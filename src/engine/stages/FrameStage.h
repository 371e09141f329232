// The frame stage: what every decoded picture goes through where it was decoded, before
// it is handed on to the outputs: the turn that shows it upright, deinterlacing, the
// owner's before-frame decision or the hook time ranges, the owner's bitmap hook and the
// loaded hook modules. It owns the buffers this takes and its decisions for one run.
#pragma once

#include "Transcoder.h"

namespace stages {

class TFrameStage {
public:
    using InputStream = TCustomTranscoder::InputStream;

    explicit TFrameStage(TCustomTranscoder &Engine) : Engine(Engine) {}
    ~TFrameStage();
    TFrameStage(const TFrameStage &) = delete;
    TFrameStage &operator=(const TFrameStage &) = delete;

    // The decoded picture of Ist turned upright (a view valid until the next picture),
    // or the picture itself when its stream needs no turn or its format cannot turn.
    AVFrame *TurnUpright(InputStream &Ist, AVFrame *Picture);
    // The frame stage for a picture of Ist, at the stream's clock.
    void PreProcessVideoFrame(InputStream &Ist, AVFrame *Picture);
    // Runs one picture at Pts (µs) through deinterlacing, the owner's hooks and the hook
    // modules. May point the frame's planes at the stage's working copy, in which case
    // the frame no longer references the decoder's buffers.
    void PreProcessPicture(int64_t Pts, AVFrame *Picture);

    // What the hooks decided for the last picture; the pictures seen so far.
    THookAction HookAction() const { return Action; }
    int32_t HookFrameNumber() const { return FrameNumber; }
    // The working copy the pictures are pointed at (null before the first).
    const uint8_t *WorkingCopy() const { return HookBuffer; }

private:
    void DecideHookAction(int64_t Pts);
    bool MakeWorkingCopy(const AVFrame *Picture, uint8_t *Work[4], int WorkLineSize[4], bool HooksWrite);
    void RunCustomFrameHook(int64_t Pts, uint8_t *const Work[4], const int WorkLineSize[4], AVPixelFormat Format,
                            int Width, int Height);
    // Hooking ends for good, for this run and the engine's later ones.
    void StopFrameHooks();
    void LogHookError(const std::string &Text);

    TCustomTranscoder &Engine;
    THookAction Action = haContinue;
    int32_t FrameNumber = 0;
    size_t HookRangeIndex = 0;           // the hook range the last picture fell in
    uint8_t *HookBuffer = nullptr;       // library allocation; grows only
    int HookBufferSize = 0;
    TFrameBitmap *HookBitmap = nullptr;
    uint8_t *RgbBuffer = nullptr;        // library allocation; grows only
    int RgbBufferSize = 0;
    SwsContext *ToRgbContext = nullptr, *FromRgbContext = nullptr;
    AVFrame *TurnBuffer = nullptr;       // the turned picture, reused
    AVFrame *TurnedView = nullptr;       // a reference to it handed on, with the picture's properties
    bool TurnRefused = false;            // the notice about an unturnable format was given
};

} // namespace stages
