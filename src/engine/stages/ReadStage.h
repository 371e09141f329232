// The reading stage: every packet read from the inputs is timed, then decoded (the
// pictures go through the frame stage) or handed on as it is for a copied stream; when
// the reading ends, the decoders give what they still hold.
#pragma once

#include "stages/FrameStage.h"
#include "stages/Stage.h"
#include "stages/StartCut.h"
#include "stages/SubtitleStage.h"

namespace stages {

// A packet just read from input File. The packet is the run's own: the work empties it.
struct TReadPacket {
    int File = -1;
    AVPacket *Packet = nullptr;
};

class TReadStage : public TStage<TReadPacket> {
public:
    using InputFile = TCustomTranscoder::InputFile;
    using InputStream = TCustomTranscoder::InputStream;

    explicit TReadStage(TCustomTranscoder &Engine) : Engine(Engine), Frames(Engine), Subtitles(Engine), Cut(Engine) {}
    ~TReadStage() override;
    TReadStage(const TReadStage &) = delete;
    TReadStage &operator=(const TReadStage &) = delete;

    bool Work(TReadPacket &Input) override;
    // Every decoding stream ends: a run that reached its end drains the decoders, which
    // flushes the encoders behind them; a stopped run decodes nothing more and flushes
    // the encoders at once.
    void Close() override;

    // One packet of Ist decoded, or handed on for copying; a null Packet drains the
    // decoder. -1 when the decoder refused it.
    int OutputPacket(InputStream &Ist, AVPacket *Packet);

private:
    // A packet just read from input FileIndex: timed and passed on to decoding or
    // copying; the packet is left empty.
    void HandleReadPacket(int FileIndex, AVPacket *Packet);
    void DrainDecoders();
    // A unit goes on to the output stage, as the run's scheduler wired it.
    void HandOver(Unit &&Work);
    // Under rate emulation, waits until the unit of Ist is due in real time.
    void EmulateRate(InputStream &Ist);
    void NoteReach(InputFile &File, const AVFormatContext *Context, const AVPacket *Packet);
    void CorrectTimestamps(int FileIndex, InputStream &Ist, AVPacket *Packet);
    int DecodeAudioPacket(InputStream &Ist, AVPacket *Packet);
    int DecodeVideoPacket(InputStream &Ist, AVPacket *Packet);
    int DecodeSubtitlePacket(InputStream &Ist, AVPacket *Packet);
    // Decoded audio as signed 16-bit interleaved samples of the decoder's layout and
    // rate: the frame itself when it is already so and stays untouched, else the
    // stage's buffer.
    int ConvertDecodedAudio(InputStream &Ist, AVFrame *Frame, const uint8_t *&Samples);

    TCustomTranscoder &Engine;
    // Every decoded picture goes through it before it is handed on.
    TFrameStage Frames;
    // Every decoded subtitle for an encoder goes through it.
    TSubtitleStage Subtitles;
    // Decoded units outside the start and recording times are left out.
    TStartCut Cut;
    uint8_t *DecodedAudio = nullptr;   // library allocation; grows only
    int DecodedAudioSize = 0;
};

} // namespace stages
