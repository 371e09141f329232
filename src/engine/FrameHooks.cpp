// The frame stage every decoded picture passes before it is encoded: deinterlacing, the
// owner's before-frame decision or the hook time ranges, the owner's bitmap hook and the
// loaded hook modules.
#include <exception>

#include "Deinterlace.h"
#include "FrameBitmap.h"
#include "PictureScaler.h"
#include "RunRecords.h"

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

void TCustomTranscoder::LogHookError(const std::string &Text)
{
    if (LogHook)
        LogHook(this, elError, Text);
}

void TCustomTranscoder::StopFrameHooks()
{
    HookAction = haStop;
    VideoHooksInUse = 0;
}

void TCustomTranscoder::DecideHookAction(int64_t Pts)
{
    if (BeforeFrameHook) {
        try {
            BeforeFrameHook(this, Pts, HookAction);
        } catch (...) {
            LogHookError("Error occurs OnBeforeHook: " + ExceptionText(std::current_exception()));
            HookAction = haStop;
        }
        if (HookAction == haStop)
            StopFrameHooks();
        return;
    }
    if (HookRanges.empty())
        return;
    // Ranges are sorted by end time and pictures come in time order, so the scan
    // resumes at the range matched last.
    HookAction = haIgnore;
    for (size_t i = HookRangeIndex; i < HookRanges.size(); ++i) {
        if (HookRanges[i].Start <= Pts && Pts <= HookRanges[i].End) {
            HookRangeIndex = i;
            HookAction = haContinue;
            return;
        }
    }
    if (Pts > HookRanges.back().End)
        StopFrameHooks();
}

bool TCustomTranscoder::MakeWorkingCopy(const AVFrame *Picture, uint8_t *Work[4], int WorkLineSize[4],
                                        bool HooksWrite)
{
    const auto format = static_cast<AVPixelFormat>(Picture->format);
    if (!PictureOverBuffer(HookBuffer, HookBufferSize, format, Picture->width, Picture->height, Work,
                           WorkLineSize)) {
        LogHookError("hook buf malloc error.");
        return false;
    }
    if (!DoDeinterlace) {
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

void TCustomTranscoder::RunCustomFrameHook(int64_t Pts, uint8_t *const Work[4], const int WorkLineSize[4],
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
            CustomFrameHook = nullptr;
            StopFrameHooks();
            return;
        }
        ff.sws_scale(ToRgbContext, Work, WorkLineSize, 0, Height, bgr, bgrLineSize);
    }
    HookBitmap->FromPicture(bgr[0], bgrLineSize[0]);

    HookBitmap->Lock();
    try {
        CustomFrameHook(this, HookBitmap, HookFrameNumber, Pts, update, stopHook);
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
        CustomFrameHook = nullptr;
        StopFrameHooks();
    }
}

void TCustomTranscoder::PreProcessPicture(int64_t Pts, AVFrame *Picture)
{
    // A copied stream has no decoded picture: there is nothing to work on.
    if (!Picture || !Picture->data[0] || Picture->width <= 0 || Picture->height <= 0)
        return;
    ++HookFrameNumber;
    if (!CustomFrameHook && VideoHooksInUse)
        DecideHookAction(Pts);

    const bool modulesRun = !CustomFrameHook && VideoHooksInUse && HookAction == haContinue;
    const bool hooksWrite = CustomFrameHook || modulesRun;
    if (!DoDeinterlace && !hooksWrite)
        return;

    uint8_t *work[4] = {};
    int workLineSize[4] = {};
    if (!MakeWorkingCopy(Picture, work, workLineSize, hooksWrite))
        return;

    const auto format = static_cast<AVPixelFormat>(Picture->format);
    if (CustomFrameHook)
        RunCustomFrameHook(Pts, work, workLineSize, format, Picture->width, Picture->height);
    else if (modulesRun) {
        HookPicture picture = {{work[0], work[1], work[2], work[3]},
                               {workLineSize[0], workLineSize[1], workLineSize[2], workLineSize[3]}};
        FrameHook::ProcessFrameHooks(HookModules, &picture, format, Picture->width, Picture->height, Pts);
    }
    ShowWorkingCopy(Picture, work, workLineSize);
}

void TCustomTranscoder::AddVideoHookOption(const std::string &Text)
{
    std::vector<std::string> words = FrameHook::SplitHookCommand(Text);
    std::vector<char *> arguments;
    for (std::string &word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    if (FrameHook::AddFrameHook(HookModules, static_cast<int>(words.size()), arguments.data()) != 0)
        throw TranscodeException("Failed to add video hook function: " + Text);
    VideoHooksInUse = 1;
}

void TCustomTranscoder::ResetFrameHookState()
{
    HookAction = haContinue;
    HookFrameNumber = 0;
    HookRanges.clear();
    HookRangeIndex = 0;
}

void TCustomTranscoder::ReleaseFrameHooks()
{
    FrameHook::ReleaseFrameHooks(HookModules);
    if (HookBuffer)
        ff.av_freep(&HookBuffer);
    if (RgbBuffer)
        ff.av_freep(&RgbBuffer);
    HookBufferSize = RgbBufferSize = 0;
    delete HookBitmap;
    HookBitmap = nullptr;
    if (ToRgbContext)
        ff.sws_freeContext(ToRgbContext);
    if (FromRgbContext)
        ff.sws_freeContext(FromRgbContext);
    ToRgbContext = FromRgbContext = nullptr;
}

void TCustomTranscoder::PreProcessVideoFrame(InputStream &Ist, AVFrame *Picture)
{
    PreProcessPicture(Ist.Pts, Picture);
}
