"""Workers online and where a file goes.

A running worker keeps a key of its own in Redis (its name, roots and settings), renewed
every few seconds and gone soon after it stops: submit and status see who is online, a
second worker cannot take a name in use, and submit sends each file to the queue of a
root that holds both the file and its output folder, taken only by the workers that have
that root. A file that no online worker's roots hold goes to the common queue, where the
first worker to come takes it (and fails it if its roots do not hold it either).
"""

import json
import os
import socket
import threading

from . import keys

# A worker's key lives this long unless renewed; it is renewed three times as often.
PRESENCE_SECONDS = 15


def _inside(path, folder):
    return path == folder or path.startswith(folder.rstrip('/') + '/')


class Presence(threading.Thread):
    """The worker's key, renewed from a thread of the worker's main process."""

    def __init__(self, client, name, roots, lost_after, concurrency):
        super().__init__(daemon=True)
        self.client = client
        self.name = name
        self.instance = f'{socket.gethostname()}:{os.getpid()}'
        self.value = json.dumps({'name': name, 'instance': self.instance, 'roots': list(roots),
                                 'lost_after': lost_after, 'concurrency': concurrency})
        self.stopping = threading.Event()

    def claim(self):
        """Takes the name; False when another worker online holds it."""
        key = keys.worker(self.name)
        if self.client.set(key, self.value, nx=True, ex=PRESENCE_SECONDS):
            return True
        holder = _load(self.client.get(key))
        # A worker of this machine that is gone (killed, restarted by its service) left
        # its key behind: the name is free.
        host, _, pid = str(holder.get('instance', '')).rpartition(':')
        if host == socket.gethostname() and pid.isdigit() and not _alive(int(pid)):
            self.client.set(key, self.value, ex=PRESENCE_SECONDS)
            return True
        return False

    def run(self):
        while not self.stopping.wait(PRESENCE_SECONDS / 3):
            try:
                self.client.set(keys.worker(self.name), self.value, ex=PRESENCE_SECONDS)
            except Exception:   # the broker may be away for a while; the next round tries again
                pass

    def leave(self):
        self.stopping.set()
        try:
            holder = _load(self.client.get(keys.worker(self.name)))
            if holder.get('instance') == self.instance:
                self.client.delete(keys.worker(self.name))
        except Exception:
            pass


def _alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def _load(text):
    try:
        value = json.loads(text) if text else {}
    except ValueError:
        return {}
    return value if isinstance(value, dict) else {}


def workers_online(client):
    """The workers online, as they describe themselves, by name."""
    found = {}
    for key in client.scan_iter(match=keys.WORKER_PATTERN, count=100):
        value = _load(client.get(key))
        if value.get('name'):
            found[value['name']] = value
    return found


def route(file, folder, workers):
    """The queue for a file and its output folder (absolute paths): that of a root of
    the online workers holding both (the root most workers have, then the innermost),
    else the common queue."""
    file, folder = os.path.normpath(file), os.path.normpath(folder)
    counts = {}
    for worker in workers.values():
        for root in worker.get('roots', []):
            if isinstance(root, str) and _inside(file, root) and _inside(folder, root):
                counts[root] = counts.get(root, 0) + 1
    if not counts:
        return keys.QUEUE
    best = max(counts, key=lambda root: (counts[root], len(root)))
    return keys.root_queue(best)


def longest_lease(workers, default):
    """The longest --lost-after of the workers online (seconds)."""
    values = [worker.get('lost_after') for worker in workers.values()]
    values = [value for value in values if isinstance(value, (int, float)) and value > 0]
    return max(values, default=default)
