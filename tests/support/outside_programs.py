"""The outside programs the Python tests start, as listed with their Debian packages in
scripts/outside-programs.txt: a program is started only by the path found here, so that
one the install script does not bring cannot slip in, and a missing one fails the test
with the package that brings it."""
import os
import shutil

LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'outside-programs.txt')


def _packages():
    packages = {}
    with open(LIST, encoding='utf-8') as listed:
        for line in listed:
            fields = line.split()
            if len(fields) >= 2 and not fields[0].startswith('#'):
                packages[fields[0]] = fields[1]
    return packages


def outside_program(name):
    """The path of a listed outside program; AssertionError naming its package when it is
    missing, or naming the list when it is not on it."""
    package = _packages().get(name)
    if package is None:
        raise AssertionError(f'{name} is not in scripts/outside-programs.txt: list it there with the Debian '
                             'package that brings it, and have scripts/install-deps.sh install that package')
    found = shutil.which(name)
    if found is None:
        raise AssertionError(f'{name} could not be started: it comes with the Debian package {package}, '
                             'which scripts/install-deps.sh installs')
    return found
