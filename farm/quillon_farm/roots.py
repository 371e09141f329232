"""The shared folders a worker may read and write. A task's paths are resolved (links
and "..", as the file system sees them now) and must lie inside one of them; the resolved
path is what the worker then uses, so that a link cannot lead elsewhere afterwards."""

import os


class OutsideRoots(Exception):
    """A path of a task lies outside the worker's folders; the text says which."""


class Roots:
    def __init__(self, folders):
        self.folders = tuple(os.path.realpath(folder) for folder in folders)

    def resolve(self, path, what):
        """The real path of path, which must be absolute and lie inside a root; what names
        it in the message ("the file", "the output folder")."""
        if not os.path.isabs(path):
            raise OutsideRoots(f'{what} "{path}" is not an absolute path')
        real = os.path.realpath(path)
        if not any(_inside(real, folder) for folder in self.folders):
            raise OutsideRoots(f'{what} "{path}" lies outside the folders this worker may use')
        return real


def _inside(path, folder):
    return path == folder or path.startswith(folder.rstrip('/') + '/')
