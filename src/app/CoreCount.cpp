/*
 * Counts the cores the affinity mask allows, falling back to the hardware thread count, never
 * below 1.
 */
#include "CoreCount.h"

#include <sched.h>

#include <algorithm>
#include <thread>

int AvailableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return std::max(CPU_COUNT(&cores), 1);
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}
