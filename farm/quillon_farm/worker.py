"""quillon-farm worker: a Celery worker whose task converts one file with quillon-cli."""

import logging
import os
import subprocess
import sys

from celery.exceptions import Ignore

from . import keys
from .clirun import die_with_parent, environment
from .convert import WorkerSettings, run_task
from .farmapp import make_app
from .keeper import HeldTaskKeeper
from .presence import Presence


class NameInUse(Exception):
    pass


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


def connection_retries(broker_wait):
    """Celery's reconnection tries that fill broker_wait seconds: it waits 2 s, then 2 s
    longer each time, at most 30 s."""
    tries, waited, interval = 0, 0.0, 2.0
    while waited + interval <= broker_wait:
        waited += interval
        tries += 1
        interval = min(interval + 2.0, 30.0)
    return max(tries, 1)


class _IgnoreIsNoError(logging.Filter):
    """Drops Celery's report of a task ended by Ignore (a run that lost its lease, which
    convert.py reports itself). Celery 5.2 with billiard 4.1 logs it as an unexpected
    error with its traceback: billiard wraps the exception before Celery picks how to log
    it, so Celery no longer sees an Ignore."""

    def filter(self, record):
        kind = record.exc_info[0] if record.exc_info else None
        return not (isinstance(kind, type) and issubclass(kind, Ignore))


def start_guard():
    """The process that stops this worker's conversions while the worker is stopped
    (guard.py): in a session of its own, so that a stop of the worker does not reach it,
    and ending with the worker."""
    package_folder = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return subprocess.Popen([sys.executable, '-m', 'quillon_farm.guard', str(os.getpid())],
                            stdin=subprocess.DEVNULL, cwd='/', start_new_session=True, preexec_fn=die_with_parent,
                            env=dict(environment(), PYTHONPATH=package_folder, PYTHONDONTWRITEBYTECODE='1'))


def run_worker(broker, roots, cli, concurrency, name, lost_after, broker_wait, log_level):
    """Runs until the worker is shut down (Ctrl-C or SIGTERM: it waits for the running
    conversions; a second Ctrl-C stops at once and their files run again elsewhere).
    Raises NameInUse when another worker online has the name."""
    app = make_app(broker, lost_after)
    app.conf.broker_connection_max_retries = connection_retries(broker_wait)
    app.conf.quillon_worker = WorkerSettings(broker=broker, roots=roots, cli=cli, lost_after=lost_after,
                                             threads=threads_per_file(concurrency, available_cores()))
    register_task(app)
    # Set before the pool processes are forked, which log the task's ends.
    logging.getLogger('celery.app.trace').addFilter(_IgnoreIsNoError())
    app.steps['consumer'].add(HeldTaskKeeper)
    # Celery expands %h and the like in the name; the key holds the name it will answer to.
    from celery.utils.nodenames import host_format, default_nodename
    full_name = host_format(default_nodename(name))
    presence = Presence(broker.client(), full_name, roots.folders, lost_after, concurrency or available_cores())
    if not presence.claim():
        raise NameInUse(f'a worker named "{full_name}" is online already: give this one another --name')
    guard = start_guard()
    presence.start()
    queues = [keys.QUEUE, *(keys.root_queue(root) for root in roots.folders)]
    arguments = [
        'worker',
        f'--hostname={full_name}',
        f'--queues={",".join(queues)}',
        '--pool=prefork',
        f'--loglevel={log_level}',
        # Task events and heartbeats, for "celery inspect" and monitors.
        '--task-events',
        # Workers find out about each other through the broker's queue alone; the
        # batch's stop is a key of its own, so no revoked list needs syncing at start.
        '--without-gossip',
        '--without-mingle',
    ]
    if concurrency:
        arguments.append(f'--concurrency={concurrency}')
    try:
        app.worker_main(arguments)
    finally:
        presence.leave()
        guard.kill()
        guard.wait()
