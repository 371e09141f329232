"""Where a conversion is written before it takes its name: a private folder (mode 0700,
the worker's own) made in the output folder for one run, held open by its descriptor.

quillon-cli gets the folder as /proc/self/fd/N/output.EXT, a path through the open
descriptor: whatever is done to the names of the shared folder meanwhile, it writes into
this folder, where no one else may create a name or a link. At the end the file is moved
into the output folder under the reserved name (a rename, replacing the empty placeholder;
a rename never writes through a link at its target), only by the run that still holds the
task's lease. A run that fails or loses its lease removes the folder; one that was killed
leaves it, and the next run of the task removes it.
"""

import os
import stat
import uuid
from dataclasses import dataclass

_PREFIX = '.quillon-farm-'


class StagingError(Exception):
    pass


@dataclass
class Staging:
    name: str           # in the output folder
    descriptor: int
    device: int
    inode: int
    file_name: str      # of the conversion inside the folder

    @classmethod
    def create(cls, folder, extension):
        """Makes the private folder in the open output folder; raises OSError or
        StagingError."""
        name = f'{_PREFIX}{uuid.uuid4().hex}'
        os.mkdir(name, 0o700, dir_fd=folder)
        descriptor = os.open(name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC, dir_fd=folder)
        status = os.fstat(descriptor)
        # Someone may have put a folder of theirs in its place before it was opened.
        if status.st_uid != os.geteuid() or stat.S_IMODE(status.st_mode) & 0o077 \
                or status.st_dev != os.fstat(folder).st_dev:
            os.close(descriptor)
            raise StagingError(f'the staging folder "{name}" was replaced by another')
        return cls(name, descriptor, status.st_dev, status.st_ino, 'output' + extension)

    def to_record(self):
        return {'name': self.name, 'device': self.device, 'inode': self.inode}

    @property
    def cli_path(self):
        """The conversion's path for quillon-cli, which inherits the descriptor."""
        return f'/proc/self/fd/{self.descriptor}/{self.file_name}'

    def holds_data(self):
        try:
            status = os.stat(self.file_name, dir_fd=self.descriptor, follow_symlinks=False)
        except OSError:
            return False
        return stat.S_ISREG(status.st_mode) and status.st_size > 0

    def move_to(self, folder, name):
        """Puts the conversion in the open output folder under name (replacing what is
        there); raises OSError."""
        os.rename(self.file_name, name, src_dir_fd=self.descriptor, dst_dir_fd=folder)

    def remove(self, folder):
        """Removes what is in the folder, then the folder (while its name still holds it)."""
        _empty(self.descriptor)
        os.close(self.descriptor)
        self.descriptor = -1
        _remove_if_same(folder, self.name, self.device, self.inode)


def _empty(descriptor):
    for entry in os.listdir(descriptor):
        try:
            os.unlink(entry, dir_fd=descriptor)
        except OSError:
            pass


def _remove_if_same(folder, name, device, inode):
    try:
        status = os.stat(name, dir_fd=folder, follow_symlinks=False)
        if (status.st_dev, status.st_ino) == (device, inode):
            os.rmdir(name, dir_fd=folder)
    except OSError:
        pass


def remove_left_over(folder, record):
    """Removes the staging folder an earlier, killed run of the task left (the record it
    kept), if that name still holds it."""
    name, device, inode = str(record['name']), int(record['device']), int(record['inode'])
    if not name.startswith(_PREFIX) or '/' in name:
        return
    try:
        descriptor = os.open(name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC, dir_fd=folder)
    except OSError:
        return
    try:
        status = os.fstat(descriptor)
        if (status.st_dev, status.st_ino) != (device, inode):
            return
        _empty(descriptor)
    finally:
        os.close(descriptor)
    _remove_if_same(folder, name, device, inode)
