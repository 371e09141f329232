"""The worker's side of one task: check it, take the task's lease, count the attempt,
open the file and the output folder beneath the worker's roots (confined.py), reserve the
output name, run quillon-cli into a private staging folder (staging.py) and publish its
progress on the batch's channel; at the end put the output in place under the reserved
name, only while the lease is still ours (its token checked just before), and record the
file's end in the batch.

A task may arrive twice: its worker was lost and the broker handed it out again, a pool
process died and the task was put back, or a restarted broker lost it and submit queued
it again. Whoever holds the lease converts; a run after a finished one returns the first
run's end; a run after a lost one takes the reserved name again and removes what the
lost run left. A file whose runs keep ending without a result (its worker killed every
time) is given up after the batch's attempts: a dead letter with the reasons.
"""

import json
import logging
import os
import threading
import time
from dataclasses import dataclass

import redis
from celery.exceptions import Ignore

from . import keys
from .clirun import Conversion, Refused, check_options
from .confined import Refused as PathRefused
from .confined import Roots
from .job import Job, JobRefused
from .lease import Lease, clock
from .naming import from_record, output_extension, replacement, reserve_output
from .record import ABORT, DONE, FAIL, FINAL, RUNNING, BatchRecord
from .staging import Staging, StagingError, remove_left_over

logger = logging.getLogger(__name__)

NOT_STARTED = 'stopped before it started'

_PROGRESS_INTERVAL = 0.25   # seconds between published progress states of a file
_WATCH_INTERVAL = 0.5       # seconds between looks at the batch's stop and the lease
_WAIT_INTERVAL = 1.0        # seconds between tries at a lease another worker holds
_LEASE_MARGIN = 1.0         # seconds before its end at which a lease not renewed is given up
_LONGEST_RENEWAL = 5.0      # seconds between renewals at most, however long the lease


@dataclass(frozen=True)
class WorkerSettings:
    broker: object          # BrokerAddress
    roots: Roots
    cli: str                # quillon-cli's path
    lost_after: float       # seconds: a lease not renewed for this long has ended
    threads: int = 1        # codec threads of each quillon-cli run (its --threads)


class LeaseLost(Exception):
    pass


def end_event(index, file, worker, status, message='', output='', input_ended_early=False):
    """A file's end as quillon-cli reports it (input_ended_early: "Done" although the
    source stopped well before its stated length; the message says where), with the
    worker that converted it."""
    return {'event': 'end', 'index': index, 'file': file, 'output': output, 'status': status,
            'message': message, 'input_ended_early': input_ended_early is True, 'worker': worker}


def progress_values(values):
    """A progress event's figures, each of its type (0 for one missing or of another
    type: unknown): quillon-cli's own from a worker, the worker's from submit."""
    checked = {}
    for name in ('frame', 'fps', 'time_ms', 'size', 'total_ms', 'eta_ms'):
        value = values.get(name, 0)
        checked[name] = value if type(value) is int else 0
    speed = values.get('speed', 0)
    checked['speed'] = speed if type(speed) in (int, float) and speed == speed else 0
    return checked


def progress_event(job, worker, values):
    return {'event': 'progress', 'index': job.index, 'file': job.file, **progress_values(values), 'worker': worker}


def renewal_interval(lost_after):
    return min(max(_WATCH_INTERVAL, lost_after / 4), _LONGEST_RENEWAL)


_clients = {}


def _client(settings):
    # One client per process: pool processes are forked from the worker. Its calls time
    # out well before the lease does, so that a broker that stopped answering never holds
    # the worker past it.
    pid = os.getpid()
    if pid not in _clients:
        _clients[pid] = settings.broker.client(socket_timeout=min(5.0, settings.lost_after / 3))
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
        self.client = _client(settings)
        self.task_id = task.request.id
        self.record = BatchRecord(self.client, job.batch)

    def end(self, status, message='', output='', input_ended_early=False):
        return end_event(self.job.index, self.job.file, self.worker, status, message, output, input_ended_early)

    def publish(self, event):
        try:
            self.record.publish(event)
        except (redis.RedisError, OSError):
            pass   # the batch's followers read the record too

    def run(self):
        earlier = self.earlier_end()
        if earlier:
            return earlier
        if not self.claim():
            return self.end(ABORT, NOT_STARTED)
        if self.stopped():
            self.discard_lost_output()
            return self.finished(self.end(ABORT, NOT_STARTED))
        try:
            extension = output_extension(check_options(self.settings.cli, self.job.choice_arguments()))
        except Refused as refusal:
            return self.finished(self.end(FAIL, str(refusal)))
        return self.run_leased(extension)

    def lease(self):
        return Lease(self.client, keys.lease(self.task_id), self.settings.lost_after, f'{self.worker}:{os.getpid()}')

    def run_leased(self, extension):
        lease = self.lease()
        if not self.wait_for(lease):
            return self.finished(self.end(ABORT, NOT_STARTED))
        try:
            earlier = self.earlier_end()
            if earlier:
                return earlier
            given_up = self.begin_attempt()
            if given_up:
                earlier = self.recorded_output()
                if earlier:
                    self.remove_lost_run(earlier)
                self.client.set(keys.ended(self.task_id), json.dumps(given_up), ex=keys.RECORD_SECONDS)
                return self.finished(given_up)
            return self.finished(self.open_and_convert(lease, extension))
        except LeaseLost:
            # Another worker holds the task now (or will: the broker hands it out again);
            # this delivery ends here, without a result of its own.
            logger.warning('%s: the lease on "%s" was lost; the file is left to whoever holds it now',
                           self.worker, self.job.file)
            raise Ignore() from None
        finally:
            try:
                lease.release()
            except (redis.RedisError, OSError):
                pass

    def open_and_convert(self, lease, extension):
        try:
            source = self.settings.roots.open_file(self.job.file)
        except PathRefused as refusal:
            return self.end(FAIL, str(refusal))
        try:
            try:
                folder = self.settings.roots.open_folder(self.job.output_folder)
            except PathRefused as refusal:
                return self.end(FAIL, str(refusal))
            try:
                return self.convert_into(lease, source, folder, extension)
            finally:
                os.close(folder)
        finally:
            os.close(source)

    def finished(self, outcome):
        """Records the file's end in the batch and tells its followers."""
        if self.job.batch and outcome.get('status') in FINAL:
            try:
                state = self.record.state(self.job.index) or {}
                state.update(state=outcome['status'], worker=self.worker, output=outcome.get('output', ''),
                             message=outcome.get('message', ''),
                             input_ended_early=outcome.get('input_ended_early') is True)
                state.setdefault('attempts', 0)
                state.setdefault('reasons', [])
                self.record.set_state(self.job.index, state)
            except (redis.RedisError, OSError):
                pass
            self.publish(outcome)
        return outcome

    def begin_attempt(self):
        """Counts this run as an attempt on the file; the end of a file given up."""
        settings = self.record.settings()
        if settings is None:
            return None   # a task of no batch this broker knows: nothing to count in
        limit = settings.max_attempts
        state = self.record.state(self.job.index) or {}
        attempts = int(state.get('attempts', 0)) + 1
        reasons = state.get('reasons') if isinstance(state.get('reasons'), list) else []
        if state.get('state') == RUNNING:
            # The last run never ended: its worker or process was lost on this file.
            reasons.append(f'attempt {attempts - 1} on {state.get("worker") or "a worker"} ended without a result')
        if attempts > limit:
            message = f'given up after {attempts - 1} attempts: ' + '; '.join(reasons)
            self.record.set_state(self.job.index, dict(state, state=FAIL, attempts=attempts - 1, reasons=reasons,
                                                       message=message, worker=self.worker))
            self.record.add_dead(self.job.index, self.job.file, reasons)
            return self.end(FAIL, message)
        self.record.set_state(self.job.index, dict(state, state=RUNNING, attempts=attempts, worker=self.worker,
                                                   reasons=reasons))
        return None

    def earlier_end(self):
        """The end of a run of this task that finished before."""
        recorded = self.client.get(keys.ended(self.task_id))
        if recorded:
            return json.loads(recorded)
        state = self.record.state(self.job.index) if self.job.batch else None
        if state and state.get('state') in FINAL:
            return self.end(state['state'], state.get('message', ''), state.get('output', ''),
                            state.get('input_ended_early') is True)
        return None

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

    def recorded_output(self):
        recorded = self.client.get(keys.output(self.task_id))
        try:
            return json.loads(recorded) if recorded else {}
        except ValueError:
            return {}

    def reservation(self, folder, extension, earlier):
        """The name an earlier run of this task reserved while it still holds its empty
        file, else a newly reserved name."""
        if self.job.overwrite:
            return replacement(self.job.file, extension)
        if earlier.get('reservation'):
            reservation = from_record(earlier['reservation'])
            if reservation.still_ours(folder):
                return reservation
        return reserve_output(self.job.file, folder, extension)

    def discard_lost_output(self):
        """A run after a lost worker, in a stopped batch: the lost run never finished and
        left nothing of use. Its name and staging folder go, unless another worker is
        still at the task or has ended it."""
        earlier = self.recorded_output()
        if not earlier:
            return
        lease = self.lease()
        if not lease.try_acquire():
            return
        try:
            if not self.earlier_end():
                self.remove_lost_run(earlier)
        finally:
            lease.release()

    def remove_lost_run(self, earlier):
        """Removes the reserved name and the staging folder of a run that never ended (the
        lease held)."""
        try:
            folder = self.settings.roots.open_folder(self.job.output_folder)
        except PathRefused:
            return
        try:
            if earlier.get('reservation'):
                from_record(earlier['reservation']).discard(folder)
            if earlier.get('staging'):
                remove_left_over(folder, earlier['staging'])
        finally:
            os.close(folder)
        self.client.delete(keys.output(self.task_id))

    def shown_output(self, reservation):
        """The output as the batch names it: in the submitted folder, not its real path."""
        return self.shown_output_name(reservation.name)

    def convert_into(self, lease, source, folder, extension):
        earlier = self.recorded_output()
        if earlier.get('staging'):
            remove_left_over(folder, earlier['staging'])
        try:
            reservation = self.reservation(folder, extension, earlier)
            staging = Staging.create(folder, extension)
        except (OSError, StagingError) as error:
            return self.end(FAIL, f'cannot create the output file in "{self.job.output_folder}": '
                                  f'{getattr(error, "strerror", None) or error}')
        self.client.set(keys.output(self.task_id),
                        json.dumps({'reservation': reservation.to_record(), 'staging': staging.to_record()}),
                        ex=keys.RECORD_SECONDS)
        outcome = None
        try:
            outcome = self.convert(lease, source, folder, reservation, staging)
            return outcome
        finally:
            staging.remove(folder)
            if outcome is not None:
                if not outcome.get('output'):
                    reservation.discard(folder)
                self.client.set(keys.ended(self.task_id), json.dumps(outcome), ex=keys.RECORD_SECONDS)
                self.client.delete(keys.output(self.task_id))

    def convert(self, lease, source, folder, reservation, staging):
        try:
            conversion = Conversion(self.settings.cli, self.job.choice_arguments(), source, staging,
                                    self.settings.threads)
        except OSError as error:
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
            return self.end(FAIL, self.named(message, source, staging))
        status_text = ended.get('status') if ended.get('status') in (DONE, FAIL, ABORT) else FAIL
        message = self.named(str(ended.get('message', '')), source, staging)
        early = status_text == DONE and ended.get('input_ended_early') is True
        if not ended.get('output') or not staging.holds_data():
            return self.end(status_text, message, input_ended_early=early)
        return self.put_in_place(lease, folder, reservation, staging, status_text, message, early)

    def named(self, message, source, staging):
        """quillon-cli's message with the file's and the output's names for the paths
        through descriptors it was given."""
        return message.replace(staging.cli_path, self.shown_output_name(staging.file_name)) \
                      .replace(f'/proc/self/fd/{source}', self.job.file)

    def shown_output_name(self, name):
        folder = self.job.output_folder
        return (folder if folder.endswith('/') else folder + '/') + name

    def put_in_place(self, lease, folder, reservation, staging, status, message, input_ended_early=False):
        """Moves the output to its name, while the lease is still ours (fencing: its
        token is checked just before, and the lease then has time left for the rename)."""
        while True:
            try:
                if not lease.confirm():
                    raise LeaseLost()
                break
            except (redis.RedisError, OSError):
                # The broker may come back while the lease lasts; no one else can take
                # the lease without it.
                if not lease.lasts(_LEASE_MARGIN):
                    raise LeaseLost() from None
                time.sleep(_WATCH_INTERVAL)
        if not reservation.still_ours(folder):
            return self.end(FAIL, f'the output name "{reservation.name}" in "{self.job.output_folder}" '
                                  'was taken by another file')
        try:
            staging.move_to(folder, reservation.name)
        except OSError as error:
            return self.end(FAIL, f'cannot put the output in "{self.job.output_folder}": {error.strerror}')
        return self.end(status, message, self.shown_output(reservation), input_ended_early)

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
                self.publish(progress_event(self.job, self.worker, event))
        return ended


class Watch(threading.Thread):
    """Beside a running conversion: stops it like Ctrl-C when the batch is stopped, renews
    the lease, and kills the conversion at once when the lease cannot be kept. A broker
    away for a while is waited for as long as the lease lasts. After a stop of the worker
    (its conversion stopped with it by guard.py), the lease is looked at first: the
    conversion goes on only while the lease lasts, and is killed when it ran out."""

    def __init__(self, conversion, lease, client, stop_key, lost_after):
        super().__init__(daemon=True)
        self.conversion = conversion
        self.lease = lease
        self.client = client
        self.stop_key = stop_key
        self.renew_every = renewal_interval(lost_after)
        self.finished = threading.Event()
        self.lost = False

    def run(self):
        next_renewal = clock() + self.renew_every
        while not self.finished.wait(_WATCH_INTERVAL):
            if not self.lease.lasts(0):
                return self.lose()   # it ran out while this worker was stopped, say
            try:
                if not self.conversion.interrupted and self.client.exists(self.stop_key):
                    self.conversion.interrupt()
                if clock() >= next_renewal:
                    if not self.lease.renew():
                        return self.lose()
                    next_renewal = clock() + self.renew_every
            except (redis.RedisError, OSError):
                pass   # the broker may come back before the lease runs out
            if not self.lease.lasts(_LEASE_MARGIN):
                return self.lose()
            self.conversion.resume_if_stopped()

    def lose(self):
        self.lost = True
        self.conversion.kill()

    def finish(self):
        self.finished.set()
        self.join()
