/*
 * Scoped test fixtures for full disks. SmallDisk mounts a size-capped tmpfs at a folder and lazily
 * detaches it on destruction. FileSizeLimit lowers the soft RLIMIT_FSIZE and ignores SIGXFSZ, then
 * restores both on destruction.
 */
#include "DiskLimits.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace testing_support {

SmallDisk::SmallDisk(const std::string &Folder, long Bytes) : Folder(Folder)
{
    std::error_code error;
    // Errors are ignored here; a folder that could not be made shows up as a failed mount.
    std::filesystem::create_directories(Folder, error);
    const std::string options = "size=" + std::to_string(Bytes) + ",mode=0755";
    if (mount("tmpfs", Folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        IsMounted = true;
    else
        Why = "cannot mount a small file system at " + Folder + ": " + std::strerror(errno);
}

SmallDisk::~SmallDisk()
{
    // Lazily: a file a failed test left open must not keep the mount (and the folder).
    if (IsMounted)
        umount2(Folder.c_str(), MNT_DETACH);
}

FileSizeLimit::FileSizeLimit(rlim_t Bytes)
{
    // With SIGXFSZ ignored, a write over the limit fails with EFBIG instead of ending the process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &PreviousAction);
    getrlimit(RLIMIT_FSIZE, &Previous);
    // Only the soft limit changes; the hard limit is kept.
    rlimit limited = Previous;
    limited.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit()
{
    // Undoes the constructor in reverse order: limit first, then the signal action.
    setrlimit(RLIMIT_FSIZE, &Previous);
    sigaction(SIGXFSZ, &PreviousAction, nullptr);
}

} // namespace testing_support
