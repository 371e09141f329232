"""Faults of the broker, the disk and the workers: Redis killed mid-batch and restarted
with and without its append-only file, a worker's connection to the broker frozen, a
worker stopped and resumed, a full output disk, a file only one worker may see, and a
file that kills its worker every time. Every file ends once; never two writers on one
output."""

import os
import signal
import subprocess
import time
import unittest

import farm_support as farm
from outside_programs import outside_program


def _progress_of(worker_name):
    return lambda event: event['event'] == 'progress' and event['worker'] == worker_name


class FarmBrokerRestarts(unittest.TestCase):
    def run_restart(self, name, appendonly):
        folder = farm.scratch(name)
        server = farm.RedisServer(farm.scratch(f'{name}_redis'), appendonly=appendonly)
        self.addCleanup(server.stop)
        workers = farm.start_workers(server, ['one', 'two'], [folder], folder)
        self.addCleanup(farm.stop_workers, workers)
        media, out = farm.media_and_out(folder, 'batch')
        sources = [farm.make_clip(os.path.join(media, f'clip{number}.avi'), 2.0) for number in range(5)]
        sampler = farm.WriterSampler(sources)

        submit = farm.SubmitProcess(server.url, '--profile', farm.SLOW_PROFILE, '-o', out, *sources)
        submit.read_until(lambda event: event['event'] == 'progress')
        server.kill()
        time.sleep(1.0)
        server.start()
        status, errors = submit.finish(timeout=150)
        sampler.stop()

        self.assertEqual(status, 0, errors)
        ended = farm.ends(submit.events)
        self.assertEqual(sorted(ended), list(range(5)))
        self.assertEqual({event['status'] for event in ended.values()}, {'Done'}, ended)
        self.assertEqual(sorted(os.listdir(out)), [f'clip{number}.mp4' for number in range(5)])
        for event in ended.values():
            farm.assert_decodes_to_its_end(self, event['output'], 2.0)
        self.assertLessEqual(sampler.most_per_source, 1, 'two conversions of one file at once')
        self.assertEqual(sampler.shared_output, [])
        return errors

    def test_redis_killed_and_restarted_with_its_append_only_file(self):
        self.run_restart('restart_aof', appendonly=True)

    def test_redis_killed_and_restarted_without_its_data(self):
        errors = self.run_restart('restart_empty', appendonly=False)
        self.assertIn('the broker lost the batch\'s record', errors)


class FarmWorkerFaults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder, cls.server, cls.workers = farm.start_farm(cls, 'worker_faults', ['steady'])

    def extra_worker(self, name, **options):
        worker = farm.Worker(self.server, name, [self.folder], self.folder, **options)
        self.addCleanup(worker.kill)
        worker.wait_ready()
        return worker

    def run_interrupted(self, name, victim, act, undo, before=None):
        """A batch of two files; once the victim converts one, act() (then undo() once the
        batch ended) and the file must end by the steady worker. before(victim's
        quillon-cli) runs first. Returns the victim's quillon-cli processes."""
        media, out = farm.media_and_out(self.folder, name)
        sources = [farm.make_clip(os.path.join(media, f'long{number}.avi'), 3.0) for number in range(2)]
        sampler = farm.WriterSampler(sources)
        submit = farm.SubmitProcess(self.server.url, '--profile', farm.SLOW_PROFILE, '-o', out, *sources)
        caught = submit.read_until(_progress_of(victim.name))
        conversions = farm.converting(sources[caught['index']])
        self.assertEqual(len(conversions), 1)
        if before:
            before(conversions[0])
        act()
        status, errors = submit.finish(timeout=150)
        undo()
        # What the victim does once it runs again is sampled too.
        farm.wait_until(lambda: farm.gone(conversions[0]), 'the victim\'s quillon-cli to end', 30)
        farm.wait_until(lambda: len(os.listdir(out)) == 2, 'the victim\'s staging folder to go', 30)
        sampler.stop()
        self.assertEqual(status, 0, errors)
        ended = farm.ends(submit.events)
        self.assertEqual({event['status'] for event in ended.values()}, {'Done'}, ended)
        self.assertEqual(ended[caught['index']]['worker'], self.workers[0].name)
        self.assertEqual(sorted(os.listdir(out)), ['long0.mp4', 'long1.mp4'])
        for event in ended.values():
            farm.assert_decodes_to_its_end(self, event['output'], 3.0)
        self.assertLessEqual(sampler.most_per_source, 1, 'two conversions of one file at once')
        self.assertEqual(sampler.shared_output, [])
        return conversions

    def test_a_frozen_broker_connection_stops_the_conversion_before_another_worker_takes_it(self):
        proxy = farm.PausingProxy(self.server.port)
        victim = self.extra_worker('frozen', broker_url=proxy.url())
        self.run_interrupted('frozen', victim, proxy.pause, proxy.resume)

    def test_a_worker_stopped_and_resumed_leaves_the_file_to_the_other(self):
        victim = self.extra_worker('stopped')

        def stop():
            os.killpg(victim.process.pid, signal.SIGSTOP)

        def resume():
            os.killpg(victim.process.pid, signal.SIGCONT)

        def stopped_briefly(conversion):
            # Its quillon-cli, in a session of its own, is stopped with it all the same,
            # and goes on when the worker does, its lease still good.
            stop()
            farm.wait_until(lambda: farm.process_state(conversion) == 'T', 'quillon-cli to stop with its worker', 5)
            resume()
            farm.wait_until(lambda: farm.process_state(conversion) not in ('T', ''),
                            'quillon-cli to go on with its worker', 5)

        # Stopped for longer than its lease, while the other worker converts its file: its
        # quillon-cli stays stopped, and is killed once the worker runs again.
        self.run_interrupted('stopped', victim, stop, resume, before=stopped_briefly)
        time.sleep(1.0)
        log = victim.log_text()
        self.assertIn('was lost; the file is left to whoever holds it now', log)
        self.assertNotIn('Traceback', log)

    def test_a_full_output_disk_leaves_no_broken_output(self):
        media = os.path.join(self.folder, 'disk_media')
        os.makedirs(media)
        out = os.path.join(self.folder, 'small_disk')
        os.makedirs(out)
        mounted = subprocess.run([outside_program('mount'), '-t', 'tmpfs', '-o', 'size=256k', 'tmpfs', out], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest(f'cannot mount a small disk here: {mounted.stderr.decode().strip()}')
        self.addCleanup(subprocess.run, [outside_program('umount'), '-l', out])
        sources = [farm.make_clip(os.path.join(media, f'big{number}.avi'), 3.0, 640, 480) for number in range(2)]

        status, events, errors = farm.run_submit(self.server.url, '--profile', farm.SLOW_PROFILE, '-o', out, *sources)

        self.assertEqual(status, 1, errors)
        ended = farm.ends(events)
        self.assertEqual({event['status'] for event in ended.values()}, {'Fail'}, ended)
        for event in ended.values():
            self.assertIn('No space left on device', event['message'])
            self.assertEqual(event['output'], '')
        self.assertEqual(os.listdir(out), [])

    def test_a_file_that_kills_its_worker_every_time_is_given_up(self):
        media, out = farm.media_and_out(self.folder, 'deadly')
        deadly = farm.make_clip(os.path.join(media, 'deadly.avi'), 3.0)
        fine = farm.make_clip(os.path.join(media, 'fine.avi'), 0.5)

        submit = farm.SubmitProcess(self.server.url, '--profile', farm.SLOW_PROFILE, '--max-attempts', '2',
                                    '-o', out, deadly, fine)
        killed = 0
        deadline = time.monotonic() + 120
        while submit.process.poll() is None and time.monotonic() < deadline:
            for pid in farm.converting(deadly):
                try:
                    os.kill(farm.parent_of(pid), signal.SIGKILL)
                    killed += 1
                except OSError:
                    pass
            time.sleep(0.05)
        status, errors = submit.finish(timeout=30)

        self.assertEqual(status, 1, errors)
        self.assertEqual(killed, 2)
        ended = farm.ends(submit.events)
        self.assertEqual(ended[1]['status'], 'Done')
        self.assertEqual(ended[0]['status'], 'Fail')
        self.assertIn('given up after 2 attempts', ended[0]['message'])
        self.assertIn('ended without a result', ended[0]['message'])
        self.assertIn(f'given up: {deadly}', errors)
        self.assertEqual(os.listdir(out), ['fine.mp4'])
        batch = [event['batch'] for event in submit.events if event['event'] == 'batch'][0]
        run = subprocess.run([farm.FARM_COMMAND, 'status', batch], capture_output=True, text=True, timeout=30,
                             env=farm.environment(QUILLON_FARM_BROKER=self.server.url))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn(f'given up: {deadly}', run.stdout)
        self.assertIn('1 Done, 1 Fail', run.stdout)


class FarmRouting(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder, cls.server, cls.workers = farm.start_farm(cls, 'routing', ['wide', 'narrow'], ['a'])
        cls.only = os.path.join(cls.folder, 'only')
        os.makedirs(cls.only)
        cls.keeper = farm.Worker(cls.server, 'keeper', [cls.only], cls.folder)
        cls.addClassCleanup(cls.keeper.kill)
        cls.keeper.wait_ready()

    def test_a_file_only_one_worker_may_see_is_left_to_it(self):
        media, out = farm.media_and_out(self.only, 'files')
        sources = [farm.make_clip(os.path.join(media, f'clip{number}.avi'), 0.5) for number in range(4)]
        status, events, errors = farm.run_submit(self.server.url, '--profile', farm.MP4_PROFILE, '-o', out, *sources)
        self.assertEqual(status, 0, errors)
        ended = farm.ends(events)
        self.assertEqual({(event['status'], event['worker']) for event in ended.values()},
                         {('Done', self.keeper.name)}, ended)


if __name__ == '__main__':
    unittest.main()
