// The limit tables' edge cases: ties, halves, the smallest sizes, values that are not
// set and encoders without limits.
#include <gtest/gtest.h>

#include "EncoderLimits.h"

namespace {

using encoder_limits::FrameSize;

// A failed lookup fails the case and names the encoder, but null is still returned to the call
// under test.
const AVCodec *Encoder(const char *Name)
{
    const AVCodec *encoder = ff.avcodec_find_encoder_by_name(Name);
    EXPECT_NE(encoder, nullptr) << Name;
    return encoder;
}

TEST(EncoderLimits, SampleRateIsTheNearestTheEncoderTakes)
{
    struct Case {
        const char *Encoder;
        int Requested, Expected;
    };
    // For example, aac moves 54000 to 48000 and ac3 moves 22050 to 32000, the nearest rates those
    // encoders take.
    const Case cases[] = {
        {"mp2", 8000, 16000},                 // the encoder's own list
        {"mp2", 44100, 44100},
        {"aac", 54000, 48000},
        {"ac3", 22050, 32000},
        {"libopencore_amrnb", 16000, 8000},   // ranges of encoders that list nothing
        {"wmav2", 96000, 48000},
        {"wmav2", 11025, 11025},
        {"libvorbis", 96000, 48000},
        {"libvorbis", 7000, 8000},
        {"libvorbis", 37000, 37000},
        {"pcm_s16le", 54000, 54000},          // takes any rate
    };
    for (const Case &c : cases)
        EXPECT_EQ(encoder_limits::SampleRate(Encoder(c.Encoder), c.Requested), c.Expected)
            << c.Encoder << " " << c.Requested;
    // With no encoder, the requested rate is returned as it is.
    EXPECT_EQ(encoder_limits::SampleRate(nullptr, 54000), 54000);
    EXPECT_EQ(encoder_limits::SampleRate(Encoder("mp2"), 0), 0) << "an unset rate stays unset";
}

TEST(EncoderLimits, AudioBitRateIsTheNearestStepOrWithinTheRange)
{
    struct Case {
        const char *Encoder;
        int SampleRate, Channels;
        int64_t Requested, Expected;
    };
    // With mp2 at 44100 Hz, 40000 lies halfway between the steps 32000 and 48000, and the lower
    // step wins. For libvorbis at 8000 Hz, the cap is 84000 for stereo and 42000 for mono.
    const Case cases[] = {
        {"mp2", 44100, 2, 40000, 32000},      // halfway between two steps: the lower
        {"mp2", 48000, 1, 200000, 192000},
        {"mp2", 16000, 2, 224000, 160000},    // the half-rate steps end at 160 kbit/s
        {"mp2", 22050, 2, 40000, 40000},
        {"libvorbis", 8000, 2, 160000, 84000},
        {"libvorbis", 8000, 1, 160000, 42000},
        {"libvorbis", 48000, 2, 32000, 45000},
        {"libvorbis", 44100, 2, 128000, 128000},
        {"libvorbis", 48000, 6, 32000, 32000},   // no rule for six channels: left to the library
        {"libmp3lame", 8000, 2, 320000, 320000},
        {"mp2", 44100, 2, 0, 0},              // not set
    };
    for (const Case &c : cases)
        EXPECT_EQ(encoder_limits::AudioBitRate(Encoder(c.Encoder), c.SampleRate, c.Channels, c.Requested), c.Expected)
            << c.Encoder << " " << c.SampleRate << " Hz " << c.Channels << " ch " << c.Requested;
}

TEST(EncoderLimits, FrameSizeIsRoundedToTheEncodersMultipleOrItsNearestSize)
{
    struct Case {
        const char *Encoder;
        FrameSize Requested, Expected;
    };
    // rv10 works in multiples of 16: a height of 120 is halfway between 112 and 128, so it goes to
    // 128, and 180 goes to the nearer 176. rv20 uses 4, libxvid uses 2, and h263 moves to its
    // nearest listed size.
    const Case cases[] = {
        {"rv10", {160, 120}, {160, 128}},     // 120 is halfway: rounded up
        {"rv10", {240, 180}, {240, 176}},
        {"rv10", {4, 4}, {16, 16}},           // never below one multiple
        {"rv20", {251, 141}, {252, 140}},
        {"libxvid", {251, 141}, {252, 142}},
        {"libx264", {720, 480}, {720, 480}},
        {"wmv2", {251, 141}, {252, 141}},     // only the width must be even
        {"h263", {320, 240}, {352, 288}},
        {"h263", {240, 180}, {176, 144}},
        {"h263", {128, 96}, {128, 96}},
        {"mpeg4", {251, 141}, {251, 141}},    // codes any size
    };
    for (const Case &c : cases) {
        const FrameSize size = encoder_limits::VideoFrameSize(Encoder(c.Encoder), c.Requested);
        EXPECT_EQ(size.Width, c.Expected.Width) << c.Encoder << " " << c.Requested.Width << "x" << c.Requested.Height;
        EXPECT_EQ(size.Height, c.Expected.Height) << c.Encoder << " " << c.Requested.Width << "x" << c.Requested.Height;
    }
    // A size of zero stays zero and is not raised to one multiple.
    EXPECT_EQ(encoder_limits::VideoFrameSize(Encoder("rv10"), {0, 0}), (FrameSize{0, 0})) << "no size yet";
}

TEST(EncoderLimits, FrameRateLeavesOutTheNonStandardRatesUnlessAskedFor)
{
    struct Case {
        const char *Encoder;
        int Strictness;
        AVRational Requested, Expected;
    };
    // At normal strictness mpeg1video replaces 15 and 15000/1001 with 24000/1001; it keeps 15 at
    // unofficial strictness, and mpeg2video keeps 15.
    const Case cases[] = {
        {"mpeg1video", FF_COMPLIANCE_NORMAL, {15, 1}, {24000, 1001}},
        {"mpeg1video", FF_COMPLIANCE_NORMAL, {15000, 1001}, {24000, 1001}},
        {"mpeg1video", FF_COMPLIANCE_UNOFFICIAL, {15, 1}, {15, 1}},
        {"mpeg1video", FF_COMPLIANCE_NORMAL, {25, 1}, {25, 1}},
        {"mpeg2video", FF_COMPLIANCE_NORMAL, {15, 1}, {15, 1}},
    };
    for (const Case &c : cases) {
        AVRational chosen{0, 0};
        ASSERT_TRUE(encoder_limits::FrameRate(Encoder(c.Encoder), c.Strictness, c.Requested, chosen)) << c.Encoder;
        // av_cmp_q compares the rates as values, not by their numerator and denominator.
        EXPECT_EQ(av_cmp_q(chosen, c.Expected), 0)
            << c.Encoder << " " << c.Requested.num << "/" << c.Requested.den << " gave " << chosen.num << "/" << chosen.den;
    }
    AVRational chosen{0, 0};
    // An encoder that takes any rate makes FrameRate return false.
    EXPECT_FALSE(encoder_limits::FrameRate(Encoder("mpeg4"), FF_COMPLIANCE_NORMAL, {15, 1}, chosen)) << "takes any rate";
}

} // namespace
