"""The rules a worker applies before converting, without services: output names as
quillon-cli picks them and reserved once only however many take at the same moment,
task fields checked, and broker URLs read without ever showing the password."""

import multiprocessing
import os
import ssl
import subprocess
import unittest

import farm_support as farm
from quillon_farm.broker import BrokerAddress, BrokerUrlError
from quillon_farm.job import Job, JobRefused
from quillon_farm.naming import reserve_output
from quillon_farm.worker import threads_per_file


class OutputNames(unittest.TestCase):
    def test_the_first_free_name_is_the_one_quillon_cli_picks(self):
        folder = farm.scratch('names')
        out = os.path.join(folder, 'out.d')
        os.makedirs(out)
        clip = farm.make_clip(os.path.join(folder, 'clip.avi'), 0.2)
        for taken in ('clip.mp4', 'clip-1.mp4', 'my.clip.mp4', 'noext.mp4', '.hidden.mp4'):
            open(os.path.join(out, taken), 'w').close()
        # Source names by case: taken names, dots in the name and in folders, no
        # extension, a hidden file.
        names = ['clip.avi', 'my.clip.avi', 'noext', '.hidden', 'fresh.avi']
        os.makedirs(os.path.join(folder, 'dotted.folder'))
        for name in names:
            os.symlink(clip, os.path.join(folder, 'dotted.folder', name))

        for name in names:
            with self.subTest(name):
                source = os.path.join(folder, 'dotted.folder', name)
                cli = subprocess.run([farm.QUILLON_CLI, '--json', '--profile', farm.MP4_PROFILE, '-o', out, source],
                                     capture_output=True, text=True)
                self.assertEqual(cli.returncode, 0, cli.stderr)
                picked = [line for line in cli.stdout.splitlines() if '"event":"end"' in line][0]
                reservation = _reserve_in(source, out)
                # quillon-cli has taken its name now, so the reservation is the next one.
                self.assertIn(f'"output":"{_previous_name(reservation)}"', picked)

    def test_names_taken_at_the_same_moment_are_all_different(self):
        folder = farm.scratch('names_race')
        with multiprocessing.get_context('fork').Pool(8) as pool:
            paths = pool.starmap(_reserve, [(folder,)] * 32)
        self.assertEqual(len(set(paths)), 32)
        self.assertEqual(set(paths), {os.path.join(folder, 'clip.mp4')} |
                         {os.path.join(folder, f'clip-{number}.mp4') for number in range(1, 32)})


def _reserve_in(source, folder):
    descriptor = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        return os.path.join(folder, reserve_output(source, descriptor, '.mp4').name)
    finally:
        os.close(descriptor)


def _reserve(folder):
    return _reserve_in('/media/clip.avi', folder)


def _previous_name(path):
    """clip-2.mp4 -> clip-1.mp4, clip-1.mp4 -> clip.mp4."""
    base, extension = os.path.splitext(path)
    stem, _, number = base.rpartition('-')
    if not number.isdigit():
        raise AssertionError(f'{path} is not numbered')
    return f'{stem}{extension}' if number == '1' else f'{stem}-{int(number) - 1}{extension}'


_GOOD = {'batch': 'b', 'index': 0, 'file': '/m/a.avi', 'output_folder': '/m/out', 'profile': 'P',
         'choices': [['--size', '640 x 480']], 'volume': 5}


class CodecThreads(unittest.TestCase):
    def test_each_file_gets_its_share_of_the_cores(self):
        # (concurrency, cores, threads); concurrency 0 is one file per core
        for concurrency, cores, threads in ((1, 1, 1), (1, 2, 2), (2, 2, 1), (0, 2, 1), (0, 16, 1), (4, 16, 4),
                                            (3, 16, 5), (5, 4, 1), (1, 128, 64)):
            with self.subTest(concurrency=concurrency, cores=cores):
                self.assertEqual(threads_per_file(concurrency, cores), threads)


class TaskFields(unittest.TestCase):
    def test_a_good_task_gives_quillon_cli_its_options_in_order(self):
        job = Job.from_message(_GOOD)
        self.assertEqual(job.choice_arguments(), ['--profile', 'P', '--size', '640 x 480', '--volume', '5'])
        self.assertEqual(Job.from_message(job.to_message()), job)

    def test_bad_fields_are_refused(self):
        cases = [
            ('not an object', ['x'], 'no conversion'),
            ('an unknown field', dict(_GOOD, shell='rm -rf /'), 'unknown fields: shell'),
            ('an option that is no choice', dict(_GOOD, choices=[['--overwrite', '']]), 'not a choice option'),
            ('an option as its item', dict(_GOOD, choices=[['--size']]), 'pairs'),
            ('a number as text', dict(_GOOD, choices=[['--size', 640]]), 'must be a text'),
            ('a NUL character', dict(_GOOD, file='/m/a\0.avi'), 'NUL'),
            ('no file', {k: v for k, v in _GOOD.items() if k != 'file'}, 'no file'),
            ('a negative index', dict(_GOOD, index=-1), 'index'),
            ('a volume above 10', dict(_GOOD, volume=11), '--volume'),
            ('a volume that is true', dict(_GOOD, volume=True), '--volume'),
        ]
        for case, fields, message in cases:
            with self.subTest(case):
                with self.assertRaises(JobRefused) as refusal:
                    Job.from_message(fields)
                self.assertIn(message, str(refusal.exception))


class CommandLines(unittest.TestCase):
    def test_command_line_errors_exit_with_status_2_before_any_broker_is_asked(self):
        folder = farm.scratch('command_lines')
        # A broker that is down would give status 3: the line is refused before it is asked.
        cases = [
            ('no command', [], 'required'),
            ('no files', ['submit', '-o', folder], 'FILE'),
            ('no output folder', ['submit', 'a.avi'], '-o'),
            ('a missing output folder', ['submit', '-o', '/nonexistent-farm-folder', 'a.avi'], 'does not exist'),
            ('a volume above 10', ['submit', '--volume', '11', '-o', folder, 'a.avi'], 'from 0 to 10'),
            ('an unknown option', ['submit', '--speed', 'fast', '-o', folder, 'a.avi'], '--speed'),
            ('a broker that is no Redis', ['submit', '--broker', 'http://host/', '-o', folder, 'a.avi'], 'redis://'),
            ('a worker without roots', ['worker'], '--root'),
            ('a root that is no folder', ['worker', '--root', '/nonexistent-farm-folder'], 'is not a folder'),
        ]
        for case, arguments, message in cases:
            with self.subTest(case):
                run = subprocess.run([farm.FARM_COMMAND, *arguments], capture_output=True, text=True,
                                     env=farm.environment(QUILLON_FARM_BROKER='redis://127.0.0.1:1/0'), timeout=30)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn(message, run.stderr)


class BrokerUrls(unittest.TestCase):
    def test_the_password_is_never_shown(self):
        for url in ('redis://:s3cret@host:6380/1', 'redis://user:s3cret@host/0', 'rediss://:s3cret@[::1]:6379/0'):
            with self.subTest(url):
                broker = BrokerAddress(url)
                self.assertNotIn('s3cret', broker.masked)
                self.assertIn('****', broker.masked)

    def test_tls_settings_become_options(self):
        broker = BrokerAddress('rediss://:pw@host:6380/0?ssl_ca_certs=/etc/ca.pem')
        self.assertEqual(broker.tls, {'ssl_cert_reqs': ssl.CERT_REQUIRED, 'ssl_ca_certs': '/etc/ca.pem'})
        self.assertEqual(broker.url, 'rediss://:pw@host:6380/0')
        self.assertIsNone(BrokerAddress('redis://host/0').tls)

    def test_malformed_urls_are_refused(self):
        for url in ('http://host/0', 'redis://host/0?ssl_ca_certs=/ca.pem', 'rediss://host/0?ssl_cert_reqs=maybe',
                    'redis://host:port/0'):
            with self.subTest(url):
                with self.assertRaises(BrokerUrlError):
                    BrokerAddress(url)


if __name__ == '__main__':
    unittest.main()
