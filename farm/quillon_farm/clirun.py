"""quillon-cli as the worker runs it: always from an argument list (never a shell), with
--json, one file per run.

The converting quillon-cli runs in a session of its own, so that a Ctrl-C meant for the
worker's terminal does not stop it (the worker's own shutdown waits for it), yet it stays
in the control of the process that started it: it dies with it (a pool process killed
mid-file must not leave a quillon-cli writing on behind the next run of the same file),
it is stopped while that process is stopped (guard.py), and it goes on after that only
when the process, running again, finds its lease still good (convert.py's Watch).
"""

import ctypes
import json
import os
import signal
import subprocess
import tempfile

from .broker import ENVIRONMENT_VARIABLE
from .guard import state

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)

USAGE_ERROR = 2
_PROGRAM_PREFIX = 'quillon-cli: '
_CHECK_SECONDS = 60


def environment():
    """The worker's environment without the broker's URL, which may hold its password."""
    return {name: value for name, value in os.environ.items() if name != ENVIRONMENT_VARIABLE}


class Refused(Exception):
    """quillon-cli refused the options; the text is its message."""


def die_with_parent():
    """In a child before it runs its program: it is killed when its parent ends."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def _message(stderr_text, status):
    """quillon-cli's message from its standard error, without its program prefix."""
    text = stderr_text.strip()
    if text.startswith(_PROGRAM_PREFIX):
        text = text[len(_PROGRAM_PREFIX):]
    return text or f'quillon-cli ended with status {status}'


def check_options(cli, choice_arguments):
    """Lets quillon-cli check the profile and the choices without converting; returns the
    profile's extension ("MP4"). Raises Refused with quillon-cli's message."""
    try:
        run = subprocess.run([cli, '--list-choices', *choice_arguments], stdin=subprocess.DEVNULL, env=environment(),
                             capture_output=True, text=True, errors='replace', timeout=_CHECK_SECONDS)
    except (OSError, subprocess.TimeoutExpired) as error:
        raise Refused(f'cannot run quillon-cli: {error}') from None
    if run.returncode != 0:
        raise Refused(_message(run.stderr, run.returncode))
    # The listing's first line: Profile "NAME" (EXT)
    first = run.stdout.split('\n', 1)[0].rstrip()
    if not first.endswith(')') or '(' not in first:
        raise Refused(f'quillon-cli named no extension: "{first}"')
    return first[first.rfind('(') + 1:-1]


class Conversion:
    """One quillon-cli --json run converting the open source file into the staging
    folder, its codecs on Threads threads (the worker shares its cores out among the files
    it converts at once; quillon-cli converting one file would otherwise take them all).

    quillon-cli inherits the two descriptors and is given paths through them
    (/proc/self/fd/N), so it opens exactly the file and the folder the worker opened,
    whatever names are changed meanwhile."""

    def __init__(self, cli, choice_arguments, source, staging, threads):
        self.errors = tempfile.TemporaryFile(mode='w+', errors='replace')
        self.process = subprocess.Popen(
            [cli, '--json', '--threads', str(threads), *choice_arguments, '--output-file', staging.cli_path,
             '--', f'/proc/self/fd/{source}'],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.errors, text=True, errors='replace',
            pass_fds=(source, staging.descriptor), env=environment(),
            start_new_session=True, preexec_fn=die_with_parent)
        self.interrupted = False

    def events(self):
        """The JSON events quillon-cli prints, as dictionaries, until it closes its output."""
        for line in self.process.stdout:
            try:
                event = json.loads(line)
            except ValueError:
                continue
            if isinstance(event, dict):
                yield event

    def interrupt(self):
        """Like Ctrl-C: the running file is closed validly and ends "Abort"."""
        if not self.interrupted:
            self.interrupted = True
            self._signal(signal.SIGINT)

    def kill(self):
        """At once, leaving the output as it is."""
        self._signal(signal.SIGKILL)

    def resume_if_stopped(self):
        """Lets it go on if it was stopped (with its worker, by guard.py)."""
        if state(self.process.pid) == 'T':
            self._signal(signal.SIGCONT)

    def _signal(self, number):
        try:
            self.process.send_signal(number)
        except ProcessLookupError:
            pass

    def finish(self):
        """Waits for the end; returns the exit status (negative: the signal that ended it)
        and the message of its standard error."""
        status = self.process.wait()
        self.process.stdout.close()
        self.errors.seek(0)
        message = _message(self.errors.read(), status)
        self.errors.close()
        return status, message
