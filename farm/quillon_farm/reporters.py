"""What submit shows while the batch runs, in quillon-cli's three styles:
  terminal: one live status line for the running files, a line per finished file;
  plain:    lines only (a progress line when a file's percentage changes), for logs;
  JSON:     one object per event and line: quillon-cli's events plus "worker".
"""

import json
import os
import shutil
import signal
import sys

STATUSES = ('Done', 'Fail', 'Abort')
_CLEAR_LINE = '\r\033[K'
_DEFAULT_WIDTH = 80


def stopping_text(number):
    reason = 'SIGTERM' if number == signal.SIGTERM else 'interrupted'
    return f'quillon-farm: {reason}: stopping; running conversions close their files (Ctrl-C again quits at once)\n'


def _counter(index, count):
    return f'[{index + 1}/{count}]'


def _percent_text(values):
    time_ms, total_ms = values.get('time_ms', 0), values.get('total_ms', 0)
    if not (total_ms > 0 and 0 <= time_ms <= 2 * total_ms):
        return '--%'
    return f'{min(time_ms * 100 // total_ms, 100)}%'


def _time_left_text(milliseconds):
    seconds = (max(milliseconds, 0) + 999) // 1000
    minutes = seconds // 60
    if minutes < 60:
        return f'{minutes}:{seconds % 60:02d}'
    return f'{minutes // 60}:{minutes % 60:02d}:{seconds % 60:02d}'


def _progress_summary(values):
    """"42% frame 120 350 kB 2.5x 0:42 left", as quillon-cli shows a file: no frame count
    for audio-only output, and what is not known yet is left out."""
    text = _percent_text(values)
    if values.get('frame', 0) >= 0:
        text += f' frame {values.get("frame", 0)}'
    text += f' {(values.get("size", 0) + 500) // 1000} kB'
    speed, left = values.get('speed'), values.get('eta_ms')
    if isinstance(speed, (int, float)) and speed > 0:
        text += f' {speed:.1f}x'
    if isinstance(left, int) and left > 0:
        text += f' {_time_left_text(left)} left'
    return text


def _end_line(index, count, file, outcome):
    line = f'{_counter(index, count)} {outcome["status"]} {file}'
    if outcome.get('output'):
        line += f' -> {outcome["output"]}'
    if outcome.get('message'):
        line += f': {outcome["message"]}'
    return line + '\n'


class _CountingReporter:
    def __init__(self, count, out):
        self.count = count
        self.out = out
        self.ended = dict.fromkeys(STATUSES, 0)

    def write(self, text):
        self.out.write(text)
        self.out.flush()

    def counted(self, outcome):
        self.ended[outcome['status']] += 1

    def stopping(self, number):
        sys.stderr.write(stopping_text(number))

    def notice(self, text):
        """A word about the batch as a whole (the broker lost, no worker online)."""
        sys.stderr.write(f'quillon-farm: {text}\n')

    def batch(self, batch_id):
        self.notice(f'batch {batch_id} (quillon-farm status|attach|cancel {batch_id})')

    def finish(self):
        files = 'file' if self.count == 1 else 'files'
        self.write(f'{self.count} {files}: ' + ', '.join(f'{self.ended[status]} {status}' for status in STATUSES) + '\n')


class PlainReporter(_CountingReporter):
    def __init__(self, count, out):
        super().__init__(count, out)
        self.last_percent = {}

    def progress(self, index, file, values):
        # A line per percent at most, so that a long file does not flood a log.
        percent = _percent_text(values)
        if self.last_percent.get(index) == percent:
            return
        self.last_percent[index] = percent
        self.write(f'{_counter(index, self.count)} {file} {_progress_summary(values)}\n')

    def end(self, index, file, outcome):
        self.last_percent.pop(index, None)
        self.counted(outcome)
        self.write(_end_line(index, self.count, file, outcome))


class TerminalReporter(_CountingReporter):
    def __init__(self, count, out):
        super().__init__(count, out)
        self.running = {}

    def progress(self, index, file, values):
        self.running[index] = f'{_counter(index, self.count)} {os.path.basename(file)} {_progress_summary(values)}'
        self.redraw()

    def end(self, index, file, outcome):
        self.running.pop(index, None)
        self.counted(outcome)
        self.write(_CLEAR_LINE + _end_line(index, self.count, file, outcome))
        self.redraw()

    def stopping(self, number):
        self.write(_CLEAR_LINE)
        super().stopping(number)
        self.redraw()

    def notice(self, text):
        self.write(_CLEAR_LINE)
        super().notice(text)
        self.redraw()

    def finish(self):
        self.write(_CLEAR_LINE)
        super().finish()

    def redraw(self):
        # Cut to the terminal's width so that the line never wraps (a wrapped line could
        # not be redrawn in place).
        line = '  |  '.join(self.running[index] for index in sorted(self.running))
        width = shutil.get_terminal_size((_DEFAULT_WIDTH, 24)).columns
        self.write(_CLEAR_LINE + line[:max(1, width - 1)])


def _valid_text(value):
    """Bytes of a file name that are not UTF-8 become U+FFFD, so that the line is valid
    JSON whatever the name holds."""
    if isinstance(value, str):
        return value.encode('utf-8', 'surrogateescape').decode('utf-8', 'replace')
    return value


class JsonReporter:
    def __init__(self, out):
        self.out = out

    def write(self, event):
        event = {name: _valid_text(value) for name, value in event.items()}
        self.out.write(json.dumps(event, ensure_ascii=False) + '\n')
        self.out.flush()

    def progress(self, index, file, values):
        event = {'event': 'progress', 'index': index, 'file': file}
        for name in ('frame', 'fps', 'time_ms', 'size', 'total_ms', 'speed', 'eta_ms'):
            event[name] = values.get(name, 0)
        event['worker'] = values.get('worker', '')
        self.write(event)

    def end(self, index, file, outcome):
        self.write({'event': 'end', 'index': index, 'file': file, 'output': outcome.get('output', ''),
                    'status': outcome['status'], 'message': outcome.get('message', ''),
                    'input_ended_early': outcome.get('input_ended_early') is True,
                    'worker': outcome.get('worker', '')})

    def stopping(self, number):
        # Standard output carries the events only.
        sys.stderr.write(stopping_text(number))

    def notice(self, text):
        sys.stderr.write(f'quillon-farm: {text}\n')

    def batch(self, batch_id):
        self.write({'event': 'batch', 'batch': batch_id})

    def finish(self):
        pass


def make_reporter(json_style, count, out):
    if json_style:
        return JsonReporter(out)
    if out.isatty():
        return TerminalReporter(count, out)
    return PlainReporter(count, out)
