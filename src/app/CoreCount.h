// How many processor cores this process may run on: the cores of its CPU affinity mask
// (a container or `taskset` may grant fewer than the machine has), at least 1.
#pragma once

int AvailableCores();
