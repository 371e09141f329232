// The picture stage's work on each picture for an output stream: the rate decision, crop
// and pad as views and band painting, scaling, the burnt-in subtitles, and the hand-over
// to the encoding stage.
#include "stages/PictureStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "EngineText.h"
#include "PictureScaler.h"
#include "RunRecords.h"
#include "stages/ReportStage.h"

using engine_text::Printf;

namespace stages {

namespace {

constexpr AVRational Microseconds = {1, AV_TIME_BASE};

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

AVFrame *TPictureStage::PreparePicture(OutputStream &Ost, AVFrame *Picture)
{
    AVCodecContext *enc = Ost.Encoder;
    AVFrame *formatted = Picture;
    if (Ost.VideoCrop) {
        AVFrame *view = Ost.CropView;
        ff.av_frame_unref(view);
        // The bands must leave a picture: a source whose pictures shrink mid-stream may
        // no longer have room for them.
        int width = Picture->width - Engine.FrameLeftBand - Engine.FrameRightBand;
        int height = Picture->height - Engine.FrameTopBand - Engine.FrameBottomBand;
        if (width <= 0 || height <= 0 || ff.av_frame_ref(view, Picture) < 0 ||
            !OffsetPlanes(view->data, view->linesize, view->format, Ost.TopBand, Ost.LeftBand)) {
            Engine.Log(elError, "error cropping picture");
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
        Engine.Log(elError, "error padding picture");
        return nullptr;
    }
    AVFrame *target = Ost.PictTmp;
    uint8_t *inner[4] = {target->data[0], target->data[1], target->data[2], target->data[3]};
    if (Ost.VideoPad && !OffsetPlanes(inner, target->linesize, target->format, Ost.PadTop, Ost.PadLeft)) {
        Engine.Log(elError, "error padding picture");
        return nullptr;
    }
    if (scale) {
        // Made from what the decoder delivers, not from what the header said, and again
        // whenever the pictures change.
        const picture_scaler::Geometry from{formatted->width, formatted->height,
                                            static_cast<AVPixelFormat>(formatted->format)};
        const picture_scaler::Geometry to{innerWidth, innerHeight, enc->pix_fmt};
        std::string problem;
        Ost.ImageResampleContext = picture_scaler::Cached(Ost.ImageResampleContext, from, to, Engine.SwsFlags, problem);
        if (!Ost.ImageResampleContext)
            throw TranscodeException(problem);
        ff.sws_scale(Ost.ImageResampleContext, formatted->data, formatted->linesize, 0, formatted->height, inner,
                     target->linesize);
    } else {
        // Padding alone: the picture goes into the inner rectangle once.
        ff.av_image_copy(inner, target->linesize, const_cast<const uint8_t **>(formatted->data), formatted->linesize,
                         enc->pix_fmt, innerWidth, innerHeight);
    }
    if (Ost.VideoPad && !PaintBands(target, Engine.PadColor, Ost.PadTop, Ost.PadBottom, Ost.PadLeft, Ost.PadRight)) {
        Engine.Log(elError, "error padding picture");
        return nullptr;
    }
    return target;
}

void TPictureStage::DoVideoOut(AVFormatContext *Output, OutputStream &Ost, InputStream &Ist, AVFrame *Picture)
{
    (void)Output;
    AVCodecContext *enc = Ost.Encoder;
    int64_t repeats = 1;
    double timeBase = av_q2d(enc->time_base);
    const bool slots = Engine.Run->Clock.ConstantRate(Ost);
    // Slots are given by the picture's own time where it has one: the input clock counts
    // pictures as they leave the decoder, which may be a picture off at the start.
    double ipts = static_cast<double>(slots ? PictureClock(Ost, Ist, Picture) : Engine.Run->Clock.OutputTime(Ost)) / 1000000.0;
    bool sync = Engine.VideoSyncMethod > 0 || (Engine.VideoSyncMethod < 0 && timeBase > 0.001);
    double position = ipts / timeBase - Ost.SyncShift;   // where the input clock puts this picture
    // A jump longer than one picture may stand for is a discontinuity (damaged or spliced
    // timestamps), never hours of repeated pictures: the output continues from here.
    double jump = position - Ost.SyncOpts;
    if (std::fabs(jump) > Engine.LongestFrameDuration() * 1e-6 / timeBase) {
        Ost.SyncShift += jump;
        position = static_cast<double>(Ost.SyncOpts);
        if (Engine.Verbose >= elError)
            Engine.Log(elInfo, Printf("Video timestamp discontinuity of %.0f s in output stream #%d.%d", jump * timeBase,
                                    Ost.FileIndex, Ost.Index));
    }
    // Constant rate: the picture takes the slot nearest its time (stages/OutputClock.cpp);
    // the slots before it that no picture took show the previous picture again (the first
    // picture fills those before it: not every container can start a stream late).
    int64_t skipped = 0;
    if (slots) {
        const int64_t slot = std::llrint(position);
        if (slot < Ost.SyncOpts)
            repeats = 0;
        else
            skipped = slot - Ost.SyncOpts;
        if (repeats == 0)
            CountDropped();
        else if (skipped > 0)
            CountDuplicated(skipped, skipped);
    } else if (sync) {
        double vdelta = position - Ost.SyncOpts;
        if (vdelta < -1.1)
            repeats = 0;
        else if (Engine.VideoSyncMethod == 2)
            Ost.SyncOpts = std::max<int64_t>(std::llrint(position), Ost.SyncOpts);
        else if (vdelta > 1.1)
            repeats = std::llrint(vdelta);
        if (repeats == 0)
            CountDropped();
        else if (repeats > 1)
            CountDuplicated(repeats, repeats - 1);
    } else {
        // Following the input clock, but never back onto a slot already used.
        Ost.SyncOpts = std::max<int64_t>(std::llrint(position), Ost.SyncOpts);
    }
    const int64_t room = static_cast<int64_t>(Engine.MaxFrames[0]) - Ost.FrameNumber;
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
    for (int64_t i = 0; i < skipped + repeats && !Engine.StopRequested; ++i) {
        AVFrame *shown = i < skipped && Ost.LastPicture ? Ost.LastPicture : final;
        if (ff.av_frame_ref(frame, shown) < 0)
            throw TranscodeException("Video encoding failed");
        frame->interlaced_frame = Picture->interlaced_frame;
        if (enc->flags & (AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME))
            frame->top_field_first = Engine.TopFieldFirst != -1 ? Engine.TopFieldFirst : Picture->top_field_first;
        frame->quality = static_cast<int>(std::lrint(Engine.SameQuality ? Ist.Quality : Engine.OutputStreamQuality[Ost.FileIndex][Ost.Index]));
        if (!Engine.MeThreshold)
            frame->pict_type = AV_PICTURE_TYPE_NONE;
        frame->pts = Ost.SyncOpts;
        Engine.Run->Encoder.EncodePicture(Ost, frame);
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

int64_t TPictureStage::PictureClock(const OutputStream &Ost, const InputStream &Ist, const AVFrame *Picture) const
{
    const int64_t time = Picture->best_effort_timestamp;
    if (time == AV_NOPTS_VALUE || !Ist.TimestampsUsable || Ist.TableIndex != Ost.SyncIndex)
        return Engine.Run->Clock.OutputTime(Ost);
    // The packets reached the decoder with the input's offset already added.
    return ff.av_rescale_q(time, Ist.Stream->time_base, Microseconds) - Engine.StartTime -
           Engine.Run->Clock.Shift(Ost.FileIndex);
}

AVFrame *TPictureStage::BurnSubtitles(OutputStream &Ost, const InputStream &Ist, const AVFrame *Picture,
                                          AVFrame *Final)
{
    if (!Engine.Run->Burn)
        return Final;
    const int64_t time = Picture->best_effort_timestamp != AV_NOPTS_VALUE && Ist.TimestampsUsable
                             ? ff.av_rescale_q(Picture->best_effort_timestamp, Ist.Stream->time_base, AVRational{1, AV_TIME_BASE})
                             : Ist.Pts;
    const int64_t sourceTime = time - Engine.Run->BurnClockOffset;
    if (!Engine.Run->Burn->Shows(sourceTime))
        return Final;
    // The picture may be the decoder's own or shared with other outputs: the text goes
    // onto a copy of the output's size, in a fresh buffer (the encoding stage may still
    // hold the last one, or let go of it on another thread).
    if (!Ost.BurnFrame && !(Ost.BurnFrame = ff.av_frame_alloc()))
        throw TranscodeException("av_mallocz fail");
    AVFrame *target = Ost.BurnFrame;
    ff.av_frame_unref(target);
    target->format = Final->format;
    target->width = Final->width;
    target->height = Final->height;
    if (ff.av_frame_get_buffer(target, 0) < 0)
        throw TranscodeException("av_frame_get_buffer fail");
    if (ff.av_frame_copy(target, Final) < 0)
        throw TranscodeException("av_frame_copy fail");
    target->color_range = Final->color_range;
    Engine.Run->Burn->Draw(target, sourceTime);
    return target;
}

void TPictureStage::CountDropped()
{
    Engine.Reporter->Counts.Dropped++;
    if (Engine.Verbose > elDebug)
        Engine.Log(elInfo, "*** drop!");
}

void TPictureStage::CountDuplicated(int64_t Added, int64_t Told)
{
    Engine.Reporter->Counts.Duplicated += static_cast<int>(Added);
    if (Engine.Verbose > elDebug)
        Engine.Log(elInfo, Printf("*** %d dup!", static_cast<int>(Told)));
}

} // namespace stages
