"""Keeps a stopped worker's conversions stopped too.

quillon-cli runs in a session of its own (a Ctrl-C at the worker's terminal must not
abort the file the worker's shutdown waits for), so a stop of the worker (Ctrl-Z, kill
-STOP, a debugger) does not reach it: it would convert on while the worker, stopped,
renews no lease, and another worker takes the file over. Nothing inside a stopped process
runs, so the watch is kept from outside it: this small process, in a session of its own
too, started by the worker and ending with it, looks at the worker's pool processes a few
times a second and stops the children of any that is stopped.

It never resumes them: the pool process does, once it runs again and has found its lease
still good; a lease that ran out meanwhile has it kill its quillon-cli instead (convert.py).

    python3 -m quillon_farm.guard WORKER_PID
"""

import os
import signal
import sys
import time

_LOOK_SECONDS = 0.1


def _children(pid):
    """The processes pid started (those of each of its threads)."""
    found = []
    try:
        threads = os.listdir(f'/proc/{pid}/task')
    except OSError:
        return found
    for thread in threads:
        try:
            with open(f'/proc/{pid}/task/{thread}/children') as listed:
                found += [int(child) for child in listed.read().split()]
        except (OSError, ValueError):
            continue
    return found


def state(pid):
    """The process's state letter (R, S, T for stopped, Z ...); '' when it is gone."""
    try:
        with open(f'/proc/{pid}/stat') as stat:
            return stat.read().rsplit(')', 1)[1].split()[0]
    except (OSError, IndexError):
        return ''


def stop_children_of_stopped(worker):
    """One look: stops the running children of the worker's stopped pool processes."""
    for pool_process in _children(worker):
        if state(pool_process) != 'T':
            continue
        for child in _children(pool_process):
            if state(child) not in ('T', 'Z', ''):
                try:
                    os.kill(child, signal.SIGSTOP)
                except ProcessLookupError:
                    pass


def run(worker):
    while os.getppid() == worker:
        stop_children_of_stopped(worker)
        time.sleep(_LOOK_SECONDS)


if __name__ == '__main__':
    run(int(sys.argv[1]))
