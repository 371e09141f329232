// Disc and tape targets: the preset table per target and norm, and the norm rules.
#include "OptionsEngine.h"

namespace {

// One row per target string: what ParseOptions("target", ...) should leave in the engine's fields,
// in the codec and format templates and among the kept values.
struct Expected {
    const char *Target;          // value of the target option
    int Width, Height;
    AVRational Rate;
    const char *Format;
    const char *VideoCodec;      // null: unchanged
    const char *AudioCodec;
    int PixelFormat;             // -1: unchanged
    int Gop;                     // group of pictures; 12 is the libraries' default
    // A zero VideoRate means the video template is expected to keep the data template's bit rate.
    // MaxRate, MinRate and BufferSize are compared exactly as given, zeros included.
    int64_t VideoRate, MaxRate, MinRate;
    int BufferSize;
    // A zero AudioRate, as in the dv rows, skips the audio bit-rate check.
    int64_t AudioRate;
    int SampleRate, Channels;
    // Compared with the format template's packet_size; the dv rows expect 0.
    unsigned PacketSize;
    const char *MuxRate;         // kept for the muxer; "" when not set
    float MuxPreload;
    // Zero for the dv rows: these presets set no aspect, so FrameAspectRatio is expected to stay
    // 0.
    float Aspect;
    const char *ScanOffset;      // kept for the MPEG-2 encoder; "" when not set
};

// The three norms as frame rates. They serve both as the presets' rates and as the expected
// outcomes in AutomaticNorm.
constexpr AVRational Pal{25, 1}, Ntsc{30000, 1001}, Film{24000, 1001};
constexpr float Wide = 16.0f / 9.0f, Normal = 4.0f / 3.0f;
// Marks PixelFormat as unchanged, matching the -1 rule of the field.
constexpr int None = -1;

// Five kinds (vcd, svcd, dvd, dv, dv50) times three norms. PAL rows differ from NTSC and FILM in
// height and, for disc kinds, in GOP (15 against 18). FILM differs from NTSC only in rate.
const Expected Presets[] = {
    {"pal-vcd", 352, 288, Pal, "vcd", "mpeg1video", "mp2", None, 15, 1150000, 1150000, 1150000, 327680, 224000,
     44100, 2, 2324, "1411200", 0.44f, Normal, ""},
    {"ntsc-vcd", 352, 240, Ntsc, "vcd", "mpeg1video", "mp2", None, 18, 1150000, 1150000, 1150000, 327680, 224000,
     44100, 2, 2324, "1411200", 0.44f, Normal, ""},
    {"film-vcd", 352, 240, Film, "vcd", "mpeg1video", "mp2", None, 18, 1150000, 1150000, 1150000, 327680, 224000,
     44100, 2, 2324, "1411200", 0.44f, Normal, ""},
    {"pal-svcd", 480, 576, Pal, "svcd", "mpeg2video", "mp2", None, 15, 2040000, 2516000, 0, 1835008, 224000, 44100,
     2, 2324, "", 0.5f, Normal, "1"},
    {"ntsc-svcd", 480, 480, Ntsc, "svcd", "mpeg2video", "mp2", None, 18, 2040000, 2516000, 0, 1835008, 224000,
     44100, 2, 2324, "", 0.5f, Normal, "1"},
    {"film-svcd", 480, 480, Film, "svcd", "mpeg2video", "mp2", None, 18, 2040000, 2516000, 0, 1835008, 224000,
     44100, 2, 2324, "", 0.5f, Normal, "1"},
    {"pal-dvd", 720, 576, Pal, "dvd", "mpeg2video", "ac3", None, 15, 6000000, 9000000, 0, 1835008, 448000, 48000, 2,
     2048, "10080000", 0.5f, Wide, ""},
    {"ntsc-dvd", 720, 480, Ntsc, "dvd", "mpeg2video", "ac3", None, 18, 6000000, 9000000, 0, 1835008, 448000, 48000,
     2, 2048, "10080000", 0.5f, Wide, ""},
    {"film-dvd", 720, 480, Film, "dvd", "mpeg2video", "ac3", None, 18, 6000000, 9000000, 0, 1835008, 448000, 48000,
     2, 2048, "10080000", 0.5f, Wide, ""},
    {"pal-dv", 720, 576, Pal, "dv", nullptr, nullptr, AV_PIX_FMT_YUV420P, 12, 0, 0, 0, 0, 0, 48000, 2, 0, "", 0.5f,
     0, ""},
    {"ntsc-dv", 720, 480, Ntsc, "dv", nullptr, nullptr, AV_PIX_FMT_YUV411P, 12, 0, 0, 0, 0, 0, 48000, 2, 0, "", 0.5f,
     0, ""},
    {"film-dv", 720, 480, Film, "dv", nullptr, nullptr, AV_PIX_FMT_YUV411P, 12, 0, 0, 0, 0, 0, 48000, 2, 0, "", 0.5f,
     0, ""},
    {"pal-dv50", 720, 576, Pal, "dv", nullptr, nullptr, AV_PIX_FMT_YUV422P, 12, 0, 0, 0, 0, 0, 48000, 2, 0, "", 0.5f,
     0, ""},
    {"ntsc-dv50", 720, 480, Ntsc, "dv", nullptr, nullptr, AV_PIX_FMT_YUV422P, 12, 0, 0, 0, 0, 0, 48000, 2, 0, "",
     0.5f, 0, ""},
    {"film-dv50", 720, 480, Film, "dv", nullptr, nullptr, AV_PIX_FMT_YUV422P, 12, 0, 0, 0, 0, 0, 48000, 2, 0, "",
     0.5f, 0, ""},
};

// Maps null to "(none)" so that a null and a named codec compare as strings, and a null reads
// plainly in a failure.
std::string Text(const char *text)
{
    return text ? text : "(none)";
}

TEST(TargetPresets, EachTargetAndNormSetsItsTable)
{
    // A fresh engine per row, so nothing set by one preset carries into the next.
    for (const Expected &x : Presets) {
        SCOPED_TRACE(x.Target);
        OptionsEngine engine;
        // Given before the target so that the preset sees the request. StereoOnlyReplacesMono
        // covers counts other than one.
        engine->ParseOptions("ac", "1");   // a mono request: stereo for every disc target
        engine->ParseOptions("target", x.Target);
        EXPECT_EQ(engine->FrameWidth, x.Width);
        EXPECT_EQ(engine->FrameHeight, x.Height);
        EXPECT_EQ(engine->FrameRate.num, x.Rate.num);
        EXPECT_EQ(engine->FrameRate.den, x.Rate.den);
        // ASSERT rather than EXPECT, so a missing format ends the row before name is read through
        // a null pointer.
        ASSERT_NE(engine->OutputFormat, nullptr);
        EXPECT_STREQ(engine->OutputFormat->name, x.Format);
        EXPECT_EQ(Text(engine->VideoCodecName), Text(x.VideoCodec));
        EXPECT_EQ(Text(engine->AudioCodecName), Text(x.AudioCodec));
        EXPECT_EQ(engine->FramePixelFormat, x.PixelFormat);
        EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->gop_size, x.Gop);
        // Example: for the dv rows VideoRate is 0, so the video template's bit_rate must equal
        // whatever the data template holds.
        EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->bit_rate, x.VideoRate ? x.VideoRate : engine.Library().CodecTemplate(AVMEDIA_TYPE_DATA)->bit_rate);
        EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->rc_max_rate, x.MaxRate);
        EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->rc_min_rate, x.MinRate);
        EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->rc_buffer_size, x.BufferSize);
        if (x.AudioRate) {
            EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_AUDIO)->bit_rate, x.AudioRate);
        }
        EXPECT_EQ(engine->AudioSampleRate, x.SampleRate);
        EXPECT_EQ(engine->AudioChannels, x.Channels);
        EXPECT_EQ(engine.Library().FormatTemplate()->packet_size, x.PacketSize);
        // KeptValue gives "" for a value never kept. So only the vcd and dvd rows expect a mux
        // rate here.
        EXPECT_EQ(engine.KeptValue("muxrate"), x.MuxRate);
        EXPECT_FLOAT_EQ(engine->MuxPreload, x.MuxPreload);
        EXPECT_FLOAT_EQ(engine->FrameAspectRatio, x.Aspect);
        // Only the svcd rows keep scan_offset, as "1".
        EXPECT_EQ(engine.KeptValue("scan_offset"), x.ScanOffset);
        // A norm that is named is not announced.
        EXPECT_TRUE(engine.Logged.empty());
    }
}

// The kept private values must reach real libav contexts through ApplyTo, not just sit in the
// templates.
TEST(TargetPresets, GroupOfPicturesAndPrivateOptionsReachTheRealContexts)
{
    OptionsEngine engine;
    engine->ParseOptions("target", "pal-svcd");

    const AVCodec *mpeg2 = ff.avcodec_find_encoder_by_name("mpeg2video");
    AVCodecContext *encoder = ff.avcodec_alloc_context3(mpeg2);
    engine.Library().ApplyTo(encoder, AVMEDIA_TYPE_VIDEO, AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    EXPECT_EQ(encoder->gop_size, 15);
    EXPECT_EQ(encoder->bit_rate, 2040000);
    EXPECT_EQ(encoder->rc_buffer_size, 1835008);
    int64_t scanOffset = -1;
    // scan_offset is a private option of the mpeg2video encoder, so the lookup searches children.
    // The ASSERT stops the check from reading the untouched -1 after a failed lookup.
    ASSERT_GE(ff.av_opt_get_int(encoder, "scan_offset", AV_OPT_SEARCH_CHILDREN, &scanOffset), 0);
    EXPECT_EQ(scanOffset, 1);
    ff.avcodec_free_context(&encoder);

    OptionsEngine dvd;
    dvd->ParseOptions("target", "ntsc-dvd");
    AVFormatContext *muxer = nullptr;
    // The output format comes from the preset; the file name only labels the context, and nothing
    // is written.
    ff.avformat_alloc_output_context2(&muxer, dvd->OutputFormat, nullptr, "unused.vob");
    ASSERT_NE(muxer, nullptr);
    dvd.Library().ApplyTo(muxer, AV_OPT_FLAG_ENCODING_PARAM);
    int64_t muxRate = -1;
    // muxrate is likewise private to the muxer and is found only by searching children.
    ASSERT_GE(ff.av_opt_get_int(muxer, "muxrate", AV_OPT_SEARCH_CHILDREN, &muxRate), 0);
    EXPECT_EQ(muxRate, 10080000);
    // packet_size on the format context is unsigned, hence 2048u.
    EXPECT_EQ(muxer->packet_size, 2048u);
    ff.avformat_free_context(muxer);
}

// The pal-dvd row expects 16:9, but an aspect parsed earlier wins over the preset's.
TEST(TargetPresets, AnAspectGivenBeforeIsKept)
{
    OptionsEngine engine;
    engine->ParseOptions("aspect", "4:3");
    engine->ParseOptions("target", "pal-dvd");
    EXPECT_FLOAT_EQ(engine->FrameAspectRatio, 4.0f / 3.0f);
}

// Options after the target replace preset values: 720x576 becomes 352x288, and GOP 15 becomes 12.
TEST(TargetPresets, LaterOptionsOverwriteThePreset)
{
    OptionsEngine engine;
    engine->ParseOptions("target", "pal-dvd");
    engine->ParseOptions("s", "352x288");
    engine->ParseOptions("gop", "12");
    EXPECT_EQ(engine->FrameWidth, 352);
    EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->gop_size, 12);
}

TEST(TargetPresets, StereoOnlyReplacesMono)
{
    // Each case is (target, ac, expected channels). svcd and dvd turn 1 into 2 but keep 6. vcd and
    // dv give 2 even for 6.
    const std::tuple<const char *, const char *, int> cases[] = {
        {"pal-svcd", "1", 2}, {"pal-svcd", "6", 6}, {"pal-dvd", "1", 2}, {"pal-dvd", "6", 6},
        {"pal-vcd", "6", 2},  {"pal-dv", "6", 2},
    };
    for (const auto &[target, channels, expected] : cases) {
        OptionsEngine engine;
        engine->ParseOptions("ac", channels);
        engine->ParseOptions("target", target);
        EXPECT_EQ(engine->AudioChannels, expected) << target << " after ac " << channels;
    }
}

// Norm is "auto" or a written norm. Fallback applies when neither the rate nor an input points to
// a norm. Logged is the one line expected at level 1.
struct NormCase {
    const char *Rate;            // r given first; null for none
    AVRational InputRate;        // frame rate of a video input; 0/0 for no input
    const char *Name, *Norm, *Fallback;
    int Height;                  // 576 PAL, 480 NTSC or FILM
    AVRational ExpectedRate;
    const char *Logged;
};

TEST(TargetPresets, AutomaticNorm)
{
    // Traces: r 25 picks PAL over an ntsc fallback. r 24 alone follows the fallback, and film
    // keeps the FILM rate while logging NTSC. Input 25/1 decides PAL when r 24 fits no norm, and
    // input 15/1 falls back to PAL. A norm written "PAL" in capitals still logs and ends on the
    // ntsc fallback at vcd's 240 lines.
    const NormCase cases[] = {
        {"25", {0, 0}, "dv50", "auto", "ntsc", 576, Pal, "Assuming PAL for target."},
        {"30000/1001", {0, 0}, "dvd", "auto", "pal", 480, Ntsc, "Assuming NTSC for target."},
        {"24000/1001", {0, 0}, "dvd", "auto", "pal", 480, Ntsc, "Assuming NTSC for target."},
        {"24", {25, 1}, "dvd", "auto", "ntsc", 576, Pal, "Assuming PAL for target."},
        {"24", {30000, 1001}, "dvd", "auto", "pal", 480, Ntsc, "Assuming NTSC for target."},
        {"24", {0, 0}, "dvd", "auto", "ntsc", 480, Ntsc, "Assuming NTSC for target."},
        {"24", {0, 0}, "dvd", "auto", "pal", 576, Pal, "Assuming PAL for target."},
        {"24", {0, 0}, "dvd", "auto", "film", 480, Film, "Assuming NTSC for target."},
        {"24", {15, 1}, "svcd", "auto", "anything", 576, Pal, "Assuming PAL for target."},
        {"24", {0, 0}, "vcd", "PAL", "ntsc", 240, Ntsc, "Assuming NTSC for target."},
    };
    for (const NormCase &c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " after r " + c.Rate + ", fallback " + c.Fallback);
        OptionsEngine engine;
        // The rate is asked for after the input opened, so that it, not the input's, is
        // the output's rate; the input decides only when that rate is no norm's.
        if (c.InputRate.den)
            engine.OpenVideoInput(c.InputRate);
        engine->ParseOptions("r", c.Rate);
        // The three parts go in separately here, where ParseOptions receives one combined string.
        engine->SetTarget(c.Name, c.Norm, c.Fallback);
        EXPECT_EQ(engine->FrameHeight, c.Height);
        EXPECT_EQ(engine->FrameRate.num, c.ExpectedRate.num);
        EXPECT_EQ(engine->FrameRate.den, c.ExpectedRate.den);
        // Exactly one line, the assumption, logged at level 1.
        ASSERT_EQ(engine.Logged.size(), 1u);
        EXPECT_EQ(engine.Logged[0], std::make_pair(1, std::string(c.Logged)));
    }
}

// With Verbose 0 the norm is still chosen from r 25 (576 lines), but no line is logged.
TEST(TargetPresets, AutomaticNormIsSilentWithoutVerbosity)
{
    // The av_log level is process-wide. It is restored at the end so any change made during the
    // test does not carry into later tests.
    const int saved = ff.av_log_get_level();
    OptionsEngine engine;
    engine->Verbose = 0;
    engine->ParseOptions("r", "25");
    engine->ParseOptions("target", "dvd");
    EXPECT_EQ(engine->FrameHeight, 576);
    EXPECT_TRUE(engine.Logged.empty());
    ff.av_log_set_level(saved);
}

// With neither a rate nor an input, a bare kind and even an empty string fail on the frame rate.
// Once r 25 is given, or the norm is written out, an unknown kind such as "mpeg" or an empty one
// after "pal-" fails on the name.
TEST(TargetPresets, Failures)
{
    struct Case {
        const char *Rate;
        const char *Target;
        const char *Message;
    };
    const Case cases[] = {
        {nullptr, "vcd", "frame_rate is invalid."},
        {nullptr, "mpeg", "frame_rate is invalid."},
        {"25", "mpeg", "Unknown target type"},
        {nullptr, "pal-mpeg", "Unknown target type"},
        {nullptr, "pal-", "Unknown target type"},
        {nullptr, "", "frame_rate is invalid."},
    };
    for (const Case &c : cases) {
        OptionsEngine engine;
        if (c.Rate)
            engine->ParseOptions("r", c.Rate);
        // The message of the TranscodeException that MessageOf catches from the parse is compared
        // with the expected text.
        EXPECT_EQ(MessageOf<TranscodeException>([&] { engine->ParseOptions("target", c.Target); }), c.Message)
            << c.Target;
        // A failed target leaves no output format behind.
        EXPECT_EQ(engine->OutputFormat, nullptr) << c.Target;
    }
}

TEST(TargetPresets, AutomaticNormTakesTheRateOfAnOpenedInput)
{
    // No rate asked for: the opened input's rate is the output's, and its norm the
    // target's ("frame_rate is invalid." needs neither, Failures).
    for (const auto &[rate, height, expected] :
         {std::tuple{AVRational{25, 1}, 288, Pal}, std::tuple{AVRational{30000, 1001}, 240, Ntsc}}) {
        // Traces: an input at 25/1 gives PAL with vcd's 288 lines; one at 30000/1001 gives NTSC
        // with 240.
        OptionsEngine engine;
        engine.OpenVideoInput(rate);
        engine->ParseOptions("target", "vcd");
        EXPECT_EQ(engine->FrameHeight, height) << rate.num;
        EXPECT_EQ(engine->FrameRate.num, expected.num) << rate.num;
        EXPECT_EQ(engine->FrameRate.den, expected.den) << rate.num;
    }
}

TEST(TargetPresets, TargetTextIsTrimmed)
{
    OptionsEngine engine;
    engine->ParseOptions("target", "  ntsc-vcd ");
    EXPECT_EQ(engine->FrameHeight, 240);
    EXPECT_FLOAT_EQ(engine->MuxPreload, 0.44f);
}

} // namespace
