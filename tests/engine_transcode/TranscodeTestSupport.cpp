/*
 * Builds the shared source clips and drives one conversion through the engine the way the
 * conversion tests need it. SpecOf turns each Source into a clip recipe, deriving OddRate and Long
 * from base recipes, and SourceClip pairs that recipe with a file name chosen by the enum's value.
 * Convert applies the input options, opens the input, applies the output options that do not add
 * streams, opens the output, then applies the stream-adding ones and converts. It copies the
 * engine's outcome into a Conversion, and after a failed open it returns early with only the open
 * flags and LastError filled.
 */
#include "TranscodeTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TestSupport.h"

namespace transcode_test {

namespace {

testing_support::ClipSpec SpecOf(Source Which)
{
    using namespace testing_support;
    ClipSpec recipe;
    switch (Which) {
    case Source::Avi: return Mpeg4Mp3Clip();
    case Source::Mp4: return Mpeg4AacClip();
    case Source::Mpeg: return Mpeg2Mp2Clip();
    case Source::Wav: return ToneOnlyClip();
    case Source::MonoWav: return MonoNarrowToneClip();
    case Source::OddRate:
        recipe = Mpeg4AacClip();
        recipe.RateNum = 30000;
        recipe.RateDen = 1001;
        return recipe;
    case Source::Long:
        recipe = Mpeg4Mp3Clip();
        recipe.Seconds = 8;
        return recipe;
    }
    // Reached only for a value outside the enumerators, which then gets a default-constructed
    // recipe.
    return recipe;
}

// Indexed by the enum's underlying value, so the order must follow the declaration order of
// Source: index 5 names the OddRate clip and index 6 the Long one.
const char *const SourceNames[] = {"clip.avi", "clip.mp4", "clip.mpg", "tone.wav", "mono8k.wav", "ntsc.mp4", "long.avi"};

} // namespace

std::string SourceClip(Source Which)
{
    // Every clip sits under the same shared folder name, told apart by its file name from
    // SourceNames.
    return testing_support::SharedClip("transcode_sources_v1", SourceNames[static_cast<int>(Which)], SpecOf(Which));
}

bool Conversion::Logged(const std::string &Text) const
{
    // Compares whole lines exactly and ignores the level, so a text that is only part of a logged
    // line is not found.
    for (const auto &line : Log)
        if (line.second == Text)
            return true;
    return false;
}

Conversion Convert(const std::string &Input, const std::string &Output, const Options &OutputOptions,
                   const Options &InputOptions, bool KeepAllTracks)
{
    Conversion result;
    // A fresh engine for each call, so no option or state carries over from one conversion to the
    // next.
    TCustomTranscoder engine;
    engine.InitEngine();
    // Set before any option is parsed or file opened, so messages from those steps are collected
    // too; it captures result by reference, which outlives the engine.
    engine.LogHook = [&](TCustomTranscoder *, int Level, const std::string &Text) { result.Log.emplace_back(Level, Text); };
    for (const auto &[name, value] : InputOptions)
        engine.ParseOptions(name, value);
    result.InputOpened = engine.OpenInputFile(Input);
    if (!result.InputOpened) {
        result.LastError = engine.LastError;
        return result;
    }
    // A name starting with "new" (rfind at position 0 is a prefix test) adds a stream to the
    // output, so such options are held back until the output is open.
    auto addsStream = [](const std::string &Name) { return Name.rfind("new", 0) == 0; };
    for (const auto &[name, value] : OutputOptions)
        if (!addsStream(name))
            engine.ParseOptions(name, value);
    engine.KeepAllTracks = KeepAllTracks;
    result.OutputOpened = engine.OpenOutputFile(Output);
    if (!result.OutputOpened) {
        result.LastError = engine.LastError;
        return result;
    }
    for (const auto &[name, value] : OutputOptions)
        if (addsStream(name))
            engine.ParseOptions(name, value);
    // Runs on the calling thread, so the fields read below describe the run after it has ended.
    engine.StartConversion(false);
    result.Finished = engine.Finished;
    result.ExceptionRaised = engine.ExceptionRaised;
    result.ExceptionMessage = engine.ExceptionMessage;
    result.DupFrames = engine.DuplicatedPictures();
    result.DropFrames = engine.DroppedPictures();
    result.Pipelined = engine.RanPipelined;
    return result;
}

std::string Scratch(const std::string &Name)
{
    return testing_support::ScratchFolder(Name);
}

std::string FileBytes(const std::string &Path)
{
    return testing_support::FileBytes(Path);
}

} // namespace transcode_test
