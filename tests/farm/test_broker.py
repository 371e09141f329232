"""Reaching the broker: a broker that is down or refuses the password is a clear error at
once, with the password never shown; a broker on TLS with a password carries a batch."""

import os
import subprocess
import time
import unittest

import farm_support as farm

# Well below the operating system's own connection timeout.
_AT_ONCE_SECONDS = 15


def _closed_port_url():
    return f'redis://:{farm.PASSWORD}@127.0.0.1:{farm.free_port()}/0'


class FarmBrokerDown(unittest.TestCase):
    def run_farm(self, arguments, broker_url):
        started = time.monotonic()
        run = subprocess.run([farm.FARM_COMMAND, *arguments], capture_output=True, text=True, stdin=subprocess.DEVNULL,
                             env=farm.environment(QUILLON_FARM_BROKER=broker_url), timeout=60)
        return run, time.monotonic() - started

    def test_submit_and_worker_report_a_broker_that_is_down_at_once(self):
        folder = farm.scratch('broker_down')
        commands = {
            'submit': ['submit', '-o', folder, os.path.join(folder, 'clip.avi')],
            'worker': ['worker', '--root', folder, '--quillon-cli', farm.QUILLON_CLI, '--allow-root'],
        }
        for name, arguments in commands.items():
            with self.subTest(name):
                run, seconds = self.run_farm(arguments, _closed_port_url())
                self.assertEqual(run.returncode, 4, run.stderr)
                self.assertLess(seconds, _AT_ONCE_SECONDS)
                self.assertIn('cannot reach the broker at redis://:****@127.0.0.1:', run.stderr)
                self.assertNotIn(farm.PASSWORD, run.stderr + run.stdout)
                self.assertEqual(run.stdout, '')

    def test_a_broker_that_refuses_the_password_is_named_without_it(self):
        server = farm.RedisServer(farm.scratch('broker_password'))
        self.addCleanup(server.stop)
        wrong = server.url.replace(farm.PASSWORD, 'not-the-password')
        run, _ = self.run_farm(['submit', '-o', server.folder, os.path.join(server.folder, 'clip.avi')], wrong)
        self.assertEqual(run.returncode, 4, run.stderr)
        self.assertIn('refused the password', run.stderr)
        self.assertNotIn('not-the-password', run.stderr)


class FarmBrokerTls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder, cls.server, cls.workers = farm.start_farm(cls, 'broker_tls', ['tls'], tls=True)

    def test_a_batch_runs_over_tls_with_a_password(self):
        folder, server, workers = self.folder, self.server, self.workers
        clip = farm.make_clip(os.path.join(folder, 'clip.avi'), 0.5)

        status, events, errors = farm.run_submit(server.url, '--profile', farm.MP4_PROFILE, '-o', folder, clip)

        self.assertEqual(status, 0, errors)
        ended = farm.ends(events)[0]
        self.assertEqual((ended['status'], ended['worker']), ('Done', workers[0].name))
        farm.assert_decodes_to_its_end(self, ended['output'], 0.5)
        # Nothing travels in the clear: the server listens on TLS only.
        plain = server.url.replace('rediss://', 'redis://').split('?')[0]
        run = subprocess.run([farm.FARM_COMMAND, 'submit', '-o', folder, clip], capture_output=True, text=True,
                             env=farm.environment(QUILLON_FARM_BROKER=plain), timeout=60)
        self.assertEqual(run.returncode, 4, run.stderr)


if __name__ == '__main__':
    unittest.main()
