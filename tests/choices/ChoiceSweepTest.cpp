// Every item the command line (and the window) offers for a profile ends in a playable
// file: each profile's lists are walked through together, conversion k taking item k of
// every list (from the start again where a list is shorter), until every item of every
// list has been converted once. The source has odd sides, so that "Original Video Size"
// also asks the encoders for a size some of them cannot code as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "ChoiceOptions.h"
#include "CliProcess.h"
#include "ProfileCaseName.h"
#include "EncodingOptions.h"
#include "MediaFixtures.h"
#include "ProfileTable.h"
#include "TestSupport.h"

using namespace testing_support;

namespace {

constexpr int SourceWidth = 251, SourceHeight = 141;
constexpr double SourceSeconds = 0.5;

// The quality levels pick the bit rates: the first conversions leave the bit-rate lists
// to them, the later ones name the bit rates themselves.
constexpr int QualityLevelCount = 5;

bool FollowsQualityLevel(const TChoiceOption &Option)
{
    return Option.List == &TProfileChoices::ComboVideoBitrate || Option.List == &TProfileChoices::ComboAudioBitrate;
}

// Today's formats offer sizes up to 2160p and encoders that spend far more per picture:
// a clip of three pictures keeps their sweeps short.
constexpr double ShortSourceSeconds = 0.12;

std::string SourceClip(const std::string &Profile)
{
    const bool todays = FindProfile(Profile)->TypeId >= 75;
    ClipSpec recipe = Mpeg4Mp3Clip();
    recipe.Width = SourceWidth;
    recipe.Height = SourceHeight;
    recipe.Seconds = todays ? ShortSourceSeconds : SourceSeconds;
    return SharedClip("choice_sweep_source", todays ? "odd-251x141-120ms.avi" : "odd-251x141-500ms.avi", recipe);
}

// Whether the profile lets the user pick from the list: a copy profile carries out no
// choice, an audio profile no picture choice (the command line refuses those).
bool Offers(const TheAVCodec &Profile, const TChoiceList &List, const TChoiceOption &Option)
{
    return List.Enabled && List.Count() > 0 && ChoiceNotApplied(Profile, Option.Control).empty();
}

// The list items of one conversion, as command-line arguments.
using Arguments = std::vector<std::string>;

// The conversions that together name every item of every list the profile offers.
std::vector<Arguments> SweepOf(const std::string &Profile)
{
    TProfileChoices choices;
    if (!choices.SelectOutputFormat(Profile))
        return {};
    const TheAVCodec &profile = *FindProfile(Profile);
    int conversions = 1;
    for (const TChoiceOption &option : ChoiceOptions()) {
        const TChoiceList &list = choices.*option.List;
        if (Offers(profile, list, option))
            conversions = std::max(conversions, list.Count() + (FollowsQualityLevel(option) ? QualityLevelCount : 0));
    }
    const bool volume = ChoiceNotApplied(profile, TProfileControl::Volume).empty();
    if (volume)
        conversions = std::max(conversions, VolumePositionCount);

    std::vector<Arguments> sweep;
    for (int k = 0; k < conversions; ++k) {
        Arguments arguments{"--profile", Profile};
        if (volume)
            arguments.insert(arguments.end(), {"--volume", std::to_string(k % VolumePositionCount)});
        for (const TChoiceOption &option : ChoiceOptions()) {
            const TChoiceList &list = choices.*option.List;
            if (!Offers(profile, list, option))
                continue;
            int item = k;
            if (FollowsQualityLevel(option)) {
                if (k < QualityLevelCount)
                    continue;
                item = k - QualityLevelCount;
            }
            arguments.push_back(std::string(option.Name));
            arguments.push_back(list.Items[static_cast<size_t>(item % list.Count())]);
        }
        sweep.push_back(std::move(arguments));
    }
    return sweep;
}

std::string Described(const Arguments &Conversion)
{
    std::string text;
    for (const std::string &word : Conversion)
        text += (word.rfind("--", 0) == 0 ? " " : " \"") + word + (word.rfind("--", 0) == 0 ? "" : "\"");
    return text;
}

struct ProfileCase {
    std::string Profile;
};

void PrintTo(const ProfileCase &Case, std::ostream *Out)
{
    *Out << Case.Profile;
}

std::vector<ProfileCase> OfferedProfileCases()
{
    std::vector<ProfileCase> cases;
    for (std::string_view name : OfferedProfiles())
        cases.push_back({std::string(name)});
    return cases;
}

std::string TestName(const ::testing::TestParamInfo<ProfileCase> &Info)
{
    return cli_testing::ProfileCaseName(Info.param.Profile);
}

class ChoiceSweep : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ChoiceSweep, EveryItemOfEveryListGivesAPlayableFile)
{
    const std::string &profile = GetParam().Profile;
    const std::string source = SourceClip(profile);
    const std::string folder = ScratchFolder("choice_sweep_" + TestName({GetParam(), 0}));
    const TheAVCodec *row = FindProfile(profile);
    ASSERT_NE(row, nullptr) << "no such profile";
    const bool audioOnly = IsAudioOnlyProfile(*row);

    const std::vector<Arguments> sweep = SweepOf(profile);
    ASSERT_FALSE(sweep.empty()) << "no such profile";
    for (const Arguments &conversion : sweep) {
        SCOPED_TRACE(Described(conversion));
        Arguments arguments{"--json", "--overwrite", "-o", folder};
        arguments.insert(arguments.end(), conversion.begin(), conversion.end());
        arguments.push_back(source);
        const cli_testing::CliResult run = cli_testing::RunCli(arguments);
        const std::vector<std::string> lines = run.OutLines();
        ASSERT_FALSE(lines.empty()) << run.Err;
        ASSERT_EQ(cli_testing::JsonField(lines.back(), "status"), "Done") << lines.back() << "\n" << run.Err;

        const std::string output = cli_testing::JsonField(lines.back(), "output");
        const MediaFacts facts = InspectMedia(output);
        ASSERT_TRUE(facts.Opened) << facts.Error;
        EXPECT_EQ(facts.Find("video") == nullptr, audioOnly) << "a video stream exactly for a video profile";
        ASSERT_NE(facts.Find("audio"), nullptr);
        for (const StreamFacts &stream : facts.Streams) {
            EXPECT_EQ(stream.DecodeErrors, 0) << stream.Kind;
            EXPECT_GT(stream.DecodedUnits, 0) << stream.Kind;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OfferedProfiles, ChoiceSweep, ::testing::ValuesIn(OfferedProfileCases()), TestName);

// The plan itself names every item of every list the profile offers.
TEST(ChoiceSweepPlan, NamesEveryItemOfEveryOfferedList)
{
    for (std::string_view profile : OfferedProfiles()) {
        TProfileChoices choices;
        ASSERT_TRUE(choices.SelectOutputFormat(profile));
        const std::vector<Arguments> sweep = SweepOf(std::string(profile));
        for (const TChoiceOption &option : ChoiceOptions()) {
            const TChoiceList &list = choices.*option.List;
            if (!Offers(*FindProfile(profile), list, option))
                continue;
            for (const std::string &item : list.Items) {
                const bool named = std::any_of(sweep.begin(), sweep.end(), [&](const Arguments &conversion) {
                    for (size_t i = 0; i + 1 < conversion.size(); ++i)
                        if (conversion[i] == option.Name && conversion[i + 1] == item)
                            return true;
                    return false;
                });
                EXPECT_TRUE(named) << profile << " " << option.Name << " \"" << item << "\"";
            }
        }
    }
}

} // namespace
