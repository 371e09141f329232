// What every item of every choice list of every offered profile makes of a task's output
// options, pinned: for each profile, each item of each of its lists is picked in turn
// (the other lists at the profile's preselection) and the task's output record is built
// the queue's way for two sources (a small one with odd sides and a 10-bit HD one), then
// the quality levels are walked, and the letter box is tried on every frame size. The
// lines are compared with tests/app/data/ChoiceOptionsPins.txt, which was written by the
// code that read numbers out of the item texts; the typed items must give the same
// options, so that saved queues and presets keep converting as they did.
//
// A changed line is a changed conversion. Write the file anew (QUILLON_WRITE_PINS=1)
// only for a change that means to alter what a choice does, and say so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ChoiceFields.h"
#include "ConversionQueue.h"
#include "EncodingOptions.h"
#include "FileRow.h"
#include "ProfileChoices.h"
#include "ProfileTable.h"
#include "TaskOptions.h"

namespace {

const std::string PinFile = std::string(QUILLON_SOURCE_DIR) + "/tests/app/data/ChoiceOptionsPins.txt";

// Every field an option step or the queue sets from the choices, "-" for the reset value.
std::string OptionsLine(const TOutputOptions &O)
{
    std::ostringstream line;
    auto number = [&](const char *Name, int64_t Value) {
        if (Value != -1)
            line << ' ' << Name << '=' << Value;
    };
    auto text = [&](const char *Name, const std::string &Value) {
        if (!Value.empty())
            line << ' ' << Name << '=' << Value;
    };
    text("vcodec", O.VideoCodec);
    text("acodec", O.AudioCodec);
    text("size", FrameSizeText(O.FrameSize));
    text("rate", FrameRateText(O.FrameRate));
    if (O.FrameAspectRatio.IsSet())
        line << " aspect=" << O.FrameAspectRatio.Num << ':' << O.FrameAspectRatio.Den;
    number("vb", O.VideoBitrate);
    number("crf", O.VideoQuality);
    number("ab", O.AudioBitrate);
    number("ar", O.AudioSampleRate);
    number("ac", O.AudioChannels);
    number("vol", O.AudioVolume);
    number("vsync", O.VideoSyncMethod);
    number("pad", O.PadTop);
    number("padb", O.PadBottom);
    number("padl", O.PadLeft);
    number("padr", O.PadRight);
    number("time", O.RecordingTime);
    text("tag", O.VideoTag);
    if (O.DisableVideo)
        line << " novideo";
    if (O.KeepAllTracks)
        line << " alltracks";
    std::string extra = O.ExtraOptions;
    for (char &c : extra)
        if (c == '\n')
            c = '|';
    text("extra", extra);
    return line.str();
}

struct TSource {
    const char *Name;
    TFileRow Row;
};

std::vector<TSource> Sources()
{
    TFileRow odd;
    odd.Width = 251;
    odd.Height = 141;
    odd.VideoBitDepth = 8;
    odd.DurationUs = 60000000;
    TFileRow deep;
    deep.Width = 1920;
    deep.Height = 1080;
    deep.VideoBitDepth = 10;
    deep.DurationUs = 60000000;
    return {{"251x141", odd}, {"1920x1080p10", deep}};
}

// One pinned line per source: "<profile id> <what was picked> @<source>: <options>".
void Pin(std::vector<std::string> &Lines, const TProfileChoices &Choices, const std::string &Case)
{
    TQueueSettings settings;
    for (const TSource &source : Sources()) {
        TOutputOptions output;
        std::string built;
        try {
            PrepareTaskOutput(source.Row, Choices, settings, output);
            built = OptionsLine(output);
        } catch (const TProfileOptionError &error) {
            built = std::string(" error=") + error.what();
        }
        Lines.push_back(Case + " @" + source.Name + ":" + built);
    }
}

std::vector<std::string> AllPins()
{
    std::vector<std::string> lines;
    for (const TheAVCodec &profile : ProfileTable) {
        if (profile.Id.empty())
            continue;
        const std::string id(profile.Id);
        TProfileChoices fresh;
        if (!fresh.SelectOutputFormat(profile.DisplayName))
            continue;
        fresh.ApplyQualityPreset();
        Pin(lines, fresh, id + " preselected");
        for (const TChoiceField &field : ChoiceFields()) {
            const TChoiceList &list = fresh.*field.List;
            for (int i = 0; i < list.Count(); ++i) {
                TProfileChoices choices = fresh;
                (choices.*field.List).SetItemIndex(i);
                const std::string item = list.Items[static_cast<std::size_t>(i)];
                Pin(lines, choices, id + " " + std::string(field.Key) + "=\"" + item + "\"");
                if (field.List == &TProfileChoices::ComboVideoSize) {
                    choices.ComboLetterBox.SetItemIndex(1);
                    choices.ComboAspectRatio.SetItemIndex(2);
                    Pin(lines, choices, id + " letterbox 16:9 " + std::string(field.Key) + "=\"" + item + "\"");
                }
            }
        }
        // The quality levels choose the bit-rate items.
        for (int level = 0; level < 5; ++level) {
            TProfileChoices choices = fresh;
            choices.ComboVideoQuality.SetItemIndex(level);
            choices.ComboAudioQuality.SetItemIndex(4 - level);
            choices.ApplyQualityPreset();
            Pin(lines, choices,
                id + " quality " + std::to_string(level) + "/" + std::to_string(4 - level) + " picks \"" +
                    choices.ComboVideoBitrate.Text() + "\" \"" + choices.ComboAudioBitrate.Text() + "\"");
        }
    }
    return lines;
}

TEST(ChoiceOptionsPins, EveryItemOfEveryProfileBuildsThePinnedOptions)
{
    const std::vector<std::string> actual = AllPins();
    if (const char *write = std::getenv("QUILLON_WRITE_PINS"); write && std::string(write) == "1") {
        std::ofstream out(PinFile);
        for (const std::string &line : actual)
            out << line << '\n';
        GTEST_SKIP() << "wrote " << actual.size() << " lines to " << PinFile;
    }
    std::ifstream in(PinFile);
    ASSERT_TRUE(in) << PinFile;
    std::vector<std::string> pinned;
    for (std::string line; std::getline(in, line);)
        pinned.push_back(line);
    ASSERT_GT(pinned.size(), 1000u);
    int differences = 0;
    for (std::size_t i = 0; i < std::max(actual.size(), pinned.size()) && differences < 20; ++i) {
        const std::string want = i < pinned.size() ? pinned[i] : "(none)";
        const std::string got = i < actual.size() ? actual[i] : "(none)";
        if (want != got) {
            ++differences;
            ADD_FAILURE() << "line " << i + 1 << "\n pinned: " << want << "\n built:  " << got;
        }
    }
    EXPECT_EQ(actual.size(), pinned.size());
}

} // namespace
