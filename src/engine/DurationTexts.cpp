/*
 * Turns durations into clock texts. The two WholeSeconds overloads reduce sub-second counts or
 * fractional seconds to whole seconds. The formatters split a whole-second count into hours,
 * minutes and seconds by integer division and remainder, write it with snprintf into a fixed stack
 * buffer and return it as a std::string.
 */
#include "DurationTexts.h"

#include <cmath>
#include <cstdio>

namespace duration_text {

int64_t WholeSeconds(int64_t Parts, int64_t Unit)
{
    if (Parts <= 0 || Unit <= 0)
        return 0;
    // Halves go up because twice the remainder is compared with the unit: 4500 ms at Unit 1000
    // gives 4 + (1000 >= 1000) = 5, while 4499 gives 4.
    return Parts / Unit + (2 * (Parts % Unit) >= Unit ? 1 : 0);
}

int64_t WholeSeconds(double Seconds)
{
    // llround rounds halves away from zero, which for positive values means halves up (4.5 gives
    // 5); NaN fails the comparison and gives 0.
    return Seconds > 0 ? std::llround(Seconds) : 0;
}

std::string HoursMinutesSeconds(int64_t Seconds, std::string_view Separator)
{
    char text[64];
    // The separator is copied because a string_view need not end in a null character, and %s needs
    // one.
    const std::string separator(Separator);
    std::snprintf(text, sizeof text, "%02lld%s%02lld%s%02lld", static_cast<long long>(Seconds / 3600),
                  separator.c_str(), static_cast<long long>(Seconds / 60 % 60), separator.c_str(),
                  static_cast<long long>(Seconds % 60));
    return text;
}

std::string PlayerClock(int64_t Seconds, bool Hours)
{
    char text[48];
    if (Hours)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(Seconds / 3600),
                      static_cast<long long>(Seconds / 60 % 60), static_cast<long long>(Seconds % 60));
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(Seconds / 60),
                      static_cast<long long>(Seconds % 60));
    return text;
}

std::string CompactClock(int64_t Seconds)
{
    char text[48];
    if (Seconds < 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(Seconds / 60),
                      static_cast<long long>(Seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(Seconds / 3600),
                      static_cast<long long>(Seconds / 60 % 60), static_cast<long long>(Seconds % 60));
    return text;
}

std::string HoursMinutesSecondsMs(int64_t Milliseconds)
{
    char text[48];
    // For 3723456 ms the parts are 1, 62 % 60 = 2, 3723 % 60 = 3 and 456, which prints
    // "01:02:03.456".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(Milliseconds / 3600000),
                  static_cast<long long>(Milliseconds / 60000 % 60), static_cast<long long>(Milliseconds / 1000 % 60),
                  static_cast<long long>(Milliseconds % 1000));
    return text;
}

} // namespace duration_text
