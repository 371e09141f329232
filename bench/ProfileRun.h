// A profile's conversion as the window runs it, for the benchmarks: the options its
// queue prepares for a file row, applied to an engine.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TaskOptions.h"

namespace bench {

// What the profile's option step gives the engine for Source, as the queue prepares it
// for a file row; false when the profile or the source cannot be had.
bool PrepareProfileOptions(std::string_view Profile, const std::string &Source, const std::string &Target,
                           TOutputOptions &Options);

// Converts Source with Options on a fresh engine, after the engine options Before; true
// when the run ends "Done". Pipelined (when given) tells whether the run took the pipeline.
bool ProfileConversion(const std::string &Source, const TOutputOptions &Options,
                       const std::vector<std::pair<std::string, std::string>> &Before = {},
                       bool *Pipelined = nullptr);

} // namespace bench
