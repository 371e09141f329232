// main() of the batch tests: an event loop for the batch's queued reports and the media
// libraries bound for the clip maker and the conversions.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdio>

#include "MediaLibraries.h"
#include "TestSupport.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    if (!binding::LoadMediaLibraries(testing_support::CommonFolder())) {
        std::fprintf(stderr, "cannot bind the media libraries: %s\n", binding::LastLoadError().c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
