// The sound stage: drift correction on the decoded signed 16-bit samples, conversion to
// the encoder's format, layout and rate, framing through the FIFO, encoding and handing
// the packets to the writer.
#include "stages/SoundStage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "EngineText.h"
#include "MediaLimits.h"
#include "RunRecords.h"
#include "stages/ReportStage.h"

using engine_text::Printf;

namespace stages {

namespace {

// The largest block that silence insertion may produce.
constexpr int MaxPaddedBlock = 131072;

// Muxers that store no times for the sound: it plays from the start of the file, so its
// first sample must be the output's time zero.
const char *const PositionalSoundMuxers[] = {"swf"};

bool PlacesSoundByPosition(const AVOutputFormat *Format)
{
    for (const char *name : PositionalSoundMuxers)
        if (std::strcmp(Format->name, name) == 0)
            return true;
    return false;
}

} // namespace

TSoundStage::~TSoundStage() { ff.av_freep(&AudioPadBuffer); }

void TSoundStage::EnsureAudioConverter(OutputStream &Ost, int InChannels, int InRate)
{
    AVCodecContext *enc = Ost.Encoder;
    if (!Ost.AudioResample && enc->sample_fmt == AV_SAMPLE_FMT_S16)
        return;
    if (Ost.Resample && Ost.ResampleInChannels == InChannels && Ost.ResampleInRate == InRate)
        return;
    ff.swr_free(&Ost.Resample);
    // A rate read from a damaged header (1 Hz, two billion Hz) would make the resampler
    // multiply the samples without bound or build a filter it cannot hold.
    bool plausible = InRate == enc->sample_rate ||
                     (media_limits::PlausibleSampleRate(InRate) && media_limits::PlausibleSampleRate(enc->sample_rate));
    AVChannelLayout inLayout = {};
    ff.av_channel_layout_default(&inLayout, InChannels);
    if (!plausible ||
        ff.swr_alloc_set_opts2(&Ost.Resample, &enc->ch_layout, enc->sample_fmt, enc->sample_rate, &inLayout,
                               AV_SAMPLE_FMT_S16, InRate, 0, nullptr) < 0 ||
        ff.swr_init(Ost.Resample) < 0) {
        ff.swr_free(&Ost.Resample);
        throw TranscodeException(Printf("Can not resample %d channels @ %d Hz to %d channels @ %d Hz", InChannels, InRate,
                                        enc->ch_layout.nb_channels, enc->sample_rate));
    }
    Ost.ResampleInChannels = InChannels;
    Ost.ResampleInRate = InRate;
}

// Keeps the output in step with the input clock: drops leading samples, puts silence in
// front, or asks the resampler to stretch. False when nothing of the block is left.
bool TSoundStage::CorrectAudioDrift(OutputStream &Ost, InputStream &Ist, const uint8_t *&Samples, int &Size)
{
    AVCodecContext *enc = Ost.Encoder;
    int encRate = enc->sample_rate;
    int decRate = Ist.DecodedRate, decChannels = Ist.DecodedChannels;
    double ipts = static_cast<double>(Engine.Run->Clock.OutputTime(Ost)) / 1000000.0;
    int fifoSamples = Ost.Fifo ? ff.av_audio_fifo_size(Ost.Fifo) : 0;
    // Where the file keeps no times, the first block is cut or led by silence so that it
    // starts at time zero, as with a synchronising method; the silence the encoder puts
    // in front of the sound (its priming) counts as played.
    // A cut longer than a block goes on in the next blocks.
    const bool placeFirst = Engine.AudioSyncMethod == 0 && Ist.IsStart &&
                            PlacesSoundByPosition(Engine.OutputFiles[Ost.FileIndex]->oformat);
    if (placeFirst && !Ost.ClockStarted) {
        Ost.ClockStarted = true;
        Ost.SyncOpts = std::max(enc->initial_padding, 0);
    }
    if (Engine.AudioSyncMethod == 0 && !placeFirst) {
        // The samples follow the input clock, but once queued they keep their times: a
        // clock that steps back (an overlap at a splice) does not move later samples
        // onto times already given, which muxers refuse.
        int64_t follow = std::llrint(ipts * encRate) - fifoSamples;
        Ost.SyncOpts = Ost.ClockStarted ? std::max(follow, Ost.SyncOpts) : follow;
        Ost.ClockStarted = true;
        return true;
    }
    double delta = ipts * encRate - Ost.SyncOpts - fifoSamples;
    double idelta = delta * decRate / encRate;
    int sampleBytes = 2 * decChannels;
    int64_t byteDelta = static_cast<int64_t>(idelta) * sampleBytes;
    if (std::fabs(delta) <= 50)
        return true;
    if (Ist.IsStart || std::fabs(delta) > Engine.AudioDriftThreshold * encRate) {
        if (byteDelta < 0) {
            byteDelta = std::max<int64_t>(byteDelta, -Size);
            Size += static_cast<int>(byteDelta);
            Samples -= byteDelta;
            if (Engine.Verbose > elDebug)
                Engine.Log(elInfo, Printf("discarding %d audio samples", static_cast<int>(-delta)));
            if (Size == 0)
                return false;
            Ist.IsStart = 0;
            return true;
        }
        if (Size + byteDelta <= MaxPaddedBlock)
            Ist.IsStart = 0;
        else
            byteDelta = std::max(0, (MaxPaddedBlock - Size) / sampleBytes * sampleBytes);
        int padded = Size + static_cast<int>(byteDelta);
        if (AudioPadBufferSize < padded) {
            auto *grown = static_cast<uint8_t *>(ff.av_realloc(AudioPadBuffer, padded));
            if (!grown)
                return false;
            AudioPadBuffer = grown;
            AudioPadBufferSize = padded;
        }
        std::memset(AudioPadBuffer, 0, byteDelta);
        std::memcpy(AudioPadBuffer + byteDelta, Samples, Size);
        Samples = AudioPadBuffer;
        Size = padded;
        if (Engine.Verbose > elDebug)
            Engine.Log(elInfo, Printf("adding %d audio samples of silence", static_cast<int>(delta)));
        return true;
    }
    if (Engine.AudioSyncMethod > 1) {
        int compensation = std::clamp(static_cast<int>(delta), -Engine.AudioSyncMethod, Engine.AudioSyncMethod);
        if (Engine.Verbose > elDebug)
            Engine.Log(elInfo, Printf("compensating audio timestamp drift:%.2f compensation:%d in:%d", delta,
                                    compensation, encRate));
        if (Ost.Resample)
            ff.swr_set_compensation(Ost.Resample, compensation, encRate);
    }
    return true;
}

void TSoundStage::DoAudioOut(AVFormatContext *Output, OutputStream &Ost, InputStream &Ist, const uint8_t *Samples,
                                   int Size)
{
    (void)Output;
    AVCodecContext *enc = Ost.Encoder;
    int decChannels = Ist.DecodedChannels, decRate = Ist.DecodedRate;
    if (enc->ch_layout.nb_channels != decChannels)
        Ost.AudioResample = 1;
    EnsureAudioConverter(Ost, decChannels, decRate);
    if (!CorrectAudioDrift(Ost, Ist, Samples, Size))
        return;
    int inSamples = Size / (2 * decChannels);
    if (!Ost.Resample) {
        EncodeAudioFrames(Ost, &Samples, inSamples);
        return;
    }
    int capacity = ff.swr_get_out_samples(Ost.Resample, inSamples);
    if (capacity > Ost.ConvertedCapacity) {
        ff.av_freep(&Ost.ConvertedData[0]);
        Ost.ConvertedCapacity = 0;
        int lineSize = 0;
        if (ff.av_samples_alloc(Ost.ConvertedData, &lineSize, enc->ch_layout.nb_channels, capacity, enc->sample_fmt, 0) < 0)
            return;
        Ost.ConvertedCapacity = capacity;
    }
    int converted = ff.swr_convert(Ost.Resample, Ost.ConvertedData, Ost.ConvertedCapacity, &Samples, inSamples);
    if (converted > 0)
        EncodeAudioFrames(Ost, Ost.ConvertedData, converted);
}

namespace {

// An encoder frame of Samples samples whose buffer nobody else holds.
bool PrepareAudioFrame(AVFrame *Frame, const AVCodecContext *Encoder, int Samples)
{
    if (Frame->buf[0] && Frame->nb_samples == Samples && ff.av_frame_is_writable(Frame))
        return true;
    ff.av_frame_unref(Frame);
    Frame->nb_samples = Samples;
    Frame->format = Encoder->sample_fmt;
    Frame->sample_rate = Encoder->sample_rate;
    if (ff.av_channel_layout_copy(&Frame->ch_layout, &Encoder->ch_layout) < 0)
        return false;
    return ff.av_frame_get_buffer(Frame, 0) >= 0;
}

} // namespace

void TSoundStage::EncodeAudioFrames(OutputStream &Ost, const uint8_t *const *Data, int Samples)
{
    AVCodecContext *enc = Ost.Encoder;
    AVFrame *frame = Ost.AudioFrame;
    if (AudioFrameLimitReached(Ost))
        return;
    if (enc->frame_size <= 1) {
        // Sample-based encoders (PCM) take the block as it is.
        ff.av_frame_unref(frame);
        frame->nb_samples = Samples;
        frame->format = enc->sample_fmt;
        frame->sample_rate = enc->sample_rate;
        ff.av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
        int planes = ff.av_sample_fmt_is_planar(enc->sample_fmt) ? enc->ch_layout.nb_channels : 1;
        for (int i = 0; i < planes && i < AV_NUM_DATA_POINTERS; ++i)
            frame->data[i] = const_cast<uint8_t *>(Data[i]);
        frame->linesize[0] = Samples * ff.av_get_bytes_per_sample(enc->sample_fmt) *
                             (planes == 1 ? enc->ch_layout.nb_channels : 1);
        frame->extended_data = frame->data;
        frame->pts = Ost.SyncOpts;
        Ost.SyncOpts += Samples;
        int result = ff.avcodec_send_frame(enc, frame);
        frame->extended_data = nullptr;
        ff.av_frame_unref(frame);
        if (result < 0)
            throw TranscodeException("Audio encoding failed");
        Ost.FrameNumber++;
        ReceiveAudioPackets(Ost);
        return;
    }
    if (ff.av_audio_fifo_write(Ost.Fifo, reinterpret_cast<void **>(const_cast<uint8_t **>(Data)), Samples) < Samples)
        return;
    while (ff.av_audio_fifo_size(Ost.Fifo) >= enc->frame_size && !AudioFrameLimitReached(Ost)) {
        if (!PrepareAudioFrame(frame, enc, enc->frame_size))
            return;
        ff.av_audio_fifo_read(Ost.Fifo, reinterpret_cast<void **>(frame->data), enc->frame_size);
        frame->pts = Ost.SyncOpts;
        if (ff.avcodec_send_frame(enc, frame) < 0)
            throw TranscodeException("Audio encoding failed");
        Ost.FrameNumber++;
        ReceiveAudioPackets(Ost);
        Ost.SyncOpts += enc->frame_size;
    }
}

// The audio frame limit (aframes) counts the frames given to the encoder.
bool TSoundStage::AudioFrameLimitReached(const OutputStream &Ost) const
{
    return Ost.FrameNumber >= Engine.MaxFrames[AVMEDIA_TYPE_AUDIO];
}

void TSoundStage::FlushAudioEncoder(OutputStream &Ost)
{
    AVCodecContext *enc = Ost.Encoder;
    // Samples still inside the resampler belong to the end of the stream.
    if (Ost.Resample && Ost.ConvertedCapacity > 0) {
        int converted;
        while ((converted = ff.swr_convert(Ost.Resample, Ost.ConvertedData, Ost.ConvertedCapacity, nullptr, 0)) > 0)
            ff.av_audio_fifo_write(Ost.Fifo, reinterpret_cast<void **>(Ost.ConvertedData), converted);
        while (ff.av_audio_fifo_size(Ost.Fifo) >= enc->frame_size && !AudioFrameLimitReached(Ost)) {
            if (!PrepareAudioFrame(Ost.AudioFrame, enc, enc->frame_size))
                break;
            ff.av_audio_fifo_read(Ost.Fifo, reinterpret_cast<void **>(Ost.AudioFrame->data), enc->frame_size);
            Ost.AudioFrame->pts = Ost.SyncOpts;
            if (ff.avcodec_send_frame(enc, Ost.AudioFrame) < 0)
                throw TranscodeException("Audio encoding failed");
            Ost.FrameNumber++;
            ReceiveAudioPackets(Ost);
            Ost.SyncOpts += enc->frame_size;
        }
    }
    int left = ff.av_audio_fifo_size(Ost.Fifo);
    if (left > 0 && (enc->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) && !AudioFrameLimitReached(Ost) &&
        PrepareAudioFrame(Ost.AudioFrame, enc, left)) {
        ff.av_audio_fifo_read(Ost.Fifo, reinterpret_cast<void **>(Ost.AudioFrame->data), left);
        Ost.AudioFrame->pts = Ost.SyncOpts;
        if (ff.avcodec_send_frame(enc, Ost.AudioFrame) >= 0) {
            Ost.FrameNumber++;
            ReceiveAudioPackets(Ost);
            Ost.SyncOpts += left;
        }
    }
    if (ff.avcodec_send_frame(enc, nullptr) >= 0)
        ReceiveAudioPackets(Ost);
}

int TSoundStage::ReceiveAudioPackets(OutputStream &Ost)
{
    AVCodecContext *enc = Ost.Encoder;
    AVPacket *packet = Engine.Run->OutPacket;
    int lastSize = 0;
    int result;
    while ((result = ff.avcodec_receive_packet(enc, packet)) >= 0) {
        lastSize = packet->size;
        Ost.Pace.PacketsTaken++;
        Engine.Reporter->Counts.AudioBytes += packet->size;
        packet->flags |= AV_PKT_FLAG_KEY;
        Engine.Run->Writer.WriteEncodedPacket(Ost, packet);
    }
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
        throw TranscodeException("Audio encoding failed");
    return lastSize;
}

} // namespace stages
