/*
 * Builds a progress hook that stores each call as a Report, and runs one conversion on the calling
 * thread. Convert initialises the engine, logs into the result, opens the input, parses the output
 * options in order, opens the output, calls Prepare and converts. A failed open returns with
 * Started still false.
 */
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

namespace report_tests {

TProgressHook ReportsInto(std::vector<Report> &Reports)
{
    return [&Reports](TCustomTranscoder *, int FrameNumber, int FPS, int CurrentDuration, float Quality, float BitRate,
                      int64_t CurrentSize, int TotalDuration) {
        Reports.push_back({FrameNumber, FPS, CurrentDuration, Quality, BitRate, CurrentSize, TotalDuration});
    };
}

RunResult Convert(const std::string &Input, const std::string &Output, const Options &OutputOptions,
                  const std::function<void(TCustomTranscoder &)> &Prepare)
{
    RunResult result;
    TCustomTranscoder engine;
    engine.InitEngine();
    engine.LogHook = [&](TCustomTranscoder *, int Level, const std::string &Text) { result.Log.emplace_back(Level, Text); };
    if (!engine.OpenInputFile(Input))
        return result;
    for (const auto &[name, value] : OutputOptions)
        engine.ParseOptions(name, value);
    if (!engine.OpenOutputFile(Output))
        return result;
    if (Prepare)
        Prepare(engine);
    // Set just before the conversion, so Started with Finished false means the failure came during
    // the conversion.
    result.Started = true;
    engine.StartConversion(false);
    result.Finished = engine.Finished;
    result.ExceptionMessage = engine.ExceptionMessage;
    return result;
}

} // namespace report_tests
