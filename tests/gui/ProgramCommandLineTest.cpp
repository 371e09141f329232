// The quillon program answers --help and --version, and says it has no display, without
// opening a window or needing a display.
#include <gtest/gtest.h>

#include <algorithm>

#include "ProgramRun.h"

namespace {

using testing_support::RunProgram;

// quillon started as on a machine without any display.
testing_support::ProgramRun RunWithoutDisplay(const std::vector<std::string> &Arguments)
{
    // env -u removes both display variables and the Qt platform choice from the child's
    // environment only; the test's own is left as it is.
    std::vector<std::string> command = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                        std::string(QUILLON_BIN_DIR) + "/quillon"};
    command.insert(command.end(), Arguments.begin(), Arguments.end());
    return RunProgram(command);
}

TEST(ProgramCommandLine, HelpAndVersionPrintAndExitWithoutADisplay)
{
    const auto help = RunWithoutDisplay({"--help"});
    EXPECT_EQ(help.ExitStatus, 0) << help.Output;
    // rfind from position 0 can match only at the start, so the output must begin with the usage
    // line.
    EXPECT_EQ(help.Output.rfind("Usage: quillon [OPTION]... [FILE]...\n", 0), 0u) << help.Output;

    const auto version = RunWithoutDisplay({"--version"});
    EXPECT_EQ(version.ExitStatus, 0) << version.Output;
    // The version macro joins the literals at compile time: the whole output is exactly one line.
    EXPECT_EQ(version.Output, "quillon " QUILLON_PROJECT_VERSION "\n");
}

TEST(ProgramCommandLine, WithoutADisplayItSaysSoInOneLine)
{
    const auto run = RunWithoutDisplay({"clip.mp4"});
    EXPECT_EQ(run.ExitStatus, 1) << run.Output;
    // A single newline means the refusal is one line, and it names xvfb-run.
    EXPECT_EQ(std::count(run.Output.begin(), run.Output.end(), '\n'), 1) << run.Output;
    EXPECT_NE(run.Output.find("xvfb-run -a quillon"), std::string::npos) << run.Output;
}

TEST(ProgramCommandLine, AnUnknownOptionIsRefusedBeforeAnyWindow)
{
    const auto run = RunWithoutDisplay({"--frobnicate"});
    // Status 2 tells an unknown option apart from the missing display's 1.
    EXPECT_EQ(run.ExitStatus, 2) << run.Output;
    EXPECT_NE(run.Output.find("unknown option --frobnicate"), std::string::npos) << run.Output;
}

} // namespace
