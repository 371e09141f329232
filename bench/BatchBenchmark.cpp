// The window's batch: four files converted by the application layer's batch (the same
// code the window runs, without the window), first one at a time, then two at once. The
// job is the window's default for "MP4 - MPEG4 Video (*.mp4)" on a generated
// 640x480, 20-second MPEG-4 + MP3 clip.
//
//   batch_benchmark [runs]   (default 3 runs of each; medians are reported)
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ConversionBatch.h"
#include "FileListModel.h"
#include "FileRows.h"
#include "MediaConverter.h"
#include "MediaFixtures.h"
#include "MediaLibraries.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int FileCount = 4;

// Converts the files with Simultaneous at once; the wall time in seconds, or -1 when a
// file did not end "Done".
double RunBatch(const std::vector<std::string> &Sources, const std::string &Output, int Simultaneous)
{
    fs::remove_all(Output);
    fs::create_directories(Output);
    TMediaConverter converter;
    if (!converter.InitLibraries(testing_support::CommonFolder()))
        return -1;
    TFileListModel files;
    TProfileChoices choices;
    choices.ShowWindow();
    choices.SelectOutputFormat("MP4 - MPEG4 Video (*.mp4)");
    choices.ApplyQualityPreset();
    for (const std::string &source : Sources)
        files.Append(DescribeFile(converter.MediaProbe(), source, choices.OutputExtension));
    TConversionBatch batch(converter, files);
    TBatchRequest request;
    request.Choices = choices;
    request.Settings.OutputFolder = Output;
    request.Simultaneous = Simultaneous;
    const auto start = std::chrono::steady_clock::now();
    batch.Start(request);
    while (batch.Active()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return batch.Progress().Summary().Converted == static_cast<int>(Sources.size()) ? seconds : -1;
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (!binding::LoadMediaLibraries(testing_support::CommonFolder())) {
        std::fprintf(stderr, "cannot bind the media libraries: %s\n", binding::LastLoadError().c_str());
        return 1;
    }
    const std::string folder = testing_support::ScratchFolder("batch_benchmark");
    testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Width = 640;
    recipe.Height = 480;
    recipe.Seconds = 20.0;
    std::vector<std::string> sources;
    for (int index = 0; index < FileCount; ++index) {
        sources.push_back(folder + "/clip" + std::to_string(index) + ".avi");
        if (testing_support::MakeClip(sources.back(), recipe) != "") {
            std::fprintf(stderr, "cannot write %s\n", sources.back().c_str());
            return 1;
        }
    }
    std::vector<double> one, two;
    for (int run = 0; run < runs; ++run) {
        one.push_back(RunBatch(sources, folder + "/one", 1));
        two.push_back(RunBatch(sources, folder + "/two", 2));
    }
    if (*std::min_element(one.begin(), one.end()) < 0 || *std::min_element(two.begin(), two.end()) < 0) {
        std::fprintf(stderr, "a conversion failed\n");
        return 1;
    }
    const double sequential = Median(one), parallel = Median(two);
    std::printf("window batch, %d files of 640x480 20 s to MP4 (median of %d runs)\n", FileCount, runs);
    std::printf("  one at a time: %.2f s\n", sequential);
    std::printf("  two at once:   %.2f s  (%.2fx faster, on %u cores)\n", parallel, sequential / parallel,
                std::thread::hardware_concurrency());
    return 0;
}
