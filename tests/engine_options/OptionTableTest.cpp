// The option table: plain rows store their converted value, flag rows set 1, ignored
// rows log, refused rows raise, and malformed numbers raise the conversion error.
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>

#include "OptionsEngine.h"

namespace {

// One case of the stored-value table: the option name and text passed to ParseOptions, the value
// expected afterwards, and a reader that pulls the matching setting out of the engine.
struct StoredRow {
    const char *Name;
    const char *Value;
    // Kept as double so that integer, 64-bit, float and enum settings all compare in one form.
    // EXPECT_DOUBLE_EQ absorbs the float rounding of rows such as muxdelay, whose expected value
    // is written as 0.3f.
    double Expected;
    // Built with SETTING. It reads through the const operator->, so it sees the engine just as any
    // caller would.
    std::function<double(const OptionsEngine &)> Setting;
};

// Wraps a member expression of the engine in a lambda cast to double. The same lambda also
// converts into the int-returning flag readers and the TypedCase readers.
#define SETTING(expression) [](const OptionsEngine &e) { return static_cast<double>(e->expression); }

// Some names repeat to cover substitutions: ar 0 expects 44100 and ac -1 expects 2 rather than
// their text. t 00:01:30 fills RecordingTime with 90000000 but TotalDuration with 90000. t 0
// stores MaxRecordingTime while TotalDuration gets -1.
const StoredRow StoredRows[] = {
    {"fs", "5000000000", 5000000000.0, SETTING(LimitFileSize)},
    {"vframes", "100", 100, SETTING(MaxFrames[0])},
    {"aframes", "200", 200, SETTING(MaxFrames[1])},
    {"dframes", "300", 300, SETTING(MaxFrames[2])},
    {"loop_output", "3", 3, SETTING(LoopOutput)},
    {"vsync", "2", 2, SETTING(VideoSyncMethod)},
    {"async", "-1", -1, SETTING(AudioSyncMethod)},
    {"adrift_threshold", "0.25", 0.25, SETTING(AudioDriftThreshold)},
    {"vglobal", "1", 1, SETTING(VideoGlobalHeader)},
    {"dts_delta_threshold", "2.5", 2.5, SETTING(DtsDeltaThreshold)},
    {"programid", "7", 7, SETTING(OptProgramId)},
    {"vdt", "48", 48, SETTING(VideoDiscard)},
    {"me_threshold", "5", 5, SETTING(MeThreshold)},
    {"top", "0", 0, SETTING(TopFieldFirst)},
    {"dc", "10", 10, SETTING(IntraDcPrecision)},
    {"aq", "4.5", 4.5, SETTING(AudioQScale)},
    {"ar", "22050", 22050, SETTING(AudioSampleRate)},
    {"ar", "0", 44100, SETTING(AudioSampleRate)},
    {"ac", "6", 6, SETTING(AudioChannels)},
    {"ac", "-1", 2, SETTING(AudioChannels)},
    {"vol", "512", 512, SETTING(AudioVolume)},
    {"vc", "3", 3, SETTING(VideoChannel)},
    {"muxdelay", "0.3", 0.3f, SETTING(MuxMaxDelay)},
    {"muxpreload", "0.8", 0.8f, SETTING(MuxPreload)},
    {"pass", "2", 2, SETTING(DoPass)},
    {"qscale", "255", 255, SETTING(VideoQScale)},
    {"qscale", "3.5", 3.5, SETTING(VideoQScale)},
    {"pix_fmt", "yuv420p", AV_PIX_FMT_YUV420P, SETTING(FramePixelFormat)},
    {"pix_fmt", "rgb24", AV_PIX_FMT_RGB24, SETTING(FramePixelFormat)},
    {"ss", "5", 5000000, SETTING(StartTime)},
    {"ss", "00:00:01.5", 1500000, SETTING(StartTime)},
    {"itsoffset", "1.5", 1500000, SETTING(InputTsOffset)},
    {"t", "00:01:30", 90000000, SETTING(RecordingTime)},
    {"t", "00:01:30", 90000, SETTING(TotalDuration)},
    {"t", "11:00:00", 39600000000.0, SETTING(RecordingTime)},
    {"t", "0", static_cast<double>(MaxRecordingTime), SETTING(RecordingTime)},
    {"t", "0", -1, SETTING(TotalDuration)},
    {"t", "0.0005", -1, SETTING(TotalDuration)},
    {"timestamp", "1970-01-02 00:00:00Z", 86400, SETTING(RecordingTimestamp)},
    {"timestamp", "1970-01-01 00:00:01.6Z", 2, SETTING(RecordingTimestamp)},
    {"vtag", "XVID", 1145656920, SETTING(VideoCodecTag)},
    {"threads", "auto", AutoCodecThreads, SETTING(ThreadCount)},
    {"threads", "1", 1, SETTING(ThreadCount)},
    {"threads", "4", 4, SETTING(ThreadCount)},
    {"threads", "64", 64, SETTING(ThreadCount)},
    {"atag", "mp4a", 'm' | 'p' << 8 | '4' << 16 | 'a' << 24, SETTING(AudioCodecTag)},
    {"aspect", "16:9", 16.0f / 9.0f, SETTING(FrameAspectRatio)},
    {"aspect", "1.5", 1.5, SETTING(FrameAspectRatio)},
    {"aspect", "", 0, SETTING(FrameAspectRatio)},
    {"aspect", "-4:3", -4.0f / 3.0f, SETTING(FrameAspectRatio)},
};

// Each row gets its own engine, so a value left by an earlier row cannot satisfy a later check.
// The streamed name and value identify a failing row.
TEST(OptionTable, RowsStoreTheirConvertedValue)
{
    for (const StoredRow &row : StoredRows) {
        OptionsEngine engine;
        engine->ParseOptions(row.Name, row.Value);
        EXPECT_DOUBLE_EQ(row.Setting(engine), row.Expected) << row.Name << " " << row.Value;
    }
}

// Every flag is handed the text "0" yet must read 1 afterwards, so the value text does not decide
// a flag. The ASSERT first shows that a fresh engine holds 0, so the 1 comes from the call.
TEST(OptionTable, FlagRowsSetOneWhateverTheValue)
{
    const std::pair<const char *, std::function<int(const OptionsEngine &)>> flags[] = {
        {"dump", SETTING(DoPktDump)},     {"hex", SETTING(DoHexDump)},        {"re", SETTING(RateEmu)},
        {"loop_input", SETTING(LoopInput)}, {"copyts", SETTING(CopyTs)},     {"shortest", SETTING(OptShortest)},
        {"intra", SETTING(IntraOnly)},    {"vn", SETTING(VideoDisable)},      {"sameq", SETTING(SameQuality)},
        {"deinterlace", SETTING(DoDeinterlace)}, {"psnr", SETTING(DoPsnr)},   {"qphist", SETTING(QpHist)},
        {"an", SETTING(AudioDisable)},    {"sn", SETTING(SubtitleDisable)},   {"isync", SETTING(InputSync)},
    };
    for (const auto &[name, setting] : flags) {
        OptionsEngine engine;
        ASSERT_EQ(setting(engine), 0) << name;
        engine->ParseOptions(name, "0");
        EXPECT_EQ(setting(engine), 1) << name;
    }
}

// One engine takes every call in order. A repeated tvstd keeps the last text (ntsc over pal),
// while the empty second title leaves "A Title" in place.
TEST(OptionTable, TextRowsStoreTheText)
{
    OptionsEngine engine;
    engine->ParseOptions("title", "A Title");
    engine->ParseOptions("title", "");
    engine->ParseOptions("album", "An Album");
    engine->ParseOptions("passlogfile", "/tmp/pass");
    engine->ParseOptions("alang", "eng");
    engine->ParseOptions("slang", "fre");
    engine->ParseOptions("tvstd", "pal");
    engine->ParseOptions("tvstd", "ntsc");
    engine->ParseOptions("rc_override", "0,100,2");
    EXPECT_EQ(engine->StrTitle, "A Title");
    EXPECT_EQ(engine->StrAlbum, "An Album");
    EXPECT_EQ(engine->PassLogFileName, "/tmp/pass");
    EXPECT_EQ(engine->AudioLanguage, "eng");
    EXPECT_EQ(engine->SubtitleLanguage, "fre");
    // These two settings are compared with EXPECT_STREQ because they are C strings; the others
    // compare with ==.
    EXPECT_STREQ(engine->VideoStandard, "ntsc");
    EXPECT_STREQ(engine->VideoRcOverrideString, "0,100,2");
}

// Each ignored name must add exactly one log entry, at level 1, reading "Do nothing: option - "
// plus the name, and the value "whatever" raises nothing.
TEST(OptionTable, IgnoredRowsOnlyLogTheNotice)
{
    for (const char *name : {"L", "h", "version", "formats", "i", "y", "benchmark", "apre", "vpre", "spre"}) {
        OptionsEngine engine;
        engine->ParseOptions(name, "whatever");
        ASSERT_EQ(engine.Logged.size(), 1u) << name;
        EXPECT_EQ(engine.Logged[0], std::make_pair(1, "Do nothing: option - " + std::string(name)));
    }
}

TEST(OptionTable, RefusedRowsRaiseTheTodoMessage)
{
    for (const char *name : {"absf", "vbsf", "sbsf"}) {
        OptionsEngine engine;
        // MessageOf returns "wrong exception type: ..." when another std::exception escapes, and
        // empty text when nothing is raised. Either way the comparison fails unless a
        // TranscodeException carries exactly this message.
        EXPECT_EQ(MessageOf<TranscodeException>([&] { engine->ParseOptions(name, "2"); }),
                  "TODO: option - " + std::string(name));
    }
}

// ThreadCount starts at 1, and ResetSettings brings it back to 1 after threads 8. The default is
// therefore restored by a reset, not just present at start.
TEST(OptionTable, WithoutTheThreadsOptionEveryCodecRunsOnOneThread)
{
    OptionsEngine engine;
    EXPECT_EQ(engine->ThreadCount, 1);
    engine->ParseOptions("threads", "8");
    engine->ResetSettings();
    EXPECT_EQ(engine->ThreadCount, 1);
}

// Neither the upper-case name nor the one with a trailing space reaches the vn flag row, so
// VideoDisable stays 0.
TEST(OptionTable, NamesMatchExactly)
{
    OptionsEngine engine;
    engine->ParseOptions("VN", "1");
    engine->ParseOptions("vn ", "1");
    EXPECT_EQ(engine->VideoDisable, 0);
}

// An unknown name raises nothing, records no library option and leaves VideoCodecName null. This
// holds even for text shaped like name = value.
TEST(OptionTable, UnknownNamesChangeNothingAndRaiseNothing)
{
    OptionsEngine engine;
    EXPECT_NO_THROW(engine->ParseOptions("foo", "1"));
    EXPECT_NO_THROW(engine->ParseOptions("vcodec = mpeg4", ""));
    EXPECT_TRUE(engine.Library().Recorded().empty());
    EXPECT_EQ(engine->VideoCodecName, nullptr);
}

struct MalformedNumber {
    const char *Name;
    const char *Value;
    const char *Message;
};

// After each failure, MaxFrames[0] must still be INT32_MAX and AudioQScale -99999, so a refused
// conversion leaves those defaults untouched. padcolor, croptop and v show that rows outside the
// plain table also convert integers.
TEST(OptionTable, MalformedNumbersRaiseTheConversionErrorAndStoreNothing)
{
    // Integer text is refused with surrounding spaces, when empty, with a decimal point, with
    // doubled signs, or at 2147483648, one past the 32-bit maximum. fs overflows only at
    // 9223372036854775808. Float text is refused with a comma separator and as nan.
    const MalformedNumber cases[] = {
        {"vframes", "abc", "'abc' is not a valid integer value"},
        {"vframes", "12 ", "'12 ' is not a valid integer value"},
        {"vframes", " 12", "' 12' is not a valid integer value"},
        {"vframes", "", "'' is not a valid integer value"},
        {"vframes", "2147483648", "'2147483648' is not a valid integer value"},
        {"vframes", "1.5", "'1.5' is not a valid integer value"},
        {"vframes", "--1", "'--1' is not a valid integer value"},
        {"vframes", "+-1", "'+-1' is not a valid integer value"},
        {"fs", "9223372036854775808", "'9223372036854775808' is not a valid integer value"},
        {"aq", "x", "'x' is not a valid floating point value"},
        {"aq", "1,5", "'1,5' is not a valid floating point value"},
        {"aq", "nan", "'nan' is not a valid floating point value"},
        {"muxdelay", "", "'' is not a valid floating point value"},
        {"padcolor", "red", "'red' is not a valid integer value"},
        {"croptop", "x", "'x' is not a valid integer value"},
        {"v", "loud", "'loud' is not a valid integer value"},
    };
    for (const MalformedNumber &c : cases) {
        OptionsEngine engine;
        std::string message = MessageOf<EConvertError>([&] { engine->ParseOptions(c.Name, c.Value); });
        EXPECT_EQ(message, c.Message) << c.Name;
        EXPECT_EQ(engine->MaxFrames[0], INT32_MAX);
        EXPECT_EQ(engine->AudioQScale, -99999.0f);
    }
    // The conversion error is not the engine's own exception.
    EXPECT_FALSE((std::is_base_of_v<TranscodeException, EConvertError>));
}

// Accepted integer spellings include a leading plus, leading zeros, 0x and $ hexadecimal with an
// optional minus, and the exact minimum of each width. Floats accept an exponent and either sign.
TEST(OptionTable, WellFormedNumberSpellings)
{
    const std::pair<const char *, int64_t> integers[] = {
        {"+7", 7}, {"-2147483648", INT32_MIN}, {"0x10", 16}, {"$FF", 255}, {"-0x10", -16}, {"007", 7},
    };
    for (const auto &[text, expected] : integers)
        EXPECT_EQ(options::StrToInt(text), expected) << text;
    EXPECT_EQ(options::StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_DOUBLE_EQ(options::StrToFloat("1e3"), 1000.0);
    EXPECT_DOUBLE_EQ(options::StrToFloat("+0.5"), 0.5);
    EXPECT_DOUBLE_EQ(options::StrToFloat("-2"), -2.0);
}

} // namespace

// A number handed over typed goes through the same row as its text: the same setting,
// the same refusals and messages.
struct TypedCase {
    // The name and the integer that are sent once through SetOption and once as decimal text.
    const char *Name;
    int64_t Value;
    // Reads the setting whose value after each path must match.
    std::function<double(const OptionsEngine &)> Setting;
};

TEST(OptionTable, TypedNumbersTakeTheSameRowAsTheirText)
{
    // Out-of-range values such as threads 65 and -1, or vframes 5000000000, must end the same way
    // on both paths, raised or not. The croptop and padcolor pairs also read FrameHeight and
    // PadColor[2], so side effects beyond the named field are compared too.
    const TypedCase cases[] = {
        {"threads", 4, SETTING(ThreadCount)},
        {"threads", 65, SETTING(ThreadCount)},
        {"threads", -1, SETTING(ThreadCount)},
        {"croptop", 16, SETTING(FrameTopBand)},
        {"croptop", 16, SETTING(FrameHeight)},
        {"cropright", 640, SETTING(FrameRightBand)},
        {"cropleft", 3, SETTING(FrameLeftBand)},
        {"padbottom", 8, SETTING(FramePadBottom)},
        {"padbottom", -1, SETTING(FramePadBottom)},
        {"padleft", 5, SETTING(FramePadLeft)},
        {"padcolor", 0x0000FF, SETTING(PadColor[0])},
        {"padcolor", 0x0000FF, SETTING(PadColor[2])},
        {"ar", 8000, SETTING(AudioSampleRate)},
        {"ac", 0, SETTING(AudioChannels)},
        {"pass", 3, SETTING(DoPass)},
        {"qscale", 0, SETTING(VideoQScale)},
        {"qscale", 31, SETTING(VideoQScale)},
        {"muxdelay", 2, SETTING(MuxMaxDelay)},
        {"vframes", 5000000000, SETTING(MaxFrames[0])},
        {"vframes", -2147483648LL, SETTING(MaxFrames[0])},
        {"fs", 5000000000, SETTING(LimitFileSize)},
        {"vn", 1, SETTING(VideoDisable)},
        {"copyts", 0, SETTING(CopyTs)},
    };
    // Runs one path on a fresh engine that already has s set to 640x480. It returns the
    // exception's dynamic type name and message, empty when none, paired with the setting read
    // afterwards. Two paths match only with the same type, the same text and the same stored
    // value.
    auto outcome = [](const TypedCase &c, const std::function<void(OptionsEngine &)> &apply) {
        OptionsEngine engine;
        engine->ParseOptions("s", "640x480");
        std::string message;
        try {
            apply(engine);
        } catch (const std::exception &error) {
            message = std::string(typeid(error).name()) + ": " + error.what();
        }
        return std::make_pair(message, c.Setting(engine));
    };
    for (const TypedCase &c : cases) {
        auto typed = outcome(c, [&](OptionsEngine &e) { e->SetOption(c.Name, c.Value); });
        // to_string gives plain decimal text, so 0x0000FF is compared with "255".
        auto text = outcome(c, [&](OptionsEngine &e) { e->ParseOptions(c.Name, std::to_string(c.Value)); });
        EXPECT_EQ(typed, text) << c.Name << " " << c.Value;
    }
}

// A typed AutoCodecThreads is stored as it is. The text "0" is refused with the range message
// naming auto and 1 to 64.
TEST(OptionTable, TypedAutoThreadsIsTheWordAuto)
{
    OptionsEngine engine;
    engine->SetOption("threads", int64_t{AutoCodecThreads});
    EXPECT_EQ(engine->ThreadCount, AutoCodecThreads);
    // Spelled as a number, the same value is out of range.
    EXPECT_EQ(MessageOf<TranscodeException>([&] { engine->ParseOptions("threads", "0"); }),
              "threads must be auto or a number from 1 to 64");
}

TEST(OptionTable, TypedValuesForTextRowsAreRefusedAndUnknownNamesGoToTheLibraries)
{
    OptionsEngine engine;
    // rfind with position 0 yields 0 only when the message begins with the given prefix, so text
    // after the prefix is allowed.
    EXPECT_EQ(MessageOf<EAssertionFailed>([&] { engine->SetOption("vcodec", int64_t{1}); }).rfind("option vcodec takes a text", 0),
              0u);
    // The refused typed value stores nothing, so VideoCodecName stays null.
    EXPECT_EQ(engine->VideoCodecName, nullptr);
    // A double for an unknown name is refused, because unknown names take only a text or an
    // integer.
    EXPECT_EQ(MessageOf<EAssertionFailed>([&] { engine->SetOption("nosuchoption", 1.5); })
                  .rfind("option nosuchoption takes a text or an integer", 0),
              0u);
    // An unknown name given an integer is passed to the libraries: g becomes 25 in the video codec
    // template, which IntOption reads back.
    engine->SetOption("g", int64_t{25});
    EXPECT_EQ(engine.IntOption(AVMEDIA_TYPE_VIDEO, "g"), 25);
}
