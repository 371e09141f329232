"""Ctrl-C on submit: the running files are closed validly and end "Abort", the others
never start, and the workers go on with the next batch."""

import os
import signal
import time
import unittest

import farm_support as farm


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


if __name__ == '__main__':
    unittest.main()
