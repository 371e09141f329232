"""What the farm ships for an operator: the worker's systemd unit, installed by the farm's
install component and judged by systemd-analyze verify, and the broker's Redis settings,
which a real redis-server takes with its append-only file on."""

import os
import shutil
import subprocess
import unittest

import farm_support as farm
from outside_programs import outside_program

_UNIT = 'quillon-farm-worker.service'


def _install(destination):
    """The farm's install component into destination, as its package would lay it out."""
    subprocess.run([outside_program('cmake'), '--install', os.environ['FARM_BUILD'], '--component', 'farm', '--prefix', '/usr'],
                   env=dict(os.environ, DESTDIR=destination), check=True, capture_output=True)


class FarmService(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = farm.scratch('service_root')
        _install(cls.root)
        cls.unit = os.path.join(cls.root, 'usr/lib/systemd/system', _UNIT)

    def test_the_worker_unit_is_installed_and_verified_by_systemd(self):
        self.assertTrue(os.path.isfile(os.path.join(self.root, 'usr/bin/quillon-farm')))
        with open(self.unit) as unit:
            text = unit.read()
        for setting in ('User=quillon-farm', 'UMask=', 'EnvironmentFile=', 'Restart=on-failure'):
            self.assertIn(setting, text)
        self.assertNotIn('--allow-root', text)
        # The units it refers to (targets) come from this machine's systemd, copied into
        # the install root so that verify looks for the program inside it.
        units = os.path.join(self.root, 'usr/lib/systemd/system')
        for name in os.listdir('/usr/lib/systemd/system'):
            source = os.path.join('/usr/lib/systemd/system', name)
            if name.endswith('.target') and not os.path.exists(os.path.join(units, name)):
                shutil.copy(source, units, follow_symlinks=True)
        # The manual page the unit names is checked here, in the install root: verify
        # would ask this machine's man, which knows only the pages installed on it.
        self.assertIn('Documentation=man:quillon-farm(1)', text)
        self.assertTrue(os.path.isfile(os.path.join(self.root, 'usr/share/man/man1/quillon-farm.1.gz')))
        run = subprocess.run([outside_program('systemd-analyze'), 'verify', '--man=no', f'--root={self.root}',
                              self.unit], capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr.strip(), '')

    def test_the_redis_settings_keep_an_append_only_file(self):
        found = [os.path.join(folder, name) for folder, _, names in os.walk(self.root) for name in names
                 if name == 'redis-quillon-farm.conf']
        self.assertEqual(len(found), 1, found)
        folder = farm.scratch('service_redis')
        port = farm.free_port()
        server = subprocess.Popen([outside_program('redis-server'), found[0], '--port', str(port), '--bind', '127.0.0.1',
                                   '--dir', folder, '--requirepass', farm.PASSWORD],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(server.wait, 20)
        self.addCleanup(server.terminate)
        from quillon_farm.broker import BrokerAddress
        client = BrokerAddress(f'redis://:{farm.PASSWORD}@127.0.0.1:{port}/0').client()
        farm.wait_until(lambda: _answers(client), 'redis-server to answer', 20)
        self.assertEqual(client.config_get('appendonly'), {'appendonly': 'yes'})
        self.assertEqual(client.config_get('maxmemory-policy'), {'maxmemory-policy': 'noeviction'})


def _answers(client):
    try:
        return client.ping()
    except Exception:
        return False


if __name__ == '__main__':
    unittest.main()
