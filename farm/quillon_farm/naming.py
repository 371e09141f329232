"""Output names: the rule of the window and of quillon-cli (clip.mp4, then clip-1.mp4,
clip-2.mp4, ...), decided on the shared storage itself so that two workers never take the
same name: a name is taken by creating it exclusively (O_EXCL), which the file system
grants to one creator only, on network file systems too.

A reservation records the file's identity (device and inode): a later run of the same task
takes the file again only while it is still the one it created.
"""

import os
from dataclasses import dataclass


def output_extension(profile_extension):
    """"MP4" -> ".mp4"."""
    return '.' + profile_extension.lower()


def _trimmed(path):
    # Blanks and control characters around a file name are not part of it.
    start, end = 0, len(path)
    while start < end and ord(path[start]) <= 32:
        start += 1
    while end > start and ord(path[end - 1]) <= 32:
        end -= 1
    return path[start:end]


def _without_extension(path):
    # A dot that starts the file name marks a hidden file, not an extension.
    name_start = path.rfind('/') + 1
    dot = path.rfind('.')
    return path if dot <= name_start else path[:dot]


def candidate_names(source, folder, extension):
    """The names the rule tries in order: folder/base.ext, folder/base-1.ext, ..."""
    source = _trimmed(source)
    target = folder if folder.endswith('/') else folder + '/'
    base = _without_extension(target + source[source.rfind('/') + 1:])
    yield base + extension
    number = 1
    while True:
        yield f'{base}-{number}{extension}'
        number += 1


@dataclass(frozen=True)
class Reservation:
    path: str
    device: int
    inode: int

    def to_record(self):
        return {'path': self.path, 'device': self.device, 'inode': self.inode}

    @classmethod
    def from_record(cls, record):
        return cls(str(record['path']), int(record['device']), int(record['inode']))

    def still_ours(self):
        """True while the name holds the file this reservation created."""
        try:
            status = os.lstat(self.path)
        except OSError:
            return False
        return (status.st_dev, status.st_ino) == (self.device, self.inode)

    def holds_data(self):
        try:
            return self.still_ours() and os.lstat(self.path).st_size > 0
        except OSError:
            return False

    def release(self):
        """Removes the file if it is still ours and empty (a conversion that left nothing)."""
        if self.still_ours() and not self.holds_data():
            try:
                os.unlink(self.path)
            except FileNotFoundError:
                pass

    def discard(self):
        """Removes the file if it is still ours, whatever it holds."""
        if self.still_ours():
            try:
                os.unlink(self.path)
            except FileNotFoundError:
                pass


def reserve_output(source, folder, extension):
    """Creates the first free name of the rule, empty, and returns its reservation.
    Raises OSError when a name cannot be created for another reason than being taken."""
    for candidate in candidate_names(source, folder, extension):
        try:
            descriptor = os.open(candidate, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
        except FileExistsError:
            continue
        try:
            status = os.fstat(descriptor)
        finally:
            os.close(descriptor)
        return Reservation(candidate, status.st_dev, status.st_ino)
    raise AssertionError('the candidate names never end')
