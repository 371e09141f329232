// The exit statuses of quillon-cli.
#pragma once

namespace exit_status {
inline constexpr int AllDone = 0;
inline constexpr int NotAllDone = 1;        // a file ended "Fail" or "Abort", or a probe failed
inline constexpr int UsageError = 2;
inline constexpr int LibrariesMissing = 3;
// A stop by a signal: 128 + the signal number, as shells report it.
inline constexpr int SignalBase = 128;
} // namespace exit_status
