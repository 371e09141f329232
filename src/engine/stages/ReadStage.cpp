// The reading stage: every packet read is timed (its decoding time filled in where the
// file gives none, the inputs' offsets and discontinuities applied), then decoded, the
// pictures through the frame stage, or handed on as it is for a copied stream; at the
// end the decoders give what they still hold.
#include "stages/ReadStage.h"

#include <chrono>
#include <thread>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstring>

#include "EngineText.h"
#include "MediaLimits.h"
#include "RunRecords.h"

using engine_text::Printf;

namespace stages {

namespace {

constexpr AVRational Microseconds = {1, AV_TIME_BASE};

// Duration of one video frame in µs: the frame's own, else the stream's rate. A duration
// beyond Longest (the discontinuity threshold) or a rate no real video has comes from a
// damaged file and would move the clock by hours per picture: the next plausible value
// stands in for it, and 25 per second when there is none.
int64_t VideoFrameDuration(const AVStream *Stream, const AVCodecContext *Decoder, int64_t UnitDuration, int64_t Longest)
{
    if (UnitDuration > 0) {
        int64_t duration = ff.av_rescale_q(UnitDuration, Stream->time_base, Microseconds);
        if (duration > 0 && duration <= Longest)
            return duration;
    }
    const AVRational rates[] = {Stream->avg_frame_rate, Stream->r_frame_rate,
                                Decoder ? Decoder->framerate : AVRational{0, 0}};
    for (AVRational rate : rates)
        if (media_limits::PlausibleFrameRate(rate))
            return ff.av_rescale(AV_TIME_BASE, rate.den, rate.num);
    return AV_TIME_BASE / 25;
}

} // namespace

TReadStage::~TReadStage() { ff.av_freep(&DecodedAudio); }

bool TReadStage::Work(TReadPacket &Input)
{
    // The writer weighs how far the outputs have grown against what has been read.
    if (AVIOContext *source = Engine.InputFiles[Input.File]->pb)
        Engine.Run->Writer.NoteInputRead(Input.File, std::max<int64_t>(0, ff.avio_seek(source, 0, SEEK_CUR)));
    HandleReadPacket(Input.File, Input.Packet);
    return true;
}

void TReadStage::Close() { DrainDecoders(); }

// A packet just read from input FileIndex: timed and passed on to decoding or copying;
// the packet is left empty.
void TReadStage::HandleReadPacket(int FileIndex, AVPacket *Packet)
{
    InputFile &file = Engine.Run->Files[FileIndex];
    if (Engine.DoPktDump && Packet->stream_index < static_cast<int>(Engine.InputFiles[FileIndex]->nb_streams))
        ff.av_pkt_dump_log2(nullptr, AV_LOG_DEBUG, Packet, Engine.DoHexDump,
                            Engine.InputFiles[FileIndex]->streams[Packet->stream_index]);
    if (Packet->stream_index >= file.StreamCount) {
        ff.av_packet_unref(Packet);
        return;
    }
    NoteReach(file, Engine.InputFiles[FileIndex], Packet);
    InputStream &ist = *Engine.Run->InputStreams[file.StreamBase + Packet->stream_index];
    if (ist.Discard) {
        ff.av_packet_unref(Packet);
        return;
    }
    if (!ist.TimestampsUsable) {
        Packet->pts = Packet->dts = AV_NOPTS_VALUE;
        Packet->duration = 0;
    }
    // Every packet needs its decoding time: the engine's clock runs by it, and a copy
    // must carry it (MP4 stores it; a guessed one would move the pictures).
    if (Packet->dts == AV_NOPTS_VALUE || ist.Stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
        ist.DecodingTimes.Fill(Packet, ff.av_rescale_q(VideoFrameDuration(ist.Stream, ist.Decoder, 0, Engine.LongestFrameDuration()),
                                                       Microseconds, ist.Stream->time_base));
    CorrectTimestamps(FileIndex, ist, Packet);
    if (OutputPacket(ist, Packet) < 0 && Engine.Verbose >= elError)
        Engine.Log(elInfo, Printf("Error while decoding stream #%d.%d", ist.FileIndex, ist.Index));
    ff.av_packet_unref(Packet);
}

// Keeps how far into the file the packets read so far reach (the end of the latest one),
// in floating point: damaged timestamps must not overflow.
void TReadStage::NoteReach(InputFile &File, const AVFormatContext *Context, const AVPacket *Packet)
{
    int64_t time = Packet->pts != AV_NOPTS_VALUE ? Packet->pts : Packet->dts;
    if (time == AV_NOPTS_VALUE)
        return;
    double end = (static_cast<double>(time) + static_cast<double>(std::max<int64_t>(Packet->duration, 0))) *
                 av_q2d(Context->streams[Packet->stream_index]->time_base);
    if (Context->start_time != AV_NOPTS_VALUE)
        end -= static_cast<double>(Context->start_time) / AV_TIME_BASE;
    if (!std::isfinite(end) || (File.ReachKnown && end <= File.ReachedSeconds))
        return;
    File.ReachedSeconds = end;
    File.ReachKnown = true;
}

void TReadStage::CorrectTimestamps(int FileIndex, InputStream &Ist, AVPacket *Packet)
{
    AVRational base = Ist.Stream->time_base;
    int64_t offset = ff.av_rescale_q(Engine.InputTsOffsets[FileIndex], Microseconds, base);
    if (Packet->dts != AV_NOPTS_VALUE)
        Packet->dts += offset;
    if (Packet->pts != AV_NOPTS_VALUE)
        Packet->pts += offset;
    double scale = Engine.InputTsScales[FileIndex][Packet->stream_index];
    if (scale != 0.0) {
        if (Packet->pts != AV_NOPTS_VALUE)
            Packet->pts = std::llrint(Packet->pts * scale);
        if (Packet->dts != AV_NOPTS_VALUE)
            Packet->dts = std::llrint(Packet->dts * scale);
    }
    if (Packet->dts == AV_NOPTS_VALUE || Ist.NextPts == AV_NOPTS_VALUE || Engine.CopyTs)
        return;
    int64_t packetDts = ff.av_rescale_q(Packet->dts, base, Microseconds);
    int64_t delta = packetDts - Ist.NextPts;
    if (std::llabs(delta) > Engine.DtsDeltaThreshold * 1000000.0 || packetDts + 1 < Ist.Pts) {
        Engine.InputTsOffsets[FileIndex] -= delta;
        if (Engine.Verbose >= elTrace)
            Engine.Log(elInfo, Printf("timestamp discontinuity %" PRId64 ", new offset= %" PRId64, delta,
                                    Engine.InputTsOffsets[FileIndex]));
        int64_t shift = ff.av_rescale_q(delta, Microseconds, base);
        Packet->dts -= shift;
        if (Packet->pts != AV_NOPTS_VALUE)
            Packet->pts -= shift;
    }
}

int TReadStage::OutputPacket(InputStream &Ist, AVPacket *Packet)
{
    if (Ist.NextPts == AV_NOPTS_VALUE)
        Ist.NextPts = Ist.Pts;
    if (Packet && Packet->dts != AV_NOPTS_VALUE)
        Ist.Pts = Ist.NextPts = ff.av_rescale_q(Packet->dts, Ist.Stream->time_base, Microseconds);

    if (Ist.DecodingNeeded) {
        int result = -1;
        switch (Ist.Decoder->codec_type) {
        case AVMEDIA_TYPE_AUDIO: result = DecodeAudioPacket(Ist, Packet); break;
        case AVMEDIA_TYPE_VIDEO: result = DecodeVideoPacket(Ist, Packet); break;
        case AVMEDIA_TYPE_SUBTITLE: result = Packet ? DecodeSubtitlePacket(Ist, Packet) : 0; break;
        default: break;
        }
        if (result < 0)
            return -1;
        if (!Packet)
            HandOver(stages::Unit::FlushOf(Ist));
        return 0;
    }
    if (!Packet)
        return 0;

    // Stream copy: nothing is decoded, the clock advances by one unit per packet.
    Ist.Pts = Ist.NextPts;
    const AVCodecParameters *par = Ist.Stream->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        if (par->frame_size > 0 && par->sample_rate > 0)
            Ist.NextPts += int64_t(AV_TIME_BASE) * par->frame_size / par->sample_rate;
        else if (Packet->duration > 0)
            Ist.NextPts += ff.av_rescale_q(Packet->duration, Ist.Stream->time_base, Microseconds);
    } else if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        Ist.NextPts += VideoFrameDuration(Ist.Stream, Ist.Decoder, Packet->duration, Engine.LongestFrameDuration());
    }
    EmulateRate(Ist);
    Cut.NoteCopyBeforeCut(Ist);
    if (!(Engine.StartTime && Ist.Pts < Engine.StartTime) && !Cut.PastEnd(Ist))
        HandOver(stages::Unit::CopyOf(Ist, Packet));
    return 0;
}

int TReadStage::DecodeAudioPacket(InputStream &Ist, AVPacket *Packet)
{
    AVFrame *frame = Engine.Run->Decoded;
    int result = ff.avcodec_send_packet(Ist.Decoder, Packet);
    if (result < 0 && result != AVERROR_EOF)
        return -1;
    int frames = 0;
    while ((result = ff.avcodec_receive_frame(Ist.Decoder, frame)) >= 0) {
        if (frames++ && Packet && Engine.Verbose > elError)
            Engine.Log(elError, Printf("Multiple frames in a packet from stream %d", Packet->stream_index));
        Ist.Pts = Ist.NextPts;
        const uint8_t *samples = nullptr;
        int size = ConvertDecodedAudio(Ist, frame, samples);
        if (size <= 0) {
            ff.av_frame_unref(frame);
            continue;
        }
        Ist.NextPts += int64_t(500000) * size / (int64_t(Ist.DecodedRate) * Ist.DecodedChannels);
        if (Engine.AudioVolume != 256) {
            auto *values = reinterpret_cast<int16_t *>(const_cast<uint8_t *>(samples));
            for (int i = 0; i < size / 2; ++i) {
                int value = (values[i] * Engine.AudioVolume + 128) >> 8;
                values[i] = static_cast<int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
            }
        }
        EmulateRate(Ist);
        if (!Cut.Outside(Ist)) {
            HandOver(stages::Unit::AudioOf(Ist, samples, size));
            Ist.UnitsPassed++;
        }
        ff.av_frame_unref(frame);
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : -1;
}

// Decoded audio as signed 16-bit interleaved samples of the decoder's layout and rate:
// the frame itself when it is already so and stays untouched, else the engine's buffer.
int TReadStage::ConvertDecodedAudio(InputStream &Ist, AVFrame *Frame, const uint8_t *&Samples)
{
    int channels = Frame->ch_layout.nb_channels;
    if (channels <= 0 || Frame->sample_rate <= 0 || Frame->nb_samples <= 0)
        return 0;
    Ist.DecodedChannels = channels;
    Ist.DecodedRate = Frame->sample_rate;
    int size = Frame->nb_samples * 2 * channels;
    int format = Frame->format;
    // Samples stay inside the buffer when they are scaled; the frame may be shared.
    int wanted = std::max(size, 192000);
    if (DecodedAudioSize < wanted) {
        auto *grown = static_cast<uint8_t *>(ff.av_realloc(DecodedAudio, wanted));
        if (!grown)
            return 0;
        DecodedAudio = grown;
        DecodedAudioSize = wanted;
    }
    if (format == AV_SAMPLE_FMT_S16) {
        if (Engine.AudioVolume == 256) {
            Samples = Frame->data[0];
            return size;
        }
        std::memcpy(DecodedAudio, Frame->data[0], size);
        Samples = DecodedAudio;
        return size;
    }
    if (!Ist.ToS16 || Ist.ToS16Format != format || Ist.ToS16Channels != channels || Ist.ToS16Rate != Frame->sample_rate) {
        ff.swr_free(&Ist.ToS16);
        AVChannelLayout layout = {};
        ff.av_channel_layout_default(&layout, channels);
        if (ff.swr_alloc_set_opts2(&Ist.ToS16, &layout, AV_SAMPLE_FMT_S16, Frame->sample_rate, &layout,
                                   static_cast<AVSampleFormat>(format), Frame->sample_rate, 0, nullptr) < 0 ||
            ff.swr_init(Ist.ToS16) < 0) {
            ff.swr_free(&Ist.ToS16);
            const char *name = ff.av_get_sample_fmt_name(static_cast<AVSampleFormat>(format));
            throw TranscodeException(Printf("Can not convert %d channels @ %d Hz of sample format %s", channels,
                                            Frame->sample_rate, name ? name : "none"));
        }
        Ist.ToS16Format = format;
        Ist.ToS16Channels = channels;
        Ist.ToS16Rate = Frame->sample_rate;
    }
    uint8_t *out = DecodedAudio;
    int converted = ff.swr_convert(Ist.ToS16, &out, DecodedAudioSize / (2 * channels),
                                   const_cast<const uint8_t **>(Frame->extended_data), Frame->nb_samples);
    if (converted <= 0)
        return 0;
    Samples = DecodedAudio;
    return converted * 2 * channels;
}

int TReadStage::DecodeVideoPacket(InputStream &Ist, AVPacket *Packet)
{
    AVFrame *frame = Engine.Run->Decoded;
    int result = ff.avcodec_send_packet(Ist.Decoder, Packet);
    if (result < 0 && result != AVERROR_EOF)
        return -1;
    while ((result = ff.avcodec_receive_frame(Ist.Decoder, frame)) >= 0) {
        Ist.Pts = Ist.NextPts;
        Ist.Quality = static_cast<float>(frame->quality);
        Ist.NextPts += VideoFrameDuration(Ist.Stream, Ist.Decoder, frame->pkt_duration, Engine.LongestFrameDuration());
        AVFrame *picture = Frames.TurnUpright(Ist, frame);
        Frames.PreProcessVideoFrame(Ist, picture);
        EmulateRate(Ist);
        if (!Cut.Outside(Ist)) {
            HandOver(stages::Unit::VideoOf(Ist, picture));
            Ist.UnitsPassed++;
        }
        ff.av_frame_unref(frame);
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : -1;
}

int TReadStage::DecodeSubtitlePacket(InputStream &Ist, AVPacket *Packet)
{
    AVSubtitle subtitle = {};
    int got = 0;
    if (ff.avcodec_decode_subtitle2(Ist.Decoder, &subtitle, &got, Packet) < 0)
        return -1;
    if (!got)
        return 0;
    Ist.Pts = Ist.NextPts;
    try {
        if (!Cut.Outside(Ist))
            for (auto &ost : Engine.Run->OutputStreams)
                if (ost->SourceIndex == Ist.TableIndex && ost->EncodingNeeded)
                    Subtitles.DoSubtitleOut(Engine.OutputFiles[ost->FileIndex], *ost, Ist, &subtitle, Packet->pts);
    } catch (...) {
        ff.avsubtitle_free(&subtitle);
        throw;
    }
    ff.avsubtitle_free(&subtitle);
    return 0;
}

void TReadStage::DrainDecoders()
{
    for (auto &ist : Engine.Run->InputStreams) {
        if (!ist->DecodingNeeded)
            continue;
        // A stream stopped before its first picture or sound left the decoder gives what
        // the decoder holds, so that the file has some of every kind.
        if (Engine.StopRequested && ist->UnitsPassed > 0)
            HandOver(stages::Unit::FlushOf(*ist));
        else
            OutputPacket(*ist, nullptr);
    }
}

void TReadStage::EmulateRate(InputStream &Ist)
{
    if (!Ist.RateEmu)
        return;
    int64_t due = Ist.Pts;
    int64_t elapsed = ff.av_gettime() - Ist.Start;
    if (due - elapsed > 50000)
        std::this_thread::sleep_for(std::chrono::milliseconds((due - elapsed) / 1000));
    Ist.Frame++;
}

void TReadStage::HandOver(Unit &&Work) { Engine.Run->Downstream->Take(std::move(Work)); }

} // namespace stages
