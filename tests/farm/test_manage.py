"""Batches an operator manages: a batch submitted again skips or replaces the files
already done, attach carries a batch on after its submit was killed, and cancel stops a
batch from another command (running files close validly, the rest never start)."""

import os
import signal
import subprocess
import unittest

import farm_support as farm


def _farm(server, *arguments, timeout=120):
    run = subprocess.run([farm.FARM_COMMAND, *arguments], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                         env=farm.environment(QUILLON_FARM_BROKER=server.url), timeout=timeout)
    return run


def _identity(path):
    status = os.stat(path)
    return status.st_ino, status.st_mtime_ns, status.st_size


class FarmManage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder, cls.server, cls.workers = farm.start_farm(cls, 'manage', ['one', 'two'])

    def test_a_batch_submitted_again_skips_or_replaces_the_files_already_done(self):
        media, out = farm.media_and_out(self.folder, 'again')
        first, second, new = (farm.make_clip(os.path.join(media, f'{name}.avi'), 0.5) for name in ('a', 'b', 'c'))
        status, events, errors = farm.run_submit(self.server.url, '--profile', farm.MP4_PROFILE, '-o', out, first,
                                                 second)
        self.assertEqual(status, 0, errors)
        done = {name: _identity(os.path.join(out, name)) for name in ('a.mp4', 'b.mp4')}

        # --skip-existing: only the new file is converted; the others stay as they were.
        status, events, errors = farm.run_submit(self.server.url, '--profile', farm.MP4_PROFILE, '--skip-existing',
                                                 '-o', out, first, second, new)
        self.assertEqual(status, 0, errors)
        ended = farm.ends(events)
        self.assertEqual([(event['file'], event['status']) for event in ended.values()], [(new, 'Done')])
        self.assertIn(f'left out {first}: its output {os.path.join(out, "a.mp4")} is there already', errors)
        self.assertEqual(sorted(os.listdir(out)), ['a.mp4', 'b.mp4', 'c.mp4'])
        self.assertEqual({name: _identity(os.path.join(out, name)) for name in done}, done)

        # Every output there: nothing is queued.
        status, events, errors = farm.run_submit(self.server.url, '--profile', farm.MP4_PROFILE, '--skip-existing',
                                                 '-o', out, first, new)
        self.assertEqual((status, events), (0, []), errors)
        self.assertIn('every file\'s output is there already', errors)

        # --overwrite: the outputs are replaced under their names, a broken one too.
        with open(os.path.join(out, 'a.mp4'), 'wb') as broken:
            broken.write(b'not a video')
        status, events, errors = farm.run_submit(self.server.url, '--profile', farm.MP4_PROFILE, '--overwrite',
                                                 '-o', out, first, second)
        self.assertEqual(status, 0, errors)
        ended = farm.ends(events)
        self.assertEqual([(event['status'], os.path.basename(event['output'])) for event in ended.values()],
                         [('Done', 'a.mp4'), ('Done', 'b.mp4')])
        self.assertEqual(sorted(os.listdir(out)), ['a.mp4', 'b.mp4', 'c.mp4'])
        self.assertNotEqual(_identity(os.path.join(out, 'b.mp4')), done['b.mp4'])
        for name in ('a.mp4', 'b.mp4'):
            farm.assert_decodes_to_its_end(self, os.path.join(out, name), 0.5)

        run = _farm(self.server, 'submit', '--skip-existing', '--overwrite', '-o', out, first)
        self.assertEqual(run.returncode, 2, run.stderr)
        self.assertIn('not allowed with argument', run.stderr)

    def test_attach_carries_a_batch_on_after_its_submit_was_killed(self):
        media, out = farm.media_and_out(self.folder, 'attach')
        sources = [farm.make_clip(os.path.join(media, f'clip{number}.avi'), 2.0) for number in range(3)]
        submit = farm.SubmitProcess(self.server.url, '--profile', farm.SLOW_PROFILE, '-o', out, *sources)
        batch = submit.read_until(lambda event: event['event'] == 'batch')['batch']
        submit.read_until(lambda event: event['event'] == 'progress')
        submit.process.kill()
        submit.process.communicate()

        run = _farm(self.server, 'attach', '--json', batch, timeout=150)

        self.assertEqual(run.returncode, 0, run.stderr)
        events = [farm.json.loads(line) for line in run.stdout.splitlines()]
        ended = farm.ends(events)
        self.assertEqual(sorted(ended), [0, 1, 2])
        self.assertEqual({event['status'] for event in ended.values()}, {'Done'}, ended)
        # It followed files still converting, not only read the ends of the record.
        self.assertTrue(any(event['event'] == 'progress' for event in events), events)
        self.assertEqual(sorted(os.listdir(out)), ['clip0.mp4', 'clip1.mp4', 'clip2.mp4'])
        for event in ended.values():
            farm.assert_decodes_to_its_end(self, event['output'], 2.0)
        run = _farm(self.server, 'status', batch)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn('3 files: 3 Done', run.stdout)

    def test_cancel_closes_the_running_files_validly_and_the_rest_never_start(self):
        media, out = farm.media_and_out(self.folder, 'cancel')
        sources = [farm.make_clip(os.path.join(media, f'long{number}.avi'), 6.0) for number in range(4)]
        submit = farm.SubmitProcess(self.server.url, '--profile', farm.SLOW_PROFILE, '-o', out, *sources)
        batch = submit.read_until(lambda event: event['event'] == 'batch')['batch']
        running = set()
        submit.read_until(lambda event: event['event'] == 'progress' and running.add(event['worker'])
                          or len(running) == 2)

        run = _farm(self.server, 'cancel', batch)

        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn(f'batch {batch} cancelled: 2 files will not start', run.stdout)
        status, errors = submit.finish()
        self.assertEqual(status, 1, errors)
        ended = farm.ends(submit.events)
        self.assertEqual(sorted(ended), [0, 1, 2, 3])
        self.assertEqual({event['status'] for event in ended.values()}, {'Abort'}, ended)
        stopped = [event for event in ended.values() if event['message'] == 'stopped before its end']
        not_started = [event for event in ended.values() if event['message'] == 'stopped before it started']
        self.assertEqual((len(stopped), len(not_started)), (2, 2), ended)
        for event in stopped:
            farm.assert_valid_partial(self, event['output'], 6.0)
        self.assertEqual(sorted(os.listdir(out)), sorted(os.path.basename(event['output']) for event in stopped))
        # Attached to afterwards: the batch has ended, with the same ends.
        run = _farm(self.server, 'attach', '--json', batch)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(len(farm.ends(farm.json.loads(line) for line in run.stdout.splitlines())), 4)

    def test_a_batch_the_broker_does_not_know_is_named(self):
        for command in ('attach', 'cancel', 'status'):
            with self.subTest(command):
                run = _farm(self.server, command, '0a1b2c3d-0000-4000-8000-000000000000')
                self.assertEqual(run.returncode, 6, run.stderr)
                self.assertIn('the broker knows no batch 0a1b2c3d-0000-4000-8000-000000000000', run.stderr)
        run = _farm(self.server, 'cancel', '../../etc')
        self.assertEqual(run.returncode, 2, run.stderr)


if __name__ == '__main__':
    unittest.main()
