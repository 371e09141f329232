// The subtitle stage: each decoded subtitle for an output stream is coded again by its
// encoder and written, where it was decoded (a run that codes subtitles reads and
// writes on one thread).
#pragma once

#include "Transcoder.h"

namespace stages {

class TSubtitleStage {
public:
    using InputStream = TCustomTranscoder::InputStream;
    using OutputStream = TCustomTranscoder::OutputStream;

    explicit TSubtitleStage(TCustomTranscoder &Engine) : Engine(Engine) {}
    ~TSubtitleStage();
    TSubtitleStage(const TSubtitleStage &) = delete;
    TSubtitleStage &operator=(const TSubtitleStage &) = delete;

    // Subtitle of Ist, decoded from a packet at Pts (Ist's time base), coded for Ost.
    // A subtitle without a time is left out, with a message.
    void DoSubtitleOut(AVFormatContext *Output, OutputStream &Ost, InputStream &Ist, AVSubtitle *Subtitle, int64_t Pts);

private:
    static constexpr int SubtitleBufferSize = 65536;

    TCustomTranscoder &Engine;
    uint8_t *SubtitleBuffer = nullptr;   // one coded subtitle; library allocation
};

} // namespace stages
