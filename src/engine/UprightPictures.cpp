// A source whose display matrix turns its pictures comes out upright: re-encoded
// pictures are turned by the frame stage before its hooks and the scaler (the size
// decisions use the turned size, recorded here as the input opens), and a copied stream
// keeps the matrix, since its coded pictures cannot turn.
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
