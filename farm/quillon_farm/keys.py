"""The Redis keys the farm keeps beside Celery's, one place for their names and lives."""

PREFIX = 'quillon-farm:'

# Celery's queue of conversion tasks and the task's registered name.
QUEUE = 'quillon-farm'
TASK_NAME = 'quillon_farm.convert'

# How long the records of a task outlive it: as long as Celery keeps its result.
RECORD_SECONDS = 7 * 24 * 3600


def lease(task_id):
    """The worker converting the task's file holds this key, renewed while it converts."""
    return f'{PREFIX}lease:{task_id}'


def fate(task_id):
    """Set once: "started" by the first worker to begin the task, "aborted" by a stopped
    batch that got there first."""
    return f'{PREFIX}fate:{task_id}'


def output(task_id):
    """The output file reserved for the task, so that a run after a lost worker replaces
    it instead of numbering a new one."""
    return f'{PREFIX}output:{task_id}'


def ended(task_id):
    """The task's end, written before its lease is let go, so that a second delivery of
    the task does not convert the file again."""
    return f'{PREFIX}ended:{task_id}'


def stop(batch_id):
    """Set when the batch was stopped: running conversions close their files, tasks not
    started end at once."""
    return f'{PREFIX}stop:{batch_id}'
