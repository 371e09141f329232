// The work of one case, done in a child process of its own: the probe, then one
// conversion per profile through the engine, set up as the window sets up a row. Each
// conversion's outcome is appended to the results file as soon as it is known, so that
// a crash or hang still leaves what came before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCase.h"

namespace fuzz {

struct ConversionResult {
    std::string Profile;
    std::string Outcome;       // "Done", "Fail" or "Abort", as the window's row would read
    std::string Message;
    std::string Output;        // the output file's path
    int64_t OutputBytes = -1;  // -1: no file
};

void DoCaseWork(const FuzzCase &Case, const std::string &Source, const std::string &Folder,
                const std::string &ResultsPath);

std::vector<ConversionResult> ReadResults(const std::string &ResultsPath);

} // namespace fuzz
