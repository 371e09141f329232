"""quillon-farm submit: one task per file, followed to its end as quillon-cli shows a batch.

The tasks' states come from the result store: every state a worker stores is also
published on a channel of its own, so submit listens on the channels of its tasks (from
before the first task is queued, so that nothing is missed) and looks at the stored states
now and then in case a message was lost with a connection.

A stop (Ctrl-C, SIGTERM) marks the batch stopped, which the workers see: running files are
closed validly and end "Abort". Tasks that no worker has begun are marked aborted (the
worker that takes one later ends it at once), revoked, and reported at once; the batch
then waits for the running files only. A second Ctrl-C quits at once.
"""

import os
import signal
import time
import uuid

import redis

from . import keys
from .broker import BrokerError
from .convert import ABORT, DONE, FAIL, NOT_STARTED, PROGRESS_STATE
from .exitstatus import ALL_DONE, NOT_ALL_DONE, SIGNAL_BASE
from .job import Job

_LISTEN_SECONDS = 0.2           # longest wait for a message before looking at signals
_LOOK_AGAIN_SECONDS = 5.0       # between looks at the stored states
_SUBSCRIBE_CHUNK = 1000         # channels per SUBSCRIBE command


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


class Batch:
    def __init__(self, app, broker, request, reporter, signals):
        self.app = app
        self.broker = broker
        self.request = request
        self.reporter = reporter
        self.signals = signals
        self.client = broker.client()
        self.batch_id = str(uuid.uuid4())
        self.task_ids = [str(uuid.uuid4()) for _ in request.files]
        self.result_keys = {app.backend.get_key_for_task(task_id): index for index, task_id in enumerate(self.task_ids)}
        self.published = 0
        self.started = set()
        self.ended = {}
        self.stopping = False

    def run(self):
        listener = self.client.pubsub(ignore_subscribe_messages=True)
        result_keys = list(self.result_keys)
        for first in range(0, len(result_keys), _SUBSCRIBE_CHUNK):
            listener.subscribe(*result_keys[first:first + _SUBSCRIBE_CHUNK])
        try:
            self.publish()
            self.follow(listener)
        except (redis.RedisError, OSError) as error:
            raise BrokerError(f'lost the broker at {self.broker.masked}: {error}') from None
        finally:
            listener.close()
        self.reporter.finish()
        return self.exit_status()

    def publish(self):
        task = self.app.signature(keys.TASK_NAME)
        with self.app.producer_or_acquire() as producer:
            for index, file in enumerate(self.request.absolute_files):
                if self.signals.first:
                    return
                job = Job(batch=self.batch_id, index=index, file=file, output_folder=self.request.absolute_folder,
                          profile=self.request.profile, choices=tuple(self.request.choices),
                          volume=self.request.volume)
                task.apply_async(kwargs=job.to_message(), task_id=self.task_ids[index], queue=keys.QUEUE,
                                 producer=producer)
                self.published += 1

    def follow(self, listener):
        looked = time.monotonic()
        while len(self.ended) < len(self.task_ids):
            if self.signals.first and not self.stopping:
                self.stop()
                continue
            message = listener.get_message(timeout=_LISTEN_SECONDS)
            if message and message['type'] == 'message':
                self.handle(self.result_keys.get(message['channel']), message['data'])
            if time.monotonic() - looked >= _LOOK_AGAIN_SECONDS:
                self.look_at_stored_states()
                looked = time.monotonic()

    def look_at_stored_states(self):
        waiting = [key for key, index in self.result_keys.items() if index not in self.ended]
        for key, payload in zip(waiting, self.client.mget(waiting)):
            if payload is not None:
                self.handle(self.result_keys[key], payload)

    def handle(self, index, payload):
        if index is None or index in self.ended:
            return
        meta = self.app.backend.decode(payload)
        state, result = meta.get('status'), meta.get('result')
        if state == 'STARTED':
            self.started.add(index)
        elif state == PROGRESS_STATE and isinstance(result, dict):
            self.started.add(index)
            self.reporter.progress(index, self.request.files[index], result)
        elif state == 'SUCCESS' and isinstance(result, dict):
            self.end(index, result.get('status', FAIL), result.get('message', ''), result.get('output', ''),
                     result.get('worker', ''))
        elif state == 'FAILURE':
            self.end(index, FAIL, _exception_text(result))
        elif state == 'REVOKED':
            self.end(index, ABORT, NOT_STARTED)

    def end(self, index, status, message, output='', worker=''):
        if status not in (DONE, FAIL, ABORT):
            status = FAIL
        outcome = {'status': status, 'message': str(message), 'output': self.shown_output(output), 'worker': worker}
        self.ended[index] = outcome
        self.reporter.end(index, self.request.files[index], outcome)

    def shown_output(self, output):
        """The output in the folder as the command line named it, as quillon-cli shows it."""
        if not output:
            return ''
        folder = self.request.folder
        return (folder if folder.endswith('/') else folder + '/') + os.path.basename(output)

    def stop(self):
        self.stopping = True
        self.reporter.stopping(self.signals.first)
        self.client.set(keys.stop(self.batch_id), '1', ex=keys.RECORD_SECONDS)
        waiting = [index for index in range(self.published) if index not in self.ended and index not in self.started]
        pipe = self.client.pipeline(transaction=False)
        for index in waiting:
            pipe.set(keys.fate(self.task_ids[index]), 'aborted', nx=True, ex=keys.RECORD_SECONDS)
        # Those marked here will never start; the others have begun and will end.
        aborted = [index for index, marked in zip(waiting, pipe.execute()) if marked]
        if aborted:
            try:
                self.app.control.revoke([self.task_ids[index] for index in aborted])
            except Exception:   # the mark alone keeps them from converting
                pass
        never_queued = range(self.published, len(self.task_ids))
        for index in [*aborted, *never_queued]:
            self.end(index, ABORT, NOT_STARTED)

    def exit_status(self):
        if self.signals.first:
            return SIGNAL_BASE + self.signals.first
        return ALL_DONE if all(outcome['status'] == DONE for outcome in self.ended.values()) else NOT_ALL_DONE


def _exception_text(result):
    if isinstance(result, dict):
        message = result.get('exc_message', '')
        if isinstance(message, (list, tuple)):
            message = ' '.join(map(str, message))
        return f'{result.get("exc_type", "error")}: {message}'
    return str(result)
