// main() of test programs that need the media libraries bound before any test runs.
#include <gtest/gtest.h>

#include <cstdio>

#include "MediaLibraries.h"
#include "TestSupport.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!binding::LoadMediaLibraries(testing_support::CommonFolder())) {
        std::fprintf(stderr, "cannot bind the media libraries: %s\n", binding::LastLoadError().c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
