"""What an operator meets: submit says when no worker is online (and gives up after
--timeout), bad --concurrency values and a second worker of a name in use are refused,
messages on a batch's channel that are not the workers' are reported without a crash,
and Celery's own inspect command reaches the workers."""

import json
import os
import signal
import subprocess
import threading
import time
import unittest

import farm_support as farm
from quillon_farm import keys

_NO_WORKER = 'no worker is online to take the files'


def _farm(server, *arguments, timeout=60):
    return subprocess.run([farm.FARM_COMMAND, *arguments], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          env=farm.environment(QUILLON_FARM_BROKER=server.url), timeout=timeout)


class FarmWithoutWorkers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = farm.scratch('no_workers')
        cls.server = farm.RedisServer(farm.scratch('no_workers_redis'))
        cls.addClassCleanup(cls.server.stop)

    def test_timeout_cancels_the_batch_when_no_worker_comes(self):
        files = [os.path.join(self.folder, f'clip{number}.avi') for number in range(2)]
        started = time.monotonic()
        status, events, errors = farm.run_submit(self.server.url, '--timeout', '2', '-o', self.folder, *files)
        self.assertEqual(status, 5, errors)
        self.assertLess(time.monotonic() - started, 30)
        self.assertIn(f'{_NO_WORKER}; they wait up to 2 s', errors)
        self.assertIn('no worker came for 2 s: the batch is cancelled', errors)
        ended = farm.ends(events)
        self.assertEqual([(event['status'], event['message']) for event in ended.values()],
                         [('Abort', 'stopped before it started')] * 2)

    def test_without_timeout_submit_says_so_and_waits_for_a_worker(self):
        media, out = farm.media_and_out(self.folder, 'waits')
        clip = farm.make_clip(os.path.join(media, 'clip.avi'), 0.5)
        submit = farm.SubmitProcess(self.server.url, '--profile', farm.MP4_PROFILE, '-o', out, clip)
        self.assertIn(f'{_NO_WORKER}; they wait in the queue', submit.process.stderr.readline())
        worker = farm.Worker(self.server, 'late', [self.folder], self.folder)
        self.addCleanup(farm.stop_workers, [worker])
        status, errors = submit.finish()
        self.assertEqual(status, 0, errors)
        self.assertEqual(farm.ends(submit.events)[0]['status'], 'Done')

    def test_messages_on_the_batch_channel_that_are_not_events_are_reported_not_a_crash(self):
        client = self.server.client()
        bad = [b'not json', b'\xff\xfe\x00', b'[1, 2]', b'null', b'{"event": "progress"}',
               b'{"event": "progress", "index": 7}', b'{"event": "progress", "index": true}',
               b'{"event": "progress", "index": 0, "time_ms": "x", "total_ms": [], "frame": {}, "size": "1",'
               b' "speed": "fast", "eta_ms": null, "worker": 5}',
               b'{"event": "end", "index": 0, "status": "Done?", "output": "/etc/passwd"}',
               b'{"event": "end", "index": 0}']
        for style in ([], ['--json']):
            with self.subTest(style=style or 'plain'):
                submit = subprocess.Popen([farm.FARM_COMMAND, 'submit', *style, '-o', self.folder,
                                           os.path.join(self.folder, 'clip.avi')],
                                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                          text=True, env=farm.environment(QUILLON_FARM_BROKER=self.server.url))
                channel = _batch_channel(client)
                for message in bad:
                    client.publish(channel, message)
                time.sleep(1.0)
                self.assertIsNone(submit.poll(), 'submit ended on a bad message')
                submit.send_signal(signal.SIGTERM)
                out, errors = submit.communicate(timeout=30)
                self.assertEqual(submit.returncode, 143, errors)
                self.assertNotIn('Traceback', errors)
                self.assertEqual(errors.count('a message on the batch\'s channel was not understood'), 1, errors)
                # The file ended by the stop, not by the malformed ends.
                self.assertIn('Abort', out)
                self.assertIn('stopped before it started', out)
                self.assertNotIn('/etc/passwd', out)


def _batch_channel(client):
    """The channel of the one batch being submitted, once submit listens on it."""
    def listening():
        channels = client.pubsub_channels(keys.batch_events('*'))
        return len(channels) == 1 and client.pubsub_numsub(channels[0])[0][1] == 1 and channels[0]
    farm.wait_until(listening, 'submit to listen on its batch\'s channel', 30)
    return listening()


class FarmWorkerOptions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder, cls.server, cls.workers = farm.start_farm(cls, 'worker_options', ['twin'])

    def test_bad_concurrency_values_are_refused(self):
        for value in ('0', '-1', 'two', '1.5', ''):
            with self.subTest(value=value):
                run = _farm(self.server, 'worker', '--root', self.folder, '--quillon-cli', farm.QUILLON_CLI,
                            '--allow-root', f'--concurrency={value}')
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn(f'"{value}": expected a whole number from 1 up', run.stderr)

    def test_a_second_worker_of_a_name_in_use_is_refused(self):
        run = _farm(self.server, 'worker', '--name', self.workers[0].name, '--root', self.folder, '--quillon-cli',
                    farm.QUILLON_CLI, '--allow-root')
        self.assertEqual(run.returncode, 2, run.stderr)
        self.assertIn(f'a worker named "{self.workers[0].name}" is online already', run.stderr)
        self.assertIsNone(self.workers[0].process.poll())
        # The first one still works.
        clip = farm.make_clip(os.path.join(self.folder, 'twin.avi'), 0.5)
        status, events, errors = farm.run_submit(self.server.url, '--profile', farm.MP4_PROFILE, '-o',
                                                 farm.media_and_out(self.folder, 'twin')[1], clip)
        self.assertEqual((status, farm.ends(events)[0]['worker']), (0, self.workers[0].name), errors)

    def test_celery_inspect_reaches_the_workers(self):
        media, out = farm.media_and_out(self.folder, 'inspect')
        clip = farm.make_clip(os.path.join(media, 'long.avi'), 6.0)
        name = self.workers[0].name
        events = _EventWatch(self.server.url, {('worker-heartbeat', name), ('task-started', name),
                                               ('task-succeeded', name)})
        submit = farm.SubmitProcess(self.server.url, '--profile', farm.SLOW_PROFILE, '-o', out, clip)
        submit.read_until(lambda event: event['event'] == 'progress')
        answers = {}
        # While the file converts; the worker named, so that each answer comes at once.
        for command in ('active', 'ping', 'stats'):
            run = subprocess.run([farm.outside_program('/usr/bin/python3'), '-m', 'celery', '-A', 'quillon_farm',
                                  'inspect', command, '--json', '--timeout', '10', '--destination', name],
                                 stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60,
                                 env=farm.environment(QUILLON_FARM_BROKER=self.server.url,
                                                      PYTHONPATH=os.path.dirname(farm.FARM_COMMAND)))
            self.assertEqual(run.returncode, 0, run.stderr)
            answers[command] = json.loads(run.stdout)
        status, errors = submit.finish()
        self.assertEqual(status, 0, errors)

        self.assertEqual(answers['ping'], {name: {'ok': 'pong'}})
        active = answers['active'][name]
        self.assertEqual([(task['name'], task['kwargs']['file']) for task in active], [(keys.TASK_NAME, clip)])
        self.assertEqual(answers['stats'][name]['pool']['max-concurrency'], 1)
        # Events and heartbeats are on, as monitors read them.
        events.join(30)
        self.assertEqual(events.missing, set())


class _EventWatch(threading.Thread):
    """Celery's event receiver until it has seen each (type, worker) wanted."""

    def __init__(self, url, wanted):
        super().__init__(daemon=True)
        from quillon_farm.broker import BrokerAddress
        from quillon_farm.farmapp import make_app
        self.app = make_app(BrokerAddress(url))
        self.missing = set(wanted)
        self.listening = threading.Event()
        self.start()
        self.listening.wait(10)

    def run(self):
        with self.app.connection_for_read() as connection:
            receiver = self.app.events.Receiver(connection, handlers={'*': lambda event: self.seen(receiver, event)})
            self.listening.set()
            try:
                receiver.capture(limit=None, timeout=30, wakeup=False)
            except Exception:
                pass

    def seen(self, receiver, event):
        self.missing.discard((event.get('type'), event.get('hostname')))
        if not self.missing:
            receiver.should_stop = True


if __name__ == '__main__':
    unittest.main()
