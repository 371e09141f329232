// "Simultaneous conversions" in Additional Options: how many files the window converts
// at once. The stored value is 0 for "Auto" (one per processor core, at most eight) or
// the number itself, 1 to 16.
#pragma once

#include <string>
#include <vector>

inline constexpr int AutoSimultaneous = 0;
inline constexpr int MaxSimultaneous = 16;
inline constexpr int MaxAutoSimultaneous = 8;

// The choice list's items: "Auto", "1" .. "16"; an item's index is its stored value.
std::vector<std::string> SimultaneousItems();

// True for a value that can be stored: Auto or 1..16.
bool ValidSimultaneous(int Setting);

// The number of files to convert at once for a setting: Auto gives Cores (at most 8, at
// least 1); an invalid setting counts as Auto.
int SimultaneousCount(int Setting, int Cores);
// The same with this machine's processor cores.
int SimultaneousCount(int Setting);

// The codec threads of each conversion when Running conversions run at once on Cores
// cores: half as many threads again as its share of the cores, rounded down. An encoder
// that codes several pictures at once (x264, x265) leaves cores idle with one thread per
// core, each thread waiting now and then for rows of the picture before: a 1080p H.264
// file alone on two cores kept them 1.68x busy with two threads and 1.85x with three, 16 %
// sooner (the encoders' own rule for "auto" is the same 1.5). With one core each or
// less, one thread each; at most the most the engine gives a codec.
int CodecThreadsPerConversion(int Running, int Cores);
// The same with this machine's processor cores.
int CodecThreadsPerConversion(int Running);
