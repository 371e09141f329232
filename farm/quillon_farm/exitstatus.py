"""The exit statuses of quillon-farm submit, those of quillon-cli."""

ALL_DONE = 0
NOT_ALL_DONE = 1          # a file ended "Fail" or "Abort"
USAGE_ERROR = 2
BROKER_UNREACHABLE = 3    # nothing was queued
SIGNAL_BASE = 128         # + the signal number after a stop by Ctrl-C or SIGTERM
