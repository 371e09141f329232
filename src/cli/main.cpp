// quillon-cli: the command-line front end.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "MediaLibraries.h"

namespace {

std::string CommonFolder()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "Common";
    std::string executable(path, static_cast<size_t>(length));
    return executable.substr(0, executable.rfind('/') + 1) + "Common";
}

void PrintUsage()
{
    std::puts("Usage: quillon-cli [--help] [--check-libraries]\n"
              "  --check-libraries   bind the media libraries from Common/ and report");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--check-libraries") == 0) {
        if (!binding::LoadMediaLibraries(CommonFolder())) {
            std::fprintf(stderr, "%s\n", binding::LastLoadError().c_str());
            return 1;
        }
        std::puts("Media libraries bound.");
        return 0;
    }
    PrintUsage();
    return 0;
}
