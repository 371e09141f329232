"""The quillon-farm command: "worker" converts the files of the queue, "submit" queues a
batch and shows it to its end."""

import argparse
import os
import shutil
import sys
from dataclasses import dataclass, field

from .broker import ENVIRONMENT_VARIABLE, BrokerAddress, BrokerError, BrokerUrlError
from .choices import CHOICE_FLAGS, VOLUME_POSITIONS
from .exitstatus import BROKER_UNREACHABLE, USAGE_ERROR
from .farmapp import DEFAULT_LOST_AFTER

_DESCRIPTION = f"""Converts a batch of files over many machines: quillon-cli on each file, one
file per task, through a Redis broker (--broker URL, or ${ENVIRONMENT_VARIABLE}, default
redis://localhost:6379/0; prefer the variable for a URL with a password, which a command
line shows to every user of the machine). Every machine must see the files and the output
folder under the same paths."""


class UsageError(Exception):
    pass


@dataclass
class SubmitRequest:
    files: list                 # as given on the command line
    folder: str                 # as given
    profile: str = ''
    choices: list = field(default_factory=list)   # (flag, item) in command-line order
    volume: int = None
    json: bool = False

    @property
    def absolute_files(self):
        return [os.path.abspath(file) for file in self.files]

    @property
    def absolute_folder(self):
        return os.path.abspath(self.folder)


class _Choice(argparse.Action):
    """Keeps the choice flags in their command-line order, as quillon-cli applies them."""

    def __call__(self, parser, namespace, value, option_string=None):
        namespace.choices = [*(namespace.choices or []), (option_string, value)]


def _volume(text):
    if not text.isdigit() or int(text) not in VOLUME_POSITIONS:
        raise argparse.ArgumentTypeError(f'"{text}": expected a whole number from 0 to 10')
    return int(text)


def _seconds(text):
    try:
        value = float(text)
    except ValueError:
        value = 0
    if value < 2:
        raise argparse.ArgumentTypeError(f'"{text}": expected a number of seconds from 2 up')
    return value


def _parser():
    parser = argparse.ArgumentParser(prog='quillon-farm', description=_DESCRIPTION)
    commands = parser.add_subparsers(dest='command', required=True, metavar='{worker,submit}')

    worker = commands.add_parser('worker', help='convert the files of the queue',
                                 description='Starts a worker. It converts only inside the folders named by --root.')
    worker.add_argument('--broker', metavar='URL')
    worker.add_argument('--root', metavar='DIR', action='append', required=True, dest='roots',
                        help='a shared folder the worker may read and write (repeatable)')
    worker.add_argument('--concurrency', metavar='N', type=int, default=0,
                        help='files converted at once (default: the number of processors)')
    worker.add_argument('--name', default='quillon@%h', help='the worker\'s name (default quillon@%%h)')
    worker.add_argument('--lost-after', metavar='SECONDS', type=_seconds, default=DEFAULT_LOST_AFTER,
                        help='a worker silent for this long has lost its files to the others; the same on '
                             f'every worker (default {DEFAULT_LOST_AFTER:g})')
    worker.add_argument('--quillon-cli', metavar='PATH', help='the quillon-cli program (default: beside this one)')
    worker.add_argument('--loglevel', default='INFO')

    submit = commands.add_parser('submit', help='queue a batch and show it to its end',
                                 description='Queues one task per file and shows the batch like quillon-cli. '
                                             'Exit status: 0 when every file ended "Done", 1 otherwise, 2 for '
                                             'a command-line error, 3 when the broker cannot be reached, '
                                             '130 or 143 after Ctrl-C or SIGTERM.')
    submit.add_argument('--broker', metavar='URL')
    submit.add_argument('-o', '--output', metavar='FOLDER', required=True, dest='folder')
    submit.add_argument('--profile', default='', metavar='NAME')
    for flag in CHOICE_FLAGS:
        submit.add_argument(flag, action=_Choice, metavar='ITEM', dest='choices')
    submit.add_argument('--volume', type=_volume, metavar='N')
    submit.add_argument('--json', action='store_true', help='one JSON object per line')
    submit.add_argument('files', nargs='+', metavar='FILE')
    return parser


def _quillon_cli(named):
    if named:
        candidates = [named]
    else:
        beside = os.path.join(os.path.dirname(os.path.realpath(sys.argv[0])), 'quillon-cli')
        candidates = [os.environ.get('QUILLON_CLI'), beside, shutil.which('quillon-cli')]
    for candidate in candidates:
        if candidate and os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return os.path.abspath(candidate)
    raise UsageError('quillon-cli not found: name it with --quillon-cli PATH')


def _worker(options, broker):
    from .roots import Roots
    from .worker import run_worker

    for root in options.roots:
        if not os.path.isdir(root):
            raise UsageError(f'--root "{root}" is not a folder')
    cli = _quillon_cli(options.quillon_cli)
    broker.check_reachable()
    run_worker(broker, Roots(options.roots), cli, options.concurrency, options.name, options.lost_after,
               options.loglevel)
    return 0


def _submit(options, broker):
    from .farmapp import make_app
    from .reporters import make_reporter
    from .submit import Batch, StopSignals

    if not os.path.isdir(options.folder):
        raise UsageError(f'the output folder "{options.folder}" does not exist or is not a folder')
    request = SubmitRequest(files=options.files, folder=options.folder, profile=options.profile,
                            choices=options.choices or [], volume=options.volume, json=options.json)
    signals = StopSignals()
    signals.install()
    broker.check_reachable()
    reporter = make_reporter(request.json, len(request.files), sys.stdout)
    return Batch(make_app(broker), broker, request, reporter, signals).run()


def main(argv=None):
    options = _parser().parse_args(argv)
    # File names that are not UTF-8 are written back as the bytes they were.
    sys.stdout.reconfigure(errors='surrogateescape')
    try:
        broker = BrokerAddress(options.broker)
        return (_worker if options.command == 'worker' else _submit)(options, broker)
    except (UsageError, BrokerUrlError) as error:
        print(f'quillon-farm: {error}', file=sys.stderr)
        return USAGE_ERROR
    except BrokerError as error:
        print(f'quillon-farm: {error}', file=sys.stderr)
        return BROKER_UNREACHABLE
