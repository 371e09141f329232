// Conversions for the report tests: shared source clips and one engine run on the
// calling thread, with a chance to connect hooks before it starts.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MediaFixtures.h"
#include "Transcoder.h"

namespace report_tests {

using Options = std::vector<std::pair<std::string, std::string>>;

// A clip made once and shared by the test processes of this program.
inline std::string SourceClip(const std::string &Name, const testing_support::ClipSpec &Recipe)
{
    return testing_support::SharedClip("report_sources", Name, Recipe);
}

// One progress report as the engine's ProgressHook gave it.
struct Report {
    int FrameNumber, FPS, CurrentDuration;
    float Quality, BitRate;
    int64_t CurrentSize;
    int TotalDuration;
};

// A progress hook that keeps every report in Reports.
TProgressHook ReportsInto(std::vector<Report> &Reports);

struct RunResult {
    bool Started = false;
    bool Finished = false;
    std::string ExceptionMessage;
    std::vector<std::pair<int, std::string>> Log;
};

RunResult Convert(const std::string &Input, const std::string &Output, const Options &OutputOptions,
                  const std::function<void(TCustomTranscoder &)> &Prepare = {});

} // namespace report_tests
