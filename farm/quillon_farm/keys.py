"""The Redis keys the farm keeps beside Celery's, one place for their names and lives."""

PREFIX = 'quillon-farm:'

# Celery's queue of conversion tasks that no worker's folders were known to hold, and the
# task's registered name. A worker also takes the tasks of the queue of each of its roots
# (root_queue).
QUEUE = 'quillon-farm'
TASK_NAME = 'quillon_farm.convert'

# How long the records of a task outlive it: as long as Celery keeps its result.
RECORD_SECONDS = 7 * 24 * 3600

# The batches by the time they were submitted (a sorted set).
BATCHES = f'{PREFIX}batches'


def root_queue(root):
    """The queue of the files inside root, taken by every worker that has root."""
    return f'{QUEUE}:root:{root}'


def lease(task_id):
    """The worker converting the task's file holds this key, renewed while it converts."""
    return f'{PREFIX}lease:{task_id}'


def fate(task_id):
    """Set once: "started" by the first worker to begin the task, "aborted" by a stopped
    batch that got there first."""
    return f'{PREFIX}fate:{task_id}'


def output(task_id):
    """The output name reserved for the task and the staging folder of its run, so that a
    run after a lost worker takes the name again and removes what the lost run left."""
    return f'{PREFIX}output:{task_id}'


def ended(task_id):
    """The task's end, written before its lease is let go, so that a second delivery of
    the task does not convert the file again."""
    return f'{PREFIX}ended:{task_id}'


def stop(batch_id):
    """Set when the batch was stopped: running conversions close their files, tasks not
    started end at once."""
    return f'{PREFIX}stop:{batch_id}'


def batch(batch_id):
    """The batch's settings (JSON): its output folder, options and limits."""
    return f'{PREFIX}batch:{batch_id}'


def batch_files(batch_id):
    """Hash: the file's place -> its path and task (JSON), written once by submit."""
    return f'{PREFIX}batch:{batch_id}:files'


def batch_states(batch_id):
    """Hash: the file's place -> its state, attempts, worker, output and message (JSON),
    written by submit when queued and then only by the holder of the task's lease."""
    return f'{PREFIX}batch:{batch_id}:states'


def batch_dead(batch_id):
    """Hash: the file's place -> why it was given up (JSON): the batch's dead letters."""
    return f'{PREFIX}batch:{batch_id}:dead'


def batch_events(batch_id):
    """The channel of the batch's progress and ends (JSON messages)."""
    return f'{PREFIX}batch:{batch_id}:events'


def worker(name):
    """A worker online: its roots and its settings (JSON), kept alive while it runs."""
    return f'{PREFIX}worker:{name}'


WORKER_PATTERN = f'{PREFIX}worker:*'
