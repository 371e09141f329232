#include "ReportTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace report_tests {

// Written under a temporary name and renamed, so test processes running at the same
// time never see half a file.
std::string SourceClip(const std::string &Name, const testing_support::ClipSpec &Spec)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(QUILLON_TEST_BINARY_DIR) / "scratch" / "report_sources";
    fs::create_directories(folder);
    const fs::path path = folder / Name;
    if (fs::exists(path))
        return path.string();
    const std::string partial = path.string() + ".part" + std::to_string(::getpid()) + path.extension().string();
    const std::string error = testing_support::MakeClip(partial, Spec);
    if (!error.empty())
        ADD_FAILURE() << "fixture " << path << ": " << error;
    else
        fs::rename(partial, path);
    return path.string();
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
    result.Started = true;
    engine.StartConversion(false);
    result.Finished = engine.Finished;
    result.ExceptionMessage = engine.ExceptionMessage;
    return result;
}

} // namespace report_tests
