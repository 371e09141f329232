// Start-up without the media libraries: the user is told and no window comes up.
#include "GuiTestSupport.h"

#include "MediaLibraries.h"

namespace gui_tests {
namespace {

TEST_F(WindowTest, MissingLibrariesAreReportedAndNoWindowOpens)
{
    if (binding::MediaLibrariesLoaded())
        GTEST_SKIP() << "the libraries were bound earlier in this process";
    TWindowEnvironment environment;
    environment.ProgramFolder = QString::fromStdString(Folder);
    environment.LibraryFolder = QString::fromStdString(Folder + "/Common");
    environment.Dialogs = &Dialogs;

    EXPECT_EQ(CreateMainWindow(environment), nullptr);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, "Some files are missing. Please re-install this software");
    EXPECT_EQ(Dialogs.Messages[0].Caption, "Information");
    EXPECT_EQ(Dialogs.Messages[0].Icon, TMessageIcon::Information);
    // Nothing was written: the settings are loaded only once the window exists.
    EXPECT_FALSE(Store()->contains("ComboOutputFormat"));
}

} // namespace
} // namespace gui_tests
