// The option handlers: their checks, their exact messages and their main paths.
#include <functional>
#include <regex>

#include "MediaLibraries.h"
#include "OptionsEngine.h"

namespace {

struct Rejected {
    // These options are parsed successfully first, to set up the state the rejected option is
    // checked against.
    std::vector<std::pair<const char *, const char *>> Before;   // options given first
    const char *Name;
    const char *Value;
    const char *Message;
};

const char *const Vertical =
    "Vertical crop dimensions are outside the range of the original image.\nRemember to crop first and scale second.";
const char *const Horizontal =
    "Horizontal crop dimensions are outside the range of the original image.\nRemember to crop first and scale second.";

const char *const ThreadsMessage = "threads must be auto or a number from 1 to 64";

// Joins 1..count with commas, for example Numbers(3) gives "1,2,3". Zero or fewer gives an empty
// string.
std::string Numbers(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? "," : "") + std::to_string(i);
    return text;
}

TEST(OptionHandlers, RejectedValuesRaiseTheirMessage)
{
    const std::string sixtyThree = Numbers(63);
    // 63 values are one short of a full matrix, and the message names coeff 62. For "1;2" it names
    // coeff 0.
    const std::string matrixMessage = "Syntax error in matrix \"" + sixtyThree + "\" at coeff 62";
    const Rejected cases[] = {
        {{}, "s", "abc", "Incorrect frame size"},
        {{}, "s", "641x480", "Frame size must be a multiple of 2"},
        {{}, "r", "abc", "Incorrect frame rate"},
        {{}, "aspect", "4:0", "Incorrect aspect ratio specification."},
        {{}, "aspect", "abc", "Incorrect aspect ratio specification."},
        {{}, "aspect", "0", "Incorrect aspect ratio specification."},
        {{}, "croptop", "0", Vertical},
        {{}, "cropright", "2", Horizontal},
        {{{"s", "640x480"}}, "croptop", "480", Vertical},
        {{{"s", "640x480"}}, "cropleft", "640", Horizontal},
        {{{"s", "640x480"}, {"cropleft", "320"}}, "cropright", "320", Horizontal},
        {{{"s", "640x480"}}, "croptop", "1", "Top crop size must be a multiple of 2"},
        {{{"s", "640x480"}}, "cropbottom", "3", "Bottom crop size must be a multiple of 2"},
        {{{"s", "640x480"}}, "cropleft", "3", "Left crop size must be a multiple of 2"},
        {{{"s", "640x480"}}, "cropright", "5", "Right crop size must be a multiple of 2"},
        {{}, "padtop", "1", "Top pad size must be a multiple of 2"},
        {{}, "padbottom", "3", "Bottom pad size must be a multiple of 2"},
        {{}, "padleft", "5", "Left pad size must be a multiple of 2"},
        {{}, "padright", "7", "Right pad size must be a multiple of 2"},
        {{}, "qscale", "0", "qscale must be > 0.0 and <= 255"},
        {{}, "qscale", "256", "qscale must be > 0.0 and <= 255"},
        {{}, "qscale", "-1", "qscale must be > 0.0 and <= 255"},
        {{}, "pass", "3", "pass number can be only 1 or 2"},
        {{}, "pass", "0", "pass number can be only 1 or 2"},
        {{}, "threads", "0", ThreadsMessage},
        {{}, "threads", "-1", ThreadsMessage},
        {{}, "threads", "65", ThreadsMessage},
        {{}, "threads", "x", ThreadsMessage},
        {{}, "threads", "", ThreadsMessage},
        {{}, "threads", "Auto", ThreadsMessage},
        {{}, "threads", "2.5", ThreadsMessage},
        {{}, "threads", "99999999999", ThreadsMessage},
        {{}, "t", "xyz", "Invalid duration specification for t: xyz"},
        {{}, "ss", "1:2:3:4", "Invalid duration specification for ss: 1:2:3:4"},
        {{}, "itsoffset", "later", "Invalid duration specification for itsoffset: later"},
        {{}, "timestamp", "yesterday", "Invalid date specification for timestamp: yesterday"},
        {{}, "itsscale", "20:2", "stream index over MAX_STREAMS(20)"},
        {{}, "itsscale", "-1:2", "stream index over MAX_STREAMS(20)"},
        {{}, "newvideo", "", "At least one output file must be specified"},
        {{}, "newaudio", "x", "At least one output file must be specified"},
        {{}, "newsubtitle", "", "At least one output file must be specified"},
        {{}, "f", "nosuchformat", "Unknown input or output format: nosuchformat"},
        {{}, "intra_matrix", sixtyThree.c_str(), matrixMessage.c_str()},
        {{}, "inter_matrix", "1;2", "Syntax error in matrix \"1;2\" at coeff 0"},
        {{}, "vhook", "/nowhere/hook.so -x", "Failed to add video hook function: /nowhere/hook.so -x"},
    };
    // A fresh engine per row, so no earlier row's sizes or crops affect the check.
    for (const Rejected &c : cases) {
        OptionsEngine engine;
        for (const auto &[name, value] : c.Before)
            engine->ParseOptions(name, value);
        // MessageOf captures the thrown TranscodeException's message, which must match exactly.
        EXPECT_EQ(MessageOf<TranscodeException>([&] { engine->ParseOptions(c.Name, c.Value); }), c.Message)
            << c.Name << " " << c.Value;
    }
}

TEST(OptionHandlers, RejectedValuesKeepThePreviousSetting)
{
    OptionsEngine engine;
    engine->ParseOptions("r", "25");
    engine->ParseOptions("qscale", "4");
    engine->ParseOptions("pass", "1");
    engine->ParseOptions("aspect", "4:3");
    engine->ParseOptions("threads", "3");
    EXPECT_THROW(engine->ParseOptions("r", "fast"), TranscodeException);
    EXPECT_THROW(engine->ParseOptions("threads", "65"), TranscodeException);
    EXPECT_THROW(engine->ParseOptions("qscale", "300"), TranscodeException);
    EXPECT_THROW(engine->ParseOptions("pass", "5"), TranscodeException);
    EXPECT_THROW(engine->ParseOptions("aspect", "x:y"), TranscodeException);
    // Each refused value left its earlier setting in place.
    EXPECT_EQ(engine->FrameRate.num, 25);
    EXPECT_EQ(engine->VideoQScale, 4.0f);
    EXPECT_EQ(engine->DoPass, 1);
    EXPECT_EQ(engine->ThreadCount, 3);
    EXPECT_FLOAT_EQ(engine->FrameAspectRatio, 4.0f / 3.0f);
}

TEST(OptionHandlers, OddFrameSizeIsKeptThoughRejected)
{
    OptionsEngine engine;
    // The size is stored before the evenness check throws, so 641x481 stays in force.
    EXPECT_THROW(engine->ParseOptions("s", "641x481"), TranscodeException);
    EXPECT_EQ(engine->FrameWidth, 641);
    EXPECT_EQ(engine->FrameHeight, 481);
    // A named size sets both sides. An empty value leaves the earlier size alone.
    engine->ParseOptions("s", "vga");
    EXPECT_EQ(engine->FrameWidth, 640);
    EXPECT_EQ(engine->FrameHeight, 480);
    engine->ParseOptions("s", "");
    EXPECT_EQ(engine->FrameWidth, 640);
}

TEST(OptionHandlers, FrameRateTakesFractionsAndNames)
{
    OptionsEngine engine;
    engine->ParseOptions("r", "30000/1001");
    EXPECT_EQ(engine->FrameRate.num, 30000);
    EXPECT_EQ(engine->FrameRate.den, 1001);
    engine->ParseOptions("r", "pal");
    EXPECT_EQ(engine->FrameRate.num, 25);
    EXPECT_EQ(engine->FrameRate.den, 1);
}

TEST(OptionHandlers, CropsNeedASizeAndReduceIt)
{
    OptionsEngine engine;
    engine->ParseOptions("s", "640x480");
    engine->ParseOptions("croptop", "16");
    // Each crop is subtracted from the size as it is set: 480 − 16 = 464, then 448. The width
    // becomes 640 − 8 − 32 = 600.
    EXPECT_EQ(engine->FrameHeight, 464);
    EXPECT_EQ(engine->FrameTopBand, 16);
    engine->ParseOptions("cropbottom", "16");
    EXPECT_EQ(engine->FrameHeight, 448);
    engine->ParseOptions("cropleft", "8");
    engine->ParseOptions("cropright", "32");
    EXPECT_EQ(engine->FrameWidth, 600);
    EXPECT_EQ(engine->FrameLeftBand, 8);
    EXPECT_EQ(engine->FrameRightBand, 32);
    // A negative crop is ignored, leaving both the width and the band as they were.
    engine->ParseOptions("cropleft", "-1");
    EXPECT_EQ(engine->FrameWidth, 600);
    EXPECT_EQ(engine->FrameLeftBand, 8);
}

TEST(OptionHandlers, PadsAreStoredAndNegativesIgnored)
{
    OptionsEngine engine;
    engine->ParseOptions("padtop", "8");
    engine->ParseOptions("padbottom", "10");
    engine->ParseOptions("padleft", "12");
    engine->ParseOptions("padright", "14");
    // A negative pad is ignored, so padright keeps 14.
    engine->ParseOptions("padright", "-2");
    EXPECT_EQ(engine->FramePadTop, 8);
    EXPECT_EQ(engine->FramePadBottom, 10);
    EXPECT_EQ(engine->FramePadLeft, 12);
    EXPECT_EQ(engine->FramePadRight, 14);
}

TEST(OptionHandlers, PadColorBecomesFullRangeYCbCr)
{
    struct Colour {
        const char *Rgb;
        int Y, Cb, Cr;
    };
    const Colour colours[] = {
        {"0", 0, 128, 128},        {"255", 76, 85, 255},       {"0xFFFFFF", 255, 128, 128},
        {"0xFF0000", 29, 255, 107}, {"0x00FF00", 150, 43, 21}, {"0x808080", 128, 128, 128},
    };
    OptionsEngine fresh;
    // With no padcolor given, the pad colour is Y 16, Cb 128, Cr 128.
    EXPECT_EQ(fresh->PadColor[0], 16);
    EXPECT_EQ(fresh->PadColor[1], 128);
    EXPECT_EQ(fresh->PadColor[2], 128);
    for (const Colour &c : colours) {
        OptionsEngine engine;
        engine->ParseOptions("padcolor", c.Rgb);
        EXPECT_EQ(engine->PadColor[0], c.Y) << c.Rgb;
        EXPECT_EQ(engine->PadColor[1], c.Cb) << c.Rgb;
        EXPECT_EQ(engine->PadColor[2], c.Cr) << c.Rgb;
    }
}

TEST(OptionHandlers, CodecNamesAndCopyFlags)
{
    OptionsEngine engine;
    engine->ParseOptions("vcodec", "copy");
    // "copy" sets the copy flag and leaves no codec name.
    EXPECT_EQ(engine->VideoStreamCopy, 1);
    EXPECT_EQ(engine->VideoCodecName, nullptr);
    engine->ParseOptions("vcodec", "mpeg4");
    EXPECT_STREQ(engine->VideoCodecName, "mpeg4");
    // Naming a codec later does not clear the copy flag. An empty name keeps the earlier one.
    EXPECT_EQ(engine->VideoStreamCopy, 1);
    engine->ParseOptions("vcodec", "");
    EXPECT_STREQ(engine->VideoCodecName, "mpeg4");
    engine->ParseOptions("acodec", "mp2");
    engine->ParseOptions("scodec", "copy");
    EXPECT_STREQ(engine->AudioCodecName, "mp2");
    // Subtitle copy leaves audio's copy flag at 0, so each kind has its own flag.
    EXPECT_EQ(engine->AudioStreamCopy, 0);
    EXPECT_EQ(engine->SubtitleStreamCopy, 1);
    EXPECT_EQ(engine->SubtitleCodecName, nullptr);
}

TEST(OptionHandlers, CodecTagsMustBeFourCharacters)
{
    OptionsEngine engine;
    // A tag of the wrong length raises EAssertionFailed, not TranscodeException. Its message ends
    // with a source file and line, hence the pattern.
    std::string video = MessageOf<EAssertionFailed>([&] { engine->ParseOptions("vtag", "XVI"); });
    std::string audio = MessageOf<EAssertionFailed>([&] { engine->ParseOptions("atag", "mp4a1"); });
    EXPECT_TRUE(std::regex_match(video, std::regex(R"(video tag parameter must be 4 chars \(\S+\.cpp, line \d+\))")))
        << video;
    EXPECT_TRUE(std::regex_match(audio, std::regex(R"(audio tag parameter must be 4 chars \(\S+\.cpp, line \d+\))")))
        << audio;
    engine->ParseOptions("vtag", "");
    // An empty tag sets the codec tag to 0.
    EXPECT_EQ(engine->VideoCodecTag, 0);
}

TEST(OptionHandlers, MatricesTakeSixtyFourCoefficients)
{
    OptionsEngine engine;
    // Only the first 64 values are read, so the extra ",65,junk" is never parsed.
    engine->ParseOptions("intra_matrix", Numbers(64) + ",65,junk");
    ASSERT_NE(engine->IntraMatrix, nullptr);
    EXPECT_EQ(engine->IntraMatrix[0], 1);
    EXPECT_EQ(engine->IntraMatrix[31], 32);
    EXPECT_EQ(engine->IntraMatrix[63], 64);
    // A failed matrix keeps its new, partly filled block.
    EXPECT_THROW(engine->ParseOptions("inter_matrix", "9,8,7"), TranscodeException);
    ASSERT_NE(engine->InterMatrix, nullptr);
    EXPECT_EQ(engine->InterMatrix[0], 9);
    EXPECT_EQ(engine->InterMatrix[2], 7);
    // Coefficients not given stay 0 in the new block.
    EXPECT_EQ(engine->InterMatrix[3], 0);
}

TEST(OptionHandlers, StreamMapsAndMetaDataMaps)
{
    OptionsEngine engine;
    engine->ParseOptions("map", "0.1");
    engine->ParseOptions("map", "0.1:1.0");
    // Numbers are read with base 0: "0x1" is 1, and "010" is octal 8. With no ":sync" part, the
    // sync fields repeat the stream's own file and index.
    engine->ParseOptions("map", "0x1.010");
    engine->ParseOptions("map_meta_data", "1:0");
    ASSERT_EQ(engine->StreamMapCount, 3);
    auto entry = [&](int i) {
        const StreamMap &m = engine->StreamMaps[i];
        return std::vector<int>{m.File, m.Stream, m.SyncFile, m.SyncStream};
    };
    EXPECT_EQ(entry(0), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(entry(1), (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(entry(2), (std::vector<int>{1, 8, 1, 8}));   // base 0: hexadecimal and octal
    // map_meta_data "1:0" is output file 1 taking metadata from input file 0.
    ASSERT_EQ(engine->MetaDataMapCount, 1);
    EXPECT_EQ(engine->MetaDataMaps[0].OutputFile, 1);
    EXPECT_EQ(engine->MetaDataMaps[0].InputFile, 0);
}

TEST(OptionHandlers, FullMapTablesRefuseMore)
{
    OptionsEngine engine;
    // MaxFiles entries, 20 as the messages say, fill both tables.
    for (int i = 0; i < MaxFiles; ++i) {
        engine->ParseOptions("map", "0.0");
        engine->ParseOptions("map_meta_data", "0:0");
    }
    EXPECT_EQ(MessageOf<TranscodeException>([&] { engine->ParseOptions("map", "0.1"); }),
              "Too many stream maps (at most 20)");
    EXPECT_EQ(MessageOf<TranscodeException>([&] { engine->ParseOptions("map_meta_data", "0:1"); }),
              "Too many meta data maps (at most 20)");
    // The refused map added nothing, so the count stays at the limit.
    EXPECT_EQ(engine->StreamMapCount, MaxFiles);
}

TEST(OptionHandlers, TimestampScaleIsForTheNextInput)
{
    OptionsEngine engine;
    engine->ParseOptions("itsscale", "1:0.5");
    // The scale is stored under the next input's index, here 0, and the stream given.
    EXPECT_EQ(engine->InputTsScales[0][1], 0.5);
    engine.OpenVideoInput({25, 1});
    // After one input is open, the next scale goes to row 1, and row 0 stream 0 stays 0.0.
    engine->ParseOptions("itsscale", "0:2");
    EXPECT_EQ(engine->InputTsScales[1][0], 2.0);
    EXPECT_EQ(engine->InputTsScales[0][0], 0.0);
}

TEST(OptionHandlers, TimestampScaleWithTheInputTableFullIsRefused)
{
    OptionsEngine engine;
    engine->InputFileCount = MaxFiles;   // no context behind them: only the count matters
    EXPECT_EQ(MessageOf<TranscodeException>([&] { engine->ParseOptions("itsscale", "0:2"); }),
              "Too many input files (at most 20)");
    // The count is put back so the engine does not go on claiming inputs it has no contexts for.
    engine->InputFileCount = 0;
}

TEST(OptionHandlers, BitRatesWarnWhenTooLow)
{
    const char *warning = "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s";
    struct Case {
        const char *Name;
        const char *Value;
        int Kind;
        bool Warns;
    };
    const Case cases[] = {
        {"vb", "500", 0, true},   {"vb", "500000", 0, false}, {"b", "999", 0, true},
        {"b", "64000", 0, false}, {"ab", "64", 1, true},      {"ab", "128000", 1, false},
    };
    for (const Case &c : cases) {
        OptionsEngine engine;
        engine->ParseOptions(c.Name, c.Value);
        // The value is stored even when the warning is logged. Kind 1 is read for "ab", and kind 0
        // for the video names.
        EXPECT_EQ(engine.IntOption(c.Kind, "b"), std::stoll(c.Value)) << c.Name;
        // 500, 999 and 64 warn, while 64000 and above do not.
        EXPECT_EQ(engine.LoggedText(warning), c.Warns) << c.Name << " " << c.Value;
    }
    OptionsEngine silent;
    silent->LogHook = nullptr;
    // With no log hook, the value is still stored.
    silent->ParseOptions("vb", "500");
    EXPECT_EQ(silent.IntOption(0, "b"), 500);
}

TEST(OptionHandlers, FormatsFindDemuxerAndMuxer)
{
    OptionsEngine engine;
    engine->ParseOptions("f", "avi");
    ASSERT_NE(engine->InputFormat, nullptr);
    ASSERT_NE(engine->OutputFormat, nullptr);
    EXPECT_STREQ(engine->OutputFormat->name, "avi");
    // A muxer without a demuxer: the input form stays empty.
    engine->ParseOptions("f", "vcd");
    EXPECT_EQ(engine->InputFormat, nullptr);
    EXPECT_STREQ(engine->OutputFormat->name, "vcd");
    EXPECT_TRUE(engine.Logged.empty());
}

TEST(OptionHandlers, PgmyuvMeansImage2)
{
    OptionsEngine engine;
    engine->ParseOptions("f", "pgmyuv");
    // pgmyuv sets image2 on both sides, turns on UsingImage2, and logs a deprecation message.
    EXPECT_EQ(engine->UsingImage2, 1);
    EXPECT_TRUE(engine.LoggedText("pgmyuv format is deprecated, use image2"));
    ASSERT_NE(engine->InputFormat, nullptr);
    EXPECT_STREQ(engine->InputFormat->name, "image2");
    ASSERT_NE(engine->OutputFormat, nullptr);
    EXPECT_STREQ(engine->OutputFormat->name, "image2");
}

TEST(OptionHandlers, InputAndOutputFormsAreSeparate)
{
    OptionsEngine engine;
    // Empty names leave the formats unset.
    engine->SetInputFormat("");
    engine->SetOutputFormat("");
    EXPECT_EQ(engine->InputFormat, nullptr);
    engine->SetInputFormat("wav");
    engine->SetOutputFormat("mp4");
    EXPECT_STREQ(engine->InputFormat->name, "wav");
    EXPECT_STREQ(engine->OutputFormat->name, "mp4");
    EXPECT_EQ(MessageOf<TranscodeException>([&] { engine->SetInputFormat("vcd"); }), "Unknown input format: vcd");
    EXPECT_EQ(MessageOf<TranscodeException>([&] { engine->SetOutputFormat("nosuch"); }),
              "Unknown output format: nosuch");
    // The failed SetInputFormat left the earlier wav in place.
    EXPECT_STREQ(engine->InputFormat->name, "wav");
}

TEST(OptionHandlers, PixelFormatListIsLoggedAndChangesNothing)
{
    OptionsEngine engine;
    engine->ParseOptions("pix_fmt", "list");
    EXPECT_EQ(engine->FramePixelFormat, -1);
    // 41 lines are logged, a header line and then one row per format, beginning with yuv420p.
    ASSERT_EQ(engine.Logged.size(), 41u);
    EXPECT_TRUE(std::regex_match(engine.Logged[0].second, std::regex(R"(name\s+components\s+bits)")));
    EXPECT_TRUE(std::regex_match(engine.Logged[1].second, std::regex(R"(yuv420p\s+3\s+12)")))
        << engine.Logged[1].second;
    engine->ParseOptions("pix_fmt", "nosuch");
    EXPECT_EQ(engine->FramePixelFormat, AV_PIX_FMT_NONE);
}

TEST(OptionHandlers, VerbositySetsLibraryLevelAndThreshold)
{
    const int saved = ff.av_log_get_level();
    const std::pair<int, int> levels[] = {
        {-1, AV_LOG_QUIET}, {0, AV_LOG_ERROR}, {1, AV_LOG_INFO}, {2, AV_LOG_DEBUG}, {3, AV_LOG_TRACE}, {9, AV_LOG_TRACE},
    };
    for (const auto &[verbosity, libraryLevel] : levels) {
        OptionsEngine engine;
        // Each verbosity sets both the library log level and the engine's widest log demand.
        engine->ParseOptions("v", std::to_string(verbosity));
        EXPECT_EQ(engine->Verbose, verbosity);
        // Verbosities above 3, such as 9, still map to AV_LOG_TRACE.
        EXPECT_EQ(ff.av_log_get_level(), libraryLevel) << verbosity;
        EXPECT_EQ(TLogDemand::Widest(), engine_log::Clamped(verbosity));
    }
    ff.av_log_set_level(saved);
}

TEST(OptionHandlers, StatisticsFileNames)
{
    OptionsEngine engine;
    engine->ParseOptions("vstats_file", "/tmp/stats.log");
    EXPECT_STREQ(engine->VStatsFileName, "/tmp/stats.log");
    engine->ParseOptions("vstats", "");
    ASSERT_NE(engine->VStatsFileName, nullptr);
    // vstats with no value builds a name in QUILLON_BIN_DIR from six digits.
    std::string expectedFolder = std::string(QUILLON_BIN_DIR) + "/";
    EXPECT_TRUE(std::regex_match(engine->VStatsFileName, std::regex(expectedFolder + R"(vstats_\d{6}\.log)")))
        << engine->VStatsFileName;
}

TEST(OptionHandlers, GuardedSettersApplyOnlyValidValues)
{
    OptionsEngine engine;
    // Zero or negative values are ignored, as is an empty title. The checks below show the
    // settings keep their defaults.
    engine->SetMuxDelay(0);
    engine->SetMuxPreload(-1);
    engine->SetAudioVolume(-1);
    engine->SetAudioChannels(0);
    engine->SetAudioSampleRate(0);
    engine->SetRecordingTimeMs(0);
    engine->SetYear(0);
    engine->SetTrack(-3);
    engine->SetStartTimeUs(0);
    engine->SetProgramId(-1);
    engine->SetMetadata(MetadataFieldOf(&TranscoderSettings::StrTitle), "");
    TranscoderSettings defaults;
    EXPECT_EQ(engine->MuxMaxDelay, defaults.MuxMaxDelay);
    EXPECT_EQ(engine->MuxPreload, defaults.MuxPreload);
    EXPECT_EQ(engine->AudioVolume, 256);
    EXPECT_EQ(engine->AudioChannels, 2);
    EXPECT_EQ(engine->AudioSampleRate, 44100);
    EXPECT_EQ(engine->RecordingTime, MaxRecordingTime);
    EXPECT_EQ(engine->TotalDuration, -1);
    EXPECT_EQ(engine->Year, 0);
    EXPECT_EQ(engine->Track, 0);
    EXPECT_EQ(engine->StartTime, 0);
    EXPECT_EQ(engine->OptProgramId, 0);

    engine->SetMuxDelay(0.2f);
    engine->SetMuxPreload(0.4f);
    // Volume 0 and negative sync methods are accepted, though channels 0 was refused above.
    engine->SetAudioVolume(0);
    engine->SetAudioChannels(1);
    engine->SetAudioSampleRate(8000);
    // 2500 ms becomes a RecordingTime of 2500000 µs, while TotalDuration stays 2500 ms.
    engine->SetRecordingTimeMs(2500);
    engine->SetYear(2008);
    engine->SetTrack(4);
    engine->SetVideoSyncMethod(-1);
    engine->SetAudioSyncMethod(-5);
    engine->SetStartTimeUs(1);
    engine->SetProgramId(0);
    engine->SetMetadata(MetadataFieldOf(&TranscoderSettings::StrComment), "note");
    EXPECT_EQ(engine->MuxMaxDelay, 0.2f);
    EXPECT_EQ(engine->MuxPreload, 0.4f);
    EXPECT_EQ(engine->AudioVolume, 0);
    EXPECT_EQ(engine->AudioChannels, 1);
    EXPECT_EQ(engine->AudioSampleRate, 8000);
    EXPECT_EQ(engine->RecordingTime, 2500000);
    EXPECT_EQ(engine->TotalDuration, 2500);
    EXPECT_EQ(engine->Year, 2008);
    EXPECT_EQ(engine->Track, 4);
    EXPECT_EQ(engine->VideoSyncMethod, -1);
    EXPECT_EQ(engine->AudioSyncMethod, -5);
    EXPECT_EQ(engine->StartTime, 1);
    EXPECT_EQ(engine->OptProgramId, 0);
    EXPECT_EQ(engine->StrComment, "note");
}

TEST(OptionHandlers, VeryLongRecordingTimeSaturatesTheReportedDuration)
{
    OptionsEngine engine;
    // 1000 hours is 3600000 s, or 3.6e12 µs. In ms that is 3.6e9, which exceeds INT32_MAX, so
    // TotalDuration saturates.
    engine->ParseOptions("t", "1000:00:00");
    EXPECT_EQ(engine->RecordingTime, 3600000000000LL);
    EXPECT_EQ(engine->TotalDuration, INT32_MAX);
}

} // namespace
