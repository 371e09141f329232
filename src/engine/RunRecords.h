// Records of one conversion run: the input files, input streams and output streams that
// Transcode connects. They live from the start of Transcode to its clean-up.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "DecodingTimes.h"
#include "SubtitleBurn.h"
#include "Transcoder.h"
#include "stages/EncodeStage.h"
#include "stages/OutputClock.h"
#include "stages/PictureStage.h"
#include "stages/SoundStage.h"
#include "stages/Writer.h"

struct TCustomTranscoder::InputFile {
    int32_t EofReached = 0;    // reading failed once; the file is no longer chosen
    int32_t StreamBase = 0;    // index of the file's first stream in the input-stream table
    int32_t BufferSize = 0;
    int32_t StreamCount = 0;   // streams known at set-up; packets of later streams are dropped
    // How far the packets read reach into the file, seconds from its start; compared with
    // its duration when the reading has ended.
    bool ReachKnown = false;
    double ReachedSeconds = 0;
};

struct TCustomTranscoder::InputStream {
    int32_t FileIndex = 0;
    int32_t Index = 0;
    int32_t TableIndex = 0;              // position in the input-stream table
    AVStream *Stream = nullptr;
    AVCodecContext *Decoder = nullptr;   // owned by the engine's InputCodecs table
    int32_t Discard = 1;                 // no output takes this stream: its packets are dropped
    int32_t DecodingNeeded = 0;
    int64_t SampleIndex = 0;
    int64_t Start = 0;                   // av_gettime at set-up, under rate emulation
    uint32_t Frame = 0;                  // units passed under rate emulation
    int64_t NextPts = NoPts;             // µs, predicted time of the next decoded unit
    int64_t Pts = 0;                     // µs, time of the current decoded unit
    int32_t IsStart = 1;                 // audio drift may still be corrected by cutting or padding
    bool RateEmu = false;
    bool TimestampsUsable = true;        // false when the stream's time base cannot time anything
    bool DecoderOpen = false;
    float Quality = 0.0f;                // quality of the last decoded picture
    int64_t UnitsPassed = 0;             // decoded pictures or sound blocks handed to the outputs
    TDecodingTimes DecodingTimes;        // for packets the demuxer gives no decoding time

    // Conversion of decoded audio to signed 16-bit interleaved, made on first need.
    SwrContext *ToS16 = nullptr;
    int ToS16Format = -1, ToS16Channels = 0, ToS16Rate = 0;
    int DecodedChannels = 0, DecodedRate = 0;   // of the last decoded audio block
};

struct TCustomTranscoder::OutputStream {
    int32_t FileIndex = 0;
    int32_t Index = 0;
    int32_t SourceIndex = 0;
    AVStream *Stream = nullptr;
    AVCodecContext *Encoder = nullptr;   // owned by the engine's OutputCodecs table
    bool StreamCopy = false;
    int32_t EncodingNeeded = 0;
    bool EncoderOpen = false;
    int32_t FrameNumber = 0;
    // The encoder's pace, kept by the thread that drives it (run/StopDeadline.h).
    run::TEncoderPace Pace;
    int32_t SyncIndex = 0;               // input-stream table index of the stream it is timed by
    int64_t SyncOpts = 0;                // video: next frame index; audio: samples encoded
    double SyncShift = 0;                // video: frames the input clock jumped at discontinuities
    int64_t RunningPts = 0;              // end of the last packet written, stream time base
    int64_t LastDts = NoPts;             // decoding time of the last packet written, stream time base
    int64_t FirstStart = NoPts;          // time of the first packet written, stream time base
    bool ClockStarted = false;           // audio: samples have been queued at SyncOpts
    int32_t LastQuality = 0;             // quality (lambda) of the last coded picture
    int32_t LastPictureType = 0;         // its picture type (AVPictureType)
    uint64_t LastErrors[4] = {};         // its squared errors per plane, when PSNR is computed
    int32_t CodedPictures = 0;           // pictures the encoder has delivered
    int64_t LastCodedEnd = 0;            // end of the last coded picture, encoder time base

    // video
    int32_t VideoResample = 0;
    AVFrame *PictTmp = nullptr;          // scaled or padded picture of the output size
    AVFrame *BurnFrame = nullptr;        // the output picture with the burnt subtitles drawn on
    SwsContext *ImageResampleContext = nullptr;
    int32_t ResampleHeight = 0;
    int32_t VideoCrop = 0, TopBand = 0, LeftBand = 0;
    int32_t VideoPad = 0, PadTop = 0, PadBottom = 0, PadLeft = 0, PadRight = 0;
    AVFrame *CropView = nullptr;         // views: references to other pictures, never pixel copies
    AVFrame *EncodeFrame = nullptr;
    AVFrame *LastPicture = nullptr;      // the last picture encoded, shown again in skipped slots

    // audio
    int32_t AudioResample = 0;
    SwrContext *Resample = nullptr;      // signed 16-bit input to the encoder's format
    int ResampleInChannels = 0, ResampleInRate = 0;
    AVAudioFifo *Fifo = nullptr;         // encoder samples waiting for a whole frame
    uint8_t *ConvertedData[AV_NUM_DATA_POINTERS] = {};
    int ConvertedCapacity = 0;           // samples per channel ConvertedData can hold
    AVFrame *AudioFrame = nullptr;

    FILE *LogFile = nullptr;             // first-pass statistics
};

struct TCustomTranscoder::TranscodeRun {
    explicit TranscodeRun(TCustomTranscoder &Engine) : Writer(Engine), Encoder(Engine, Writer.Slots()), Pictures(Engine), Sound(Engine), Clock(Engine) {}
    std::vector<InputFile> Files;
    std::vector<std::unique_ptr<InputStream>> InputStreams;
    std::vector<std::unique_ptr<OutputStream>> OutputStreams;
    AVPacket *Packet = nullptr;          // the packet read
    AVPacket *OutPacket = nullptr;       // packets made by encoders and stream copy
    AVFrame *Decoded = nullptr;          // the unit the decoders deliver
    // A copied turned video went where its turn is not stored (UprightPictures.cpp).
    bool TurnNotKept = false;
    // The cover picture streams added to the outputs: (output file, stream index).
    std::vector<std::pair<int, int>> CoverStreams;
    // The subtitle track drawn onto the pictures, and the offset (µs) the pictures' input
    // clock runs ahead of the source's own, which the subtitles are timed in.
    std::unique_ptr<TSubtitleBurn> Burn;
    int64_t BurnClockOffset = 0;
    // Every packet of the outputs reaches the muxers through it.
    stages::TWriter Writer;
    // Every picture to encode reaches the video encoders through it.
    stages::TEncodeStage Encoder;
    // Every decoded picture for an encoder reaches it through it.
    stages::TPictureStage Pictures;
    // Every block of decoded sound reaches its encoders through it.
    stages::TSoundStage Sound;
    // The clock the output side times itself by (the units it takes set it), and the
    // shifts that put constant-rate pictures on their slots.
    stages::TOutputClock Clock;
    // Where the reading stage hands its units, while the stages run.
    stages::TUnitSink *Downstream = nullptr;
    // Where the output stage hands the pictures to encode, while the stages run.
    stages::TTaskSink *Encoding = nullptr;
};
