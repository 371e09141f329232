"""The worker's side of one task: check it, take the task's lease, reserve the output name,
run quillon-cli on the file and publish its progress as the task's state. The task's
result is quillon-cli's end event for the file, with the worker's name.

A task may arrive twice: its worker was lost and the broker handed it out again, or a
pool process died and the task was put back. Whoever holds the lease converts; a run
after a finished one returns the first run's end; a run after a lost one reuses the
reserved name, replacing the partial output.
"""

import json
import os
import threading
import time
from dataclasses import dataclass

import redis
from celery.exceptions import Reject

from . import keys
from .clirun import Conversion, Refused, check_options
from .job import Job, JobRefused
from .lease import Lease
from .naming import Reservation, output_extension, reserve_output
from .roots import OutsideRoots, Roots

PROGRESS_STATE = 'PROGRESS'

DONE, FAIL, ABORT = 'Done', 'Fail', 'Abort'
NOT_STARTED = 'stopped before it started'

_PROGRESS_INTERVAL = 0.25   # seconds between published progress states of a file
_WATCH_INTERVAL = 0.5       # seconds between looks at the batch's stop and the lease
_WAIT_INTERVAL = 1.0        # seconds between tries at a lease another worker holds
_LEASE_MARGIN = 1.0         # seconds before its end at which a lease not renewed is given up


@dataclass(frozen=True)
class WorkerSettings:
    broker: object          # BrokerAddress
    roots: Roots
    cli: str                # quillon-cli's path
    lost_after: float       # seconds: a lease not renewed for this long has ended
    threads: int = 1        # codec threads of each quillon-cli run (its --threads)


class LeaseLost(Exception):
    pass


def end_event(index, file, worker, status, message='', output=''):
    return {'event': 'end', 'index': index, 'file': file, 'output': output, 'status': status,
            'message': message, 'worker': worker}


def progress_event(job, worker, values):
    event = {'event': 'progress', 'index': job.index, 'file': job.file}
    for name in ('frame', 'fps', 'time_ms', 'size', 'total_ms'):
        value = values.get(name, 0)
        event[name] = value if type(value) is int else 0
    event['worker'] = worker
    return event


_clients = {}


def _client(broker):
    # One client per process: pool processes are forked from the worker.
    pid = os.getpid()
    if pid not in _clients:
        _clients[pid] = broker.client()
    return _clients[pid]


def run_task(task, fields, settings):
    worker = task.request.hostname or ''
    try:
        job = Job.from_message(fields)
    except JobRefused as refusal:
        index = fields.get('index') if isinstance(fields, dict) and type(fields.get('index')) is int else -1
        file = fields.get('file') if isinstance(fields, dict) and isinstance(fields.get('file'), str) else ''
        return end_event(index, file, worker, FAIL, str(refusal))
    return TaskRun(task, job, settings, worker).run()


class TaskRun:
    def __init__(self, task, job, settings, worker):
        self.task = task
        self.job = job
        self.settings = settings
        self.worker = worker
        self.client = _client(settings.broker)
        self.task_id = task.request.id

    def end(self, status, message='', output=''):
        return end_event(self.job.index, self.job.file, self.worker, status, message, output)

    def run(self):
        earlier = self.earlier_end()
        if earlier:
            return earlier
        if not self.claim():
            return self.end(ABORT, NOT_STARTED)
        if self.stopped():
            self.discard_lost_output()
            return self.end(ABORT, NOT_STARTED)
        try:
            source = self.settings.roots.resolve(self.job.file, 'the file')
            folder = self.settings.roots.resolve(self.job.output_folder, 'the output folder')
            if not os.path.isdir(folder):
                raise Refused(f'the output folder "{self.job.output_folder}" does not exist or is not a folder')
            extension = output_extension(check_options(self.settings.cli, self.job.choice_arguments()))
        except (OutsideRoots, Refused) as refusal:
            return self.end(FAIL, str(refusal))
        return self.run_leased(source, folder, extension)

    def lease(self):
        return Lease(self.client, keys.lease(self.task_id), self.settings.lost_after, f'{self.worker}:{os.getpid()}')

    def run_leased(self, source, folder, extension):
        lease = self.lease()
        if not self.wait_for(lease):
            return self.end(ABORT, NOT_STARTED)
        try:
            earlier = self.earlier_end()
            if earlier:
                return earlier
            try:
                reservation = self.reservation(folder, extension)
            except OSError as error:
                return self.end(FAIL, f'cannot create the output file in "{self.job.output_folder}": {error.strerror}')
            outcome = self.convert(lease, source, reservation)
            self.client.set(keys.ended(self.task_id), json.dumps(outcome), ex=keys.RECORD_SECONDS)
            return outcome
        except LeaseLost:
            # Another worker may hold the task now; it goes back to the queue, and whoever
            # runs it next finds the lease or the end.
            raise Reject('the lease on the file was lost', requeue=True) from None
        finally:
            try:
                lease.release()
            except redis.RedisError:
                pass

    def earlier_end(self):
        """The end of a run of this task that finished before."""
        recorded = self.client.get(keys.ended(self.task_id))
        return json.loads(recorded) if recorded else None

    def claim(self):
        """False when the batch was stopped before any worker began this task."""
        if self.client.set(keys.fate(self.task_id), 'started', nx=True, ex=keys.RECORD_SECONDS):
            return True
        return self.client.get(keys.fate(self.task_id)) != b'aborted'

    def stopped(self):
        return bool(self.client.exists(keys.stop(self.job.batch)))

    def wait_for(self, lease):
        """Takes the lease, waiting while another worker holds it; False when the batch
        is stopped meanwhile."""
        while not lease.try_acquire():
            if self.stopped():
                return False
            time.sleep(_WAIT_INTERVAL)
        return True

    def recorded_reservation(self):
        recorded = self.client.get(keys.output(self.task_id))
        return Reservation.from_record(json.loads(recorded)) if recorded else None

    def reservation(self, folder, extension):
        """The output file of an earlier run of this task while it is still there, else a
        newly reserved name."""
        earlier = self.recorded_reservation()
        if earlier and earlier.still_ours():
            return earlier
        reservation = reserve_output(self.job.file, folder, extension)
        self.client.set(keys.output(self.task_id), json.dumps(reservation.to_record()), ex=keys.RECORD_SECONDS)
        return reservation

    def discard_lost_output(self):
        """A run after a lost worker, in a stopped batch: the lost run's output was never
        closed and is of no use. It goes, unless another worker is still at the task or
        has ended it."""
        earlier = self.recorded_reservation()
        if not earlier:
            return
        lease = self.lease()
        if not lease.try_acquire():
            return
        try:
            if not self.earlier_end():
                earlier.discard()
                self.client.delete(keys.output(self.task_id))
        finally:
            lease.release()

    def shown_output(self, reservation):
        """The output as the batch names it: in the submitted folder, not its real path."""
        folder = self.job.output_folder
        return (folder if folder.endswith('/') else folder + '/') + os.path.basename(reservation.path)

    def give_back(self, reservation):
        """The conversion left no output: the reserved name is free again."""
        reservation.release()
        self.client.delete(keys.output(self.task_id))

    def convert(self, lease, source, reservation):
        try:
            conversion = Conversion(self.settings.cli, self.job.choice_arguments(), source, reservation.path,
                                    self.settings.threads)
        except OSError as error:
            self.give_back(reservation)
            return self.end(FAIL, f'cannot run quillon-cli: {error}')
        watch = Watch(conversion, lease, self.client, keys.stop(self.job.batch), self.settings.lost_after)
        watch.start()
        ended = None
        try:
            ended = self.follow(conversion)
        finally:
            watch.finish()
            status, message = conversion.finish()
        if watch.lost:
            raise LeaseLost()
        if ended is None:
            if status < 0:
                message = f'quillon-cli ended by signal {-status}'
            self.give_back(reservation)
            return self.end(FAIL, message)
        output = ''
        if ended.get('output'):
            output = self.shown_output(reservation)
        else:
            self.give_back(reservation)
        status_text = ended.get('status') if ended.get('status') in (DONE, FAIL, ABORT) else FAIL
        return self.end(status_text, str(ended.get('message', '')), output)

    def follow(self, conversion):
        """Publishes the progress events (a few a second at most); returns the end event."""
        ended = None
        published = 0.0
        for event in conversion.events():
            kind = event.get('event')
            if kind == 'end':
                ended = event
            elif kind == 'progress' and time.monotonic() - published >= _PROGRESS_INTERVAL:
                published = time.monotonic()
                try:
                    self.task.update_state(state=PROGRESS_STATE, meta=progress_event(self.job, self.worker, event))
                except (redis.RedisError, OSError):
                    pass   # progress is shown as it comes; the end is what counts
        return ended


class Watch(threading.Thread):
    """Beside a running conversion: stops it like Ctrl-C when the batch is stopped, renews
    the lease, and kills the conversion at once when the lease cannot be kept."""

    def __init__(self, conversion, lease, client, stop_key, lost_after):
        super().__init__(daemon=True)
        self.conversion = conversion
        self.lease = lease
        self.client = client
        self.stop_key = stop_key
        self.renew_every = max(_WATCH_INTERVAL, lost_after / 4)
        self.finished = threading.Event()
        self.lost = False

    def run(self):
        next_renewal = time.monotonic() + self.renew_every
        while not self.finished.wait(_WATCH_INTERVAL):
            try:
                if not self.conversion.interrupted and self.client.exists(self.stop_key):
                    self.conversion.interrupt()
                if time.monotonic() >= next_renewal:
                    if not self.lease.renew():
                        return self.lose()
                    next_renewal = time.monotonic() + self.renew_every
            except (redis.RedisError, OSError):
                pass   # the broker may come back before the lease runs out
            if time.monotonic() >= self.lease.valid_until - _LEASE_MARGIN:
                return self.lose()

    def lose(self):
        self.lost = True
        self.conversion.kill()

    def finish(self):
        self.finished.set()
        self.join()
