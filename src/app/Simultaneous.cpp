/*
 * Turns the stored simultaneous-conversions setting into a number of files to convert at once and
 * a number of codec threads for each. The overloads without Cores ask AvailableCores.
 */
#include "Simultaneous.h"

#include <algorithm>

#include "CoreCount.h"
#include "TranscoderSettings.h"

namespace {

constexpr char AutoItem[] = "Auto";

} // namespace

std::vector<std::string> SimultaneousItems()
{
    std::vector<std::string> items{AutoItem};
    for (int count = 1; count <= MaxSimultaneous; ++count)
        items.push_back(std::to_string(count));
    return items;
}

bool ValidSimultaneous(int Setting)
{
    return Setting >= AutoSimultaneous && Setting <= MaxSimultaneous;
}

int SimultaneousCount(int Setting, int Cores)
{
    if (ValidSimultaneous(Setting) && Setting != AutoSimultaneous)
        return Setting;
    // Auto or an invalid setting: 12 cores give 8, and 0 cores give 1.
    return std::clamp(Cores, 1, MaxAutoSimultaneous);
}

int SimultaneousCount(int Setting)
{
    return SimultaneousCount(Setting, AvailableCores());
}

int CodecThreadsPerConversion(int Running, int Cores)
{
    // Example: Running 2 on 8 cores gives 3*8/4 = 6; Running 4 on 2 cores gives 6/8 = 0, raised to
    // 1.
    return std::clamp(3 * std::max(Cores, 1) / (2 * std::max(Running, 1)), 1, static_cast<int>(MaxCodecThreads));
}

int CodecThreadsPerConversion(int Running)
{
    return CodecThreadsPerConversion(Running, AvailableCores());
}
