"""The exit statuses of quillon-farm submit and attach: those of quillon-cli where they
mean the same, and numbers of their own (from 4) for what only the farm meets, so that
no status means two things across the two commands."""

ALL_DONE = 0
NOT_ALL_DONE = 1          # a file ended "Fail" or "Abort"
USAGE_ERROR = 2
# 3 is quillon-cli's "media libraries missing", which the farm never returns.
BROKER_UNREACHABLE = 4    # the broker cannot be reached (at the start, or for --broker-wait)
NO_WORKER = 5             # no worker online for --timeout: the batch was cancelled
NO_SUCH_BATCH = 6         # attach, status or cancel of a batch the broker does not know
SIGNAL_BASE = 128         # + the signal number after a stop by Ctrl-C or SIGTERM
