// Translation of the task option records into engine settings: order, guards, the
// always-applied fields, timestamps, targets, hooks and hook ranges.
#include <ctime>

#include "ComponentTestSupport.h"
#include "TaskOptionsApply.h"

namespace component_tests {
namespace {

// An integer option of the engine's codec template of a stream kind.
int64_t TemplateInt(const TCustomTranscoder &Engine, int Kind, const char *Name)
{
    // Kind goes straight into AVMediaType, so 0 reads the video template and 1 the audio template.
    // The value is -1 when the template has no such option.
    return Engine.LibraryOptions().CodecInt(static_cast<AVMediaType>(Kind), Name).value_or(-1);
}

class TaskOptionsApplyTest : public ::testing::Test {
protected:
    // The log hook is set after InitEngine, and both option records are reset. Each test therefore
    // starts from a known record and sees every line the engine logs.
    void SetUp() override
    {
        Engine.InitEngine();
        Engine.LogHook = [this](TCustomTranscoder *, int, const std::string &Text) { Logged.push_back(Text); };
        ResetOutputOptions(Output);
        ResetInputOptions(Input);
    }

    // Returns the message of the exception thrown while applying the fixture's output record, or
    // an empty string when the apply succeeds.
    std::string OutputError()
    {
        try {
            ApplyOutputOptions(Engine, Output);
        } catch (const std::exception &error) {
            return error.what();
        }
        return "";
    }

    TCustomTranscoder Engine;
    TOutputOptions Output;
    TInputOptions Input;
    // Every text passed to the engine's log hook, in order. A test that expects no warnings checks
    // that this is empty.
    std::vector<std::string> Logged;
};

// The option text sets each of these fields first. Applying a freshly reset record then shows
// which fields it always overwrites and which it leaves as the text put them.
TEST_F(TaskOptionsApplyTest, FreshOutputRecordAppliesOnlyTheAlwaysAppliedFields)
{
    // Settings a fresh record must not touch, given first through the option text path.
    const char *given = "vsync=2\nasync=1\nalang=eng\nslang=fre\ncopyts=1\nvol=100\nac=1\nar=22050\n"
                        "s=320x240\nr=15\nmuxdelay=0.2\nt=5\ntitle=kept\npadcolor=255";
    ReadOptionText(Engine, given);
    int32_t padColor[3];
    // The pad colour is copied before the apply, so it can be compared element by element
    // afterwards.
    std::copy(std::begin(Engine.PadColor), std::end(Engine.PadColor), padColor);

    ApplyOutputOptions(Engine, Output);

    // These six expectations are the always-applied fields: the values given as text (vsync=2,
    // async=1, the languages, copyts=1) are replaced by the record's defaults.
    EXPECT_EQ(Engine.VideoSyncMethod, -1);
    EXPECT_EQ(Engine.AudioSyncMethod, 0);
    EXPECT_EQ(Engine.AudioLanguage, "");
    EXPECT_EQ(Engine.SubtitleLanguage, "");
    EXPECT_EQ(Engine.CopyTs, 0);
    // From here to the title, each value still equals what the text gave. An unset record field
    // leaves the text's setting alone.
    EXPECT_EQ(Engine.AudioVolume, 100);
    EXPECT_EQ(Engine.AudioChannels, 1);
    EXPECT_EQ(Engine.AudioSampleRate, 22050);
    EXPECT_EQ(Engine.FrameWidth, 320);
    EXPECT_EQ(Engine.FrameHeight, 240);
    // The rate text "15" is checked as a quotient, so any fraction equal to 15 passes.
    EXPECT_EQ(Engine.FrameRate.num * 1.0 / Engine.FrameRate.den, 15.0);
    EXPECT_FLOAT_EQ(Engine.MuxMaxDelay, 0.2f);
    // The text's t=5 seconds is held in microseconds: 5 × 1,000,000.
    EXPECT_EQ(Engine.RecordingTime, 5000000);
    EXPECT_EQ(Engine.StrTitle, "kept");
    EXPECT_EQ(Engine.RecordingTimestamp, 0);
    EXPECT_EQ(Engine.OutputFormat, nullptr);
    EXPECT_EQ(Engine.VideoCodecName, nullptr);
    EXPECT_EQ(Engine.AudioDisable, 0);
    EXPECT_EQ(Engine.VideoDisable, 0);
    EXPECT_TRUE(std::equal(std::begin(padColor), std::end(padColor), Engine.PadColor));
    EXPECT_FALSE(Engine.CustomFrameHook);
    EXPECT_FALSE(Engine.BeforeFrameHook);
    EXPECT_TRUE(Engine.HookRanges.empty());
}

TEST_F(TaskOptionsApplyTest, FieldsAppliedAfterTheOptionText)
{
    // The text uses CRLF line endings, so the option text must accept them.
    Output.ExtraOptions = "vsync=2\r\nab=64000\r\nac=6\r\n";
    Output.AudioBitrate = 128000;
    ApplyOutputOptions(Engine, Output);
    EXPECT_EQ(Engine.VideoSyncMethod, -1);            // always applied
    // The text gave ab=64000 and the record gives 128000. The record's value lands in the audio
    // codec template because record fields are applied after the text.
    EXPECT_EQ(TemplateInt(Engine, 1, "b"), 128000);    // set, so it wins
    EXPECT_EQ(Engine.AudioChannels, 6);               // unset, so the text stands
}

TEST_F(TaskOptionsApplyTest, LowAudioBitrateIsPassedOnWithoutTheWarning)
{
    Output.AudioBitrate = 96;
    ApplyOutputOptions(Engine, Output);
    EXPECT_EQ(TemplateInt(Engine, 1, "b"), 96);
    // Logged.front() is only evaluated when the expectation fails, that is when the log is not
    // empty.
    EXPECT_TRUE(Logged.empty()) << Logged.front();
}

TEST_F(TaskOptionsApplyTest, SetFieldsReachTheirSettings)
{
    Output.FileFormat = "avi";
    Output.MuxPreload = 0.25f;
    Output.AudioCodec = "mp2";
    Output.DisableAudio = true;
    Output.AudioVolume = 0;
    Output.AudioLanguage = "ger";
    Output.AudioSyncMethod = 1;
    Output.AudioTag = "abcd";
    Output.VideoCodec = "mpeg4";
    Output.FrameSize = {640, 480};
    Output.CropTop = 16;
    Output.PadLeft = 8;
    Output.PadColor = 255;
    Output.GroupOfPictures = 12;
    Output.VideoBitrate = 800000;
    Output.VideoSyncMethod = 1;
    Output.DisableSubtitle = true;
    Output.KeepAllTracks = true;
    // The picked audio tracks list index 2 with no language and index 0 with "eng". The engine
    // must receive this same list unchanged.
    Output.AudioTracks = {TTrackChoiceMode::Picked, {{2, ""}, {0, "eng"}}};
    Output.SubtitleTracks.Mode = TTrackChoiceMode::None;
    Output.BurnSubtitle = TTrackPick{0, "fra"};
    Output.CopyTimestamps = true;
    Output.RecordingTime = 10800000;
    Output.Year = 2009;
    Output.Track = 3;
    Output.Album = "An album";
    Output.Genre = "Rock";
    ApplyOutputOptions(Engine, Output);

    ASSERT_NE(Engine.OutputFormat, nullptr);
    EXPECT_STREQ(Engine.OutputFormat->name, "avi");
    EXPECT_FLOAT_EQ(Engine.MuxPreload, 0.25f);
    EXPECT_STREQ(Engine.AudioCodecName, "mp2");
    EXPECT_EQ(Engine.AudioDisable, 1);
    EXPECT_EQ(Engine.AudioVolume, 0);
    EXPECT_EQ(Engine.AudioLanguage, "ger");
    EXPECT_EQ(Engine.AudioSyncMethod, 1);
    // The four characters of the tag are packed with the first one in the lowest byte.
    EXPECT_EQ(Engine.AudioCodecTag, 'a' | 'b' << 8 | 'c' << 16 | 'd' << 24);
    EXPECT_STREQ(Engine.VideoCodecName, "mpeg4");
    // The height is 464 because the 16-line top crop is subtracted from the requested 480.
    EXPECT_EQ(Engine.FrameHeight, 464);
    EXPECT_EQ(Engine.FrameTopBand, 16);
    EXPECT_EQ(Engine.FramePadLeft, 8);
    // The single PadColor integer reaches the engine as three separate components. These are the
    // values the engine is expected to hold.
    EXPECT_EQ(Engine.PadColor[0], 76);
    EXPECT_EQ(Engine.PadColor[1], 85);
    EXPECT_EQ(Engine.PadColor[2], 255);
    EXPECT_EQ(TemplateInt(Engine, 0, "g"), 12);
    EXPECT_EQ(TemplateInt(Engine, 0, "b"), 800000);
    EXPECT_EQ(Engine.VideoSyncMethod, 1);
    EXPECT_EQ(Engine.SubtitleDisable, 1);
    EXPECT_TRUE(Engine.KeepAllTracks);
    EXPECT_TRUE(Engine.AudioTracks == Output.AudioTracks) << "the choice arrives as typed, not as text";
    EXPECT_EQ(Engine.SubtitleTracks.Mode, TTrackChoiceMode::None);
    ASSERT_TRUE(Engine.BurnSubtitle.has_value());
    EXPECT_EQ(Engine.BurnSubtitle->Language, "fra");
    EXPECT_EQ(Engine.CopyTs, 1);
    // RecordingTime is given in milliseconds and is stored in microseconds: 10,800,000 ms gives
    // 10,800,000,000 µs. TotalDuration keeps the millisecond value.
    EXPECT_EQ(Engine.RecordingTime, 10800000000LL);
    EXPECT_EQ(Engine.TotalDuration, 10800000);
    EXPECT_EQ(Engine.Year, 2009);
    EXPECT_EQ(Engine.Track, 3);
    EXPECT_EQ(Engine.StrAlbum, "An album");
    EXPECT_EQ(Engine.StrGenre, "Rock");
}

// Each case sets one field that fails validation, plus a VideoSyncMethod of 2, which is applied in
// a later step. The exception text must match exactly, and the sync method must still be -1, which
// shows that nothing after the failing step ran.
TEST_F(TaskOptionsApplyTest, FirstFailingStepStopsTheTranslation)
{
    struct Case {
        void (*Set)(TOutputOptions &);
        const char *Message;
    };
    const Case cases[] = {
        {[](TOutputOptions &o) { o.CropTop = 8; }, "Vertical crop dimensions are outside the range of the original image.\nRemember to crop first and scale second."},
        {[](TOutputOptions &o) { o.FrameSize = {641, 480}; }, "Frame size must be a multiple of 2"},
        {[](TOutputOptions &o) { o.FrameSize = {640, 0}; }, "Incorrect frame size"},
        {[](TOutputOptions &o) { o.FrameRate = {25, 0}; }, "Incorrect frame rate"},
        {[](TOutputOptions &o) { o.FrameRate = {-25, 1}; }, "Incorrect frame rate"},
        {[](TOutputOptions &o) { o.FrameAspectRatio = {4, 0}; }, "Incorrect aspect ratio specification."},
        {[](TOutputOptions &o) { o.FrameAspectRatio = {-4, 3}; }, "Incorrect aspect ratio specification."},
        {[](TOutputOptions &o) { o.FileFormat = "no-such-format"; }, "Unknown output format: no-such-format"},
    };
    for (const Case &c : cases) {
        // A fresh engine and a default record for each case, so one case's partial apply cannot
        // affect the next case.
        TCustomTranscoder engine;
        engine.InitEngine();
        TOutputOptions options;
        c.Set(options);
        options.VideoSyncMethod = 2;   // a later step
        try {
            ApplyOutputOptions(engine, options);
            // Reached only when the apply did not throw.
            ADD_FAILURE() << "no exception for " << c.Message;
        } catch (const std::exception &error) {
            EXPECT_EQ(std::string(error.what()), c.Message);
        }
        EXPECT_EQ(engine.VideoSyncMethod, -1) << c.Message;
    }
}

// The records' size and rate are numbers; the texts that lists and files give are read
// into them at the edge. A rate read there must be the very fraction the libraries read
// from the same text (the option "r" of a typed-in value), or outputs would differ.
TEST_F(TaskOptionsApplyTest, RatesReadAtTheEdgeAreTheLibrariesOwn)
{
    // Every text is read both by ReadFrameRate and by av_parse_video_rate. Numerator and
    // denominator must match one for one, not just the quotient.
    for (const char *text : {"25", "15.0", "14.985", "23.975", "23.976", "29.97", "59.94", "8", "11", "60",
                             "30000/1001", "24000/1001", "60000/1001", "0.5"}) {
        SCOPED_TRACE(text);
        TFrameRate rate;
        ASSERT_TRUE(ReadFrameRate(text, rate));
        // The libraries' result starts as {0, 0} so that a call which writes nothing cannot match.
        AVRational libraries{0, 0};
        ASSERT_GE(ff.av_parse_video_rate(&libraries, text), 0);
        EXPECT_EQ(rate.Num, libraries.num);
        EXPECT_EQ(rate.Den, libraries.den);
    }
    // Rejected inputs include empty, zero, negative, a zero denominator, a bare trailing or
    // leading dot, excess precision, a comma decimal and trailing words.
    for (const char *text : {"", "0", "-25", "abc", "25/0", "2.", ".5", "1.0000001", "29,97", "25 fps"}) {
        TFrameRate rate;
        EXPECT_FALSE(ReadFrameRate(text, rate)) << text;
    }
    TFrameSize size;
    // Spaces around the whole text and around the 'x' are accepted.
    EXPECT_TRUE(ReadFrameSize(" 640 x 480 ", size));
    EXPECT_EQ(size, (TFrameSize{640, 480}));
    // A missing side, a zero or negative side, words and a side too large to hold are all
    // rejected.
    for (const char *text : {"", "640", "640x", "x480", "0x480", "640x-2", "vga", "99999999999x2"})
        EXPECT_FALSE(ReadFrameSize(text, size)) << text;
    // An empty size writes no text. A rate with denominator 1 is written as a whole number; any
    // other rate is written as num/den.
    EXPECT_EQ(FrameSizeText(TFrameSize{}), "");
    EXPECT_EQ(FrameRateText(TFrameRate{30000, 1001}), "30000/1001");
    EXPECT_EQ(FrameRateText(TFrameRate{25, 1}), "25");
}

// The record's shape is a fraction; the engine holds what the text "num:den" of the
// same fraction gives, so a shape handed over as numbers writes the same output.
TEST_F(TaskOptionsApplyTest, AspectAsNumbersIsTheAspectTextsValue)
{
    for (const TAspectRatio aspect : {TAspectRatio{4, 3}, TAspectRatio{16, 9}, TAspectRatio{5, 4},
                                      TAspectRatio{1920, 1080}, TAspectRatio{160, 120}}) {
        const std::string text = std::to_string(aspect.Num) + ":" + std::to_string(aspect.Den);
        SCOPED_TRACE(text);
        // One engine gets the aspect through the record and the other through the text "num:den".
        // Both must end up with the same float, and it must be positive.
        TCustomTranscoder typed, parsed;
        typed.InitEngine();
        parsed.InitEngine();
        TOutputOptions options;
        options.FrameAspectRatio = aspect;
        ApplyOutputOptions(typed, options);
        parsed.ParseOptions("aspect", text);
        EXPECT_EQ(typed.FrameAspectRatio, parsed.FrameAspectRatio);
        EXPECT_GT(typed.FrameAspectRatio, 0.0f);
    }
    TCustomTranscoder untouched;
    untouched.InitEngine();
    // A default record leaves the aspect at 0.
    ApplyOutputOptions(untouched, TOutputOptions{});
    EXPECT_EQ(untouched.FrameAspectRatio, 0.0f);   // not set: the source's shape stands
}

// The quality value goes as a number and reaches the engine as the option line "crf=N"
// did; a record without one leaves the encoder's own default.
TEST_F(TaskOptionsApplyTest, QualityAsANumberIsTheQualityLinesValue)
{
    TCustomTranscoder typed, parsed, untouched;
    typed.InitEngine();
    parsed.InitEngine();
    untouched.InitEngine();
    TOutputOptions options;
    options.VideoQuality = 23;
    ApplyOutputOptions(typed, options);
    parsed.ParseOptions("crf", "23");
    // The number stays a number until an encoder takes it; the line's text is parsed there.
    const auto &kept = typed.LibraryOptions().KeptPrivateOptions();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Name, "crf");
    EXPECT_EQ(std::get<int64_t>(kept[0].Value), 23);
    ASSERT_EQ(parsed.LibraryOptions().KeptPrivateOptions().size(), 1u);
    EXPECT_EQ(std::get<std::string>(parsed.LibraryOptions().KeptPrivateOptions()[0].Value), "23");
    // Both reach the encoders that have the option as the same value.
    for (const char *name : {"libx264", "libx265", "libvpx-vp9"}) {
        const AVCodec *codec = ff.avcodec_find_encoder_by_name(name);
        // Encoders missing from the installed libraries are skipped.
        if (!codec)
            continue;
        // The two starting values differ, so if both reads fail the results cannot match by
        // accident.
        double fromNumber = -1, fromText = -2;
        for (auto [engine, value] : {std::pair{&typed, &fromNumber}, std::pair{&parsed, &fromText}}) {
            AVCodecContext *encoder = ff.avcodec_alloc_context3(codec);
            // Each engine's kept options are applied to a new encoder context, and crf is then
            // read back as a double. Number and text must give the same 23.
            engine->LibraryOptions().ApplyTo(encoder, AVMEDIA_TYPE_VIDEO, AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
            EXPECT_GE(ff.av_opt_get_double(encoder, "crf", AV_OPT_SEARCH_CHILDREN, value), 0) << name;
            ff.avcodec_free_context(&encoder);
        }
        EXPECT_EQ(fromNumber, 23.0) << name;
        EXPECT_EQ(fromText, 23.0) << name;
    }
    ApplyOutputOptions(untouched, TOutputOptions{});
    // A record without a quality value keeps no private option at all.
    EXPECT_TRUE(untouched.LibraryOptions().KeptPrivateOptions().empty());
}

TEST_F(TaskOptionsApplyTest, AudioTagOfThreeCharactersFails)
{
    Output.AudioTag = "abc";
    // A three-character tag makes the apply throw, and the message must contain the text checked
    // here.
    EXPECT_NE(OutputError().find("audio tag parameter must be 4 chars"), std::string::npos);
}

TEST_F(TaskOptionsApplyTest, TimestampNowPastAndUnset)
{
    // A negative timestamp means unset, so the recording timestamp stays 0.
    Output.Timestamp = -1.0;
    ApplyOutputOptions(Engine, Output);
    EXPECT_EQ(Engine.RecordingTimestamp, 0);

    // A zero timestamp means the current time, read between two clock samples.
    Output.Timestamp = 0.0;
    time_t before = time(nullptr);
    ApplyOutputOptions(Engine, Output);
    time_t after = time(nullptr);
    tm local{};
    localtime_r(&before, &local);
    // Local time corrected by the standard bias only.
    int64_t shift = local.tm_gmtoff + timezone;
    EXPECT_GE(Engine.RecordingTimestamp, before + shift);
    EXPECT_LE(Engine.RecordingTimestamp, after + shift + 1);

    // A positive value is a day count. 25569.5 is half a day past the day treated as the epoch, so
    // the result is 43,200 seconds plus the standard bias.
    Output.Timestamp = 25569.5;   // 1970-01-01 12:00 local time
    ApplyOutputOptions(Engine, Output);
    EXPECT_EQ(Engine.RecordingTimestamp, 43200 + timezone);
}

TEST_F(TaskOptionsApplyTest, HookRangesAreParsedFilteredAndSortedByEnd)
{
    struct Case {
        const char *Text;
        std::vector<std::pair<int64_t, int64_t>> Ranges;
    };
    // Milliseconds become microseconds, and ranges are sorted by end. In the first case, "7-3"
    // (start after end) and "400" (no dash) are dropped. Empty entries and a lone "-" are dropped.
    // An unreadable or overflowing start becomes -1 ms, that is -1000. A range of 0-0 is kept.
    const Case cases[] = {
        {"5000-9000, 1000-2000, 7-3, 400", {{1000000, 2000000}, {5000000, 9000000}}},
        {"", {}},
        {" 0 - 0 ", {{0, 0}}},
        {"x-5, 3-y, -, 10-20,,", {{-1000, 5000}, {10000, 20000}}},
        {"99999999999999999-1", {{-1000, 1000}}},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<int64_t, int64_t>> got;
        for (const auto &range : ParseHookRanges(c.Text))
            got.emplace_back(range.Start, range.End);
        EXPECT_EQ(got, c.Ranges) << c.Text;
    }
}

TEST_F(TaskOptionsApplyTest, OnlyOneHookChoiceIsApplied)
{
    TFrameHookTargets hooks;
    hooks.Custom = [](TCustomTranscoder *, TFrameBitmap *, int, int64_t, bool &, bool &) {};
    hooks.Before = [](TCustomTranscoder *, int64_t, THookAction &) {};
    Output.VideoHookRanges = "0-1000";

    // With both hooks requested, only the custom hook is installed, and the ranges in the record
    // are not parsed.
    Output.CustomHook = Output.BeforeHook = true;
    ApplyOutputOptions(Engine, Output, hooks);
    EXPECT_TRUE(Engine.CustomFrameHook);
    EXPECT_FALSE(Engine.BeforeFrameHook);
    EXPECT_TRUE(Engine.HookRanges.empty());

    TCustomTranscoder second;
    second.InitEngine();
    Output.CustomHook = false;
    // With only the before hook requested, that hook is installed, and still no ranges are parsed.
    ApplyOutputOptions(second, Output, hooks);
    EXPECT_FALSE(second.CustomFrameHook);
    EXPECT_TRUE(second.BeforeFrameHook);
    EXPECT_TRUE(second.HookRanges.empty());

    TCustomTranscoder third;
    third.InitEngine();
    Output.BeforeHook = false;
    // With neither hook requested, the range text is parsed. "0-1000" ends at 1,000,000 µs.
    ApplyOutputOptions(third, Output, hooks);
    EXPECT_FALSE(third.CustomFrameHook);
    EXPECT_FALSE(third.BeforeFrameHook);
    ASSERT_EQ(third.HookRanges.size(), 1u);
    EXPECT_EQ(third.HookRanges[0].End, 1000000);
}

TEST_F(TaskOptionsApplyTest, TargetPresetWithItsNorm)
{
    // Target 3 with NormType 2 yields 720×480 at 30000/1001 in the "dvd" format.
    Output.Target = 3;
    Output.NormType = 2;
    ApplyOutputOptions(Engine, Output);
    EXPECT_EQ(Engine.FrameWidth, 720);
    EXPECT_EQ(Engine.FrameHeight, 480);
    EXPECT_EQ(Engine.FrameRate.num, 30000);
    EXPECT_EQ(Engine.FrameRate.den, 1001);
    ASSERT_NE(Engine.OutputFormat, nullptr);
    EXPECT_STREQ(Engine.OutputFormat->name, "dvd");

    TCustomTranscoder other;
    other.InitEngine();
    Output.Target = 4;
    // Target 4 sets neither the frame size nor the format.
    ApplyOutputOptions(other, Output);
    EXPECT_EQ(other.FrameWidth, 0);
    EXPECT_EQ(other.OutputFormat, nullptr);
}

TEST_F(TaskOptionsApplyTest, AutomaticNormFallsBackToTheDefaultNorm)
{
    Output.Target = 1;
    // A rate of 10 matches neither norm's rate and there is no input to inspect, so NormDefault
    // decides.
    Output.FrameRate = {10, 1};    // neither PAL nor NTSC, and no input to look at
    Output.NormDefault = 2;
    ApplyOutputOptions(Engine, Output);
    EXPECT_EQ(Engine.FrameHeight, 240);   // NTSC VCD

    TCustomTranscoder pal;
    pal.InitEngine();
    Output.NormDefault = 1;
    ApplyOutputOptions(pal, Output);
    // NormDefault 1 gives a height of 288, against 240 for NormDefault 2 with the same target.
    EXPECT_EQ(pal.FrameHeight, 288);
}

TEST_F(TaskOptionsApplyTest, InputRecordFieldsOverrideTheText)
{
    Input.ExtraOptions = "ss=5\nprogramid=7";
    // StartTime is in milliseconds and overrides the text's ss=5: 2000 ms becomes 2,000,000 µs.
    Input.StartTime = 2000;
    Input.FileFormat = "avi";
    ApplyInputOptions(Engine, Input);
    EXPECT_EQ(Engine.StartTime, 2000000);
    EXPECT_EQ(Engine.OptProgramId, 7);   // -1 is unset: the text stands
    ASSERT_NE(Engine.InputFormat, nullptr);
    EXPECT_STREQ(Engine.InputFormat->name, "avi");

    TCustomTranscoder other;
    other.InitEngine();
    Input.ExtraOptions.clear();
    Input.StartTime = 0;
    // ProgramID 0 is a set value and is applied, unlike the unset -1.
    Input.ProgramID = 0;
    ApplyInputOptions(other, Input);
    EXPECT_EQ(other.StartTime, 0);
    EXPECT_EQ(other.OptProgramId, 0);

    Input.FileFormat = "no-such-format";
    // An unknown input format throws TranscodeException.
    EXPECT_THROW(ApplyInputOptions(other, Input), TranscodeException);
}

TEST(TaskOptionsApply, CodecThreadsReachTheEngineBeforeTheInputOpens)
{
    struct Case {
        int32_t Field;
        int32_t Expected;   // the engine's codec thread count
    };
    // A negative field keeps the text's threads=5, so the expected column for the first case is
    // not used. Every other field value reaches ThreadCount unchanged.
    const Case cases[] = {{-1, 1}, {AutoCodecThreads, AutoCodecThreads}, {1, 1}, {3, 3}, {MaxCodecThreads, MaxCodecThreads}};
    for (const Case &c : cases) {
        TCustomTranscoder engine;
        engine.InitEngine();
        TInputOptions input;
        input.ExtraOptions = "threads=5";
        input.CodecThreads = c.Field;
        ApplyInputOptions(engine, input);
        EXPECT_EQ(engine.ThreadCount, c.Field < 0 ? 5 : c.Expected) << c.Field;
    }
    TCustomTranscoder engine;
    engine.InitEngine();
    TInputOptions input;
    // One above MaxCodecThreads makes the apply throw.
    input.CodecThreads = MaxCodecThreads + 1;
    EXPECT_THROW(ApplyInputOptions(engine, input), TranscodeException);
}

TEST(DateTimeConversion, DaysSince1899ToUnixSeconds)
{
    // tzset fills the global timezone that the expected values are built from.
    tzset();
    EXPECT_EQ(DateTimeToUnixSeconds(25569.0), timezone);
    // 25570.25 is one day and six hours past the epoch day: 86,400 + 21,600 seconds, plus the
    // standard bias.
    EXPECT_EQ(DateTimeToUnixSeconds(25570.25), 86400 + 21600 + timezone);
    EXPECT_EQ(DateTimeToUnixSeconds(40179.0), 1262304000 + timezone);   // 2010-01-01
}

} // namespace
} // namespace component_tests
