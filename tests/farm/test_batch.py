"""A batch over two workers: every file converted once, by both workers, every output
decoding to its end, under names that never collide."""

import os
import unittest

import farm_support as farm


class FarmBatch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder, cls.server, cls.workers = farm.start_farm(cls, 'batch', ['one', 'two'])

    def test_six_files_are_converted_by_both_workers_and_decode_to_their_end(self):
        media, out = farm.media_and_out(self.folder, 'six')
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

    def test_a_source_that_ends_early_is_done_and_says_so(self):
        # A copy cut short whose header still states six seconds: what is there is
        # converted, and the end says that the input ended early, as quillon-cli does.
        media, out = farm.media_and_out(self.folder, 'short')
        whole = farm.make_clip(os.path.join(media, 'whole.mkv'), 6.0)
        cut = farm.cut_copy(whole, os.path.join(media, 'cut.mkv'), 0.4)
        complete = farm.make_clip(os.path.join(media, 'complete.avi'), 1.0)

        status, events, errors = farm.run_submit(self.server.url, '--profile', farm.MP4_PROFILE, '-o', out,
                                                 cut, complete)

        self.assertEqual(status, 0, errors)
        ended = farm.ends(events)
        self.assertEqual(ended[0]['status'], 'Done', ended[0])
        self.assertIs(ended[0]['input_ended_early'], True, ended[0])
        self.assertIn('Input ended at', ended[0]['message'])
        self.assertEqual(ended[1]['status'], 'Done', ended[1])
        self.assertIs(ended[1]['input_ended_early'], False, ended[1])
        self.assertEqual(ended[1]['message'], '')
        self.assertTrue(os.path.exists(ended[0]['output']))


if __name__ == '__main__':
    unittest.main()
