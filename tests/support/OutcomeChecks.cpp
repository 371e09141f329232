/*
 * Parses a conversion's end-of-input message and checks an output's first video stream, failing
 * the running test through gtest.
 */
#include "OutcomeChecks.h"

#include <gtest/gtest.h>

#include <regex>

#include "MediaFixtures.h"

namespace testing_support {

void ExpectInputEndedAt(const std::string &Message, const std::string &CutSource, const std::string &Whole)
{
    std::smatch parts;
    // ASSERT returns early on a mismatch, so parts is read only after a full match; the seconds
    // are two digits after a fixed 00:00.
    ASSERT_TRUE(std::regex_match(Message, parts, std::regex("Input ended at 00:00:(\\d\\d) of (\\d\\d:\\d\\d:\\d\\d)")))
        << Message;
    EXPECT_EQ(parts[2].str(), Whole);
    // Example: "00:00:07" passes when PacketsEnd(CutSource) lies from 6.0 to 8.0 seconds.
    EXPECT_NEAR(std::stoi(parts[1].str()), PacketsEnd(CutSource), 1.0) << Message;
}

void ExpectCleanVideoShorterThan(const std::string &Path, double Seconds)
{
    const MediaFacts facts = InspectMedia(Path);
    ASSERT_TRUE(facts.Opened) << Path << ": " << facts.Error;
    const StreamFacts *video = facts.Find("video");
    ASSERT_NE(video, nullptr) << Path;
    EXPECT_EQ(video->DecodeErrors, 0) << Path;
    EXPECT_GT(video->DecodedUnits, 0) << Path;
    EXPECT_LT(video->Duration, Seconds) << Path;
}

} // namespace testing_support
