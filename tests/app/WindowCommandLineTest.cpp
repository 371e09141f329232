// quillon's command line, read before any window or display exists.
#include <gtest/gtest.h>

#include <map>

#include "WindowCommandLine.h"

namespace {

TEST(WindowCommandLine, OptionsAndFiles)
{
    struct Case {
        std::vector<std::string> Arguments;
        TWindowMode Mode;
        std::vector<std::string> Files;
    };
    // Arguments stay as typed, file URLs included; -h anywhere gives Help and keeps the files
    // seen; "--" makes every later argument a file; "-platform" takes the next argument as its
    // value; a lone "-" is a file.
    const Case cases[] = {
        {{}, TWindowMode::Window, {}},
        {{"a.mp4", "file:///b%20c.mkv"}, TWindowMode::Window, {"a.mp4", "file:///b%20c.mkv"}},
        {{"--help"}, TWindowMode::Help, {}},
        {{"a.mp4", "-h"}, TWindowMode::Help, {"a.mp4"}},
        {{"--version"}, TWindowMode::Version, {}},
        {{"--version", "--help"}, TWindowMode::Help, {}},   // help wins, as it says more
        {{"--", "--help", "-x.mp4"}, TWindowMode::Window, {"--help", "-x.mp4"}},
        {{"-platform", "offscreen", "a.mp4"}, TWindowMode::Window, {"a.mp4"}},
        {{"-"}, TWindowMode::Window, {"-"}},
    };
    for (const Case &test : cases) {
        const TWindowCommandLine read = ReadWindowCommandLine(test.Arguments);
        EXPECT_EQ(read.Mode, test.Mode) << ::testing::PrintToString(test.Arguments);
        EXPECT_EQ(read.Files, test.Files) << ::testing::PrintToString(test.Arguments);
    }
}

TEST(WindowCommandLine, NewWindowIsAnOptionNotAFile)
{
    const TWindowCommandLine read = ReadWindowCommandLine({"a.mp4", "--new-window", "b.mp4"});
    EXPECT_EQ(read.Mode, TWindowMode::Window);
    EXPECT_TRUE(read.NewWindow);
    EXPECT_EQ(read.Files, (std::vector<std::string>{"a.mp4", "b.mp4"}));
    EXPECT_FALSE(ReadWindowCommandLine({"a.mp4"}).NewWindow);
    // After "--" even "--new-window" is a file, so the flag stays off.
    EXPECT_FALSE(ReadWindowCommandLine({"--", "--new-window"}).NewWindow);
}

TEST(WindowCommandLine, AnUnknownOptionIsAnErrorNamingIt)
{
    const TWindowCommandLine read = ReadWindowCommandLine({"a.mp4", "--frobnicate"});
    EXPECT_EQ(read.Mode, TWindowMode::UsageError);
    EXPECT_NE(read.Error.find("--frobnicate"), std::string::npos) << read.Error;
    // The error names the unknown option and points to "quillon --help".
    EXPECT_NE(read.Error.find("quillon --help"), std::string::npos) << read.Error;
}

// The environment MissingDisplay reads through FromTable; each case replaces it before the call,
// so no real environment variable is touched.
std::map<std::string, std::string> Environment;

const char *FromTable(const char *Name)
{
    const auto found = Environment.find(Name);
    // nullptr stands for an unset variable; an empty string is a variable that is set but empty,
    // which still counts as no display.
    return found == Environment.end() ? nullptr : found->second.c_str();
}

TEST(WindowCommandLine, ADisplayOrANamedPlatformIsNeeded)
{
    // Each case pairs an environment and arguments with whether MissingDisplay must report a
    // missing display.
    struct Case {
        std::map<std::string, std::string> Environment;
        std::vector<std::string> Arguments;
        bool Missing;
    };
    const Case cases[] = {
        {{}, {}, true},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {}, true},   // set but empty: no display
        {{{"DISPLAY", ":0"}}, {}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, false},
        {{}, {"-platform", "offscreen"}, false},
    };
    for (const Case &test : cases) {
        Environment = test.Environment;
        const std::string missing = MissingDisplay(test.Arguments, FromTable);
        EXPECT_EQ(!missing.empty(), test.Missing) << ::testing::PrintToString(test.Arguments) << missing;
        // When a display is missing the message points to xvfb-run.
        if (test.Missing)
            EXPECT_NE(missing.find("xvfb-run"), std::string::npos) << missing;
    }
}

} // namespace
