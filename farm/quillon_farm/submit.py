"""quillon-farm submit and attach: a batch followed to its end as quillon-cli shows one.

Submit writes the batch's record (record.py), listens on the batch's channel (from before
the first task is queued, so that nothing is missed), queues one task per file, each to
the queue of a root that holds it (presence.py), and follows the batch; attach follows a
batch submitted before. Every few seconds the follower reads the record, for ends whose
messages were lost with a connection, and looks for tasks the broker no longer holds (a
Redis restarted without them): a file whose task is in no queue, held by no worker and
under no lease for a while is queued again. A submit whose broker went away waits for it
(--broker-wait) and carries on; a broker that lost the record gets it back from submit.

A stop (Ctrl-C, SIGTERM, or quillon-farm cancel) marks the batch stopped, which the
workers see: running files are closed validly and end "Abort". Files that no worker has
begun are marked aborted (the worker that takes one later ends it at once), revoked, and
end at once; the batch then waits for the running files only. A second Ctrl-C quits at
once.
"""

import json
import os
import signal
import sys
import time
import uuid

import redis

from . import keys
from .broker import BrokerError
from .convert import NOT_STARTED, progress_values
from .exitstatus import ALL_DONE, NO_WORKER, NOT_ALL_DONE, SIGNAL_BASE
from .job import Job
from .presence import longest_lease, route, workers_online
from .record import ABORT, DONE, FAIL, FINAL, QUEUED, BatchRecord, BatchSettings

_LISTEN_SECONDS = 0.2           # longest wait for a message before looking at signals
_LOOK_SECONDS = 2.0             # between looks at the record
_RECONCILE_SECONDS = 5.0        # between looks for lost tasks
_DEFAULT_LEASE = 60.0           # seconds, when no worker online says its own
_FIRST_RETRY, _LONGEST_RETRY = 0.5, 5.0   # seconds between tries at a broker that went away

STOPPED_BY_CANCEL = 'cancelled'


class StopSignals:
    """The first Ctrl-C or SIGTERM asks for a stop; a second one quits at once."""

    def __init__(self):
        self.first = 0

    def install(self):
        signal.signal(signal.SIGINT, self.handle)
        signal.signal(signal.SIGTERM, self.handle)

    def handle(self, number, frame):
        if self.first:
            # The line feed also ends a terminal's status line.
            os.write(2, b'\nquillon-farm: quit at once\n')
            os._exit(SIGNAL_BASE + number)
        self.first = number


def job_of(batch_id, settings, index, file):
    return Job(batch=batch_id, index=index, file=file, output_folder=settings.folder, profile=settings.profile,
               choices=tuple(tuple(choice) for choice in settings.choices), volume=settings.volume,
               overwrite=settings.overwrite)


def queue_task(app, job, task_id, workers, producer=None):
    app.signature(keys.TASK_NAME).apply_async(kwargs=job.to_message(), task_id=task_id,
                                              queue=route(job.file, job.output_folder, workers), producer=producer)


def present_tasks(client):
    """The ids of the tasks the broker holds: queued (in any of the farm's queues) or
    delivered to a worker and not yet acknowledged."""
    found = set()
    messages = []
    for queue in client.scan_iter(match=f'{keys.QUEUE}*', count=100, _type='LIST'):
        messages += client.lrange(queue, 0, -1)
    messages += [_first(value) for value in client.hvals('unacked')]
    for message in messages:
        try:
            found.add(json.loads(message)['headers']['id'])
        except (ValueError, KeyError, TypeError):
            continue
    return found


def _first(value):
    try:
        return json.dumps(json.loads(value)[0])
    except (ValueError, KeyError, TypeError, IndexError):
        return '{}'


def cancel_batch(client, app, record, files, states, publish=True):
    """Stops the batch: the running files close theirs, those not begun end at once
    (their ends are written and sent here). Returns the places of those."""
    client.set(keys.stop(record.id), '1', ex=keys.RECORD_SECONDS)
    waiting = [index for index, state in states.items() if state.get('state') == QUEUED and index in files]
    pipe = client.pipeline(transaction=False)
    for index in waiting:
        pipe.set(keys.fate(files[index]['task']), 'aborted', nx=True, ex=keys.RECORD_SECONDS)
    # Those marked here will never start; the others have begun and will end.
    aborted = [index for index, marked in zip(waiting, pipe.execute()) if marked]
    for index in aborted:
        record.set_state(index, dict(states[index], state=ABORT, message=NOT_STARTED, output='', worker=''))
        if publish:
            record.publish({'event': 'end', 'index': index, 'file': files[index]['file'], 'status': ABORT,
                            'message': NOT_STARTED, 'output': '', 'worker': ''})
    if aborted:
        try:
            app.control.revoke([files[index]['task'] for index in aborted])
        except Exception:   # the mark alone keeps them from converting
            pass
    return aborted


def _batch_event(data, files):
    """The message as a progress or end event of a file of the batch; None when it is not
    one (not JSON, another shape, a file the batch does not have, an end of no status)."""
    try:
        event = json.loads(data)
    except ValueError:   # not UTF-8 either
        return None
    if not isinstance(event, dict) or type(event.get('index')) is not int or event['index'] not in files:
        return None
    if event.get('event') == 'progress':
        return event
    if event.get('event') == 'end' and event.get('status') in (DONE, FAIL, ABORT):
        return event
    return None


class Follower:
    """Shows a batch to its end. files: place -> (path as shown, task id); submitted:
    the record as submit wrote it, to write again if the broker lost it (None for
    attach)."""

    def __init__(self, app, broker, batch_id, settings, files, reporter, signals, broker_wait, timeout=None,
                 submitted=None):
        self.app = app
        self.broker = broker
        self.batch_id = batch_id
        self.settings = settings
        self.files = files
        self.reporter = reporter
        self.signals = signals
        self.broker_wait = broker_wait
        self.timeout = timeout
        self.submitted = submitted
        self.ended = {}
        self.known_states = {}
        self.missing_since = {}
        self.stopping = False
        self.warned_bad_message = False
        self.no_worker_since = None
        self.warned_no_worker = False
        self.gave_up_waiting = False
        self.client = None
        self.record_written = False   # by submit, once connected
        self.record = None

    # --- connection

    def connect(self):
        self.client = self.broker.client()
        self.record = BatchRecord(self.client, self.batch_id)
        listener = self.client.pubsub(ignore_subscribe_messages=True)
        listener.subscribe(keys.batch_events(self.batch_id))
        if self.record_written and not self.record.exists():
            # A broker restarted without its data: the record comes back from here, with
            # the ends seen so far.
            self.reporter.notice('the broker lost the batch\'s record; it is written again')
            self.record.create(self.settings, self.submitted, states=self.states_seen(), only_missing=True)
        return listener

    def states_seen(self):
        states = {}
        for index, outcome in self.ended.items():
            states[index] = {'state': outcome['status'], 'attempts': 0, 'worker': outcome.get('worker', ''),
                             'output': outcome.get('raw_output', ''), 'message': outcome.get('message', ''),
                             'input_ended_early': outcome.get('input_ended_early') is True, 'reasons': []}
        return states

    def run(self, before_follow=None):
        """Follows the batch to its end; before_follow runs once connected (submit queues
        its tasks there). Returns the exit status."""
        lost_at = None
        delay = _FIRST_RETRY
        while True:
            try:
                listener = self.connect()
                if lost_at is not None:
                    self.reporter.notice(f'the broker at {self.broker.masked} is back')
                    lost_at, delay = None, _FIRST_RETRY
                    self.missing_since.clear()
                try:
                    if before_follow:
                        # Once only: what a lost broker kept from it is completed by the
                        # record's rebuilding and the look for lost tasks.
                        queue, before_follow = before_follow, None
                        queue(self)
                    self.follow(listener)
                finally:
                    try:
                        listener.close()
                    except Exception:
                        pass
                break
            except (redis.RedisError, OSError) as error:
                now = time.monotonic()
                if lost_at is None:
                    lost_at = now
                    self.reporter.notice(f'lost the broker at {self.broker.masked} ({error}); trying again for '
                                         f'{self.broker_wait:g} s')
                if now - lost_at >= self.broker_wait:
                    raise BrokerError(f'lost the broker at {self.broker.masked} for {self.broker_wait:g} s; the '
                                      f'batch goes on without this command: quillon-farm attach {self.batch_id}') \
                        from None
                time.sleep(delay)
                delay = min(delay * 2, _LONGEST_RETRY)
        self.reporter.finish()
        self.show_dead_letters()
        return self.exit_status()

    # --- following

    def follow(self, listener):
        self.look(reconcile=True)
        looked = reconciled = time.monotonic()
        while len(self.ended) < len(self.files):
            if self.signals.first and not self.stopping:
                self.stop(self.signals.first)
                continue
            message = listener.get_message(timeout=_LISTEN_SECONDS)
            if message and message['type'] == 'message':
                self.handle_message(message['data'])
            now = time.monotonic()
            if now - looked >= _LOOK_SECONDS:
                reconcile = now - reconciled >= _RECONCILE_SECONDS
                self.look(reconcile)
                looked = time.monotonic()
                if reconcile:
                    reconciled = looked

    def handle_message(self, data):
        """A worker's progress or end of a file, as JSON. Anything else is reported once
        and left aside: the batch's record has the ends that matter."""
        event = _batch_event(data, self.files)
        if event is None:
            if not self.warned_bad_message:
                self.warned_bad_message = True
                self.reporter.notice('a message on the batch\'s channel was not understood and is left aside')
            return
        index = event['index']
        if index in self.ended:
            return
        if event['event'] == 'progress':
            self.reporter.progress(index, self.files[index][0],
                                   dict(progress_values(event), worker=str(event.get('worker', ''))))
        else:
            self.end(index, event)

    def look(self, reconcile):
        states = self.record.states()
        self.known_states = states
        for index, state in states.items():
            if index in self.files and index not in self.ended and state.get('state') in FINAL:
                self.end(index, {'status': state['state'], 'message': state.get('message', ''),
                                 'output': state.get('output', ''), 'worker': state.get('worker', ''),
                                 'input_ended_early': state.get('input_ended_early') is True})
        if len(self.ended) == len(self.files):
            return
        workers = workers_online(self.client)
        self.watch_workers(workers)
        if reconcile and not self.stopping:
            self.reconcile(states, workers)

    def watch_workers(self, workers):
        if workers:
            self.no_worker_since = None
            self.warned_no_worker = False
            return
        now = time.monotonic()
        if self.no_worker_since is None:
            self.no_worker_since = now
        if not self.warned_no_worker:
            self.warned_no_worker = True
            waiting = f'they wait up to {self.timeout:g} s' if self.timeout else 'they wait in the queue'
            self.reporter.notice(f'no worker is online to take the files; {waiting}')
        if self.timeout and now - self.no_worker_since >= self.timeout and not self.stopping:
            self.gave_up_waiting = True
            self.reporter.notice(f'no worker came for {self.timeout:g} s: the batch is cancelled')
            self.stop(0)

    def reconcile(self, states, workers):
        """Queues again the files whose tasks the broker lost."""
        grace = longest_lease(workers, _DEFAULT_LEASE) / 2 + 2
        present = present_tasks(self.client)
        now = time.monotonic()
        for index, (file, task_id) in self.files.items():
            state = states.get(index, {})
            if index in self.ended or state.get('state') in FINAL:
                continue
            if task_id in present or self.client.exists(keys.lease(task_id)):
                self.missing_since.pop(index, None)
                continue
            since = self.missing_since.setdefault(index, now)
            if now - since >= grace:
                self.missing_since.pop(index, None)
                queue_task(self.app, job_of(self.batch_id, self.settings, index, self.settings_file(index)),
                           task_id, workers)
                self.reporter.notice(f'the broker had lost the task of {file}; it is queued again')

    def settings_file(self, index):
        return self.submitted[index][0] if self.submitted else self.files[index][0]

    def end(self, index, event):
        status = event.get('status')
        if status not in (DONE, FAIL, ABORT):
            status = FAIL
        raw_output = event.get('output', '') if isinstance(event.get('output'), str) else ''
        outcome = {'status': status, 'message': str(event.get('message', '')), 'output': self.shown_output(raw_output),
                   'input_ended_early': status == DONE and event.get('input_ended_early') is True,
                   'worker': str(event.get('worker', '')), 'raw_output': raw_output}
        self.ended[index] = outcome
        self.reporter.end(index, self.files[index][0], outcome)

    def shown_output(self, output):
        """The output in the folder as the command line named it, as quillon-cli shows it."""
        if not output:
            return ''
        folder = self.settings.shown_folder
        return (folder if folder.endswith('/') else folder + '/') + os.path.basename(output)

    def stop(self, number):
        self.stopping = True
        if number:
            self.reporter.stopping(number)
        files = {index: {'file': file, 'task': task} for index, (file, task) in self.files.items()}
        states = {index: state for index, state in self.record.states().items() if index not in self.ended}
        for index in files:
            if index not in states and index not in self.ended:
                states[index] = {'state': QUEUED, 'attempts': 0, 'reasons': []}
        for index in cancel_batch(self.client, self.app, self.record, files, states, publish=False):
            self.end(index, {'status': ABORT, 'message': NOT_STARTED})

    def show_dead_letters(self):
        try:
            dead = self.record.dead()
        except (redis.RedisError, OSError):
            return
        for index in sorted(dead):
            if index in self.files:
                reasons = '; '.join(map(str, dead[index].get('reasons', [])))
                sys.stderr.write(f'quillon-farm: given up: {self.files[index][0]}: {reasons}\n')

    def exit_status(self):
        if self.signals.first:
            return SIGNAL_BASE + self.signals.first
        if self.gave_up_waiting:
            return NO_WORKER
        return ALL_DONE if all(outcome['status'] == DONE for outcome in self.ended.values()) else NOT_ALL_DONE


def submit(app, broker, request, reporter, signals, broker_wait, timeout, max_attempts):
    batch_id = str(uuid.uuid4())
    settings = BatchSettings(folder=request.absolute_folder, shown_folder=request.folder, profile=request.profile,
                             choices=[list(choice) for choice in request.choices], volume=request.volume,
                             max_attempts=max_attempts, overwrite=request.overwrite, count=len(request.files),
                             created=time.time())
    absolute = request.absolute_files
    submitted = [(file, str(uuid.uuid4())) for file in absolute]
    files = {index: (shown, submitted[index][1]) for index, shown in enumerate(request.files)}
    follower = Follower(app, broker, batch_id, settings, files, reporter, signals, broker_wait, timeout, submitted)

    def queue_all(follower):
        follower.record.create(settings, submitted)
        follower.record_written = True
        reporter.batch(batch_id)
        workers = workers_online(follower.client)
        with app.producer_or_acquire() as producer:
            for index, (file, task_id) in enumerate(submitted):
                if signals.first:
                    return   # the follower stops the batch: the rest end "not started"
                queue_task(app, job_of(batch_id, settings, index, file), task_id, workers, producer)

    return follower.run(before_follow=queue_all)


def attach(app, broker, batch_id, reporter_factory, signals, broker_wait, timeout):
    client = broker.client()
    record = BatchRecord(client, batch_id)
    settings = record.settings()
    if settings is None:
        raise LookupError(f'the broker knows no batch {batch_id}')
    recorded = record.files()
    files = {index: (entry.get('file', ''), entry.get('task', '')) for index, entry in recorded.items()}
    reporter = reporter_factory(len(files))
    follower = Follower(app, broker, batch_id, settings, files, reporter, signals, broker_wait, timeout)
    return follower.run()
