// The frame stage's work on each decoded picture: the turn upright, deinterlacing into
// the working copy, the hook decisions, the owner's bitmap hook and the hook modules.
#include "stages/FrameStage.h"

#include <exception>

#include "Deinterlace.h"
#include "EngineText.h"
#include "FrameBitmap.h"
#include "PictureRotation.h"
#include "PictureScaler.h"
#include "RunRecords.h"

using engine_text::Printf;

namespace stages {

namespace {

// The layout of a 24-bit bitmap row.
constexpr AVPixelFormat HookPixelFormat = AV_PIX_FMT_BGR24;
// Line sizes of the working copies are kept to multiples of this, as the scaler likes.
constexpr int WorkAlignment = 32;

std::string ExceptionText(std::exception_ptr Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception &error) {
        return error.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Makes Buffer hold at least Needed bytes; it never shrinks.
bool GrowBuffer(uint8_t *&Buffer, int &Size, int Needed)
{
    if (Needed <= 0)
        return false;
    if (Buffer && Size >= Needed)
        return true;
    ff.av_freep(&Buffer);
    Buffer = static_cast<uint8_t *>(ff.av_malloc(Needed));
    Size = Buffer ? Needed : 0;
    return Buffer != nullptr;
}

// Lays a picture of the given format and size over Buffer, growing it when needed.
bool PictureOverBuffer(uint8_t *&Buffer, int &Size, AVPixelFormat Format, int Width, int Height,
                       uint8_t *Data[4], int LineSize[4])
{
    if (!GrowBuffer(Buffer, Size, ff.av_image_get_buffer_size(Format, Width, Height, WorkAlignment)))
        return false;
    return ff.av_image_fill_arrays(Data, LineSize, Buffer, Format, Width, Height, WorkAlignment) >= 0;
}

void CopyPicture(uint8_t *const Destination[4], const int DestinationLineSize[4], const AVFrame *Source)
{
    ff.av_image_copy(const_cast<uint8_t **>(Destination), const_cast<int *>(DestinationLineSize),
                     const_cast<const uint8_t **>(Source->data), Source->linesize,
                     static_cast<AVPixelFormat>(Source->format), Source->width, Source->height);
}

// Points the frame at the working copy. The decoder's buffers are released first: the
// frame then owns no buffer, so whoever keeps a reference to it (an encoder that holds
// pictures back) takes its own copy instead of a pointer into the reused working buffer.
void ShowWorkingCopy(AVFrame *Picture, uint8_t *const Work[4], const int WorkLineSize[4])
{
    for (AVBufferRef *&buffer : Picture->buf)
        ff.av_buffer_unref(&buffer);
    for (int plane = 0; plane < AV_NUM_DATA_POINTERS; ++plane) {
        Picture->data[plane] = plane < 4 ? Work[plane] : nullptr;
        Picture->linesize[plane] = plane < 4 ? WorkLineSize[plane] : 0;
    }
}

} // namespace

TFrameStage::~TFrameStage()
{
    ff.av_freep(&HookBuffer);
    ff.av_freep(&RgbBuffer);
    delete HookBitmap;
    ff.sws_freeContext(ToRgbContext);
    ff.sws_freeContext(FromRgbContext);
    ff.av_frame_free(&TurnedView);
    ff.av_frame_free(&TurnBuffer);
}

void TFrameStage::LogHookError(const std::string &Text)
{
    Engine.Log(elError, Text);
}

void TFrameStage::StopFrameHooks()
{
    Action = haStop;
    Engine.VideoHooksInUse = 0;
}

void TFrameStage::DecideHookAction(int64_t Pts)
{
    if (Engine.BeforeFrameHook) {
        try {
            Engine.BeforeFrameHook(&Engine, Pts, Action);
        } catch (...) {
            LogHookError("Error occurs OnBeforeHook: " + ExceptionText(std::current_exception()));
            Action = haStop;
        }
        if (Action == haStop)
            StopFrameHooks();
        return;
    }
    if (Engine.HookRanges.empty())
        return;
    // Ranges are sorted by end time and pictures come in time order, so the scan
    // resumes at the range matched last.
    Action = haIgnore;
    for (size_t i = HookRangeIndex; i < Engine.HookRanges.size(); ++i) {
        if (Engine.HookRanges[i].Start <= Pts && Pts <= Engine.HookRanges[i].End) {
            HookRangeIndex = i;
            Action = haContinue;
            return;
        }
    }
    if (Pts > Engine.HookRanges.back().End)
        StopFrameHooks();
}

bool TFrameStage::MakeWorkingCopy(const AVFrame *Picture, uint8_t *Work[4], int WorkLineSize[4],
                                        bool HooksWrite)
{
    const auto format = static_cast<AVPixelFormat>(Picture->format);
    if (!PictureOverBuffer(HookBuffer, HookBufferSize, format, Picture->width, Picture->height, Work,
                           WorkLineSize)) {
        LogHookError("hook buf malloc error.");
        return false;
    }
    if (!Engine.DoDeinterlace) {
        CopyPicture(Work, WorkLineSize, Picture);
        return true;
    }
    if (DeinterlacePicture(Work, WorkLineSize, Picture->data, Picture->linesize, format, Picture->width,
                           Picture->height) == 0)
        return true;
    LogHookError("deinterlace error.");
    // The decoder may still predict later pictures from this one, so hooks that paint
    // must never work on it directly: they get a plain copy instead.
    if (HooksWrite) {
        CopyPicture(Work, WorkLineSize, Picture);
        return true;
    }
    return false;
}

void TFrameStage::RunCustomFrameHook(int64_t Pts, uint8_t *const Work[4], const int WorkLineSize[4],
                                           AVPixelFormat Format, int Width, int Height)
{
    if (HookBitmap && (HookBitmap->Width() != Width || HookBitmap->Height() != Height)) {
        delete HookBitmap;
        HookBitmap = nullptr;
    }
    if (!HookBitmap)
        HookBitmap = new TFrameBitmap(Width, Height);

    uint8_t *bgr[4] = {Work[0], Work[1], Work[2], Work[3]};
    int bgrLineSize[4] = {WorkLineSize[0], WorkLineSize[1], WorkLineSize[2], WorkLineSize[3]};
    bool update = true, stopHook = false;
    if (Format != HookPixelFormat) {
        if (!PictureOverBuffer(RgbBuffer, RgbBufferSize, HookPixelFormat, Width, Height, bgr, bgrLineSize)) {
            LogHookError("hook buf malloc error.");
            return;
        }
        std::string problem;
        ToRgbContext = picture_scaler::Cached(ToRgbContext, {Width, Height, Format}, {Width, Height, HookPixelFormat},
                                              SWS_BICUBIC, problem);
        if (!ToRgbContext) {
            LogHookError("Cannot initialize the toRGB conversion context");
            Engine.CustomFrameHook = nullptr;
            StopFrameHooks();
            return;
        }
        ff.sws_scale(ToRgbContext, Work, WorkLineSize, 0, Height, bgr, bgrLineSize);
    }
    HookBitmap->FromPicture(bgr[0], bgrLineSize[0]);

    HookBitmap->Lock();
    try {
        Engine.CustomFrameHook(&Engine, HookBitmap, FrameNumber, Pts, update, stopHook);
    } catch (...) {
        LogHookError("Error occurs OnCustomHook: " + ExceptionText(std::current_exception()));
        update = false;
    }
    HookBitmap->Unlock();

    if (update) {
        HookBitmap->ToPicture(bgr[0], bgrLineSize[0]);
        if (Format != HookPixelFormat) {
            std::string problem;
            FromRgbContext = picture_scaler::Cached(FromRgbContext, {Width, Height, HookPixelFormat},
                                                    {Width, Height, Format}, SWS_BICUBIC, problem);
            if (FromRgbContext)
                ff.sws_scale(FromRgbContext, bgr, bgrLineSize, 0, Height, Work, WorkLineSize);
            else {
                LogHookError("Cannot initialize the fromRGB conversion context");
                stopHook = true;
            }
        }
    }
    if (stopHook) {
        Engine.CustomFrameHook = nullptr;
        StopFrameHooks();
    }
}

void TFrameStage::PreProcessPicture(int64_t Pts, AVFrame *Picture)
{
    // A copied stream has no decoded picture: there is nothing to work on.
    if (!Picture || !Picture->data[0] || Picture->width <= 0 || Picture->height <= 0)
        return;
    ++FrameNumber;
    if (!Engine.CustomFrameHook && Engine.VideoHooksInUse)
        DecideHookAction(Pts);

    const bool modulesRun = !Engine.CustomFrameHook && Engine.VideoHooksInUse && Action == haContinue;
    const bool hooksWrite = Engine.CustomFrameHook || modulesRun;
    if (!Engine.DoDeinterlace && !hooksWrite)
        return;

    uint8_t *work[4] = {};
    int workLineSize[4] = {};
    if (!MakeWorkingCopy(Picture, work, workLineSize, hooksWrite))
        return;

    const auto format = static_cast<AVPixelFormat>(Picture->format);
    if (Engine.CustomFrameHook)
        RunCustomFrameHook(Pts, work, workLineSize, format, Picture->width, Picture->height);
    else if (modulesRun) {
        HookPicture picture = {{work[0], work[1], work[2], work[3]},
                               {workLineSize[0], workLineSize[1], workLineSize[2], workLineSize[3]}};
        FrameHook::ProcessFrameHooks(Engine.HookModules, &picture, format, Picture->width, Picture->height, Pts);
    }
    ShowWorkingCopy(Picture, work, workLineSize);
}

void TFrameStage::PreProcessVideoFrame(InputStream &Ist, AVFrame *Picture)
{
    PreProcessPicture(Ist.Pts, Picture);
}

AVFrame *TFrameStage::TurnUpright(InputStream &Ist, AVFrame *Picture)
{
    const int turn = Ist.FileIndex < MaxFiles && Ist.Index < MaxStreams ? Engine.PictureTurns[Ist.FileIndex][Ist.Index] : 0;
    if (turn == 0)
        return Picture;
    if (!TurnedView)
        TurnedView = ff.av_frame_alloc();
    if (!TurnBuffer)
        TurnBuffer = ff.av_frame_alloc();
    if (!TurnedView || !TurnBuffer)
        throw TranscodeException("av_mallocz fail");
    ff.av_frame_unref(TurnedView);
    const bool swaps = picture_rotation::SwapsSides(turn);
    const int width = swaps ? Picture->height : Picture->width, height = swaps ? Picture->width : Picture->height;
    if (!picture_rotation::CanTurn(static_cast<AVPixelFormat>(Picture->format), turn)) {
        if (!TurnRefused) {
            const char *name = ff.av_get_pix_fmt_name(static_cast<AVPixelFormat>(Picture->format));
            Engine.Log(1, Printf("Pictures of format %s cannot be turned upright; they keep their orientation",
                          name ? name : "none"));
            TurnRefused = true;
        }
        return Picture;
    }
    // A fresh buffer for every picture: the later stages may still hold the last one, or
    // let go of it on their own threads.
    ff.av_frame_unref(TurnBuffer);
    TurnBuffer->format = Picture->format;
    TurnBuffer->width = width;
    TurnBuffer->height = height;
    if (ff.av_frame_get_buffer(TurnBuffer, 0) < 0)
        throw TranscodeException("av_mallocz fail");
    picture_rotation::Turn(Picture, TurnBuffer, turn);
    if (ff.av_frame_ref(TurnedView, TurnBuffer) < 0 || ff.av_frame_copy_props(TurnedView, Picture) < 0)
        throw TranscodeException("av_mallocz fail");
    TurnedView->sample_aspect_ratio =
        swaps ? AVRational{Picture->sample_aspect_ratio.den, Picture->sample_aspect_ratio.num} : Picture->sample_aspect_ratio;
    return TurnedView;
}

} // namespace stages
