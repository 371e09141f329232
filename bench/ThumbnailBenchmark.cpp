// The list's per-file work when files are added: the content check of a file's first
// bytes (IsMediaByContent, on the window's thread) and the row picture a tenth into the
// file (GrabFramePicture, on a worker), for a small clip and a 1920x1080 one of 30 s, so
// that the cost of each is seen not to grow with the file.
//
//   thumbnail_benchmark [runs]      (default 3 runs; medians are reported)
#include <chrono>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FramePicture.h"
#include "MediaSniff.h"

namespace {

double MedianMs(int Runs, const std::function<bool()> &Work, bool &Ok)
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        Ok = Work() && Ok;
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return bench::Median(times);
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = bench::RunCount(argc, argv);
    if (!bench::BindLibraries())
        return 1;
    struct TSource {
        const char *Title;
        std::string Path;
    };
    const TSource sources[] = {
        {"320x240, 2 s", bench::Mpeg4AacClip("small2.mp4", 320, 240, 2, 400000)},
        {"1920x1080, 30 s", bench::H264AacClip("fullhd30.mp4", 1920, 1080, 30, 4000000)},
    };
    bool ok = true;
    for (const TSource &source : sources) {
        if (source.Path.empty())
            return 1;
        const double sniff = MedianMs(runs * 10, [&] { return IsMediaByContent(source.Path); }, ok);
        const double picture = MedianMs(
            runs, [&] { return GrabFramePicture(source.Path, 0.1, 64, 36).Kind == TFramePicture::TKind::Picture; }, ok);
        std::printf("%-16s content check %8.3f ms   row picture %8.1f ms\n", source.Title, sniff, picture);
    }
    // Without a media extension the libraries' format probe decides.
    const std::string unnamed = bench::BenchFolder() + "/clip-without-extension";
    std::error_code error;
    std::filesystem::copy_file(sources[0].Path, unnamed, std::filesystem::copy_options::overwrite_existing, error);
    const double probed = MedianMs(runs * 10, [&] { return IsMediaByContent(unnamed); }, ok);
    std::printf("%-16s content check %8.3f ms (format probe)\n", "no extension", probed);
    return ok ? 0 : 1;
}
