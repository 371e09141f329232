// Video output: frame-rate synchronisation (duplicate, drop), crop and pad as views and
// band painting, scaling, encoding; subtitle encoding; writing through the interleaver.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "EngineText.h"
#include "MediaLimits.h"
#include "PictureScaler.h"
#include "ConversionPipeline.h"

using engine_text::Printf;

namespace {

constexpr AVRational Milliseconds = {1, 1000};

// Bytes per pixel step of each plane, from the pixel-format descriptor.
bool PlaneSteps(const AVPixFmtDescriptor *Descriptor, int Steps[4])
{
    if (!Descriptor || (Descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)))
        return false;
    for (int p = 0; p < 4; ++p)
        Steps[p] = 0;
    for (int c = 0; c < Descriptor->nb_components; ++c)
        Steps[Descriptor->comp[c].plane] = std::max(Steps[Descriptor->comp[c].plane], Descriptor->comp[c].step);
    return true;
}

bool IsChromaPlane(int Plane) { return Plane == 1 || Plane == 2; }

// Moves plane pointers Top rows down and Left columns right (in luma units), so that
// they address an inner rectangle of the same picture: a view, no pixels move.
bool OffsetPlanes(uint8_t *Data[], const int Linesize[], int Format, int Top, int Left)
{
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(Format));
    int steps[4];
    if (!PlaneSteps(descriptor, steps))
        return false;
    for (int p = 0; p < 4 && Data[p]; ++p) {
        int shiftX = IsChromaPlane(p) ? descriptor->log2_chroma_w : 0;
        int shiftY = IsChromaPlane(p) ? descriptor->log2_chroma_h : 0;
        Data[p] += static_cast<ptrdiff_t>(Top >> shiftY) * Linesize[p] + (Left >> shiftX) * steps[p];
    }
    return true;
}

// Paints the four bands of a planar 8-bit YUV picture with the colour (Y, Cb, Cr).
bool PaintBands(AVFrame *Picture, const int32_t Color[3], int Top, int Bottom, int Left, int Right)
{
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(Picture->format));
    if (!descriptor || (descriptor->flags & AV_PIX_FMT_FLAG_RGB) || !(descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) ||
        descriptor->nb_components < 3 || descriptor->comp[0].depth != 8)
        return false;
    for (int p = 0; p < 3; ++p) {
        int shiftX = IsChromaPlane(p) ? descriptor->log2_chroma_w : 0;
        int shiftY = IsChromaPlane(p) ? descriptor->log2_chroma_h : 0;
        int width = -((-Picture->width) >> shiftX), height = -((-Picture->height) >> shiftY);
        int top = Top >> shiftY, bottom = Bottom >> shiftY, left = Left >> shiftX, right = Right >> shiftX;
        uint8_t *plane = Picture->data[p];
        int lineSize = Picture->linesize[p];
        auto color = static_cast<uint8_t>(Color[p]);
        for (int y = 0; y < height; ++y) {
            uint8_t *row = plane + static_cast<ptrdiff_t>(y) * lineSize;
            if (y < top || y >= height - bottom) {
                std::memset(row, color, width);
            } else {
                std::memset(row, color, left);
                std::memset(row + width - right, color, right);
            }
        }
    }
    return true;
}

// A picture of the output size that no encoder holds: a fresh buffer for every picture,
// as the encoding stage may let go of the last one on another thread, where whether it
// is still held cannot be told safely.
bool MakeWritable(AVFrame *Picture)
{
    int format = Picture->format, width = Picture->width, height = Picture->height;
    ff.av_frame_unref(Picture);
    Picture->format = format;
    Picture->width = width;
    Picture->height = height;
    return ff.av_frame_get_buffer(Picture, 0) >= 0;
}

} // namespace

AVFrame *TCustomTranscoder::PreparePicture(OutputStream &Ost, AVFrame *Picture)
{
    AVCodecContext *enc = Ost.Encoder;
    AVFrame *formatted = Picture;
    if (Ost.VideoCrop) {
        AVFrame *view = Ost.CropView;
        ff.av_frame_unref(view);
        // The bands must leave a picture: a source whose pictures shrink mid-stream may
        // no longer have room for them.
        int width = Picture->width - FrameLeftBand - FrameRightBand;
        int height = Picture->height - FrameTopBand - FrameBottomBand;
        if (width <= 0 || height <= 0 || ff.av_frame_ref(view, Picture) < 0 ||
            !OffsetPlanes(view->data, view->linesize, view->format, Ost.TopBand, Ost.LeftBand)) {
            if (LogHook)
                LogHook(this, elError, "error cropping picture");
            return nullptr;
        }
        view->width = width;
        view->height = height;
        formatted = view;
    }
    int innerWidth = enc->width - Ost.PadLeft - Ost.PadRight;
    int innerHeight = enc->height - Ost.PadTop - Ost.PadBottom;
    // A source whose pictures differ from what its header said is scaled as well.
    bool scale = Ost.VideoResample || formatted->width != innerWidth || formatted->height != innerHeight ||
                 formatted->format != enc->pix_fmt;
    if (!scale && !Ost.VideoPad)
        return formatted;

    if (!Ost.PictTmp) {
        Ost.PictTmp = ff.av_frame_alloc();
        if (Ost.PictTmp) {
            Ost.PictTmp->format = enc->pix_fmt;
            Ost.PictTmp->width = enc->width;
            Ost.PictTmp->height = enc->height;
        }
    }
    if (!Ost.PictTmp || !MakeWritable(Ost.PictTmp)) {
        if (LogHook)
            LogHook(this, elError, "error padding picture");
        return nullptr;
    }
    AVFrame *target = Ost.PictTmp;
    uint8_t *inner[4] = {target->data[0], target->data[1], target->data[2], target->data[3]};
    if (Ost.VideoPad && !OffsetPlanes(inner, target->linesize, target->format, Ost.PadTop, Ost.PadLeft)) {
        if (LogHook)
            LogHook(this, elError, "error padding picture");
        return nullptr;
    }
    if (scale) {
        // Made from what the decoder delivers, not from what the header said, and again
        // whenever the pictures change.
        const picture_scaler::Geometry from{formatted->width, formatted->height,
                                            static_cast<AVPixelFormat>(formatted->format)};
        const picture_scaler::Geometry to{innerWidth, innerHeight, enc->pix_fmt};
        std::string problem;
        Ost.ImageResampleContext = picture_scaler::Cached(Ost.ImageResampleContext, from, to, SwsFlags, problem);
        if (!Ost.ImageResampleContext)
            throw TranscodeException(problem);
        ff.sws_scale(Ost.ImageResampleContext, formatted->data, formatted->linesize, 0, formatted->height, inner,
                     target->linesize);
    } else {
        // Padding alone: the picture goes into the inner rectangle once.
        ff.av_image_copy(inner, target->linesize, const_cast<const uint8_t **>(formatted->data), formatted->linesize,
                         enc->pix_fmt, innerWidth, innerHeight);
    }
    if (Ost.VideoPad && !PaintBands(target, PadColor, Ost.PadTop, Ost.PadBottom, Ost.PadLeft, Ost.PadRight)) {
        if (LogHook)
            LogHook(this, elError, "error padding picture");
        return nullptr;
    }
    return target;
}

void TCustomTranscoder::DoVideoOut(AVFormatContext *Output, OutputStream &Ost, InputStream &Ist, AVFrame *Picture)
{
    (void)Output;
    AVCodecContext *enc = Ost.Encoder;
    int64_t repeats = 1;
    double timeBase = av_q2d(enc->time_base);
    const bool slots = ConstantRateOutput(Ost);
    // Slots are given by the picture's own time where it has one: the input clock counts
    // pictures as they leave the decoder, which may be a picture off at the start.
    double ipts = static_cast<double>(slots ? PictureClock(Ost, Ist, Picture) : OutputClock(Ost)) / 1000000.0;
    bool sync = VideoSyncMethod > 0 || (VideoSyncMethod < 0 && timeBase > 0.001);
    double position = ipts / timeBase - Ost.SyncShift;   // where the input clock puts this picture
    // A jump longer than one picture may stand for is a discontinuity (damaged or spliced
    // timestamps), never hours of repeated pictures: the output continues from here.
    double jump = position - Ost.SyncOpts;
    if (std::fabs(jump) > LongestFrameDuration() * 1e-6 / timeBase) {
        Ost.SyncShift += jump;
        position = static_cast<double>(Ost.SyncOpts);
        if (Verbose >= elError && LogHook)
            LogHook(this, elInfo, Printf("Video timestamp discontinuity of %.0f s in output stream #%d.%d", jump * timeBase,
                                    Ost.FileIndex, Ost.Index));
    }
    // Constant rate: the picture takes the slot nearest its time (ConstantRateSync.cpp);
    // the slots before it that no picture took show the previous picture again (the first
    // picture fills those before it: not every container can start a stream late).
    int64_t skipped = 0;
    if (slots) {
        const int64_t slot = std::llrint(position);
        if (slot < Ost.SyncOpts)
            repeats = 0;
        else
            skipped = slot - Ost.SyncOpts;
        if (repeats == 0) {
            DropFrames++;
            if (Verbose > elDebug && LogHook)
                LogHook(this, elInfo, "*** drop!");
        } else if (skipped > 0) {
            DupFrames += static_cast<int>(skipped);
            if (Verbose > elDebug && LogHook)
                LogHook(this, elInfo, Printf("*** %d dup!", static_cast<int>(skipped)));
        }
    } else if (sync) {
        double vdelta = position - Ost.SyncOpts;
        if (vdelta < -1.1)
            repeats = 0;
        else if (VideoSyncMethod == 2)
            Ost.SyncOpts = std::max<int64_t>(std::llrint(position), Ost.SyncOpts);
        else if (vdelta > 1.1)
            repeats = std::llrint(vdelta);
        if (repeats == 0) {
            DropFrames++;
            if (Verbose > elDebug && LogHook)
                LogHook(this, elInfo, "*** drop!");
        } else if (repeats > 1) {
            DupFrames += static_cast<int>(repeats);
            if (Verbose > elDebug && LogHook)
                LogHook(this, elInfo, Printf("*** %d dup!", static_cast<int>(repeats - 1)));
        }
    } else {
        // Following the input clock, but never back onto a slot already used.
        Ost.SyncOpts = std::max<int64_t>(std::llrint(position), Ost.SyncOpts);
    }
    const int64_t room = static_cast<int64_t>(MaxFrames[0]) - Ost.FrameNumber;
    skipped = std::min(skipped, room);
    repeats = std::min<int64_t>(repeats, room - skipped);
    if (repeats <= 0 && skipped <= 0)
        return;

    AVFrame *final = PreparePicture(Ost, Picture);
    if (!final)
        return;
    final = BurnSubtitles(Ost, Ist, Picture, final);
    AVFrame *frame = Ost.EncodeFrame;
    // The skipped slots, then the picture itself (repeated where the old rule asks).
    for (int64_t i = 0; i < skipped + repeats && !StopRequested; ++i) {
        AVFrame *shown = i < skipped && Ost.LastPicture ? Ost.LastPicture : final;
        if (ff.av_frame_ref(frame, shown) < 0)
            throw TranscodeException("Video encoding failed");
        frame->interlaced_frame = Picture->interlaced_frame;
        if (enc->flags & (AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME))
            frame->top_field_first = TopFieldFirst != -1 ? TopFieldFirst : Picture->top_field_first;
        frame->quality = static_cast<int>(std::lrint(SameQuality ? Ist.Quality : OutputStreamQuality[Ost.FileIndex][Ost.Index]));
        if (!MeThreshold)
            frame->pict_type = AV_PICTURE_TYPE_NONE;
        frame->pts = Ost.SyncOpts;
        EncodePicture(Ost, frame);
        Ost.SyncOpts++;
        Ost.FrameNumber++;
    }
    if (slots) {
        if (!Ost.LastPicture && !(Ost.LastPicture = ff.av_frame_alloc()))
            throw TranscodeException("av_mallocz fail");
        ff.av_frame_unref(Ost.LastPicture);
        if (ff.av_frame_ref(Ost.LastPicture, final) < 0)
            throw TranscodeException("av_mallocz fail");
    }
}

// Hands the picture in Frame (whose reference it takes) to the encoding stage; its
// packets are written in their turn.
void TCustomTranscoder::EncodePicture(OutputStream &Ost, AVFrame *Frame)
{
    AVFrame *picture = ff.av_frame_alloc();
    if (!picture)
        throw TranscodeException("av_mallocz fail");
    ff.av_frame_move_ref(picture, Frame);
    EncodeLater(Ost, picture);
}

void TCustomTranscoder::FlushVideoEncoder(OutputStream &Ost) { EncodeLater(Ost, nullptr); }

// What the report and the statistics file keep of every coded picture.
void TCustomTranscoder::CountVideoPacket(OutputStream &Ost, const AVPacket *Packet)
{
    RecordQualityStats(Ost, Packet);
    VideoSize += Packet->size;
    if (VStatsFileName)
        DoVideoStats(OutputFiles[Ost.FileIndex], Ost, Packet->size);
}

// The first pass's statistics are the encoder's, read right after it gave the packet.
void TCustomTranscoder::KeepPassStatistics(OutputStream &Ost, AVPacket *Packet)
{
    if (Ost.LogFile && Ost.Encoder->stats_out)
        ff.my_fprintf(Ost.LogFile, "%s", Ost.Encoder->stats_out);
    if (Packet->duration == 0)
        Packet->duration = 1;
}

void TCustomTranscoder::TimeEncodedPacket(const OutputStream &Ost, AVPacket *Packet)
{
    Packet->stream_index = Ost.Index;
    ff.av_packet_rescale_ts(Packet, Ost.Encoder->time_base, Ost.Stream->time_base);
}

void TCustomTranscoder::WriteEncodedPacket(OutputStream &Ost, AVPacket *Packet)
{
    TimeEncodedPacket(Ost, Packet);
    Run->Writer.WriteStreamPacket(Ost, Packet);
    ff.av_packet_unref(Packet);
}

int64_t TCustomTranscoder::LongestFrameDuration() const
{
    double threshold = std::isfinite(DtsDeltaThreshold) ? std::clamp(double(DtsDeltaThreshold), 1.0, 1e6) : 10.0;
    return static_cast<int64_t>(threshold * AV_TIME_BASE);
}

void TCustomTranscoder::DoSubtitleOut(AVFormatContext *Output, OutputStream &Ost, InputStream &Ist, AVSubtitle *Subtitle,
                                      int64_t Pts)
{
    (void)Output;   // the stream's own file, which WriteStreamPacket writes to
    if (Pts == AV_NOPTS_VALUE) {
        if (LogHook)
            LogHook(this, elError, "Subtitle packets must have a pts");
        return;
    }
    constexpr int SubtitleBufferSize = 65536;
    if (!SubtitleBuffer)
        SubtitleBuffer = static_cast<uint8_t *>(ff.av_malloc(SubtitleBufferSize));
    if (!SubtitleBuffer)
        return;
    AVCodecContext *enc = Ost.Encoder;
    bool dvb = enc->codec_id == AV_CODEC_ID_DVB_SUBTITLE;
    int count = dvb ? 2 : 1;
    AVPacket *packet = Run->OutPacket;
    for (int i = 0; i < count; ++i) {
        int size = ff.avcodec_encode_subtitle(enc, SubtitleBuffer, SubtitleBufferSize, Subtitle);
        if (size < 0)
            return;
        if (ff.av_new_packet(packet, size) < 0)
            throw TranscodeException("av_mallocz fail");
        std::memcpy(packet->data, SubtitleBuffer, size);
        packet->stream_index = Ost.Index;
        packet->pts = ff.av_rescale_q(Pts, Ist.Stream->time_base, Ost.Stream->time_base);
        if (dvb)
            packet->pts += 90 * static_cast<int64_t>(i == 0 ? Subtitle->start_display_time : Subtitle->end_display_time);
        else
            packet->duration = ff.av_rescale_q(Subtitle->end_display_time - Subtitle->start_display_time, Milliseconds,
                                               Ost.Stream->time_base);
        packet->dts = packet->pts;
        Run->Writer.WriteStreamPacket(Ost, packet);
        ff.av_packet_unref(packet);
    }
}
