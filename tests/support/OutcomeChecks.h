// Checks of what a conversion ended with: its message, its output.
#pragma once

#include <string>

namespace testing_support {

// Message is "Input ended at 00:00:SS of Whole" (Whole such as "00:00:20"), and SS lies
// within a second of where a second reader finds the packets of CutSource to end.
void ExpectInputEndedAt(const std::string &Message, const std::string &CutSource, const std::string &Whole);

// The file holds a video track that decodes without errors and lasts less than Seconds:
// a valid part of its source.
void ExpectCleanVideoShorterThan(const std::string &Path, double Seconds);

} // namespace testing_support
