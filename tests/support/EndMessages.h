// Checks of the messages a conversion ends with.
#pragma once

#include <string>

namespace testing_support {

// Message is "Input ended at 00:00:SS of Whole" (Whole such as "00:00:20"), and SS lies
// within a second of where a second reader finds the packets of CutSource to end.
void ExpectInputEndedAt(const std::string &Message, const std::string &CutSource, const std::string &Whole);

} // namespace testing_support
