/*
 * Stages an output file under a hidden, randomly tagged name in its destination's folder, then
 * renames it over the destination or unlinks it. Create makes and closes the empty file and
 * returns its path. The caller writes to that path, then calls Commit to move it into place or
 * Discard to drop it. A failed Commit discards the file itself.
 */
#include "StagedOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace staged_output {

namespace {

constexpr int NameTries = 100;

// Eight characters drawn from the 36 letters and digits; the generator is seeded once per thread,
// so threads do not share its state.
std::string RandomTag()
{
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string tag;
    for (int i = 0; i < 8; ++i)
        tag += Letters[generator() % (sizeof(Letters) - 1)];
    return tag;
}

} // namespace

std::string Create(const std::string &Final)
{
    const fs::path final(Final);
    const fs::path folder = final.parent_path().empty() ? fs::path(".") : final.parent_path();
    // A hidden name: a folder's listing shows the output only once it is whole.
    const std::string stem = "." + final.stem().string() + ".quillon-";
    for (int attempt = 0; attempt < NameTries; ++attempt) {
        const std::string candidate = (folder / (stem + RandomTag() + final.extension().string())).string();
        // With O_EXCL creation fails with EEXIST when the name is taken, so a collision only tries
        // another tag; any other error is thrown at once.
        const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            ::close(descriptor);
            return candidate;
        }
        if (errno != EEXIST)
            throw std::runtime_error(candidate + ": " + std::strerror(errno));
    }
    throw std::runtime_error(folder.string() + ": no free temporary name");
}

std::string Commit(const std::string &Temporary, const std::string &Final)
{
    // On success the empty string signals no error; on failure errno is read into the message
    // before Discard can change it.
    if (std::rename(Temporary.c_str(), Final.c_str()) == 0)
        return std::string();
    const std::string reason = Final + ": " + std::strerror(errno);
    Discard(Temporary);
    return reason;
}

void Discard(const std::string &Temporary)
{
    ::unlink(Temporary.c_str());
}

} // namespace staged_output
