// main() of the preview tests: a QApplication on the offscreen platform (also while the
// tests are listed at build time) and the media libraries bound for the clip maker.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>

#include "MediaLibraries.h"
#include "SoundPlayer.h"
#include "TestSupport.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UseGStreamerMediaBackend();
    QApplication application(argc, argv);
    // ctest's discovery only lists the tests, at build time and without the sanitizers'
    // run-time options; the libraries are not needed for that.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!binding::LoadMediaLibraries(testing_support::CommonFolder())) {
        std::fprintf(stderr, "cannot bind the media libraries: %s\n", binding::LastLoadError().c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
