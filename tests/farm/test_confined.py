"""Shared folders others may write: the worker opens the file and the output folder
beneath its roots without following a link at any step, and a link swapped in while it
works (on the source, on the output's name, on its staging folder) leads nowhere: no byte
written outside the roots and no file converted that the task did not name."""

import os
import threading
import unittest

import farm_support as farm
from quillon_farm import confined
from quillon_farm.confined import Refused, Roots


class ConfinedOpening(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = farm.scratch('confined')
        cls.root = os.path.join(cls.folder, 'root')
        cls.outside = os.path.join(cls.folder, 'outside')
        for folder in ('root/in/sub', 'outside'):
            os.makedirs(os.path.join(cls.folder, folder))
        for path in ('root/in/clip.avi', 'root/in/sub/clip.avi', 'outside/secret.avi'):
            with open(os.path.join(cls.folder, path), 'w') as file:
                file.write(path)
        os.symlink(os.path.join(cls.outside, 'secret.avi'), os.path.join(cls.root, 'in', 'out-link.avi'))
        os.symlink(os.path.join(cls.root, 'in', 'clip.avi'), os.path.join(cls.root, 'in', 'in-link.avi'))
        os.symlink(os.path.join(cls.root, 'in', 'sub'), os.path.join(cls.root, 'linked-sub'))
        os.symlink(cls.outside, os.path.join(cls.root, 'linked-outside'))
        os.mkfifo(os.path.join(cls.root, 'in', 'fifo.avi'))
        # The root itself may be reached through a link: the operator named it.
        os.symlink(cls.root, os.path.join(cls.folder, 'root-link'))

    def cases(self):
        inside = os.path.join(self.root, 'in')
        return [
            ('a file', os.path.join(inside, 'clip.avi'), 'root/in/clip.avi'),
            ('a file in a folder', os.path.join(inside, 'sub', 'clip.avi'), 'root/in/sub/clip.avi'),
            ('".." staying inside', os.path.join(inside, 'sub', '..', 'clip.avi'), 'root/in/clip.avi'),
            ('through the root named by its link', os.path.join(self.folder, 'root-link', 'in', 'clip.avi'),
             'root/in/clip.avi'),
            ('a link leading outside', os.path.join(inside, 'out-link.avi'), 'lies outside the folders'),
            ('a link leading inside', os.path.join(inside, 'in-link.avi'), 'reached through a link'),
            ('a linked folder on the way', os.path.join(self.root, 'linked-sub', 'clip.avi'), 'reached through a link'),
            ('a folder linked outside', os.path.join(self.root, 'linked-outside', 'secret.avi'),
             'lies outside the folders'),
            ('".." leading outside', os.path.join(self.root, '..', 'outside', 'secret.avi'), 'lies outside the folders'),
            ('a FIFO', os.path.join(inside, 'fifo.avi'), 'is not a regular file'),
            ('a missing file', os.path.join(inside, 'none.avi'), 'No such file'),
            ('a relative path', 'root/in/clip.avi', 'is not an absolute path'),
        ]

    def check_cases(self):
        roots = Roots([os.path.join(self.folder, 'root-link')])
        for case, path, expected in self.cases():
            with self.subTest(case):
                if expected.startswith('root/'):
                    descriptor = roots.open_file(path)
                    with os.fdopen(descriptor) as file:
                        self.assertEqual(file.read(), expected)
                else:
                    with self.assertRaises(Refused) as refusal:
                        roots.open_file(path)
                    self.assertIn(expected, str(refusal.exception))

    def test_files_are_opened_beneath_a_root_without_following_links(self):
        self.check_cases()

    def test_the_walk_by_hand_opens_the_same_files(self):
        # As on kernels without openat2.
        self.addCleanup(setattr, confined, '_openat2_missing', confined._openat2_missing)
        confined._openat2_missing = True
        self.check_cases()

    def test_output_folders_are_opened_the_same_way(self):
        roots = Roots([self.root])
        os.close(roots.open_folder(os.path.join(self.root, 'in', 'sub')))
        for path, expected in ((os.path.join(self.root, 'linked-outside'), 'lies outside'),
                               (os.path.join(self.root, 'linked-sub'), 'reached through a link'),
                               (os.path.join(self.root, 'in', 'clip.avi'), 'is not a folder')):
            with self.subTest(path):
                with self.assertRaises(Refused) as refusal:
                    roots.open_folder(path)
                self.assertIn(expected, str(refusal.exception))


class _Attacker(threading.Thread):
    """Swaps names in the shared folders for links until stopped: each source for a link
    to the secret and back, each new output name and staging folder for a link out."""

    def __init__(self, sources, secret, out, outside):
        super().__init__(daemon=True)
        self.sources, self.secret, self.out, self.outside = sources, secret, out, outside
        self.done = threading.Event()
        self.swapped = set()
        self.start()

    def run(self):
        turn = 0
        while not self.done.is_set():
            turn += 1
            for source in self.sources:
                hidden = source + '.real'
                try:
                    if turn % 2:
                        os.rename(source, hidden)
                        os.symlink(self.secret, source)
                    else:
                        os.unlink(source)
                        os.rename(hidden, source)
                except OSError:
                    pass
            for name in os.listdir(self.out):
                path = os.path.join(self.out, name)
                if name in self.swapped or os.path.islink(path):
                    continue
                try:
                    if name.endswith('.mp4') or name.startswith('.quillon-farm-'):
                        os.rename(path, os.path.join(self.out, f'moved-{len(self.swapped)}'))
                        target = os.path.join(self.outside, name if name.endswith('.mp4') else '')
                        os.symlink(target, path)
                        self.swapped.add(name)
                except OSError:
                    pass

    def stop(self):
        self.done.set()
        self.join()
        for source in self.sources:
            if os.path.exists(source + '.real'):
                os.unlink(source)
                os.rename(source + '.real', source)


class FarmLinkRaces(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder, cls.server, cls.workers = farm.start_farm(cls, 'link_races', ['one', 'two'], ['shared'])

    def test_links_swapped_in_while_the_worker_works_lead_nowhere(self):
        shared = os.path.join(self.folder, 'shared')
        media, out = farm.media_and_out(shared, 'race')
        outside = os.path.join(self.folder, 'outside')
        os.makedirs(outside)
        secret = farm.make_clip(os.path.join(outside, 'secret.avi'), 3.0)
        victim = os.path.join(outside, 'victim.conf')
        with open(victim, 'w') as file:
            file.write('precious')
        for number in range(6):
            os.symlink(victim, os.path.join(outside, f'clip{number}.mp4'))
        sources = [farm.make_clip(os.path.join(media, f'clip{number}.avi'), 0.5) for number in range(6)]
        before = sorted(os.listdir(outside))

        attacker = _Attacker(sources, secret, out, outside)
        try:
            status, events, errors = farm.run_submit(self.server.url, '--profile', farm.MP4_PROFILE, '-o', out,
                                                     *sources)
        finally:
            attacker.stop()

        self.assertIn(status, (0, 1), errors)
        ended = farm.ends(events)
        self.assertEqual(sorted(ended), list(range(6)))
        with open(victim) as file:
            self.assertEqual(file.read(), 'precious')
        self.assertEqual(sorted(os.listdir(outside)), before, 'nothing was written outside the roots')
        for event in ended.values():
            if event['status'] == 'Done':
                # Converted from the file the task named, never from the secret (3 s long).
                facts = farm.media_facts(os.path.join(out, os.path.basename(event['output'])))
                self.assertLess(max(stream['duration_ms'] for stream in facts['streams']), 1500, event)
            else:
                self.assertEqual(event['output'], '')
        # The staging folders are gone, wherever the attacker moved them.
        leftovers = [name for name in os.listdir(out) if os.path.isdir(os.path.join(out, name))
                     and not os.path.islink(os.path.join(out, name)) and os.listdir(os.path.join(out, name))]
        self.assertEqual(leftovers, [])


if __name__ == '__main__':
    unittest.main()
