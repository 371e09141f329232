"""Workers lost mid-file lose nothing: a worker killed with all its processes (as by a
power loss) and a pool process killed alone; their files run again elsewhere and replace
the partial outputs, and no file of a living worker is handed out twice."""

import os
import signal
import unittest

import farm_support as farm


class FarmLostWorkers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder, cls.server, cls.workers = farm.start_farm(cls, 'lost', ['one', 'two'])

    def test_a_file_of_a_worker_killed_mid_file_is_converted_again_elsewhere(self):
        media, out = farm.media_and_out(self.folder, 'killed')
        victim = farm.Worker(self.server, 'victim', [self.folder], self.folder)
        self.addCleanup(victim.kill)
        victim.wait_ready()
        sources = [farm.make_clip(os.path.join(media, f'long{number}.avi'), 2.0) for number in range(3)]

        submit = farm.SubmitProcess(self.server.url, '--profile', farm.SLOW_PROFILE, '-o', out, *sources)
        # Three files, three workers of one conversion each: the victim has one of them.
        caught = submit.read_until(lambda event: event['event'] == 'progress' and event['worker'] == victim.name)
        victim.kill()
        status, errors = submit.finish()

        self.assertEqual(status, 0, errors)
        ended = farm.ends(submit.events)
        self.assertEqual({event['status'] for event in ended.values()}, {'Done'}, ended)
        self.assertNotEqual(ended[caught['index']]['worker'], victim.name)
        # The partial output was replaced under its name, not left beside a numbered one.
        self.assertEqual(sorted(os.listdir(out)), ['long0.mp4', 'long1.mp4', 'long2.mp4'])
        for event in ended.values():
            farm.assert_decodes_to_its_end(self, event['output'], 2.0)
        # The files outlast the time after which a silent worker's files go to the others:
        # those of the living workers must not have been handed out a second time.
        logs = [worker.log_text() for worker in [*self.workers, victim]]
        for source in sources:
            runs = [line for log in logs for line in log.splitlines()
                    if 'succeeded in' in line and f"'file': '{source}'" in line]
            self.assertEqual(len(runs), 1, runs)

    def test_a_pool_process_killed_mid_file_takes_its_quillon_cli_along_and_the_file_runs_again(self):
        media, out = farm.media_and_out(self.folder, 'pool')
        # Long enough to be caught converting, with every core the file may take.
        source = farm.make_clip(os.path.join(media, 'long.avi'), 4.0)

        submit = farm.SubmitProcess(self.server.url, '--profile', farm.SLOW_PROFILE, '-o', out, source)
        submit.read_until(lambda event: event['event'] == 'progress')
        converting = farm.converting(source)
        self.assertEqual(len(converting), 1)
        pool_process = farm.parent_of(converting[0])
        os.kill(pool_process, signal.SIGKILL)
        farm.wait_until(lambda: farm.gone(converting[0]), 'quillon-cli to end with its pool process', 5)
        status, errors = submit.finish()

        self.assertEqual(status, 0, errors)
        ended = farm.ends(submit.events)[0]
        self.assertEqual(ended['status'], 'Done')
        self.assertEqual(os.listdir(out), ['long.mp4'])
        farm.assert_decodes_to_its_end(self, ended['output'], 4.0)


if __name__ == '__main__':
    unittest.main()
