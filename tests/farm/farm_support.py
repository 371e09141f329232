"""Real services for quillon-farm's tests: a private Redis server on a free port, workers
and submit run as the commands a user starts, clips made and outputs judged by farm_media
(the tests' own media reader).

ctest passes the built programs' paths: QUILLON_CLI, FARM_MEDIA, FARM_COMMAND (the
quillon-farm launcher of the source tree) and FARM_SCRATCH (a folder for the files)."""

import ctypes
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

QUILLON_CLI = os.environ['QUILLON_CLI']
FARM_MEDIA = os.environ['FARM_MEDIA']
FARM_COMMAND = os.environ['FARM_COMMAND']
SCRATCH = os.environ['FARM_SCRATCH']

sys.path.insert(0, os.path.dirname(FARM_COMMAND))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from outside_programs import outside_program  # noqa: E402

MP4_PROFILE = 'MP4 - MPEG4 Video (*.mp4)'
# H.264 at 720x480: two seconds of a small clip take a few seconds to convert, long
# enough to be caught mid-file.
SLOW_PROFILE = 'PS3 Video (*.mp4)'

PASSWORD = 'farm-test-secret'
# Seconds of silence after which a worker's files go to the others: short, so that the
# tests of lost workers end soon.
LOST_AFTER = '3'
_WAIT_SECONDS = 60


def scratch(name):
    """A fresh, empty folder for one test."""
    folder = os.path.join(SCRATCH, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def media_and_out(folder, name):
    """Two new folders for a test's sources and outputs: folder/name/media and .../out."""
    media, out = os.path.join(folder, name, 'media'), os.path.join(folder, name, 'out')
    os.makedirs(media)
    os.makedirs(out)
    return media, out


def environment(**extra):
    environment = dict(os.environ, PYTHONDONTWRITEBYTECODE='1')
    environment.pop('QUILLON_FARM_BROKER', None)
    environment.update(extra)
    return environment


_libc = ctypes.CDLL(None)


def _die_with_test():
    # A test process killed by its time limit takes its servers and workers with it.
    _libc.prctl(1, signal.SIGKILL)   # PR_SET_PDEATHSIG


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def wait_until(condition, what, seconds=_WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f'timed out waiting for {what}')
        time.sleep(0.1)


class RedisServer:
    """redis-server on a free port of the loopback, with a password; with tls_folder,
    on TLS only (a certificate for 127.0.0.1 made there)."""

    def __init__(self, folder, tls=False, appendonly=False):
        self.folder = folder
        self.port = free_port()
        self.tls_files = _make_certificate(folder) if tls else None
        self.arguments = [outside_program('redis-server'), '--bind', '127.0.0.1', '--save', '',
                          '--appendonly', 'yes' if appendonly else 'no', '--appendfsync', 'always',
                          '--requirepass', PASSWORD, '--dir', folder, '--logfile', os.path.join(folder, 'redis.log')]
        if self.tls_files:
            certificate, key = self.tls_files
            self.arguments += ['--port', '0', '--tls-port', str(self.port), '--tls-cert-file', certificate,
                               '--tls-key-file', key, '--tls-ca-cert-file', certificate, '--tls-auth-clients', 'no']
        else:
            self.arguments += ['--port', str(self.port)]
        self.start()

    def start(self):
        self.process = subprocess.Popen(self.arguments, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, preexec_fn=_die_with_test)
        wait_until(self._answers, 'redis-server to answer', 20)

    def kill(self):
        """Like a crash: nothing is saved on the way out."""
        self.process.kill()
        self.process.wait(20)

    @property
    def url(self):
        if self.tls_files:
            return f'rediss://:{PASSWORD}@127.0.0.1:{self.port}/0?ssl_ca_certs={self.tls_files[0]}'
        return f'redis://:{PASSWORD}@127.0.0.1:{self.port}/0'

    def client(self):
        from quillon_farm.broker import BrokerAddress
        return BrokerAddress(self.url).client()

    def _answers(self):
        if self.process.poll() is not None:
            raise AssertionError(f'redis-server ended with status {self.process.returncode}')
        try:
            return self.client().ping()
        except Exception:
            return False

    def stop(self):
        self.process.terminate()
        self.process.wait(20)


def _make_certificate(folder):
    certificate, key = os.path.join(folder, 'redis.crt'), os.path.join(folder, 'redis.key')
    subprocess.run([outside_program('openssl'), 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
                    '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', key, '-out', certificate],
                   check=True, capture_output=True)
    return certificate, key


class Worker:
    """quillon-farm worker in a process group of its own (its pool processes with it).
    broker_url: another way to the server than its own (a proxy)."""

    def __init__(self, server, name, roots, log_folder, concurrency=1, broker_url=None):
        self.name = f'{name}@farm-test'
        self.log = os.path.join(log_folder, f'{name}.log')
        # The tests run as root here: the worker must be told.
        arguments = [FARM_COMMAND, 'worker', '--name', self.name, '--concurrency', str(concurrency),
                     '--lost-after', LOST_AFTER, '--quillon-cli', QUILLON_CLI, '--allow-root']
        for root in roots:
            arguments += ['--root', root]
        with open(self.log, 'w') as log:
            self.process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                            env=environment(QUILLON_FARM_BROKER=broker_url or server.url),
                                            start_new_session=True,
                                            preexec_fn=_die_with_test)

    def log_text(self):
        with open(self.log, errors='replace') as log:
            return log.read()

    def wait_ready(self):
        def ready():
            if self.process.poll() is not None:
                raise AssertionError(f'worker {self.name} ended:\n{self.log_text()}')
            return f'{self.name} ready.' in self.log_text()
        wait_until(ready, f'worker {self.name} to be ready')

    def kill(self):
        """Like a power loss: the worker and its pool processes at once."""
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()

    def shut_down(self):
        """Asks for the worker's shutdown (it waits for its running conversions)."""
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)

    def wait_down(self):
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.kill()


class PausingProxy(threading.Thread):
    """A TCP proxy on the loopback to the Redis server; paused, it forwards nothing in
    either direction and keeps every connection open: a connection that froze."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.target = port
        self.listener = socket.socket()
        self.listener.bind(('127.0.0.1', 0))
        self.listener.listen(64)
        self.port = self.listener.getsockname()[1]
        self.running = threading.Event()
        self.running.set()
        self.start()

    def url(self):
        return f'redis://:{PASSWORD}@127.0.0.1:{self.port}/0'

    def pause(self):
        self.running.clear()

    def resume(self):
        self.running.set()

    def run(self):
        while True:
            client, _ = self.listener.accept()
            try:
                server = socket.create_connection(('127.0.0.1', self.target))
            except OSError:
                client.close()
                continue
            for source, sink in ((client, server), (server, client)):
                threading.Thread(target=self.pump, args=(source, sink), daemon=True).start()

    def pump(self, source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                self.running.wait()
                sink.sendall(data)
        except OSError:
            pass
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class WriterSampler(threading.Thread):
    """Samples the converting quillon-cli processes every few milliseconds: the most that
    converted one source at once (held it open and were not stopped), and whether two ever
    held one output file open. Tasks sharing one table of open files are one program
    (one_per_program)."""

    def __init__(self, sources):
        super().__init__(daemon=True)
        self.sources = {os.path.realpath(source) for source in sources}
        self.most_per_source = 0
        self.shared_output = []
        self.done = threading.Event()
        self.start()

    def run(self):
        while not self.done.wait(0.02):
            per_source, writers = {}, {}
            for pid in processes_running(QUILLON_CLI, '--json'):
                # A process holds the source twice (the descriptor it was given and the
                # one it opened through it): counted once.
                files = set(open_files(pid))
                running = process_state(pid) not in ('T', 'Z', '')
                for file in files:
                    if file in self.sources and running:
                        per_source.setdefault(file, []).append(pid)
                    elif file.endswith('.mp4'):
                        writers.setdefault(file, []).append(pid)
            per_source = {file: one_per_program(pids) for file, pids in per_source.items()}
            self.most_per_source = max([self.most_per_source, *map(len, per_source.values())])
            self.shared_output += [file for file, pids in writers.items() if len(one_per_program(pids)) > 1]

    def stop(self):
        self.done.set()
        self.join()


def start_workers(server, names, roots, log_folder):
    workers = [Worker(server, name, roots, log_folder) for name in names]
    try:
        for worker in workers:
            worker.wait_ready()
    except BaseException:
        for worker in workers:
            worker.kill()
        raise
    return workers


def stop_workers(workers):
    for worker in workers:
        worker.shut_down()
    for worker in workers:
        worker.wait_down()


def start_farm(test_class, name, worker_names, root_folders=('',), tls=False):
    """A fresh folder, a private Redis server and workers for the tests of test_class,
    stopped after them. The workers' roots are root_folders inside the folder (made
    here). Returns the folder, the server and the workers."""
    folder = scratch(name)
    roots = [os.path.join(folder, root) for root in root_folders]
    for root in roots:
        os.makedirs(root, exist_ok=True)
    server = RedisServer(scratch(f'{name}_redis'), tls)
    test_class.addClassCleanup(server.stop)
    workers = start_workers(server, worker_names, roots, folder)
    test_class.addClassCleanup(stop_workers, workers)
    return folder, server, workers


def submit_arguments(*arguments):
    return [FARM_COMMAND, 'submit', '--json', *arguments]


def run_submit(server_url, *arguments, timeout=120):
    """submit --json to its end: (exit status, events, standard error)."""
    run = subprocess.run(submit_arguments(*arguments), stdin=subprocess.DEVNULL, capture_output=True, text=True,
                         env=environment(QUILLON_FARM_BROKER=server_url), timeout=timeout)
    return run.returncode, [json.loads(line) for line in run.stdout.splitlines()], run.stderr


class SubmitProcess:
    """submit --json running, its events read as they come."""

    def __init__(self, server_url, *arguments):
        self.process = subprocess.Popen(submit_arguments(*arguments), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        env=environment(QUILLON_FARM_BROKER=server_url))
        self.events = []

    def next_event(self):
        line = self.process.stdout.readline()
        if not line:
            raise AssertionError(f'submit ended early: {self.process.stderr.read()}')
        self.events.append(json.loads(line))
        return self.events[-1]

    def read_until(self, condition):
        while True:
            event = self.next_event()
            if condition(event):
                return event

    def finish(self, timeout=120):
        out, err = self.process.communicate(timeout=timeout)
        self.events += [json.loads(line) for line in out.splitlines()]
        return self.process.returncode, err


def ends(events):
    """The end event of each file by index; a file must end once."""
    found = {}
    for event in events:
        if event['event'] == 'end':
            assert event['index'] not in found, f'two ends for file {event["index"]}'
            found[event['index']] = event
    return found


def processes_running(*words):
    """The processes whose command lines hold all of words."""
    found = []
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open(f'/proc/{entry}/cmdline', 'rb') as cmdline:
                    arguments = cmdline.read().decode(errors='replace').split('\0')
            except OSError:
                continue
            if all(word in arguments for word in words):
                found.append(int(entry))
    return found


def open_files(pid):
    """The real paths of the files the process holds open."""
    found = []
    try:
        entries = os.listdir(f'/proc/{pid}/fd')
    except OSError:
        return found
    for entry in entries:
        try:
            found.append(os.readlink(f'/proc/{pid}/fd/{entry}'))
        except OSError:
            continue
    return found


def converting(source):
    """The quillon-cli processes converting source (the worker hands it the open file),
    one pid per program."""
    real = os.path.realpath(source)
    return one_per_program([pid for pid in processes_running(QUILLON_CLI, '--json') if real in open_files(pid)])


# kcmp(2): whether two tasks share a kernel resource; KCMP_FILES compares their tables of
# open files. The system call's number by machine.
_KCMP_FILES = 2
_KCMP_CALL = {'x86_64': 312, 'aarch64': 272, 'i686': 349, 'i386': 349}.get(os.uname().machine)


def shares_descriptors(pid, other):
    """True when the two tasks use one table of open files: one program, not two. False
    when they do not, or when the kernel cannot tell (then they count as two)."""
    if _KCMP_CALL is None:
        return False
    arguments = (_KCMP_CALL, pid, other, _KCMP_FILES, 0, 0)
    return _libc.syscall(*map(ctypes.c_long, arguments)) == 0


def _start_time(pid):
    try:
        with open(f'/proc/{pid}/stat') as stat:
            return int(stat.read().rsplit(')', 1)[1].split()[19])
    except (OSError, IndexError, ValueError):
        return float('inf')


def one_per_program(pids):
    """The pids, those sharing one table of open files counted once (the first started).

    A program built with the address sanitizer checks for leaks as it exits: it clones a
    task that shares its memory and its open files (and so holds the source the worker
    handed it) and stops the program's threads while it scans their memory. That task has
    its own pid and the program's command line; it reads and writes no file. Two programs
    really at one file have tables of their own."""
    kept = []
    for pid in sorted(pids, key=_start_time):
        if not any(shares_descriptors(pid, other) for other in kept):
            kept.append(pid)
    return kept


def process_state(pid):
    """The process's state letter (R, S, T when stopped, Z ...); '' when it is gone."""
    try:
        with open(f'/proc/{pid}/stat') as stat:
            return stat.read().rsplit(')', 1)[1].split()[0]
    except OSError:
        return ''


def gone(pid):
    """True when the process has ended (a zombie has ended too)."""
    return process_state(pid) in ('Z', '')


def parent_of(pid):
    with open(f'/proc/{pid}/stat') as stat:
        return int(stat.read().rsplit(')', 1)[1].split()[1])


def make_clip(path, seconds, width=160, height=120):
    subprocess.run([FARM_MEDIA, 'make', path, str(seconds), str(width), str(height)], check=True)
    return path


def cut_copy(source, target, fraction):
    """The first fraction of source's bytes as target: a copy whose header still states
    the whole length."""
    subprocess.run([FARM_MEDIA, 'cut', source, target, str(fraction)], check=True)
    return target


def media_facts(path):
    run = subprocess.run([FARM_MEDIA, 'check', path], capture_output=True, text=True)
    return json.loads(run.stdout)


def assert_decodes_to_its_end(test, path, seconds):
    """Every stream decodes without an error and covers the source's length."""
    facts = media_facts(path)
    test.assertTrue(facts['opened'], f'{path}: {facts["error"]}')
    test.assertTrue(facts['streams'], path)
    for stream in facts['streams']:
        test.assertEqual(stream['errors'], 0, f'{path} {stream}')
        test.assertGreater(stream['decoded'], 0, f'{path} {stream}')
        test.assertGreaterEqual(stream['duration_ms'], seconds * 1000 - 150, f'{path} {stream}')


def assert_valid_partial(test, path, seconds):
    """A stopped file: closed validly, shorter than the source."""
    facts = media_facts(path)
    test.assertTrue(facts['opened'], f'{path}: {facts["error"]}')
    for stream in facts['streams']:
        test.assertEqual(stream['errors'], 0, f'{path} {stream}')
    test.assertLess(max(stream['duration_ms'] for stream in facts['streams']), seconds * 1000 - 150)
