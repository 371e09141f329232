// An output that keeps its tracks gets one stream per audio and subtitle stream of the
// source, each from its own source stream with its language and title, and the source's
// chapters and tags; a stream copy the container cannot hold fails before any header,
// naming the codec, and leaves no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "Discoverer.h"
#include "MatroskaChapterLanguages.h"

#include "TranscodeTestSupport.h"

using namespace transcode_test;
using testing_support::ClipSpec;
using testing_support::MediaFacts;
using testing_support::StreamFacts;

namespace {

std::string FilmWithTwoVoices()
{
    ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Container = "matroska";
    recipe.SubtitleCodec = "subrip";
    recipe.AudioTracks = {{"eng", "English"}, {"deu", "Deutsch"}};
    recipe.SubtitleTags = {"fra", "Sous-titres"};
    recipe.Chapters = 2;
    recipe.Title = "Two Voices";
    return testing_support::SharedClip("robust_sources_v1", "two-voices.mkv", recipe);
}

TEST(KeptTracks, EveryTrackComesFromItsOwnSourceWithItsTags)
{
    const std::string output = Scratch("kept_tracks") + "/out.mkv";
    const Conversion run = Convert(FilmWithTwoVoices(), output,
                                   {{"vcodec", "mpeg4"}, {"acodec", "aac"}, {"scodec", "copy"}}, {}, true);
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    const MediaFacts facts = testing_support::InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    const std::vector<const StreamFacts *> audio = facts.All("audio");
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0]->Language, "eng");
    EXPECT_EQ(audio[0]->Title, "English");
    EXPECT_EQ(audio[1]->Language, "deu");
    EXPECT_EQ(audio[1]->Title, "Deutsch");
    for (const StreamFacts *track : audio) {
        EXPECT_EQ(track->Codec, "aac");
        EXPECT_EQ(track->DecodeErrors, 0);
        EXPECT_NEAR(track->Samples, 2 * 44100, 4096);   // codec priming and padding
    }
    const StreamFacts *subtitles = facts.Find("subtitle");
    ASSERT_NE(subtitles, nullptr);
    EXPECT_EQ(subtitles->Codec, "subrip");
    EXPECT_EQ(subtitles->Language, "fra");
    EXPECT_EQ(subtitles->Title, "Sous-titres");
    ASSERT_EQ(facts.Chapters.size(), 2u);
    EXPECT_EQ(facts.Chapters[1].Title, "Chapter 2");
    EXPECT_NEAR(facts.Chapters[1].Start, 1.0, 0.01);
    EXPECT_EQ(facts.Title, "Two Voices");
}

TEST(KeptTracks, WithoutTheSettingOneTrackOfEachKindAsBefore)
{
    const std::string output = Scratch("one_track_each") + "/out.mkv";
    const Conversion run = Convert(FilmWithTwoVoices(), output, {{"vcodec", "mpeg4"}, {"acodec", "aac"}});
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    const MediaFacts facts = testing_support::InspectMedia(output);
    EXPECT_EQ(facts.All("audio").size(), 1u);
    EXPECT_EQ(facts.All("subtitle").size(), 1u);
    EXPECT_TRUE(facts.Chapters.empty());
}

TEST(KeptTracks, ACopyTheContainerCannotHoldFailsNamingTheCodec)
{
    ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Container = "matroska";
    recipe.AudioCodec = "pcm_s16le";
    const std::string source = testing_support::SharedClip("robust_sources_v1", "mpeg4-pcm.mkv", recipe);
    const std::string output = Scratch("copy_refused") + "/out.mp4";
    const Conversion run = Convert(source, output, {{"vcodec", "copy"}, {"acodec", "copy"}}, {}, true);
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    EXPECT_TRUE(run.ExceptionRaised);
    EXPECT_NE(run.ExceptionMessage.find("pcm_s16le"), std::string::npos) << run.ExceptionMessage;
    EXPECT_FALSE(std::filesystem::exists(output));
}

// Players select the tracks marked default: the picture and the sound stay selected (an
// MP3 marks nothing, so its only sound becomes the default), and a subtitle track the
// source had switched off stays off.
struct DefaultCase {
    const char *Name;
    const char *OutputName;
    Options OutputOptions;
    bool FromMp3;   // the source is an MP3 (no subtitles), else the film
};

const DefaultCase DefaultCases[] = {
    {"Mp3CopiedToMkv", "out.mkv", {{"acodec", "copy"}}, true},
    {"Mp3CopiedToMp4", "out.mp4", {{"acodec", "copy"}}, true},
    {"FilmCopiedToMkv", "out.mkv", {{"vcodec", "copy"}, {"acodec", "copy"}, {"scodec", "copy"}}, false},
    {"FilmToMkv", "out.mkv", {{"vcodec", "mpeg4"}, {"acodec", "aac"}, {"scodec", "copy"}}, false},
    {"FilmToMp4", "out.mp4", {{"vcodec", "mpeg4"}, {"acodec", "aac"}, {"scodec", "mov_text"}}, false},
    {"FilmToMp4IndexFirst", "out.mp4",
     {{"vcodec", "mpeg4"}, {"acodec", "aac"}, {"scodec", "mov_text"}, {"movflags", "+faststart"}}, false},
};

class DefaultTracks : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultTracks, PictureAndSoundAreSelectedAndASwitchedOffSubtitleStaysOff)
{
    const DefaultCase &c = GetParam();
    ClipSpec mp3;
    mp3.Container = "mp3";
    mp3.AudioCodec = "libmp3lame";
    const std::string source = c.FromMp3 ? testing_support::SharedClip("robust_sources_v1", "tone.mp3", mp3)
                                         : FilmWithTwoVoices();
    const MediaFacts sourceFacts = testing_support::InspectMedia(source);
    if (!c.FromMp3) {
        ASSERT_NE(sourceFacts.Find("subtitle"), nullptr);
        ASSERT_FALSE(sourceFacts.Find("subtitle")->Default);   // the fixture's subtitles are off
    }
    const std::string output = Scratch(std::string("default_tracks_") + c.Name) + "/" + c.OutputName;
    const Conversion run = Convert(source, output, c.OutputOptions, {}, true);
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    const MediaFacts facts = testing_support::InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    for (const char *kind : {"video", "audio"}) {
        const std::vector<const StreamFacts *> tracks = facts.All(kind);
        if (tracks.empty())
            continue;
        EXPECT_TRUE(tracks[0]->Default) << kind;
    }
    if (!c.FromMp3) {
        ASSERT_NE(facts.Find("subtitle"), nullptr);
        EXPECT_FALSE(facts.Find("subtitle")->Default);
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, DefaultTracks, ::testing::ValuesIn(DefaultCases),
                         [](const ::testing::TestParamInfo<DefaultCase> &info) { return info.param.Name; });

// Chapter titles keep their language in Matroska and WebM outputs (the muxer alone writes
// "und"). FFmpeg 5.1's Matroska demuxer does not read it, so the source gets its
// languages written in place after the libraries made it.
struct ChapterLanguageCase {
    const char *Name;
    const char *OutputName;
    Options OutputOptions;
};

const ChapterLanguageCase ChapterLanguageCases[] = {
    {"Matroska", "out.mkv", {{"vcodec", "mpeg4"}, {"acodec", "aac"}}},
    {"MatroskaCopy", "out.mkv", {{"vcodec", "copy"}, {"acodec", "copy"}}},
    {"WebM", "out.webm", {{"vcodec", "libvpx"}, {"acodec", "libopus"}}},
};

class ChapterLanguages : public ::testing::TestWithParam<ChapterLanguageCase> {};

TEST_P(ChapterLanguages, AreKept)
{
    const ChapterLanguageCase &c = GetParam();
    ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Container = "matroska";
    recipe.Chapters = 2;
    const std::string folder = Scratch(std::string("chapter_language_") + c.Name);
    const std::string source = folder + "/source.mkv";
    ASSERT_EQ(testing_support::MakeClip(source, recipe), "");
    ASSERT_EQ(matroska_chapters::SetLanguages(source, {"ger", "fre"}), "");
    std::map<uint64_t, std::string> given = matroska_chapters::LanguagesByUid(source);
    ASSERT_EQ(given.size(), 2u);

    const std::string output = folder + "/" + c.OutputName;
    const Conversion run = Convert(source, output, c.OutputOptions, {}, true);
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    std::vector<std::string> kept;
    for (const auto &[uid, language] : matroska_chapters::LanguagesByUid(output))
        kept.push_back(language);
    std::vector<std::string> expected;
    for (const auto &[uid, language] : given)
        expected.push_back(language);
    EXPECT_EQ(kept, expected);
    // The chapters' checksum was made anew: the file still reads whole, chapters and all.
    const MediaFacts facts = testing_support::InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    ASSERT_EQ(facts.Chapters.size(), 2u);
    EXPECT_EQ(facts.Chapters[1].Title, "Chapter 2");
    const testing_support::Discovery judged = testing_support::Discover(output);
    EXPECT_TRUE(judged.Ok) << judged.Error << "\n" << judged.Output;
}

INSTANTIATE_TEST_SUITE_P(Kept, ChapterLanguages, ::testing::ValuesIn(ChapterLanguageCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace

// Players read an MP4 track's title from different places: the libraries from the
// handler's name, GStreamer (and QuickTime-style readers) from a '©nam' box in the track's
// user data. Every titled track must carry both, whether the index comes after the media or
// was moved before it for streaming (then the media moves on and every chunk offset with
// it: the tracks must still decode whole).
struct TitleCase {
    const char *Name;
    Options OutputOptions;
};

const TitleCase TitleCases[] = {
    {"IndexLast", {{"vcodec", "mpeg4"}, {"acodec", "aac"}, {"scodec", "mov_text"}}},
    {"IndexFirst", {{"vcodec", "mpeg4"}, {"acodec", "aac"}, {"scodec", "mov_text"}, {"movflags", "+faststart"}}},
    {"CopyIndexFirst", {{"vcodec", "copy"}, {"acodec", "copy"}, {"scodec", "mov_text"}, {"movflags", "+faststart"}}},
};

class Mp4TrackTitles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Mp4TrackTitles, AreReadByTheLibrariesAndByGStreamer)
{
    const std::string source = FilmWithTwoVoices();
    const MediaFacts sourceFacts = testing_support::InspectMedia(source);
    const std::string output = Scratch(std::string("mp4_titles_") + GetParam().Name) + "/out.mp4";
    const Conversion run = Convert(source, output, GetParam().OutputOptions, {}, true);
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;

    const MediaFacts facts = testing_support::InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    const std::vector<const StreamFacts *> audio = facts.All("audio");
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0]->Title, "English");
    EXPECT_EQ(audio[1]->Title, "Deutsch");
    for (const StreamFacts *track : audio) {
        EXPECT_EQ(track->DecodeErrors, 0);
        EXPECT_NEAR(track->Samples, 2 * 44100, 4096);
    }
    ASSERT_NE(facts.Find("video"), nullptr);
    EXPECT_EQ(facts.Find("video")->DecodeErrors, 0);
    EXPECT_GE(facts.Find("video")->DecodedUnits, sourceFacts.Find("video")->DecodedUnits);
    ASSERT_NE(facts.Find("subtitle"), nullptr);
    EXPECT_EQ(facts.Find("subtitle")->Title, "Sous-titres");

    const testing_support::Discovery found = testing_support::Discover(output);
    ASSERT_TRUE(found.Ok) << found.Error;
    // The discoverer reports a subtitle track's tags only when its first cue arrives before
    // it stops looking, so only the audio tracks' titles are judged here.
    std::vector<std::string> titles;
    for (const testing_support::DiscoveredStream &stream : found.Streams)
        if (stream.Kind == "audio")
            titles.push_back(stream.Title);
    EXPECT_EQ(titles, (std::vector<std::string>{"English", "Deutsch"})) << found.Output;
}

INSTANTIATE_TEST_SUITE_P(Outputs, Mp4TrackTitles, ::testing::ValuesIn(TitleCases),
                         [](const ::testing::TestParamInfo<TitleCase> &info) { return info.param.Name; });
