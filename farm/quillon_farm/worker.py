"""quillon-farm worker: a Celery worker whose task converts one file with quillon-cli."""

import os

from . import keys
from .convert import WorkerSettings, run_task
from .farmapp import make_app
from .keeper import HeldTaskKeeper


def register_task(app):
    @app.task(name=keys.TASK_NAME, bind=True)
    def convert(task, **fields):
        return run_task(task, fields, app.conf.quillon_worker)

    return convert


def available_cores():
    """The processor cores this process may run on (its affinity), at least 1."""
    try:
        return max(len(os.sched_getaffinity(0)), 1)
    except (AttributeError, OSError):
        return max(os.cpu_count() or 1, 1)


def threads_per_file(concurrency, cores):
    """The codec threads of each quillon-cli run when Concurrency files (0: one per core,
    Celery's default) convert at once on Cores cores: the cores shared out evenly, at
    least 1, at most the 64 quillon-cli takes."""
    running = concurrency if concurrency > 0 else cores
    return min(max(cores // max(running, 1), 1), 64)


def run_worker(broker, roots, cli, concurrency, name, lost_after, log_level):
    """Runs until the worker is shut down (Ctrl-C or SIGTERM: it waits for the running
    conversions; a second Ctrl-C stops at once and their files run again elsewhere)."""
    app = make_app(broker, lost_after)
    app.conf.quillon_worker = WorkerSettings(broker=broker, roots=roots, cli=cli, lost_after=lost_after,
                                             threads=threads_per_file(concurrency, available_cores()))
    register_task(app)
    app.steps['consumer'].add(HeldTaskKeeper)
    arguments = [
        'worker',
        f'--hostname={name}',
        f'--queues={keys.QUEUE}',
        '--pool=prefork',
        f'--loglevel={log_level}',
        # Workers find out about each other through the broker's queue alone; the
        # batch's stop is a key of its own, so no revoked list needs syncing at start.
        '--without-gossip',
        '--without-mingle',
    ]
    if concurrency:
        arguments.append(f'--concurrency={concurrency}')
    app.worker_main(arguments)
