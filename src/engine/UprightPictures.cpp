// A source whose display matrix turns its pictures comes out upright: re-encoded
// pictures are turned before the frame stage and the scaler (the size decisions use the
// turned size), and a copied stream keeps the matrix, since its coded pictures cannot
// turn.
#include <cmath>
#include <cstring>

#include "EngineText.h"
#include "PictureRotation.h"
#include "RunRecords.h"

using engine_text::Printf;

void TCustomTranscoder::NoteSourceTurn(const AVStream *Stream)
{
    const int file = InputFileCount;
    if (file >= MaxFiles || Stream->index >= MaxStreams)
        return;
    const int turn = picture_rotation::UprightTurn(Stream);
    PictureTurns[file][Stream->index] = turn;
    if (!picture_rotation::SwapsSides(turn))
        return;
    std::swap(Source.Width, Source.Height);
    if (Source.Aspect > 0.0f)
        Source.Aspect = 1.0f / Source.Aspect;
}

AVFrame *TCustomTranscoder::TurnUpright(InputStream &Ist, AVFrame *Picture)
{
    const int turn = Ist.FileIndex < MaxFiles && Ist.Index < MaxStreams ? PictureTurns[Ist.FileIndex][Ist.Index] : 0;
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
            Log(1, Printf("Pictures of format %s cannot be turned upright; they keep their orientation",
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

void TCustomTranscoder::KeepDisplayMatrix(OutputStream &Ost, const InputStream &Ist)
{
    size_t size = 0;
    const uint8_t *matrix = ff.av_stream_get_side_data(Ist.Stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || ff.av_stream_get_side_data(Ost.Stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr))
        return;
    uint8_t *copy = ff.av_stream_new_side_data(Ost.Stream, AV_PKT_DATA_DISPLAYMATRIX, size);
    if (!copy)
        throw TranscodeException("av_mallocz fail");
    std::memcpy(copy, matrix, size);
    // The Matroska muxer of these libraries writes no turn: the copy plays sideways, and
    // the end of the run says so.
    const char *muxer = OutputFiles[Ost.FileIndex]->oformat->name;
    const double turn = size >= 9 * sizeof(int32_t) ? ff.av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix)) : 0;
    if ((std::strcmp(muxer, "matroska") == 0 || std::strcmp(muxer, "webm") == 0) && std::isfinite(turn) &&
        std::lround(turn) % 360 != 0) {
        Run->TurnNotKept = true;
        Log(elInfo, TurnNotKeptMessage);
    }
}

void TCustomTranscoder::ReleaseTurnedPictures()
{
    ff.av_frame_free(&TurnedView);
    ff.av_frame_free(&TurnBuffer);
}
