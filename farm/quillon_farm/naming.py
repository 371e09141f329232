"""Output names: the rule of the window and of quillon-cli (clip.mp4, then clip-1.mp4,
clip-2.mp4, ...), decided on the shared storage itself so that two workers never take the
same name: a name is taken by creating it empty and exclusively (O_EXCL), which the file
system grants to one creator only, on network file systems too. The conversion itself is
written elsewhere (staging.py) and takes the name's place at its end.

A reservation records the file's identity (device and inode): a later run of the same task
takes the name again only while it still holds the file it created.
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
    """The output's name in its folder (a name, not a path: it is only ever used beside
    the folder's descriptor), and the identity of the empty file that holds it."""
    name: str
    device: int
    inode: int

    def to_record(self):
        return {'name': self.name, 'device': self.device, 'inode': self.inode}

    @classmethod
    def from_record(cls, record):
        return cls(str(record['name']), int(record['device']), int(record['inode']))

    def still_ours(self, folder):
        """True while the name in the open folder holds the file this reservation created
        (a link or another file put there is not ours)."""
        try:
            status = os.stat(self.name, dir_fd=folder, follow_symlinks=False)
        except OSError:
            return False
        return (status.st_dev, status.st_ino) == (self.device, self.inode)

    def discard(self, folder):
        """Removes the placeholder if it is still ours."""
        if self.still_ours(folder):
            try:
                os.unlink(self.name, dir_fd=folder)
            except FileNotFoundError:
                pass


@dataclass(frozen=True)
class Replacement:
    """The output's first name, to be replaced whatever holds it (--overwrite): nothing is
    reserved, and the rename at the end replaces the name itself, never a file a link
    there leads to."""
    name: str

    def to_record(self):
        return {'name': self.name, 'replace': True}

    def still_ours(self, folder):
        return True

    def discard(self, folder):
        pass


def from_record(record):
    return Replacement(str(record['name'])) if record.get('replace') else Reservation.from_record(record)


def replacement(source, extension):
    return Replacement(next(candidate_names(source, '', extension)).lstrip('/'))


def reserve_output(source, folder, extension):
    """Creates the first free name of the rule, empty, in the open folder and returns its
    reservation. Raises OSError when a name cannot be created for another reason than
    being taken."""
    for candidate in candidate_names(source, '', extension):
        name = candidate.lstrip('/')
        try:
            descriptor = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o666,
                                 dir_fd=folder)
        except FileExistsError:
            continue
        try:
            status = os.fstat(descriptor)
        finally:
            os.close(descriptor)
        return Reservation(name, status.st_dev, status.st_ino)
    raise AssertionError('the candidate names never end')
