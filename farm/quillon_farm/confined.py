"""Files opened beneath a worker's roots without following a link at any step.

A task names its file and its output folder by path, and the shared folders are writable
by others: any name below a root may be swapped for a link between a check and a use.
So nothing below a root is ever looked up by path after the check. The worker opens the
root, then walks to the file from it with openat2(RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS)
(or, on kernels without it, one component at a time with O_NOFOLLOW), and from then on
uses the open descriptors only. The roots themselves are the operator's and may be links.
"""

import ctypes
import errno
import os
import stat

_SYS_OPENAT2 = 437                  # the same number on every Linux architecture
_RESOLVE_NO_MAGICLINKS = 0x02
_RESOLVE_NO_SYMLINKS = 0x04
_RESOLVE_BENEATH = 0x08

_libc = ctypes.CDLL(None, use_errno=True)
_libc.syscall.restype = ctypes.c_long
_openat2_missing = False

# What the kernel says when a step of the walk is a link (or would leave the root).
_LINK_ERRORS = (errno.ELOOP, errno.EXDEV, errno.ENOTDIR)


class _OpenHow(ctypes.Structure):
    _fields_ = [('flags', ctypes.c_uint64), ('mode', ctypes.c_uint64), ('resolve', ctypes.c_uint64)]


class Refused(Exception):
    """A path of a task cannot be used; the text says why."""


def _openat2(directory, relative, flags, mode):
    how = _OpenHow(flags | os.O_CLOEXEC, mode if flags & os.O_CREAT else 0,
                   _RESOLVE_BENEATH | _RESOLVE_NO_SYMLINKS | _RESOLVE_NO_MAGICLINKS)
    result = _libc.syscall(_SYS_OPENAT2, ctypes.c_int(directory), os.fsencode(relative), ctypes.byref(how),
                           ctypes.c_size_t(ctypes.sizeof(how)))
    if result < 0:
        number = ctypes.get_errno()
        raise OSError(number, os.strerror(number), relative)
    return result


def _walk(directory, parts, flags, mode):
    """The same walk by hand: every folder on the way opened with O_NOFOLLOW, so a link
    anywhere fails (parts hold no "." or ".." components)."""
    current = os.open('.', os.O_PATH | os.O_DIRECTORY | os.O_CLOEXEC, dir_fd=directory)
    try:
        for part in parts[:-1]:
            following = os.open(part, os.O_PATH | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC, dir_fd=current)
            os.close(current)
            current = following
        return os.open(parts[-1] if parts else '.', flags | os.O_NOFOLLOW | os.O_CLOEXEC, mode, dir_fd=current)
    finally:
        os.close(current)


def open_beneath(directory, parts, flags, mode=0o666):
    """Opens the path of parts (names, no "." or "..") beneath the open folder, following
    no link; raises OSError."""
    global _openat2_missing
    if not _openat2_missing:
        try:
            return _openat2(directory, '/'.join(parts) or '.', flags, mode)
        except OSError as error:
            # No openat2 (an old kernel, or a sandbox that filters it): walk by hand.
            if error.errno not in (errno.ENOSYS, errno.EPERM):
                raise
            _openat2_missing = True
    return _walk(directory, parts, flags, mode)


def _passes_link(folder, parts):
    """Whether a name on the way is a link now (for the message only)."""
    for count in range(1, len(parts) + 1):
        try:
            if stat.S_ISLNK(os.lstat(os.path.join(folder, *parts[:count])).st_mode):
                return True
        except OSError:
            return False
    return False


def _inside(path, folder):
    return path == folder or path.startswith(folder.rstrip('/') + '/')


class Roots:
    """The folders a worker may read and write, as named (absolute) and as resolved."""

    def __init__(self, folders):
        self.folders = []
        for folder in folders:
            named, real = os.path.normpath(os.path.abspath(folder)), os.path.realpath(folder)
            for form in (named, real):
                if form not in self.folders:
                    self.folders.append(form)

    @property
    def real(self):
        return sorted({os.path.realpath(folder) for folder in self.folders})

    def holds(self, path):
        """True when the absolute path lies inside a root, as written."""
        return any(_inside(os.path.normpath(path), folder) for folder in self.folders)

    def _locate(self, path, what):
        if not os.path.isabs(path):
            raise Refused(f'{what} "{path}" is not an absolute path')
        normal = os.path.normpath(path)
        # The innermost root: the fewest names to walk.
        for folder in sorted(self.folders, key=len, reverse=True):
            if _inside(normal, folder):
                rest = normal[len(folder):].strip('/')
                return folder, [part for part in rest.split('/') if part]
        raise Refused(f'{what} "{path}" lies outside the folders this worker may use')

    def _open(self, path, what, flags):
        folder, parts = self._locate(path, what)
        root = os.open(folder, os.O_PATH | os.O_DIRECTORY | os.O_CLOEXEC)
        try:
            return open_beneath(root, parts, flags)
        except OSError as error:
            if error.errno in _LINK_ERRORS and _passes_link(folder, parts):
                raise self._link_refusal(path, what) from None
            raise Refused(f'cannot open {what} "{path}": {error.strerror}') from None
        finally:
            os.close(root)

    def _link_refusal(self, path, what):
        # Whether the link leads out of the roots only changes the message: no link is
        # followed either way.
        if not any(_inside(os.path.realpath(path), os.path.realpath(folder)) for folder in self.folders):
            return Refused(f'{what} "{path}" lies outside the folders this worker may use')
        return Refused(f'{what} "{path}" is reached through a link, which this worker does not follow')

    def open_file(self, path, what='the file'):
        """A descriptor of the regular file at path, read only."""
        # Non-blocking, so that a FIFO put in the file's place cannot hold the worker.
        descriptor = self._open(path, what, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            if not stat.S_ISREG(os.fstat(descriptor).st_mode):
                raise Refused(f'{what} "{path}" is not a regular file')
            os.set_blocking(descriptor, True)
            return descriptor
        except BaseException:
            os.close(descriptor)
            raise

    def open_folder(self, path, what='the output folder'):
        """A descriptor of the folder at path."""
        try:
            return self._open(path, what, os.O_RDONLY | os.O_DIRECTORY)
        except Refused as refusal:
            if refusal.args[0].endswith((os.strerror(errno.ENOTDIR), os.strerror(errno.ENOENT))):
                raise Refused(f'{what} "{path}" does not exist or is not a folder') from None
            raise
