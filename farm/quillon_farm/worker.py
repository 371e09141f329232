"""quillon-farm worker: a Celery worker whose task converts one file with quillon-cli."""

from . import keys
from .convert import WorkerSettings, run_task
from .farmapp import make_app
from .keeper import HeldTaskKeeper


def register_task(app):
    @app.task(name=keys.TASK_NAME, bind=True)
    def convert(task, **fields):
        return run_task(task, fields, app.conf.quillon_worker)

    return convert


def run_worker(broker, roots, cli, concurrency, name, lost_after, log_level):
    """Runs until the worker is shut down (Ctrl-C or SIGTERM: it waits for the running
    conversions; a second Ctrl-C stops at once and their files run again elsewhere)."""
    app = make_app(broker, lost_after)
    app.conf.quillon_worker = WorkerSettings(broker=broker, roots=roots, cli=cli, lost_after=lost_after)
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
