// The sound stage: each block of decoded sound goes to an output stream's encoder, kept
// in step with the input clock, and the encoder's packets to the writer.
#pragma once

#include "Transcoder.h"

namespace stages {

class TSoundStage {
public:
    using InputStream = TCustomTranscoder::InputStream;
    using OutputStream = TCustomTranscoder::OutputStream;

    explicit TSoundStage(TCustomTranscoder &Engine) : Engine(Engine) {}
    ~TSoundStage();
    TSoundStage(const TSoundStage &) = delete;
    TSoundStage &operator=(const TSoundStage &) = delete;

    // A block of signed 16-bit interleaved samples of Ist for Ost's encoder.
    void DoAudioOut(AVFormatContext *Output, OutputStream &Ost, InputStream &Ist, const uint8_t *Samples, int Size);
    // What the FIFO and the encoder still hold, given at the end.
    void FlushAudioEncoder(OutputStream &Ost);

private:
    // Keeps the output in step with the input clock; false when nothing of the block is left.
    bool CorrectAudioDrift(OutputStream &Ost, InputStream &Ist, const uint8_t *&Samples, int &Size);
    void EnsureAudioConverter(OutputStream &Ost, int InChannels, int InRate);
    void EncodeAudioFrames(OutputStream &Ost, const uint8_t *const *Data, int Samples);
    bool AudioFrameLimitReached(const OutputStream &Ost) const;
    // The encoder's packets to the writer; the size of the last one.
    int ReceiveAudioPackets(OutputStream &Ost);

    TCustomTranscoder &Engine;
    uint8_t *AudioPadBuffer = nullptr;   // a block with inserted leading silence; library allocation
    int AudioPadBufferSize = 0;
};

} // namespace stages
