#include "ReportTestSupport.h"

#include <gtest/gtest.h>

namespace report_tests {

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
    result.Started = true;
    engine.StartConversion(false);
    result.Finished = engine.Finished;
    result.ExceptionMessage = engine.ExceptionMessage;
    return result;
}

} // namespace report_tests
