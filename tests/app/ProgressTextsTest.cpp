// The texts of a running batch and of its end.
#include <gtest/gtest.h>

#include "ProgressTexts.h"

namespace {

TEST(ProgressTexts, SpeedsAndTimes)
{
    struct TSpeed {
        double Speed;
        const char *Text;
    };
    // Below 10 the speed gets one decimal, rounded (0.46 gives 0.5x), and the two values below 0.1
    // get two (0.05x, 0.00x). From 10 up it is a whole number (23.6 gives 24x).
    for (const TSpeed &each : {TSpeed{1.84, "1.8x"}, {0.46, "0.5x"}, {0.05, "0.05x"}, {0.0, "0.00x"}, {9.94, "9.9x"},
                               {10.0, "10x"}, {23.6, "24x"}})
        EXPECT_EQ(SpeedText(each.Speed), each.Text) << each.Speed;
    // A negative speed gives empty text.
    EXPECT_EQ(SpeedText(-1), "");

    // Milliseconds round to the nearest second: 12400 gives 12 and 12500 gives 13.
    EXPECT_EQ(ClockText(12400), "00:00:12");
    EXPECT_EQ(ClockText(12500), "00:00:13");
    EXPECT_EQ(ClockText(3725000), "01:02:05");
    EXPECT_EQ(ClockText(0), "00:00:00");
    EXPECT_EQ(ClockText(-1), "");

    // Position and total show minutes and seconds, with hours once the total reaches an hour:
    // 3570000 then reads 0:59:30.
    EXPECT_EQ(PlayTimeText(1500, 4000), "00:02 / 00:04");
    EXPECT_EQ(PlayTimeText(1499, 4000), "00:01 / 00:04");
    EXPECT_EQ(PlayTimeText(0, 0), "00:00 / 00:00");
    EXPECT_EQ(PlayTimeText(3570000, 3725000), "0:59:30 / 1:02:05");
    EXPECT_EQ(PlayTimeText(61000, 600000), "01:01 / 10:00");
}

TEST(ProgressTexts, TheStatusLineTheTitleAndTheEnd)
{
    EXPECT_EQ(ConvertingText({{2, "clip.avi"}}, 5), "Converting 2 of 5: clip.avi");
    EXPECT_EQ(ConvertingText({{2, "a.avi"}, {3, "b.mkv"}}, 5), "Converting 2, 3 of 5: a.avi, b.mkv");
    EXPECT_EQ(ConvertingText({}, 5), "");
    EXPECT_EQ(BatchTimesText(65000, 130000), "00:01:05 elapsed, 00:02:10 left");
    // An unknown time left (-1) drops the "left" part, and 800 ms rounds to one second.
    EXPECT_EQ(BatchTimesText(800, -1), "00:00:01 elapsed");
    EXPECT_EQ(TitleText("Quillon", 42), "42% - Quillon");
    EXPECT_EQ(TitleText("Quillon", -1), "Quillon");

    struct TEnd {
        TBatchSummary Summary;
        const char *Summary_;
        const char *Message;
    };
    // Zero failed or stopped counts are left out, and only a batch with none of either ends with
    // the completion message, even with 0 converted.
    for (const TEnd &end : {TEnd{{3, 1, 1}, "3 converted, 1 failed, 1 stopped", "3 converted, 1 failed, 1 stopped"},
                            TEnd{{0, 4, 0}, "0 converted, 4 failed", "0 converted, 4 failed"},
                            TEnd{{1, 0, 2}, "1 converted, 2 stopped", "1 converted, 2 stopped"},
                            TEnd{{5, 0, 0}, "5 converted", "All Conversions Completed"},
                            TEnd{{0, 0, 0}, "0 converted", "All Conversions Completed"}}) {
        EXPECT_EQ(SummaryText(end.Summary), end.Summary_);
        EXPECT_EQ(EndMessage(end.Summary), end.Message);
    }
}

} // namespace
