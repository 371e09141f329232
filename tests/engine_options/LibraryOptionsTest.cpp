// The generic option path: templates, recorded names, private options that reach real
// contexts, and codec look-up.
#include <memory>

#include "MediaLibraries.h"
#include "OptionsEngine.h"

namespace {

struct CodecContextDeleter {
    void operator()(AVCodecContext *context) const { ff.avcodec_free_context(&context); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

struct FormatContextDeleter {
    void operator()(AVFormatContext *context) const { ff.avformat_free_context(context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

CodecContext EncoderContext(const char *name)
{
    const AVCodec *codec = ff.avcodec_find_encoder_by_name(name);
    return CodecContext(codec ? ff.avcodec_alloc_context3(codec) : nullptr);
}

FormatContext MuxerContext(const char *format)
{
    AVFormatContext *context = nullptr;
    ff.avformat_alloc_output_context2(&context, nullptr, format, "unused.out");
    return FormatContext(context);
}

int64_t ChildInt(void *object, const char *name)
{
    int64_t value = -1;
    EXPECT_GE(ff.av_opt_get_int(object, name, AV_OPT_SEARCH_CHILDREN, &value), 0) << name;
    return value;
}

TEST(SetLibraryOption, EmptyNameOrValueIsRefused)
{
    OptionsEngine engine;
    EXPECT_FALSE(engine.SetLibraryOption("", "1"));
    EXPECT_FALSE(engine.SetLibraryOption("g", "  "));
    EXPECT_FALSE(engine.SetLibraryOption(" ", "1"));
    EXPECT_TRUE(engine.RecordedOptionNames.empty());
    EXPECT_TRUE(engine.KeptPrivateOptions().empty());
}

TEST(SetLibraryOption, CodecOptionsReachTheTemplatesOfTheirKind)
{
    OptionsEngine engine;
    const int defaultGop = engine.CodecTemplates[1]->gop_size;
    engine.ParseOptions("g", "25");
    // "g" is a video option: the video template and the mask-0 templates (data,
    // attachment) take it; audio and subtitle keep their default.
    EXPECT_EQ(engine.CodecTemplates[0]->gop_size, 25);
    EXPECT_EQ(engine.CodecTemplates[2]->gop_size, 25);
    EXPECT_EQ(engine.CodecTemplates[4]->gop_size, 25);
    EXPECT_EQ(engine.CodecTemplates[1]->gop_size, defaultGop);
    EXPECT_EQ(engine.CodecTemplates[3]->gop_size, defaultGop);
    ASSERT_EQ(engine.RecordedOptionNames.size(), 1u);
    EXPECT_STREQ(engine.RecordedOptionNames[0], "g");
}

TEST(SetLibraryOption, WhereEachNameLands)
{
    struct Case {
        const char *Name;
        const char *Value;
        const char *Recorded;
        std::function<int64_t(OptionsEngine &)> Setting;
        int64_t Expected;
    };
    const Case cases[] = {
        {"ab", "96000", "ab", [](OptionsEngine &e) { return e.CodecTemplates[1]->bit_rate; }, 96000},
        {"vb", "800000", "b", [](OptionsEngine &e) { return e.CodecTemplates[0]->bit_rate; }, 800000},
        {"gop", "18", "g", [](OptionsEngine &e) { return e.CodecTemplates[0]->gop_size; }, 18},
        {"maxrate", "9000000", "maxrate", [](OptionsEngine &e) { return e.CodecTemplates[0]->rc_max_rate; }, 9000000},
        {"ar", "22050", "ar", [](OptionsEngine &e) { return e.CodecTemplates[1]->sample_rate; }, 22050},
        {"packetsize", "2324", "packetsize", [](OptionsEngine &e) { return e.FormatTemplate->packet_size; }, 2324},
        {"probesize", "4096", "probesize", [](OptionsEngine &e) { return e.FormatTemplate->probesize; }, 4096},
        {"sws_flags", "bilinear", "sws_flags",
         [](OptionsEngine &e) {
             int64_t flags = 0;
             ff.av_opt_get_int(e.ScalerTemplate, "sws_flags", 0, &flags);
             return flags;
         },
         SWS_BILINEAR},
    };
    for (const Case &c : cases) {
        OptionsEngine engine;
        EXPECT_TRUE(engine.SetLibraryOption(c.Name, c.Value)) << c.Name;
        EXPECT_EQ(c.Setting(engine), c.Expected) << c.Name;
        ASSERT_EQ(engine.RecordedOptionNames.size(), 1u) << c.Name;
        EXPECT_STREQ(engine.RecordedOptionNames[0], c.Recorded);
    }
}

TEST(SetLibraryOption, BlanksAreNotRemovedFromNames)
{
    OptionsEngine engine;
    EXPECT_FALSE(engine.SetLibraryOption("g ", "30"));
    EXPECT_FALSE(engine.SetLibraryOption(" gop", "30"));
    EXPECT_EQ(engine.CodecTemplates[0]->gop_size, 12);
    EXPECT_TRUE(engine.RecordedOptionNames.empty());
}

TEST(SetLibraryOption, IntegerFormTakesDecimalText)
{
    OptionsEngine engine;
    EXPECT_TRUE(engine.SetLibraryOption("bufsize", int64_t{1835008}));
    EXPECT_EQ(engine.CodecTemplates[0]->rc_buffer_size, 1835008);
}

TEST(SetLibraryOption, RepeatedNamesAreRecordedOnce)
{
    OptionsEngine engine;
    engine.SetLibraryOption("vb", "64000");
    engine.SetLibraryOption("b", "64000");
    engine.SetLibraryOption("g", "1");
    engine.SetLibraryOption("g", "2");
    EXPECT_EQ(engine.RecordedOptionNames.size(), 2u);
}

TEST(SetLibraryOption, VideoBitRateLeavesTheAudioRateAlone)
{
    // The libraries mark "b" for audio too; here it is the video rate only.
    OptionsEngine engine;
    engine.SetLibraryOption("ab", "224000");
    engine.SetLibraryOption("b", "6000000");
    EXPECT_EQ(engine.CodecTemplates[0]->bit_rate, 6000000);
    EXPECT_EQ(engine.CodecTemplates[1]->bit_rate, 224000);
    EXPECT_EQ(engine.CodecTemplates[2]->bit_rate, 6000000);

    AVCodecContext *audio = ff.avcodec_alloc_context3(ff.avcodec_find_encoder_by_name("mp2"));
    engine.ApplyRecordedOptions(audio, engine.CodecTemplates[1], AV_OPT_FLAG_AUDIO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    EXPECT_EQ(audio->bit_rate, 224000);
    ff.avcodec_free_context(&audio);
}

TEST(SetLibraryOption, InvalidValueOfAKnownOptionIsNeitherSetNorKept)
{
    OptionsEngine engine;
    EXPECT_FALSE(engine.SetLibraryOption("g", "many"));
    EXPECT_TRUE(engine.RecordedOptionNames.empty());
    EXPECT_TRUE(engine.KeptPrivateOptions().empty());
}

TEST(SetLibraryOption, LibraryDebugRaisesTheVerbosity)
{
    const int saved = ff.av_log_get_level();
    for (auto [name, value] : {std::pair{"debug", "pict"}, std::pair{"fdebug", "ts"}}) {
        OptionsEngine engine;
        EXPECT_TRUE(engine.SetLibraryOption(name, value)) << name;
        EXPECT_EQ(engine.Verbose, 2) << name;
        EXPECT_EQ(ff.av_log_get_level(), AV_LOG_DEBUG) << name;
        EXPECT_EQ(TLogDemand::Widest(), elDebug) << name;
        ff.av_log_set_level(saved);
    }
}

TEST(ApplyRecordedOptions, CopiesOnlyOptionsWithAllFlags)
{
    OptionsEngine engine;
    engine.ParseOptions("ab", "96000");
    engine.ParseOptions("ar", "22050");   // a table row: the engine's own setting, not recorded
    CodecContext encoder = EncoderContext("mp2");
    ASSERT_TRUE(encoder);
    engine.ApplyRecordedOptions(encoder.get(), engine.CodecTemplates[1],
                                AV_OPT_FLAG_AUDIO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    EXPECT_EQ(encoder->bit_rate, 96000);

    // "b" is no decoding option: a decoder context does not get it.
    CodecContext decoder(ff.avcodec_alloc_context3(ff.avcodec_find_decoder_by_name("mp2")));
    const int64_t defaultRate = decoder->bit_rate;
    engine.ApplyRecordedOptions(decoder.get(), engine.CodecTemplates[1],
                                AV_OPT_FLAG_AUDIO_PARAM | AV_OPT_FLAG_DECODING_PARAM);
    EXPECT_EQ(decoder->bit_rate, defaultRate);
}

TEST(ApplyRecordedOptions, FormatOptionsReachTheMuxer)
{
    OptionsEngine engine;
    engine.SetLibraryOption("packetsize", "2324");
    FormatContext muxer = MuxerContext("vcd");
    ASSERT_TRUE(muxer);
    engine.ApplyRecordedOptions(muxer.get(), engine.FormatTemplate, AV_OPT_FLAG_ENCODING_PARAM);
    EXPECT_EQ(muxer->packet_size, 2324u);
}

TEST(PrivateOptions, MuxRateReachesTheMpegMuxer)
{
    OptionsEngine engine;
    // No template has "muxrate": the pair is kept, and false says nothing has taken it yet.
    EXPECT_FALSE(engine.SetLibraryOption("muxrate", "1411200"));
    EXPECT_EQ(engine.KeptValue("muxrate"), "1411200");
    EXPECT_TRUE(engine.RecordedOptionNames.empty());

    FormatContext muxer = MuxerContext("vcd");
    ASSERT_TRUE(muxer);
    engine.ApplyRecordedOptions(muxer.get(), engine.FormatTemplate, AV_OPT_FLAG_ENCODING_PARAM);
    EXPECT_EQ(ChildInt(muxer.get(), "muxrate"), 1411200);
}

TEST(PrivateOptions, LaterValueReplacesTheKeptOne)
{
    OptionsEngine engine;
    engine.SetLibraryOption("muxrate", "1");
    engine.SetLibraryOption("muxrate", "10080000");
    ASSERT_EQ(engine.KeptPrivateOptions().size(), 1u);
    EXPECT_EQ(engine.KeptValue("muxrate"), "10080000");
}

TEST(PrivateOptions, PresetReachesTheX264EncoderOnly)
{
    CodecContext x264 = EncoderContext("libx264");
    if (!x264)
        GTEST_SKIP() << "libx264 is not installed";
    OptionsEngine engine;
    engine.ParseOptions("preset", "veryslow");
    engine.ApplyRecordedOptions(x264.get(), engine.CodecTemplates[0],
                                AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    uint8_t *preset = nullptr;
    ASSERT_GE(ff.av_opt_get(x264.get(), "preset", AV_OPT_SEARCH_CHILDREN, &preset), 0);
    EXPECT_STREQ(reinterpret_cast<char *>(preset), "veryslow");
    ff.av_free(preset);

    // Another encoder and a decoder have no such option and are left alone.
    CodecContext mpeg4 = EncoderContext("mpeg4");
    engine.ApplyRecordedOptions(mpeg4.get(), engine.CodecTemplates[0],
                                AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    CodecContext decoder(ff.avcodec_alloc_context3(ff.avcodec_find_decoder_by_name("h264")));
    engine.ApplyRecordedOptions(decoder.get(), engine.CodecTemplates[0],
                                AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_DECODING_PARAM);
    EXPECT_EQ(ff.av_opt_find(decoder.get(), "preset", nullptr, 0, AV_OPT_SEARCH_CHILDREN), nullptr);
}

TEST(PrivateOptions, JunkNamesAreIgnoredEverywhere)
{
    OptionsEngine engine;
    EXPECT_FALSE(engine.SetLibraryOption("nosuchoption", "1"));
    CodecContext encoder = EncoderContext("mpeg2video");
    FormatContext muxer = MuxerContext("dvd");
    ASSERT_TRUE(encoder && muxer);
    EXPECT_NO_THROW(engine.ApplyRecordedOptions(encoder.get(), engine.CodecTemplates[0], 17));
    EXPECT_NO_THROW(engine.ApplyRecordedOptions(muxer.get(), engine.FormatTemplate, 1));
    EXPECT_NO_THROW(engine.ApplyRecordedOptions(nullptr, engine.FormatTemplate, 1));
    EXPECT_EQ(ff.av_opt_find(muxer.get(), "nosuchoption", nullptr, 0, AV_OPT_SEARCH_CHILDREN), nullptr);
}

struct Lookup {
    const char *Name;
    AVMediaType Kind;
    bool Encoder;
    bool Found;
    AVCodecID Id;
    const char *Error;
};

TEST(LookupCodec, ResolvesNamesKindsAndAliases)
{
    const Lookup cases[] = {
        {"", AVMEDIA_TYPE_VIDEO, true, true, AV_CODEC_ID_NONE, ""},
        {nullptr, AVMEDIA_TYPE_AUDIO, false, true, AV_CODEC_ID_NONE, ""},
        {"mpeg4", AVMEDIA_TYPE_VIDEO, true, true, AV_CODEC_ID_MPEG4, ""},
        {"mp3", AVMEDIA_TYPE_AUDIO, false, true, AV_CODEC_ID_MP3, ""},
        {"libfaac", AVMEDIA_TYPE_AUDIO, true, true, AV_CODEC_ID_AAC, ""},
        {"libamr_nb", AVMEDIA_TYPE_AUDIO, true, true, AV_CODEC_ID_AMR_NB, ""},
        {"nosuch", AVMEDIA_TYPE_VIDEO, true, false, AV_CODEC_ID_NONE, "Unknown encoder 'nosuch'"},
        {"nosuch", AVMEDIA_TYPE_VIDEO, false, false, AV_CODEC_ID_NONE, "Unknown decoder 'nosuch'"},
        {"mp2", AVMEDIA_TYPE_VIDEO, true, false, AV_CODEC_ID_NONE, "Invalid encoder type 'mp2'"},
        {"h264", AVMEDIA_TYPE_AUDIO, false, false, AV_CODEC_ID_NONE, "Invalid decoder type 'h264'"},
    };
    for (const Lookup &c : cases) {
        OptionsEngine engine;
        AVCodecID id = AV_CODEC_ID_PROBE;
        EXPECT_EQ(engine.LookupCodec(c.Name, c.Kind, c.Encoder, id), c.Found) << (c.Name ? c.Name : "null");
        EXPECT_EQ(id, c.Found ? c.Id : AV_CODEC_ID_PROBE) << (c.Name ? c.Name : "null");
        EXPECT_EQ(engine.LastError, c.Error);
    }
}

TEST(LookupCodec, PrefersANonExperimentalEncoder)
{
    const AVCodec *libvorbis = ff.avcodec_find_encoder_by_name("libvorbis");
    if (!libvorbis)
        GTEST_SKIP() << "libvorbis is not installed";
    const AVCodec *native = ff.avcodec_find_encoder_by_name("vorbis");
    ASSERT_TRUE(native && (native->capabilities & AV_CODEC_CAP_EXPERIMENTAL));

    OptionsEngine engine;
    AVCodecID id = AV_CODEC_ID_NONE;
    const AVCodec *codec = nullptr;
    ASSERT_TRUE(engine.LookupCodec("vorbis", AVMEDIA_TYPE_AUDIO, true, id, codec));
    EXPECT_EQ(id, AV_CODEC_ID_VORBIS);
    EXPECT_STREQ(codec->name, "libvorbis");
    // Decoding keeps the named codec.
    ASSERT_TRUE(engine.LookupCodec("vorbis", AVMEDIA_TYPE_AUDIO, false, id, codec));
    EXPECT_STREQ(codec->name, "vorbis");
    // A stable encoder is kept as named.
    ASSERT_TRUE(engine.LookupCodec("mpeg2video", AVMEDIA_TYPE_VIDEO, true, id, codec));
    EXPECT_STREQ(codec->name, "mpeg2video");
}

} // namespace
