"""Ctrl-C on submit: the running files are closed validly and end "Abort", the others
never start, and the workers go on with the next batch."""

import json
import os
import signal
import time
import unittest

import farm_support as farm
from quillon_farm import keys


class FarmStop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder, cls.server, cls.workers = farm.start_farm(cls, 'stop', ['one', 'two'])

    def test_interrupt_stops_running_files_validly_and_revokes_the_rest(self):
        media, out = farm.media_and_out(self.folder, 'interrupted')
        # Long enough that a stop comes well before the end of the source's reading (the
        # encoder's own lookahead holds over a second of pictures).
        sources = [farm.make_clip(os.path.join(media, f'long{number}.avi'), 6.0) for number in range(5)]

        submit = farm.SubmitProcess(self.server.url, '--profile', farm.SLOW_PROFILE, '-o', out, *sources)
        running = set()
        submit.read_until(lambda event: event['event'] == 'progress' and running.add(event['worker'])
                          or len(running) == 2)
        submit.process.send_signal(signal.SIGINT)
        status, errors = submit.finish()

        self.assertEqual(status, 130, errors)
        self.assertIn('interrupted: stopping', errors)
        ended = farm.ends(submit.events)
        self.assertEqual(sorted(ended), list(range(5)))
        self.assertEqual({event['status'] for event in ended.values()}, {'Abort'}, ended)
        stopped = [event for event in ended.values() if event['message'] == 'stopped before its end']
        not_started = [event for event in ended.values() if event['message'] == 'stopped before it started']
        self.assertEqual(len(stopped), 2, ended)
        self.assertEqual(len(not_started), 3, ended)
        for event in stopped:
            farm.assert_valid_partial(self, event['output'], 6.0)
        for event in not_started:
            self.assertEqual(event['output'], '')

        # The files not started stay so: the workers drop them and take the next batch.
        time.sleep(1.0)
        self.assertEqual(sorted(os.listdir(out)), sorted(os.path.basename(event['output']) for event in stopped))
        after = farm.make_clip(os.path.join(media, 'after.avi'), 0.5)
        status, events, errors = farm.run_submit(self.server.url, '--profile', farm.MP4_PROFILE, '-o', out, after)
        self.assertEqual(status, 0, errors)
        self.assertEqual(farm.ends(events)[0]['status'], 'Done')


class FarmStopWithoutWorkers(unittest.TestCase):
    def test_sigterm_ends_the_files_no_worker_has_begun_at_once(self):
        folder = farm.scratch('stop_idle')
        server = farm.RedisServer(farm.scratch('stop_idle_redis'))
        self.addCleanup(server.stop)
        files = [os.path.join(folder, f'clip{number}.avi') for number in range(3)]
        client = server.client()

        submit = farm.SubmitProcess(server.url, '-o', folder, *files)
        farm.wait_until(lambda: client.llen(keys.QUEUE) == 3, 'the tasks to be queued')
        submit.process.send_signal(signal.SIGTERM)
        status, errors = submit.finish(timeout=30)

        self.assertEqual(status, 143, errors)
        self.assertIn('SIGTERM: stopping', errors)
        ended = farm.ends(submit.events)
        self.assertEqual(sorted(ended), [0, 1, 2])
        for event in ended.values():
            self.assertEqual((event['status'], event['message'], event['output']),
                             ('Abort', 'stopped before it started', ''))
        self.assertEqual([client.get(key) for key in client.keys(keys.fate('*'))], [b'aborted'] * 3)

        # A worker that comes later, knowing nothing of the stop, ends them at once.
        farm.make_clip(files[0], 0.5)
        worker = farm.Worker(server, 'late', [folder], folder)
        self.addCleanup(worker.kill)
        def states():
            return [json.loads(client.get(key)) for key in client.keys('celery-task-meta-*')]
        farm.wait_until(lambda: [state['status'] for state in states()] == ['SUCCESS'] * 3,
                        'the late worker to end the tasks')
        self.assertEqual({(state['result']['status'], state['result']['message']) for state in states()},
                         {('Abort', 'stopped before it started')})
        self.assertEqual(sorted(os.listdir(folder)), ['clip0.avi', 'late.log'])

if __name__ == '__main__':
    unittest.main()
