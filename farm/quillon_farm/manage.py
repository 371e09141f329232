"""quillon-farm status and cancel: the batches and workers the broker knows, one batch's
files, and a batch stopped from any machine."""

import datetime
import json

from .presence import workers_online
from .record import FINAL, QUEUED, RUNNING, BatchRecord, known_batches
from .submit import cancel_batch

_ORDER = (QUEUED, RUNNING, 'Done', 'Fail', 'Abort')


def _when(seconds):
    return datetime.datetime.fromtimestamp(seconds).strftime('%Y-%m-%d %H:%M:%S')


def _counts(states, count):
    counted = dict.fromkeys(_ORDER, 0)
    for state in states.values():
        name = state.get('state')
        if name in counted:
            counted[name] += 1
    counted[QUEUED] += max(count - len(states), 0)
    return counted


def _counts_text(counted):
    return ', '.join(f'{number} {name}' for name, number in counted.items() if number)


def status_lines(client, batch_id=None, as_json=False):
    """The text of quillon-farm status; None when the batch is not known."""
    workers = workers_online(client)
    if batch_id is None:
        batches = []
        for known, created in known_batches(client):
            record = BatchRecord(client, known)
            settings = record.settings()
            if settings is None:
                continue
            counted = _counts(record.states(), settings.count)
            batches.append({'batch': known, 'created': created, 'files': settings.count, 'states': counted,
                            'dead': len(record.dead())})
        if as_json:
            return [json.dumps({'batches': batches, 'workers': _workers_json(workers)})]
        lines = [f'{entry["batch"]}  {_when(entry["created"])}  {entry["files"]} files: '
                 f'{_counts_text(entry["states"])}' + (f', {entry["dead"]} given up' if entry['dead'] else '')
                 for entry in batches] or ['no batches']
        return lines + _worker_lines(workers)
    record = BatchRecord(client, batch_id)
    settings = record.settings()
    if settings is None:
        return None
    files, states, dead = record.files(), record.states(), record.dead()
    if as_json:
        return [json.dumps({'batch': batch_id, 'created': settings.created, 'output_folder': settings.folder,
                            'profile': settings.profile, 'max_attempts': settings.max_attempts,
                            'files': [dict(files.get(index, {}), index=index, **states.get(index, {}))
                                      for index in range(settings.count)],
                            'dead': [dict(entry, index=index) for index, entry in sorted(dead.items())],
                            'workers': _workers_json(workers)})]
    lines = [f'batch {batch_id}, submitted {_when(settings.created)}, into {settings.folder}: {settings.count} '
             f'files: {_counts_text(_counts(states, settings.count))}']
    for index in range(settings.count):
        file = files.get(index, {}).get('file', '?')
        state = states.get(index, {})
        name = state.get('state', QUEUED)
        line = f'  [{index + 1}/{settings.count}] {name} {file}'
        if state.get('output'):
            line += f' -> {state["output"]}'
        if state.get('worker') and name not in (QUEUED,):
            line += f' ({state["worker"]}'
            attempts = state.get('attempts', 0)
            line += f', attempt {attempts} of {settings.max_attempts})' if attempts else ')'
        if state.get('message') and name in FINAL:
            line += f': {state["message"]}'
        lines.append(line)
    for index, entry in sorted(dead.items()):
        lines.append(f'  given up: {entry.get("file", "?")}: ' + '; '.join(map(str, entry.get('reasons', []))))
    return lines + _worker_lines(workers)


def _workers_json(workers):
    return [{'name': name, 'roots': value.get('roots', []), 'concurrency': value.get('concurrency')}
            for name, value in sorted(workers.items())]


def _worker_lines(workers):
    if not workers:
        return ['no worker online']
    return [f'worker {name} online: roots {", ".join(value.get("roots", []))}'
            for name, value in sorted(workers.items())]


def cancel(app, client, batch_id):
    """Stops the batch; the number of files that will not start. None when the batch is
    not known."""
    record = BatchRecord(client, batch_id)
    if record.settings() is None:
        return None
    files, states = record.files(), record.states()
    for index in files:
        states.setdefault(index, {'state': QUEUED, 'attempts': 0, 'reasons': []})
    return len(cancel_batch(client, app, record, files, states))
