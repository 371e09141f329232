"""The quillon-farm command: "worker" converts the files of the queue, "submit" queues a
batch and shows it to its end, "attach" follows a batch submitted before, "status" shows
the batches and workers, "cancel" stops a batch."""

import argparse
import os
import shutil
import sys
from dataclasses import dataclass, field

from .broker import ENVIRONMENT_VARIABLE, BrokerAddress, BrokerError, BrokerUrlError
from .choices import CHOICE_FLAGS, VOLUME_POSITIONS
from .exitstatus import ALL_DONE, BROKER_UNREACHABLE, NO_SUCH_BATCH, USAGE_ERROR
from .farmapp import DEFAULT_LOST_AFTER
from .record import DEFAULT_MAX_ATTEMPTS

# Seconds a broker that went away is waited for before giving up.
DEFAULT_BROKER_WAIT = 300.0

_EXIT_STATUSES = """Exit status: 0 when every file ended "Done", 1 otherwise, 2 for a command-line
error, 4 when the broker cannot be reached (at the start, or for --broker-wait seconds
later on), 5 when no worker came for --timeout seconds, 6 for a batch the broker does not
know, 128 + the signal's number (130, 143) after Ctrl-C or SIGTERM."""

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
    overwrite: bool = False     # replace outputs of the same names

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


def _whole(lowest):
    def parse(text):
        if not text.isdigit() or int(text) < lowest:
            raise argparse.ArgumentTypeError(f'"{text}": expected a whole number from {lowest} up')
        return int(text)
    return parse


def _batch_id(text):
    if not text or len(text) > 64 or not all(character.isalnum() or character == '-' for character in text):
        raise argparse.ArgumentTypeError(f'"{text}" is not a batch\'s id')
    return text


def _broker_options(parser):
    parser.add_argument('--broker', metavar='URL')
    parser.add_argument('--broker-wait', metavar='SECONDS', type=_seconds, default=DEFAULT_BROKER_WAIT,
                        help='how long a broker that went away is waited for, trying again with growing pauses '
                             f'(default {DEFAULT_BROKER_WAIT:g})')


def _parser():
    parser = argparse.ArgumentParser(prog='quillon-farm', description=_DESCRIPTION, epilog=_EXIT_STATUSES)
    commands = parser.add_subparsers(dest='command', required=True, metavar='{worker,submit,attach,status,cancel}')

    worker = commands.add_parser('worker', help='convert the files of the queue',
                                 description='Starts a worker. It converts only inside the folders named by --root, '
                                             'and refuses to run as root unless told --allow-root.')
    _broker_options(worker)
    worker.add_argument('--root', metavar='DIR', action='append', required=True, dest='roots',
                        help='a shared folder the worker may read and write (repeatable)')
    worker.add_argument('--concurrency', metavar='N', type=_whole(1), default=0,
                        help='files converted at once (default: the number of processors)')
    worker.add_argument('--name', default='quillon@%h', help='the worker\'s name, unique among the workers online '
                                                             '(default quillon@%%h)')
    worker.add_argument('--lost-after', metavar='SECONDS', type=_seconds, default=DEFAULT_LOST_AFTER,
                        help='a worker silent for this long has lost its files to the others; the same on '
                             f'every worker (default {DEFAULT_LOST_AFTER:g})')
    worker.add_argument('--quillon-cli', metavar='PATH', help='the quillon-cli program (default: beside this one)')
    worker.add_argument('--allow-root', action='store_true',
                        help='run as root even so (a worker reads and writes what others put in shared folders)')
    worker.add_argument('--loglevel', default='INFO')

    submit = commands.add_parser('submit', help='queue a batch and show it to its end',
                                 description='Queues one task per file and shows the batch like quillon-cli.',
                                 epilog=_EXIT_STATUSES)
    _broker_options(submit)
    submit.add_argument('-o', '--output', metavar='FOLDER', required=True, dest='folder')
    submit.add_argument('--profile', default='', metavar='NAME')
    for flag in CHOICE_FLAGS:
        submit.add_argument(flag, action=_Choice, metavar='ITEM', dest='choices')
    submit.add_argument('--volume', type=_volume, metavar='N')
    submit.add_argument('--max-attempts', metavar='N', type=_whole(1), default=DEFAULT_MAX_ATTEMPTS,
                        help='runs of a file at most before it is given up (a dead letter; default '
                             f'{DEFAULT_MAX_ATTEMPTS})')
    submit.add_argument('--timeout', metavar='SECONDS', type=_seconds,
                        help='cancel the batch when no worker is online for this long (default: wait)')
    replacing = submit.add_mutually_exclusive_group()
    replacing.add_argument('--skip-existing', action='store_true',
                           help='leave out the files whose output (the source\'s name with the profile\'s '
                                'extension) is in the output folder already')
    replacing.add_argument('--overwrite', action='store_true',
                           help='replace the outputs in the output folder of the same names')
    submit.add_argument('--json', action='store_true', help='one JSON object per line')
    submit.add_argument('files', nargs='+', metavar='FILE')

    attach = commands.add_parser('attach', help='follow a batch submitted before to its end', epilog=_EXIT_STATUSES)
    _broker_options(attach)
    attach.add_argument('--timeout', metavar='SECONDS', type=_seconds,
                        help='cancel the batch when no worker is online for this long (default: wait)')
    attach.add_argument('--json', action='store_true', help='one JSON object per line')
    attach.add_argument('batch', type=_batch_id, metavar='BATCH')

    status = commands.add_parser('status', help='the batches and workers; one batch\'s files')
    _broker_options(status)
    status.add_argument('--json', action='store_true', help='one JSON object')
    status.add_argument('batch', type=_batch_id, metavar='BATCH', nargs='?')

    cancel = commands.add_parser('cancel', help='stop a batch: running files close validly, the rest never start')
    _broker_options(cancel)
    cancel.add_argument('batch', type=_batch_id, metavar='BATCH')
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
    from .confined import Roots
    from .worker import NameInUse, run_worker

    for root in options.roots:
        if not os.path.isdir(root):
            raise UsageError(f'--root "{root}" is not a folder')
    if os.geteuid() == 0 and not options.allow_root:
        raise UsageError('a worker refuses to run as root: it opens what any user put in the shared folders. '
                         'Run it as a service user (see the quillon-farm-worker service), or give --allow-root')
    cli = _quillon_cli(options.quillon_cli)
    broker.check_reachable()
    try:
        run_worker(broker, Roots(options.roots), cli, options.concurrency, options.name, options.lost_after,
                   options.broker_wait, options.loglevel)
    except NameInUse as error:
        raise UsageError(str(error)) from None
    return 0


def _request(options):
    if not os.path.isdir(options.folder):
        raise UsageError(f'the output folder "{options.folder}" does not exist or is not a folder')
    return SubmitRequest(files=options.files, folder=options.folder, profile=options.profile,
                         choices=options.choices or [], volume=options.volume, json=options.json)


def _submit(options, broker):
    from .clirun import Refused, check_options
    from .farmapp import make_app
    from .replacing import leave_out_existing
    from .reporters import make_reporter
    from .submit import StopSignals, submit

    request = _request(options)
    if options.skip_existing or options.overwrite:
        # The output's name needs the profile's extension, which quillon-cli knows.
        try:
            from .job import Job
            extension = check_options(_quillon_cli(None), Job('', 0, '', '', request.profile,
                                                              tuple(request.choices), request.volume)
                                      .choice_arguments())
        except Refused as refusal:
            raise UsageError(str(refusal)) from None
        request, left_out = leave_out_existing(request, extension, replace=options.overwrite)
        for file, output in left_out:
            print(f'quillon-farm: left out {file}: its output {output} is there already', file=sys.stderr)
        if not request.files:
            print('quillon-farm: every file\'s output is there already', file=sys.stderr)
            return ALL_DONE
    signals = StopSignals()
    signals.install()
    broker.check_reachable()
    reporter = make_reporter(request.json, len(request.files), sys.stdout)
    return submit(make_app(broker), broker, request, reporter, signals, options.broker_wait, options.timeout,
                  options.max_attempts)


def _attach(options, broker):
    from .farmapp import make_app
    from .reporters import make_reporter
    from .submit import StopSignals, attach

    signals = StopSignals()
    signals.install()
    broker.check_reachable()
    try:
        return attach(make_app(broker), broker, options.batch,
                      lambda count: make_reporter(options.json, count, sys.stdout), signals, options.broker_wait,
                      options.timeout)
    except LookupError as error:
        print(f'quillon-farm: {error}', file=sys.stderr)
        return NO_SUCH_BATCH


def _status(options, broker):
    from .manage import status_lines

    broker.check_reachable()
    lines = status_lines(broker.client(), options.batch, options.json)
    if lines is None:
        print(f'quillon-farm: the broker knows no batch {options.batch}', file=sys.stderr)
        return NO_SUCH_BATCH
    for line in lines:
        print(line)
    return ALL_DONE


def _cancel(options, broker):
    from .farmapp import make_app
    from .manage import cancel

    broker.check_reachable()
    stopped = cancel(make_app(broker), broker.client(), options.batch)
    if stopped is None:
        print(f'quillon-farm: the broker knows no batch {options.batch}', file=sys.stderr)
        return NO_SUCH_BATCH
    print(f'batch {options.batch} cancelled: {stopped} files will not start; running ones close their files')
    return ALL_DONE


_COMMANDS = {'worker': _worker, 'submit': _submit, 'attach': _attach, 'status': _status, 'cancel': _cancel}


def main(argv=None):
    options = _parser().parse_args(argv)
    # File names that are not UTF-8 are written back as the bytes they were.
    sys.stdout.reconfigure(errors='surrogateescape')
    try:
        broker = BrokerAddress(options.broker)
        return _COMMANDS[options.command](options, broker)
    except (UsageError, BrokerUrlError) as error:
        print(f'quillon-farm: {error}', file=sys.stderr)
        return USAGE_ERROR
    except BrokerError as error:
        print(f'quillon-farm: {error}', file=sys.stderr)
        return BROKER_UNREACHABLE
