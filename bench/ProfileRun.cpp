/*
 * Prepares and runs a profile's conversion the way the window does. PrepareProfileOptions selects
 * the profile, applies its quality preset, probes the source into a file row and lets the queue's
 * option step fill Options. ProfileConversion then applies those options to a fresh engine after
 * the input opens and before the output opens.
 */
#include "ProfileRun.h"

#include "ConversionQueue.h"
#include "FileRows.h"
#include "MediaProbe.h"
#include "ProfileChoices.h"
#include "TaskOptionsApply.h"
#include "Transcoder.h"

namespace bench {

bool PrepareProfileOptions(std::string_view Profile, const std::string &Source, const std::string &Target,
                           TOutputOptions &Options)
{
    TProfileChoices choices;
    if (!choices.SelectOutputFormat(Profile))
        return false;
    choices.ApplyQualityPreset();
    TMediaProbe probe;
    const TFileRow row = DescribeFile(probe, Source, choices.OutputExtension);
    TQueueSettings settings;
    PrepareTaskOutput(row, choices, settings, Options);
    // Replaces the output name the option step chose.
    Options.FileName = Target;
    // Options are filled even when probing failed; only the result reports the failure.
    return !ProbeFailed(row);
}

bool ProfileConversion(const std::string &Source, const TOutputOptions &Options,
                       const std::vector<std::pair<std::string, std::string>> &Before, bool *Pipelined)
{
    TCustomTranscoder engine;
    engine.InitEngine();
    engine.ParseOptions("v", "0");
    // Parsed before the input opens, as the window sets threads.
    for (const auto &[name, value] : Before)
        engine.ParseOptions(name, value);
    if (!engine.OpenInputFile(Source))
        return false;
    ApplyOutputOptions(engine, Options, TFrameHookTargets{});
    if (!engine.OpenOutputFile(Options.FileName))
        return false;
    engine.StartConversion(false);
    // Reported even when the run did not finish.
    if (Pipelined)
        *Pipelined = engine.RanPipelined;
    return engine.Finished && !engine.ExceptionRaised;
}

} // namespace bench
