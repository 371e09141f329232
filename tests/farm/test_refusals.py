"""What a worker refuses: files it cannot convert, options quillon-cli refuses, paths
outside its folders, options a task must not carry, and task messages in pickle."""

import os
import unittest
import uuid

import farm_support as farm
from quillon_farm import keys

_OUTSIDE = 'lies outside the folders this worker may use'


class _MakesFolder:
    """Unpickling it creates a folder: proof that a worker ran code from a message."""

    def __init__(self, path):
        self.path = path

    def __reduce__(self):
        return (os.mkdir, (self.path,))


class FarmRefusals(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder, cls.server, cls.workers = farm.start_farm(cls, 'refusals', ['one'], ['inside'])
        cls.inside = os.path.join(cls.folder, 'inside')
        cls.outside = os.path.join(cls.folder, 'outside')
        os.makedirs(os.path.join(cls.inside, 'out'))
        os.makedirs(os.path.join(cls.outside, 'out'))
        cls.clip = farm.make_clip(os.path.join(cls.inside, 'clip.avi'), 0.5)

    def out_folder(self, name):
        folder = os.path.join(self.inside, 'out', name)
        os.makedirs(folder)
        return folder

    def submit(self, *arguments):
        return farm.run_submit(self.server.url, *arguments)

    def test_a_bad_file_fails_with_the_engine_message_beside_a_good_one(self):
        out = self.out_folder('bad')
        bad = os.path.join(self.inside, 'bad.avi')
        with open(bad, 'wb') as noise:
            noise.write(os.urandom(4096))

        status, events, errors = self.submit('--profile', farm.MP4_PROFILE, '-o', out, bad, self.clip)

        self.assertEqual(status, 1, errors)
        ended = farm.ends(events)
        self.assertEqual(ended[0]['status'], 'Fail')
        self.assertTrue(ended[0]['message'])
        self.assertEqual(ended[0]['output'], '')
        self.assertEqual(ended[1]['status'], 'Done')
        self.assertEqual(os.listdir(out), ['clip.mp4'], 'the failed file leaves no reserved name behind')

    def test_options_quillon_cli_refuses_end_fail_with_its_message(self):
        cases = [
            (['--profile', 'No Such Profile'], '--profile "No Such Profile": no such profile'),
            (['--profile', farm.MP4_PROFILE, '--size', '999 x 999'], 'offers these frame sizes'),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                out = self.out_folder(str(uuid.uuid4()))
                status, events, errors = self.submit(*arguments, '-o', out, self.clip)
                self.assertEqual(status, 1, errors)
                ended = farm.ends(events)[0]
                self.assertEqual(ended['status'], 'Fail')
                self.assertIn(message, ended['message'])
                self.assertEqual(os.listdir(out), [])

    def test_paths_outside_the_roots_are_refused(self):
        outside_clip = farm.make_clip(os.path.join(self.outside, 'secret.avi'), 0.5)
        link = os.path.join(self.inside, 'link.avi')
        os.symlink(outside_clip, link)
        linked_folder = os.path.join(self.inside, 'linked-out')
        os.symlink(os.path.join(self.outside, 'out'), linked_folder)
        out = self.out_folder('roots')
        cases = [
            ('a file outside', [outside_clip], out),
            ('a link leading outside', [link], out),
            ('".." leading outside', [os.path.join(self.inside, '..', 'outside', 'secret.avi')], out),
            ('an output folder outside', [self.clip], os.path.join(self.outside, 'out')),
            ('an output folder linked outside', [self.clip], linked_folder),
        ]
        for case, files, folder in cases:
            with self.subTest(case):
                status, events, errors = self.submit('--profile', farm.MP4_PROFILE, '-o', folder, *files)
                self.assertEqual(status, 1, errors)
                ended = farm.ends(events)[0]
                self.assertEqual(ended['status'], 'Fail')
                self.assertIn(_OUTSIDE, ended['message'])
        self.assertEqual(os.listdir(os.path.join(self.outside, 'out')), [])
        self.assertEqual(os.listdir(out), [])

    def test_a_task_carrying_other_options_is_refused(self):
        from quillon_farm.broker import BrokerAddress
        from quillon_farm.farmapp import make_app
        app = make_app(BrokerAddress(self.server.url))
        out = self.out_folder('options')
        fields = {'batch': 'b', 'index': 0, 'file': self.clip, 'output_folder': out, 'profile': farm.MP4_PROFILE,
                  'choices': [['--overwrite', '']], 'volume': None}
        result = app.send_task(keys.TASK_NAME, kwargs=fields, queue=keys.QUEUE).get(timeout=60)
        self.assertEqual(result['status'], 'Fail')
        self.assertIn('--overwrite is not a choice option', result['message'])
        self.assertEqual(os.listdir(out), [])

    def test_a_pickle_message_is_refused(self):
        from kombu import Connection
        marker = os.path.join(self.folder, 'unpickled')
        task_id = str(uuid.uuid4())
        headers = {'lang': 'py', 'task': keys.TASK_NAME, 'id': task_id, 'root_id': task_id, 'parent_id': None,
                   'group': None, 'retries': 0, 'eta': None, 'expires': None, 'timelimit': [None, None]}
        body = ((), {'payload': _MakesFolder(marker)}, {'callbacks': None, 'errbacks': None, 'chain': None})
        with Connection(self.server.url) as connection:
            connection.Producer().publish(body, exchange='', routing_key=keys.QUEUE, serializer='pickle',
                                          headers=headers)
        # The queue is first in, first out: once a JSON task queued after it has ended,
        # the worker has dealt with the pickle message.
        out = self.out_folder('after-pickle')
        status, events, errors = self.submit('--profile', farm.MP4_PROFILE, '-o', out, self.clip)
        self.assertEqual(status, 0, errors)
        self.assertEqual(farm.ends(events)[0]['status'], 'Done')

        self.assertFalse(os.path.exists(marker), 'the worker unpickled the message')
        self.assertIn('Refusing to deserialize untrusted content of type pickle', self.workers[0].log_text())
        client = self.server.client()
        self.assertIsNone(client.get(f'celery-task-meta-{task_id}'), 'the task must not run')
        self.assertEqual(client.llen(keys.QUEUE), 0)

if __name__ == '__main__':
    unittest.main()
