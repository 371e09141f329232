// main() of test programs that need the media libraries bound before any test runs.
#include <gtest/gtest.h>

#include <cstdio>

#include "MediaLibraries.h"
#include "TestSupport.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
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
