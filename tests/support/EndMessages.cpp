/*
 * Asserts the message reads "Input ended at 00:00:SS of HH:MM:SS", that the total equals Whole,
 * and that SS is within one second of PacketsEnd(CutSource).
 */
#include "EndMessages.h"

#include <gtest/gtest.h>

#include <regex>

#include "MediaFixtures.h"

namespace testing_support {

void ExpectInputEndedAt(const std::string &Message, const std::string &CutSource, const std::string &Whole)
{
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(Message, parts, std::regex("Input ended at 00:00:(\\d\\d) of (\\d\\d:\\d\\d:\\d\\d)")))
        << Message;
    EXPECT_EQ(parts[2].str(), Whole);
    EXPECT_NEAR(std::stoi(parts[1].str()), PacketsEnd(CutSource), 1.0) << Message;
}

} // namespace testing_support
