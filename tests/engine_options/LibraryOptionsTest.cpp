// The generic option path: templates, recorded names, private options that reach real
// contexts, and codec look-up.
#include <charconv>
#include <memory>
#include <optional>

#include "MediaLibraries.h"
#include "OptionsEngine.h"

namespace {

struct CodecContextDeleter {
    // avcodec_free_context takes the pointer's address and nulls only this local copy. The
    // unique_ptr has already given the pointer up by the time its deleter runs.
    void operator()(AVCodecContext *context) const { ff.avcodec_free_context(&context); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

struct FormatContextDeleter {
    // avformat_free_context takes the pointer itself, unlike the codec variant above.
    void operator()(AVFormatContext *context) const { ff.avformat_free_context(context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

CodecContext EncoderContext(const char *name)
{
    const AVCodec *codec = ff.avcodec_find_encoder_by_name(name);
    // Returns an empty handle when no encoder has that name, for example when libx264 is not built
    // in. Callers check it before use.
    return CodecContext(codec ? ff.avcodec_alloc_context3(codec) : nullptr);
}

FormatContext MuxerContext(const char *format)
{
    AVFormatContext *context = nullptr;
    // The return status is ignored, and context stays null on failure, which the callers'
    // ASSERT_TRUE(muxer) catches. The muxer is picked by the format name, and the file name is
    // never opened.
    ff.avformat_alloc_output_context2(&context, nullptr, format, "unused.out");
    return FormatContext(context);
}

int64_t ChildInt(void *object, const char *name)
{
    // -1 stays in value when the read fails. The EXPECT records that failure, with the option's
    // name attached.
    int64_t value = -1;
    // AV_OPT_SEARCH_CHILDREN reaches private options held by the context's child objects, such as
    // a muxer's "muxrate".
    EXPECT_GE(ff.av_opt_get_int(object, name, AV_OPT_SEARCH_CHILDREN, &value), 0) << name;
    return value;
}

TEST(SetLibraryOption, EmptyNameOrValueIsRefused)
{
    OptionsEngine engine;
    // Empty or blank names and values are refused before anything is stored. The two checks after
    // these calls prove that nothing was recorded or kept.
    EXPECT_FALSE(engine->SetLibraryOption("", "1"));
    EXPECT_FALSE(engine->SetLibraryOption("g", "  "));
    EXPECT_FALSE(engine->SetLibraryOption(" ", "1"));
    EXPECT_TRUE(engine.Library().Recorded().empty());
    EXPECT_TRUE(engine.Library().KeptPrivateOptions().empty());
}

TEST(SetLibraryOption, CodecOptionsReachTheTemplatesOfTheirKind)
{
    OptionsEngine engine;
    // The audio template never receives "g", so its gop_size serves as the untouched default for
    // comparison.
    const int defaultGop = engine.Library().CodecTemplate(AVMEDIA_TYPE_AUDIO)->gop_size;
    engine->ParseOptions("g", "25");
    // "g" is a video option: the video template and the mask-0 templates (data,
    // attachment) take it; audio and subtitle keep their default.
    EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->gop_size, 25);
    EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_DATA)->gop_size, 25);
    EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_ATTACHMENT)->gop_size, 25);
    EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_AUDIO)->gop_size, defaultGop);
    EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_SUBTITLE)->gop_size, defaultGop);
    // The option is recorded once, together with a bitmask of every template it reached.
    ASSERT_EQ(engine.Library().Recorded().size(), 1u);
    EXPECT_STREQ(engine.Library().Recorded()[0].Name, "g");
    using L = TLibraryOptions;
    EXPECT_EQ(engine.Library().Recorded()[0].Templates, L::CodecTemplateBit(AVMEDIA_TYPE_VIDEO) |
                                                            L::CodecTemplateBit(AVMEDIA_TYPE_DATA) |
                                                            L::CodecTemplateBit(AVMEDIA_TYPE_ATTACHMENT));
}

TEST(SetLibraryOption, WhereEachNameLands)
{
    struct Case {
        const char *Name;
        const char *Value;
        const char *Recorded;
        // Reads the template field or scaler setting that the option should have changed.
        std::function<int64_t(OptionsEngine &)> Setting;
        int64_t Expected;
    };
    const Case cases[] = {
        {"ab", "96000", "ab", [](OptionsEngine &e) { return e.Library().CodecTemplate(AVMEDIA_TYPE_AUDIO)->bit_rate; }, 96000},
        {"vb", "800000", "b", [](OptionsEngine &e) { return e.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->bit_rate; }, 800000},
        {"gop", "18", "g", [](OptionsEngine &e) { return e.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->gop_size; }, 18},
        {"maxrate", "9000000", "maxrate", [](OptionsEngine &e) { return e.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->rc_max_rate; }, 9000000},
        {"ar", "22050", "ar", [](OptionsEngine &e) { return e.Library().CodecTemplate(AVMEDIA_TYPE_AUDIO)->sample_rate; }, 22050},
        {"packetsize", "2324", "packetsize", [](OptionsEngine &e) { return e.Library().FormatTemplate()->packet_size; }, 2324},
        {"probesize", "4096", "probesize", [](OptionsEngine &e) { return e.Library().FormatTemplate()->probesize; }, 4096},
        {"sws_flags", "bilinear", "sws_flags",
         [](OptionsEngine &e) { return e.Library().ScalerFlags().value_or(-1); },
         SWS_BILINEAR},
    };
    for (const Case &c : cases) {
        // A fresh engine per case keeps Recorded at exactly one entry.
        OptionsEngine engine;
        EXPECT_TRUE(engine->SetLibraryOption(c.Name, c.Value)) << c.Name;
        EXPECT_EQ(c.Setting(engine), c.Expected) << c.Name;
        ASSERT_EQ(engine.Library().Recorded().size(), 1u) << c.Name;
        EXPECT_STREQ(engine.Library().Recorded()[0].Name, c.Recorded);
    }
    // Where the prefixed, format and scaler names went.
    const std::pair<const char *, unsigned> reached[] = {
        {"vb", TLibraryOptions::CodecTemplateBit(AVMEDIA_TYPE_VIDEO)},
        {"packetsize", TLibraryOptions::FormatTemplateBit},
        {"sws_flags", TLibraryOptions::ScalerTemplateBit},
    };
    for (const auto &[name, templates] : reached) {
        OptionsEngine engine;
        // The value does not affect which templates a name reaches. "2324" is simply a number
        // every non-scaler name here accepts.
        engine->SetLibraryOption(name, name == std::string("sws_flags") ? "bilinear" : "2324");
        ASSERT_EQ(engine.Library().Recorded().size(), 1u) << name;
        EXPECT_EQ(engine.Library().Recorded()[0].Templates, templates) << name;
    }
}

TEST(SetLibraryOption, BlanksAreNotRemovedFromNames)
{
    OptionsEngine engine;
    EXPECT_FALSE(engine->SetLibraryOption("g ", "30"));
    EXPECT_FALSE(engine->SetLibraryOption(" gop", "30"));
    // The names with blanks are unknown, so gop_size keeps 12, the video template's default as
    // this file sees it.
    EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->gop_size, 12);
    EXPECT_TRUE(engine.Library().Recorded().empty());
}

TEST(SetLibraryOption, IntegerFormReachesTheOptionAsANumber)
{
    OptionsEngine engine;
    // The int64_t overload sets the number directly, without going through text.
    EXPECT_TRUE(engine->SetLibraryOption("bufsize", int64_t{1835008}));
    EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->rc_buffer_size, 1835008);
    // Out of the option's range, a number is refused as its text is.
    EXPECT_FALSE(engine->SetLibraryOption("g", int64_t{1} << 40));
    EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->gop_size, 12);
    // A refused value of a known option is not kept as a private option either.
    EXPECT_TRUE(engine.Library().KeptPrivateOptions().empty());
}

TEST(SetLibraryOption, RepeatedNamesAreRecordedOnce)
{
    OptionsEngine engine;
    engine->SetLibraryOption("vb", "64000");
    engine->SetLibraryOption("b", "64000");
    engine->SetLibraryOption("g", "1");
    engine->SetLibraryOption("g", "2");
    // "vb" and "b" end up as the single entry "b", and the two "g" calls as one "g", so two
    // entries remain.
    EXPECT_EQ(engine.Library().Recorded().size(), 2u);
}

TEST(SetLibraryOption, VideoBitRateLeavesTheAudioRateAlone)
{
    // The libraries mark "b" for audio too; here it is the video rate only.
    OptionsEngine engine;
    engine->SetLibraryOption("ab", "224000");
    engine->SetLibraryOption("b", "6000000");
    EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_VIDEO)->bit_rate, 6000000);
    EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_AUDIO)->bit_rate, 224000);
    // The data template takes the video rate, just as mask-0 templates took "g" earlier.
    EXPECT_EQ(engine.Library().CodecTemplate(AVMEDIA_TYPE_DATA)->bit_rate, 6000000);

    AVCodecContext *audio = ff.avcodec_alloc_context3(ff.avcodec_find_encoder_by_name("mp2"));
    // Only the audio template's value reaches an audio encoder, so the mp2 context gets 224000 and
    // not 6000000.
    engine.Library().ApplyTo(audio, AVMEDIA_TYPE_AUDIO, AV_OPT_FLAG_AUDIO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    EXPECT_EQ(audio->bit_rate, 224000);
    ff.avcodec_free_context(&audio);
}

TEST(SetLibraryOption, InvalidValueOfAKnownOptionIsNeitherSetNorKept)
{
    OptionsEngine engine;
    EXPECT_FALSE(engine->SetLibraryOption("g", "many"));
    EXPECT_TRUE(engine.Library().Recorded().empty());
    EXPECT_TRUE(engine.Library().KeptPrivateOptions().empty());
}

TEST(SetLibraryOption, LibraryDebugRaisesTheVerbosity)
{
    // The library's log level is process-wide, so it is saved here and put back after each case.
    const int saved = ff.av_log_get_level();
    for (auto [name, value] : {std::pair{"debug", "pict"}, std::pair{"fdebug", "ts"}}) {
        OptionsEngine engine;
        EXPECT_TRUE(engine->SetLibraryOption(name, value)) << name;
        // Either debug option raises Verbose to 2, the library level to AV_LOG_DEBUG, and the
        // widest log demand to elDebug.
        EXPECT_EQ(engine->Verbose, 2) << name;
        EXPECT_EQ(ff.av_log_get_level(), AV_LOG_DEBUG) << name;
        EXPECT_EQ(TLogDemand::Widest(), elDebug) << name;
        ff.av_log_set_level(saved);
    }
}

TEST(ApplyTo, CopiesOnlyOptionsWithAllFlags)
{
    OptionsEngine engine;
    engine->ParseOptions("ab", "96000");
    engine->ParseOptions("ar", "22050");   // a table row: the engine's own setting, not recorded
    CodecContext encoder = EncoderContext("mp2");
    ASSERT_TRUE(encoder);
    // The flags ask for audio encoding options, so the recorded "ab" (stored as the audio bit
    // rate) is copied into the mp2 encoder.
    engine.Library().ApplyTo(encoder.get(), AVMEDIA_TYPE_AUDIO, AV_OPT_FLAG_AUDIO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    EXPECT_EQ(encoder->bit_rate, 96000);

    // "b" is no decoding option: a decoder context does not get it.
    CodecContext decoder(ff.avcodec_alloc_context3(ff.avcodec_find_decoder_by_name("mp2")));
    // The decoder's own default is read first, so the check below does not depend on what that
    // default is.
    const int64_t defaultRate = decoder->bit_rate;
    engine.Library().ApplyTo(decoder.get(), AVMEDIA_TYPE_AUDIO, AV_OPT_FLAG_AUDIO_PARAM | AV_OPT_FLAG_DECODING_PARAM);
    EXPECT_EQ(decoder->bit_rate, defaultRate);
}

TEST(ApplyTo, FormatOptionsReachTheMuxer)
{
    OptionsEngine engine;
    engine->SetLibraryOption("packetsize", "2324");
    FormatContext muxer = MuxerContext("vcd");
    ASSERT_TRUE(muxer);
    engine.Library().ApplyTo(muxer.get(), AV_OPT_FLAG_ENCODING_PARAM);
    // The comparison is with 2324u because packet_size is unsigned.
    EXPECT_EQ(muxer->packet_size, 2324u);
}

TEST(PrivateOptions, MuxRateReachesTheMpegMuxer)
{
    OptionsEngine engine;
    // No template has "muxrate": the pair is kept, and false says nothing has taken it yet.
    EXPECT_FALSE(engine->SetLibraryOption("muxrate", "1411200"));
    // KeptValue returns the text as it was given, before any context has parsed it.
    EXPECT_EQ(engine.KeptValue("muxrate"), "1411200");
    EXPECT_TRUE(engine.Library().Recorded().empty());

    FormatContext muxer = MuxerContext("vcd");
    ASSERT_TRUE(muxer);
    engine.Library().ApplyTo(muxer.get(), AV_OPT_FLAG_ENCODING_PARAM);
    // The kept pair is set on the vcd muxer's private options and read back through the child
    // search.
    EXPECT_EQ(ChildInt(muxer.get(), "muxrate"), 1411200);
}

TEST(PrivateOptions, LaterValueReplacesTheKeptOne)
{
    OptionsEngine engine;
    engine->SetLibraryOption("muxrate", "1");
    engine->SetLibraryOption("muxrate", "10080000");
    // Kept options are keyed by name, so a second value replaces the first instead of adding an
    // entry.
    ASSERT_EQ(engine.Library().KeptPrivateOptions().size(), 1u);
    EXPECT_EQ(engine.KeptValue("muxrate"), "10080000");
}

TEST(PrivateOptions, PresetReachesTheX264EncoderOnly)
{
    CodecContext x264 = EncoderContext("libx264");
    // The test is skipped rather than failed when the build has no libx264 encoder.
    if (!x264)
        GTEST_SKIP() << "libx264 is not installed";
    OptionsEngine engine;
    engine->ParseOptions("preset", "veryslow");
    engine.Library().ApplyTo(x264.get(), AVMEDIA_TYPE_VIDEO, AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    uint8_t *preset = nullptr;
    // av_opt_get allocates the returned string, and it is freed with av_free once compared.
    ASSERT_GE(ff.av_opt_get(x264.get(), "preset", AV_OPT_SEARCH_CHILDREN, &preset), 0);
    EXPECT_STREQ(reinterpret_cast<char *>(preset), "veryslow");
    ff.av_free(preset);

    // Another encoder and a decoder have no such option and are left alone.
    CodecContext mpeg4 = EncoderContext("mpeg4");
    engine.Library().ApplyTo(mpeg4.get(), AVMEDIA_TYPE_VIDEO, AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    CodecContext decoder(ff.avcodec_alloc_context3(ff.avcodec_find_decoder_by_name("h264")));
    engine.Library().ApplyTo(decoder.get(), AVMEDIA_TYPE_VIDEO, AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_DECODING_PARAM);
    // Only the decoder is checked for having no "preset". For mpeg4, the call above just has to
    // complete.
    EXPECT_EQ(ff.av_opt_find(decoder.get(), "preset", nullptr, 0, AV_OPT_SEARCH_CHILDREN), nullptr);
}

TEST(PrivateOptions, JunkNamesAreIgnoredEverywhere)
{
    OptionsEngine engine;
    EXPECT_FALSE(engine->SetLibraryOption("nosuchoption", "1"));
    CodecContext encoder = EncoderContext("mpeg2video");
    FormatContext muxer = MuxerContext("dvd");
    ASSERT_TRUE(encoder && muxer);
    // Flag masks other than the usual ones, and a null format context, must all pass through
    // ApplyTo without throwing.
    EXPECT_NO_THROW(engine.Library().ApplyTo(encoder.get(), AVMEDIA_TYPE_VIDEO, 17));
    EXPECT_NO_THROW(engine.Library().ApplyTo(muxer.get(), 1));
    EXPECT_NO_THROW(engine.Library().ApplyTo(nullptr, 1));
    EXPECT_EQ(ff.av_opt_find(muxer.get(), "nosuchoption", nullptr, 0, AV_OPT_SEARCH_CHILDREN), nullptr);
}

// What a real context holds in an option, read in the type it is stored in (a real
// number with all its digits), so that two contexts can be compared.
std::string Reading(void *object, const char *name)
{
    // An unknown name returns a fixed marker instead of failing, so two contexts that both lack
    // the option still compare equal.
    const AVOption *option = ff.av_opt_find(object, name, nullptr, 0, AV_OPT_SEARCH_CHILDREN);
    if (!option)
        return "(no such option)";
    switch (option->type) {
    case AV_OPT_TYPE_FLOAT:
    case AV_OPT_TYPE_DOUBLE: {
        double value = 0;
        EXPECT_GE(ff.av_opt_get_double(object, name, AV_OPT_SEARCH_CHILDREN, &value), 0) << name;
        char text[64];
        // std::to_chars writes the shortest text that reads back as the same double. So 0.0000001
        // survives, where six fixed decimals would turn it into 0.
        return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    case AV_OPT_TYPE_RATIONAL: {
        AVRational value{0, 0};
        EXPECT_GE(ff.av_opt_get_q(object, name, AV_OPT_SEARCH_CHILDREN, &value), 0) << name;
        // A rational is read as num/den without reduction, so 16/15 and 32/30 would read
        // differently.
        return std::to_string(value.num) + "/" + std::to_string(value.den);
    }
    default: {
        uint8_t *text = nullptr;
        EXPECT_GE(ff.av_opt_get(object, name, AV_OPT_SEARCH_CHILDREN, &text), 0) << name;
        // The text is copied before av_free releases it. A null result reads as "(null)".
        std::string value = text ? reinterpret_cast<char *>(text) : "(null)";
        ff.av_free(text);
        return value;
    }
    }
}

// A real context of one kind, freed with the test.
struct RealContext {
    CodecContext Codec;
    FormatContext Format;
    // Returns the codec context when there is one, otherwise the format context. That can be null
    // if creating the context failed.
    void *Object() const { return Codec ? static_cast<void *>(Codec.get()) : static_cast<void *>(Format.get()); }
    void Take(const TLibraryOptions &library, AVMediaType kind, int flags) const
    {
        // Codec contexts are filtered by media kind as well as flags. Format contexts only by
        // flags, so kind is unused for the muxer.
        if (Codec)
            library.ApplyTo(Codec.get(), kind, flags);
        else
            library.ApplyTo(Format.get(), flags);
    }
};

enum class Target { VideoEncoder, VideoDecoder, HlsMuxer };

RealContext MakeContext(Target target)
{
    switch (target) {
    // An mpeg2video encoder, an h264 decoder and an hls muxer cover codec options, decoder-only
    // options and a muxer's private options.
    case Target::VideoEncoder: return {EncoderContext("mpeg2video"), nullptr};
    case Target::VideoDecoder:
        return {CodecContext(ff.avcodec_alloc_context3(ff.avcodec_find_decoder_by_name("h264"))), nullptr};
    case Target::HlsMuxer: return {nullptr, MuxerContext("hls")};
    }
    // Reached only for a value outside the three targets, and gives an empty context.
    return {};
}

// Every option name that the libraries know reaches a real context with the value its
// text gives when set there directly, whether the engine was given the text or the
// number: the number is no longer written out and parsed, nor copied as text (which
// kept six decimals of a real number).
TEST(SetLibraryOption, TextAndNumberReachTheContextAsTheTextWould)
{
    struct Case {
        const char *Kind;          // the option's type, for the reader
        const char *Name;          // as the engine is given it
        const char *LibraryName;   // as the context has it
        const char *Text;
        std::optional<TLibraryOptions::TValue> Number;   // the same value as a number
        Target Context;
        // false also means SetLibraryOption is expected to return false, even though the value is
        // still applied later.
        bool TemplateTakes;        // false: no template has it, it is kept for the contexts
    };
    const int encoding = AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM;
    const Case cases[] = {
        {"integer", "gop", "g", "18", int64_t{18}, Target::VideoEncoder, true},
        {"64-bit integer", "vb", "b", "800000", int64_t{800000}, Target::VideoEncoder, true},
        {"flags, top bit too", "flags", "flags", "+cgop+qscale",
         int64_t{static_cast<uint32_t>(AV_CODEC_FLAG_CLOSED_GOP | AV_CODEC_FLAG_QSCALE)}, Target::VideoEncoder, true},
        {"named constant", "mbd", "mbd", "rd", int64_t{FF_MB_DECISION_RD}, Target::VideoEncoder, true},
        {"real", "qcomp", "qcomp", "0.6", 0.6, Target::VideoEncoder, true},
        {"real beyond six decimals", "qcomp", "qcomp", "0.0000001", 0.0000001, Target::VideoEncoder, true},
        {"rational", "aspect", "aspect", "16/15", AVRational{16, 15}, Target::VideoEncoder, true},
        {"text", "codec_whitelist", "codec_whitelist", "h264,mpeg4", std::nullopt, Target::VideoDecoder, true},
        {"encoder's own boolean", "scan_offset", "scan_offset", "1", int64_t{1}, Target::VideoEncoder, false},
        {"muxer's own duration (seconds)", "hls_time", "hls_time", "4", int64_t{4}, Target::HlsMuxer, false},
        {"muxer's own text", "hls_segment_filename", "hls_segment_filename", "part%d.ts", std::nullopt,
         Target::HlsMuxer, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + ": " + c.Name);
        // The flags match the target: encoding alone for the muxer, video decoding for the
        // decoder, and video encoding otherwise.
        const int flags = c.Context == Target::HlsMuxer      ? AV_OPT_FLAG_ENCODING_PARAM
                          : c.Context == Target::VideoDecoder ? AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_DECODING_PARAM
                                                              : encoding;
        RealContext direct = MakeContext(c.Context);
        ASSERT_TRUE(direct.Object());
        // Setting the text directly on a fresh context of the same kind yields the reference
        // reading that every engine path must match.
        ASSERT_GE(ff.av_opt_set(direct.Object(), c.LibraryName, c.Text, AV_OPT_SEARCH_CHILDREN), 0);
        const std::string expected = Reading(direct.Object(), c.LibraryName);

        // The text form is always tried, and the number form only when the row has one.
        std::vector<TLibraryOptions::TValue> given{std::string(c.Text)};
        if (c.Number)
            given.push_back(*c.Number);
        for (const TLibraryOptions::TValue &value : given) {
            // The label treats alternative 3 of TValue as text, which is the alternative the
            // std::string entry above holds.
            SCOPED_TRACE(value.index() == 3 ? "as text" : "as a number");
            OptionsEngine engine;
            // SetLibraryOption returns true only when a template took the option. Private-only
            // names return false but are still kept for later contexts.
            EXPECT_EQ(engine->SetLibraryOption(c.Name, value), c.TemplateTakes);
            RealContext context = MakeContext(c.Context);
            // Every case passes AVMEDIA_TYPE_VIDEO. For the muxer, Take ignores it.
            context.Take(engine.Library(), AVMEDIA_TYPE_VIDEO, flags);
            EXPECT_EQ(Reading(context.Object(), c.LibraryName), expected);
        }
    }

    // A name that nothing has is kept, taken by no context, and breaks none.
    OptionsEngine engine;
    EXPECT_FALSE(engine->SetLibraryOption("nosuchoption", int64_t{3}));
    ASSERT_EQ(engine.Library().KeptPrivateOptions().size(), 1u);
    RealContext encoder = MakeContext(Target::VideoEncoder);
    // "g" is read before and after, to show the kept junk name changed nothing that was there.
    const std::string gop = Reading(encoder.Object(), "g");
    encoder.Take(engine.Library(), AVMEDIA_TYPE_VIDEO, encoding);
    EXPECT_EQ(Reading(encoder.Object(), "g"), gop);
    EXPECT_EQ(ff.av_opt_find(encoder.Object(), "nosuchoption", nullptr, 0, AV_OPT_SEARCH_CHILDREN), nullptr);
}

struct Lookup {
    const char *Name;
    AVMediaType Kind;
    bool Encoder;
    AVCodecID Id;
    // An empty string means the look-up must succeed without an error.
    const char *Error;   // empty: found
};

TEST(NamedCodec, ResolvesNamesKindsAndAliases)
{
    const Lookup cases[] = {
        {"", AVMEDIA_TYPE_VIDEO, true, AV_CODEC_ID_NONE, ""},
        {nullptr, AVMEDIA_TYPE_AUDIO, false, AV_CODEC_ID_NONE, ""},
        {"mpeg4", AVMEDIA_TYPE_VIDEO, true, AV_CODEC_ID_MPEG4, ""},
        {"mp3", AVMEDIA_TYPE_AUDIO, false, AV_CODEC_ID_MP3, ""},
        {"libfaac", AVMEDIA_TYPE_AUDIO, true, AV_CODEC_ID_AAC, ""},
        {"libamr_nb", AVMEDIA_TYPE_AUDIO, true, AV_CODEC_ID_AMR_NB, ""},
        {"nosuch", AVMEDIA_TYPE_VIDEO, true, AV_CODEC_ID_NONE, "Unknown encoder 'nosuch'"},
        {"nosuch", AVMEDIA_TYPE_VIDEO, false, AV_CODEC_ID_NONE, "Unknown decoder 'nosuch'"},
        {"mp2", AVMEDIA_TYPE_VIDEO, true, AV_CODEC_ID_NONE, "Invalid encoder type 'mp2'"},
        {"h264", AVMEDIA_TYPE_AUDIO, false, AV_CODEC_ID_NONE, "Invalid decoder type 'h264'"},
    };
    for (const Lookup &c : cases) {
        // A null name is printed as "null", because streaming a null const char* is not allowed.
        const char *name = c.Name ? c.Name : "null";
        // AV_CODEC_ID_PROBE marks "not assigned". When the call throws, id keeps it, and the check
        // below requires exactly that.
        AVCodecID id = AV_CODEC_ID_PROBE;
        EXPECT_EQ(MessageOf<TranscodeException>([&] { id = TCustomTranscoder::NamedCodecId(c.Name, c.Kind, c.Encoder); }),
                  c.Error)
            << name;
        // An empty or null name gives AV_CODEC_ID_NONE with no error. Names of the wrong kind
        // throw "Invalid ... type".
        EXPECT_EQ(id, *c.Error ? AV_CODEC_ID_PROBE : c.Id) << name;
    }
}

TEST(NamedCodec, PrefersANonExperimentalEncoder)
{
    const AVCodec *libvorbis = ff.avcodec_find_encoder_by_name("libvorbis");
    if (!libvorbis)
        GTEST_SKIP() << "libvorbis is not installed";
    const AVCodec *native = ff.avcodec_find_encoder_by_name("vorbis");
    // The native vorbis encoder must be experimental, or preferring libvorbis would prove nothing.
    ASSERT_TRUE(native && (native->capabilities & AV_CODEC_CAP_EXPERIMENTAL));

    // Asking to encode with "vorbis" yields the non-experimental libvorbis for the same codec id.
    const AVCodec *codec = TCustomTranscoder::NamedCodec("vorbis", AVMEDIA_TYPE_AUDIO, true);
    EXPECT_EQ(codec->id, AV_CODEC_ID_VORBIS);
    EXPECT_STREQ(codec->name, "libvorbis");
    // Decoding keeps the named codec.
    EXPECT_STREQ(TCustomTranscoder::NamedCodec("vorbis", AVMEDIA_TYPE_AUDIO, false)->name, "vorbis");
    // A stable encoder is kept as named.
    EXPECT_STREQ(TCustomTranscoder::NamedCodec("mpeg2video", AVMEDIA_TYPE_VIDEO, true)->name, "mpeg2video");
}

} // namespace
