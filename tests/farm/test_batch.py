"""A batch over two workers: every file converted once, by both workers, every output
decoding to its end; a worker killed mid-file loses nothing."""

import os
import unittest

import farm_support as farm


class FarmBatch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = farm.scratch('batch')
        cls.server = farm.RedisServer(farm.scratch('batch_redis'))
        cls.addClassCleanup(cls.server.stop)
        cls.workers = farm.start_workers(cls.server, ['one', 'two'], [cls.folder], cls.folder)
        cls.addClassCleanup(farm.stop_workers, cls.workers)


    def folders(self, name):
        media, out = os.path.join(self.folder, name, 'media'), os.path.join(self.folder, name, 'out')
        os.makedirs(media)
        os.makedirs(out)
        return media, out

    def test_six_files_are_converted_by_both_workers_and_decode_to_their_end(self):
        media, out = self.folders('six')
        # Two sources share a name, and clip.mp4 is there already: the names go on from it.
        os.makedirs(os.path.join(media, 'other'))
        sources = [farm.make_clip(os.path.join(media, f'file{number}.avi'), 1.0) for number in range(4)]
        sources += [farm.make_clip(os.path.join(media, 'clip.avi'), 1.0),
                    farm.make_clip(os.path.join(media, 'other', 'clip.avi'), 1.0)]
        with open(os.path.join(out, 'clip.mp4'), 'wb') as existing:
            existing.write(b'kept')

        status, events, errors = farm.run_submit(self.server.url, '--profile', farm.MP4_PROFILE, '-o', out, *sources)

        self.assertEqual(status, 0, errors)
        ended = farm.ends(events)
        self.assertEqual(sorted(ended), list(range(6)))
        self.assertEqual({event['status'] for event in ended.values()}, {'Done'}, ended)
        self.assertEqual({event['worker'] for event in ended.values()}, {worker.name for worker in self.workers})
        self.assertTrue(all(event['worker'] for event in events if event['event'] == 'progress'))
        outputs = [event['output'] for event in ended.values()]
        self.assertEqual(sorted(os.path.basename(output) for output in outputs),
                         ['clip-1.mp4', 'clip-2.mp4', 'file0.mp4', 'file1.mp4', 'file2.mp4', 'file3.mp4'])
        for output in outputs:
            farm.assert_decodes_to_its_end(self, output, 1.0)
        with open(os.path.join(out, 'clip.mp4'), 'rb') as existing:
            self.assertEqual(existing.read(), b'kept')

    def test_a_file_of_a_worker_killed_mid_file_is_converted_again_elsewhere(self):
        media, out = self.folders('killed')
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


if __name__ == '__main__':
    unittest.main()
