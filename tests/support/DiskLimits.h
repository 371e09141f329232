// Disks that fill up, for the tests of write failures: a small RAM file system mounted
// for one test, and a limit on the size of the files a process may write.
//
//   testing_support::SmallDisk disk(folder + "/disk", 256 * 1024);
//   if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
//   ... write into disk.Path() until it is full ...
//
//   testing_support::FileSizeLimit limit(100000);   // this process and the ones it starts
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <string>

namespace testing_support {

// A tmpfs of Bytes at Folder (created when missing), unmounted again when the object
// goes. Mounting needs the right to mount (root in the test machines); without it,
// Mounted() is false and Problem() says why.
class SmallDisk {
public:
    SmallDisk(const std::string &Folder, long Bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool Mounted() const { return IsMounted; }
    const std::string &Problem() const { return Why; }
    const std::string &Path() const { return Folder; }

private:
    std::string Folder;
    bool IsMounted = false;
    std::string Why;
};

// Files written by this process (and by the programs it starts while the limit holds)
// cannot grow beyond Bytes: a write past it fails with "File too large" instead of the
// signal that would end the process. Both are restored when the object goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t Bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit Previous{};
    struct sigaction PreviousAction {};
};

} // namespace testing_support
