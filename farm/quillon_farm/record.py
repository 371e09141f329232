"""The batch as its own record in Redis, beside Celery's queue: its settings, its files
(path and task), each file's state (queued, running, then Done, Fail or Abort), attempts,
worker, output and message, and its dead letters. Submit writes it; the worker holding a
file's lease updates that file's state; status, attach and cancel read it. A submit that
lost the broker, or attach, carries on from it, and queues again the tasks a restarted
Redis lost."""

import json
import time
from dataclasses import asdict, dataclass, field

from . import keys

QUEUED, RUNNING = 'queued', 'running'
DONE, FAIL, ABORT = 'Done', 'Fail', 'Abort'
FINAL = (DONE, FAIL, ABORT)

DEFAULT_MAX_ATTEMPTS = 3


@dataclass
class BatchSettings:
    folder: str                 # the output folder, absolute
    shown_folder: str           # as the command line named it
    profile: str = ''
    choices: list = field(default_factory=list)
    volume: int = None
    max_attempts: int = DEFAULT_MAX_ATTEMPTS
    overwrite: bool = False
    count: int = 0
    created: float = 0.0

    def to_json(self):
        return json.dumps(asdict(self))

    @classmethod
    def from_json(cls, text):
        values = json.loads(text)
        known = {name: values[name] for name in cls.__dataclass_fields__ if name in values}
        return cls(**known)


def new_state():
    return {'state': QUEUED, 'attempts': 0, 'worker': '', 'output': '', 'message': '', 'reasons': []}


def _decoded(mapping):
    """The hash's entries by place; an entry that is not a JSON object is left out."""
    found = {}
    for index, text in mapping.items():
        try:
            value = json.loads(text)
            if isinstance(value, dict):
                found[int(index)] = value
        except ValueError:
            continue
    return found


class BatchRecord:
    def __init__(self, client, batch_id):
        self.client = client
        self.id = batch_id

    def create(self, settings, files, states=None, only_missing=False):
        """Writes the record: files are (path, task id) by place. only_missing: keeps what
        is there (a record rebuilt after the broker lost it, perhaps in part)."""
        states = states or {}
        pipe = self.client.pipeline(transaction=True)
        pipe.set(keys.batch(self.id), settings.to_json(), nx=only_missing, ex=keys.RECORD_SECONDS)
        write = pipe.hsetnx if only_missing else pipe.hset
        for index, (path, task_id) in enumerate(files):
            write(keys.batch_files(self.id), index, json.dumps({'file': path, 'task': task_id}))
            write(keys.batch_states(self.id), index, json.dumps(states.get(index) or new_state()))
        for key in (keys.batch_files(self.id), keys.batch_states(self.id)):
            pipe.expire(key, keys.RECORD_SECONDS)
        pipe.zadd(keys.BATCHES, {self.id: settings.created or time.time()})
        pipe.execute()

    def exists(self):
        return bool(self.client.exists(keys.batch(self.id)))

    def settings(self):
        text = self.client.get(keys.batch(self.id))
        return BatchSettings.from_json(text) if text else None

    def files(self):
        return _decoded(self.client.hgetall(keys.batch_files(self.id)))

    def states(self):
        return _decoded(self.client.hgetall(keys.batch_states(self.id)))

    def state(self, index):
        text = self.client.hget(keys.batch_states(self.id), index)
        try:
            return json.loads(text) if text else None
        except ValueError:
            return None

    def set_state(self, index, state):
        pipe = self.client.pipeline(transaction=False)
        pipe.hset(keys.batch_states(self.id), index, json.dumps(state))
        pipe.expire(keys.batch_states(self.id), keys.RECORD_SECONDS)
        pipe.execute()

    def add_dead(self, index, file, reasons):
        self.client.hset(keys.batch_dead(self.id), index, json.dumps({'file': file, 'reasons': reasons}))
        self.client.expire(keys.batch_dead(self.id), keys.RECORD_SECONDS)

    def dead(self):
        return _decoded(self.client.hgetall(keys.batch_dead(self.id)))

    def publish(self, event):
        self.client.publish(keys.batch_events(self.id), json.dumps(event))


def known_batches(client):
    """The batches the broker knows, newest last: (id, submitted time)."""
    return [(batch_id.decode(), when) for batch_id, when in client.zrange(keys.BATCHES, 0, -1, withscores=True)]
