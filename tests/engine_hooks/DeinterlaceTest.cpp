// The line-blend deinterlacer: which formats it takes and what it makes of combed lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "Deinterlace.h"
#include "HookTestSupport.h"

using namespace hook_tests;

namespace {

// One parameter row: the pixel format, whether the deinterlacer must accept it, and the test name
// suffix.
struct FormatCase {
    AVPixelFormat Format;
    bool Supported;
    const char *Name;
};

class DeinterlaceFormats : public ::testing::TestWithParam<FormatCase> {};

} // namespace

TEST_P(DeinterlaceFormats, BlendsEveryPlaneOrRefuses)
{
    const FormatCase entry = GetParam();
    // The support query and the actual call must agree on each format.
    EXPECT_EQ(CanDeinterlace(entry.Format), entry.Supported);
    // Odd sizes: the chroma planes round up, the last line has no line below it, and each
    // line has both whole blocks of sixteen samples and a rest.
    const int width = 37, height = 7;
    auto sample = [](int x, int y) { return static_cast<uint8_t>((y % 2 ? 200 : 16) + (x * 7 + y) % 50); };
    FramePtr source = MakePicture(entry.Format, width, height, [&](int, int x, int y) { return sample(x, y); });
    // The destination starts zeroed, so any sample left unwritten shows up as a mismatch.
    FramePtr destination = MakePicture(entry.Format, width, height, [](int, int, int) { return 0; });
    ASSERT_TRUE(source && destination);
    const int result = DeinterlacePicture(destination->data, destination->linesize, source->data, source->linesize,
                                          entry.Format, width, height);
    // A refused format returns -1 and its destination is not inspected.
    ASSERT_EQ(result, entry.Supported ? 0 : -1);
    if (!entry.Supported)
        return;
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(entry.Format);
    for (int c = 0; c < descriptor->nb_components; ++c) {
        const int plane = descriptor->comp[c].plane;
        // Only components 1 and 2 use the chroma subsampling. The alpha component keeps the full
        // size. For yuv420p, the 37×7 picture has 19×4 chroma planes.
        const bool chroma = c == 1 || c == 2;
        const int w = chroma ? AV_CEIL_RSHIFT(width, descriptor->log2_chroma_w) : width;
        const int h = chroma ? AV_CEIL_RSHIFT(height, descriptor->log2_chroma_h) : height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Line neighbours are clamped at the edges, so the first and last lines use
                // themselves as the missing neighbour.
                const int above = sample(x, std::max(y - 1, 0)), below = sample(x, std::min(y + 1, h - 1));
                ASSERT_EQ(destination->data[plane][y * destination->linesize[plane] + x],
                          (above + 2 * sample(x, y) + below + 2) / 4)
                    << "line " << y << ", column " << x << ", plane " << plane;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DeinterlaceFormats,
                         ::testing::Values(FormatCase{AV_PIX_FMT_YUV420P, true, "yuv420p"},
                                           FormatCase{AV_PIX_FMT_YUVJ422P, true, "yuvj422p"},
                                           FormatCase{AV_PIX_FMT_YUV444P, true, "yuv444p"},
                                           FormatCase{AV_PIX_FMT_YUV411P, true, "yuv411p"},
                                           FormatCase{AV_PIX_FMT_YUVA420P, true, "yuva420p"},
                                           FormatCase{AV_PIX_FMT_GRAY8, true, "gray"},
                                           FormatCase{AV_PIX_FMT_NV12, false, "nv12"},
                                           FormatCase{AV_PIX_FMT_YUYV422, false, "yuyv422"},
                                           FormatCase{AV_PIX_FMT_BGR24, false, "bgr24"},
                                           FormatCase{AV_PIX_FMT_GBRP, false, "gbrp"},
                                           FormatCase{AV_PIX_FMT_YUV420P10LE, false, "yuv420p10le"}),
                         [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.Name); });

TEST(Deinterlace, ProgressiveFlatPictureStaysTheSame)
{
    // Luma is 77 and chroma 128 everywhere. Blending equal lines gives (4·77 + 2) / 4 = 77, so
    // only luma is checked.
    FramePtr source = MakePicture(AV_PIX_FMT_YUV420P, 8, 8, [](int p, int, int) { return p ? 128 : 77; });
    FramePtr destination = MakePicture(AV_PIX_FMT_YUV420P, 8, 8, [](int, int, int) { return 0; });
    ASSERT_EQ(DeinterlacePicture(destination->data, destination->linesize, source->data, source->linesize,
                                 AV_PIX_FMT_YUV420P, 8, 8),
              0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(destination->data[0][y * destination->linesize[0] + x], 77);
}

TEST(Deinterlace, RefusesAnEmptyPicture)
{
    uint8_t *none[4] = {};
    int sizes[4] = {};
    // A width of 0 is refused with -1 before any plane is read.
    EXPECT_EQ(DeinterlacePicture(none, sizes, none, sizes, AV_PIX_FMT_YUV420P, 0, 8), -1);
}
