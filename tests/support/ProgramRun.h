// Runs a program from an argument list (no shell), searched on PATH like a shell would,
// and captures what it prints on standard output and standard error together. A program
// named without a path must be listed in scripts/outside-programs.txt; when it is not,
// or is not on this machine, it is not started and Output says why, naming its package.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
    bool Started = false;     // false when the program could not be started (Output says why)
    int ExitStatus = -1;      // -1 when it did not exit normally (a signal ended it)
    std::string Output;
};

ProgramRun RunProgram(const std::vector<std::string> &Arguments);

} // namespace testing_support
