// Runs cases in child processes with a time bound and judges what they left: a crash, a
// sanitizer report, a case over its time, an output over ten times its source (beyond a
// container's own headers), "Done" without an output file, or a source that changed is a
// failure of the case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CaseWork.h"
#include "FuzzCase.h"

namespace fuzz {

struct SupervisorSettings {
    std::string WorkFolder;        // seed clips, case folders, the failures file
    double TimeoutSeconds = 60;
    int Jobs = 1;                  // cases running at once
    bool KeepPassed = false;       // keep the folders of cases that passed
};

struct CaseReport {
    FuzzCase Case;
    std::string Folder;
    int64_t SourceBytes = 0;
    double Seconds = 0;
    std::vector<ConversionResult> Results;
    std::vector<std::string> Failures;   // empty: the case passed
    double LargestRatio = 0;             // output bytes / source bytes
    int OverTenTimesByHeaders = 0;       // outputs over 10x only by the container's headers
};

struct BatchFigures {
    int Cases = 0, Failed = 0;
    int Crashes = 0, SanitizerReports = 0, Timeouts = 0, OverTenTimes = 0, DoneWithoutOutput = 0, SourcesChanged = 0;
    int Done = 0, Fail = 0, Abort = 0, OverTenTimesByHeaders = 0;
    double SlowestSeconds = 0, LargestRatio = 0;
    std::string Summary() const;
};

// Runs every case (made on demand by Next, until it returns false) and reports each one
// to Report as it ends. The failures' recipes go to WorkFolder/failures.txt.
BatchFigures RunCases(const SupervisorSettings &Settings, const std::function<bool(FuzzCase &)> &Next,
                      const std::function<void(const CaseReport &)> &Report);

} // namespace fuzz
