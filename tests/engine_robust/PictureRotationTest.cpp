// Quarter turns of planar pictures: every sample lands where the turn takes it, in 8-bit
// and 16-bit planes and in subsampled chroma; formats whose layout a turn would change
// are refused; the display matrix gives the turn that shows the pictures upright.
#include <gtest/gtest.h>

#include <cstdint>

#include "MediaApi.h"
#include "PictureRotation.h"

namespace {

// A picture whose every sample tells its plane and place: plane * 50 + y * Width + x
// (kept within the sample's range).
AVFrame *NumberedPicture(AVPixelFormat Format, int Width, int Height)
{
    AVFrame *picture = ff.av_frame_alloc();
    picture->format = Format;
    picture->width = Width;
    picture->height = Height;
    EXPECT_GE(ff.av_frame_get_buffer(picture, 0), 0);
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(Format);
    // A first-component step of 2 marks 16-bit samples, as in the 10-bit format. These wrap at
    // 1024, while 8-bit samples wrap at 256.
    const bool wide = descriptor->comp[0].step == 2;
    for (int p = 0; p < 3; ++p) {
        // The luma plane keeps full size. Each chroma plane shrinks by the format's log2 factors:
        // 4:2:0 at 8x4 gives 4x2 chroma planes.
        const int shiftX = p ? descriptor->log2_chroma_w : 0, shiftY = p ? descriptor->log2_chroma_h : 0;
        for (int y = 0; y < (Height >> shiftY); ++y)
            for (int x = 0; x < (Width >> shiftX); ++x) {
                // For example, plane 1 of 4:2:0 at x=1, y=1 holds 50 + 1*4 + 1 = 55. In an 8x4
                // picture every value stays below 256, so none wraps.
                const int value = (p * 50 + y * (Width >> shiftX) + x) % (wide ? 1024 : 256);
                // Rows are stepped by linesize, which can exceed the plane width because of
                // padding.
                uint8_t *row = picture->data[p] + y * picture->linesize[p];
                if (wide)
                    reinterpret_cast<uint16_t *>(row)[x] = static_cast<uint16_t>(value);
                else
                    row[x] = static_cast<uint8_t>(value);
            }
    }
    return picture;
}

int Sample(const AVFrame *Picture, int Plane, int X, int Y)
{
    const uint8_t *row = Picture->data[Plane] + Y * Picture->linesize[Plane];
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(Picture->format));
    // The sample width must match the writer's choice in NumberedPicture, or 16-bit planes would
    // be read byte by byte.
    return descriptor->comp[0].step == 2 ? reinterpret_cast<const uint16_t *>(row)[X] : row[X];
}

struct TurnCase {
    AVPixelFormat Format;
    int Turn;
};

class PictureTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(PictureTurn, EverySampleLandsWhereTheTurnTakesIt)
{
    const auto [format, turn] = GetParam();
    constexpr int Width = 8, Height = 4;
    AVFrame *source = NumberedPicture(format, Width, Height);
    // Turns of 90 and 270 swap the sides, so the 8x4 source becomes a 4x8 target.
    const bool swaps = picture_rotation::SwapsSides(turn);
    AVFrame *target = ff.av_frame_alloc();
    target->format = format;
    target->width = swaps ? Height : Width;
    target->height = swaps ? Width : Height;
    ASSERT_GE(ff.av_frame_get_buffer(target, 0), 0);
    ASSERT_TRUE(picture_rotation::Turn(source, target, turn));
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(format);
    for (int p = 0; p < 3; ++p) {
        const int shiftX = p ? descriptor->log2_chroma_w : 0, shiftY = p ? descriptor->log2_chroma_h : 0;
        const int w = Width >> shiftX, h = Height >> shiftY;   // the source plane
        // The target plane's size comes from the source plane's: 4:2:0 chroma of 4x2 becomes 2x4
        // at 90.
        const int tw = swaps ? h : w, th = swaps ? w : h;
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                // Clockwise: 90 takes the source's left column to the top row, read upwards.
                const int sx = turn == 90 ? y : turn == 180 ? w - 1 - x : w - 1 - y;
                // At 90, target (0,0) reads source (0, h-1), the bottom-left sample. At 270,
                // target (x,y) reads (w-1-y, x), so its top row is the source's right column read
                // downwards.
                const int sy = turn == 90 ? h - 1 - x : turn == 180 ? h - 1 - y : x;
                ASSERT_EQ(Sample(target, p, x, y), Sample(source, p, sx, sy))
                    << "plane " << p << " at " << x << "," << y;
            }
    }
    ff.av_frame_free(&source);
    ff.av_frame_free(&target);
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureTurn,
                         ::testing::Values(TurnCase{AV_PIX_FMT_YUV420P, 90}, TurnCase{AV_PIX_FMT_YUV420P, 180},
                                           TurnCase{AV_PIX_FMT_YUV420P, 270}, TurnCase{AV_PIX_FMT_YUV420P10LE, 90},
                                           TurnCase{AV_PIX_FMT_YUV444P, 270}, TurnCase{AV_PIX_FMT_YUV422P, 180}));

TEST(PictureTurn, RefusesLayoutsATurnWouldChange)
{
    EXPECT_FALSE(picture_rotation::CanTurn(AV_PIX_FMT_YUV422P, 90));   // 4:2:2 would become 4:4:0
    EXPECT_FALSE(picture_rotation::CanTurn(AV_PIX_FMT_NV12, 180));     // interleaved chroma
    EXPECT_FALSE(picture_rotation::CanTurn(AV_PIX_FMT_RGB24, 180));    // packed samples
    EXPECT_TRUE(picture_rotation::CanTurn(AV_PIX_FMT_GRAY8, 90));
}

TEST(PictureTurn, TheDisplayMatrixGivesTheUprightTurn)
{
    // Each pair gives a counter-clockwise display angle and the clockwise turn expected.
    // Equivalent angles (270 and -90) give the same turn, and 89.6 rounds to the nearest quarter.
    const std::pair<double, int> cases[] = {{0, 0}, {90, 270}, {-90, 90}, {180, 180}, {270, 90}, {89.6, 270}};
    for (const auto &[counterClockwise, clockwiseTurn] : cases) {
        SCOPED_TRACE(counterClockwise);
        AVFormatContext *context = ff.avformat_alloc_context();
        AVStream *stream = ff.avformat_new_stream(context, nullptr);
        auto *matrix = reinterpret_cast<int32_t *>(
            ff.av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        ASSERT_NE(matrix, nullptr);
        ff.av_display_rotation_set(matrix, -counterClockwise);   // the setter takes the clockwise angle
        EXPECT_EQ(picture_rotation::UprightTurn(stream), clockwiseTurn);
        // Freeing the context also frees its stream and that stream's side data.
        ff.avformat_free_context(context);
    }
    AVFormatContext *context = ff.avformat_alloc_context();
    // A stream without display-matrix side data gets no turn.
    EXPECT_EQ(picture_rotation::UprightTurn(ff.avformat_new_stream(context, nullptr)), 0);   // no matrix
    ff.avformat_free_context(context);
}

} // namespace
