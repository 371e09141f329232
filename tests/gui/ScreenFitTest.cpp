// The window on a small screen and at larger scale factors: its first size takes at most
// 90 % of the screen's free room and lies inside it, every part of it can be reached, the
// folder box and the preview's time stay readable at the smallest size the layouts allow,
// and the preview grows when the window does. Each screen is a child run of this program
// on the offscreen platform with a screen of that size (ScreenConfig) and QT_SCALE_FACTOR.
#include "GuiTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include "FolderEdit.h"
#include "PreviewPane.h"
#include "ScreenConfig.h"

namespace gui_tests {
namespace {

constexpr char ChildVariable[] = "QUILLON_SCREEN_FIT_CHILD";

class ScreenFitTest : public WindowTest {
protected:
    // The parts the user must be able to see and reach, whole, inside the window.
    static void ExpectPartsInside(TMainWindow &Window, const char *When)
    {
        const char *parts[] = {"ListView1",   "ComboOutputFormat", "EditOutputFolder", "ComboAudioChannels",
                               "TrackBar1",   "ProgressBar1",      "ComboWhenDone",    "LabelPreviewTime",
                               "ButtonSnapshot", "StatusPanel0"};
        for (const char *name : parts) {
            auto *part = Window.findChild<QWidget *>(name);
            ASSERT_NE(part, nullptr) << name;
            EXPECT_TRUE(part->isVisible()) << When << ": " << name;
            const QRect placed(part->mapTo(&Window, QPoint(0, 0)), part->size());
            EXPECT_TRUE(Window.rect().contains(placed))
                << When << ": " << name << " at " << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                << placed.height() << " outside the window's " << Window.width() << "x" << Window.height();
        }
    }

    static void ExpectTimeWhole(TMainWindow &Window, const char *When)
    {
        QLabel *time = Window.Preview()->TimeLabel();
        EXPECT_LE(time->fontMetrics().horizontalAdvance(time->text()), time->contentsRect().width())
            << When << ": \"" << time->text().toStdString() << "\" in " << time->contentsRect().width() << " px";
    }
};

TEST_F(ScreenFitTest, DISABLED_ChildFitsItsScreen)
{
    if (qEnvironmentVariableIsEmpty(ChildVariable))
        GTEST_SKIP() << "run by FitsA1366x768ScreenAtEachScaleFactor";
    auto window = OpenWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect room = window->screen()->availableGeometry();
    std::printf("screen %dx%d, window %dx%d, minimum %dx%d\n", room.width(), room.height(), window->width(),
                window->height(), window->minimumSizeHint().width(), window->minimumSizeHint().height());
    EXPECT_LE(window->width(), room.width() * 9 / 10);
    EXPECT_LE(window->height(), room.height() * 9 / 10);
    EXPECT_TRUE(room.contains(window->frameGeometry()));
    ExpectPartsInside(*window, "first size");
    ExpectTimeWhole(*window, "first size");

    // The smallest window: the folder's beginning and its last folder stay readable.
    const QString folder = "/home/someone/Videos/Holidays in the mountains/2026/Converted for the phone";
    auto *edit = Control<TFolderEdit>(*window, "EditOutputFolder");
    edit->setText(folder);
    Control<QWidget>(*window, "ListView1")->setFocus();
    window->resize(window->minimumSizeHint());
    QCoreApplication::processEvents();
    const QSize previewSmall = window->Preview()->size();
    ExpectPartsInside(*window, "smallest size");
    ExpectTimeWhole(*window, "smallest size");
    const QString shown = edit->ShownText();
    EXPECT_TRUE(shown.startsWith("/home/")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("phone")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();

    // A larger window gives the preview more room in both directions.
    window->resize(window->minimumSizeHint() * 2);
    QCoreApplication::processEvents();
    const QSize previewLarge = window->Preview()->size();
    std::printf("preview %dx%d at the smallest size, %dx%d at twice that\n", previewSmall.width(), previewSmall.height(),
                previewLarge.width(), previewLarge.height());
    EXPECT_GT(previewLarge.width(), previewSmall.width() * 5 / 4);
    EXPECT_GT(previewLarge.height(), previewSmall.height() * 5 / 4);
    ExpectPartsInside(*window, "twice the smallest size");
}

TEST_F(ScreenFitTest, FitsA1366x768ScreenAtEachScaleFactor)
{
    const QString config = QString::fromStdString(Folder + "/screen.json");
    WriteScreenConfig(config, 1366, 768);
    for (const char *scale : {"1", "1.5", "2"}) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + scale);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(ChildVariable, "1");
        environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
        environment.insert("QT_SCALE_FACTOR", scale);
        ExpectChildRunPasses("ScreenFitTest.DISABLED_ChildFitsItsScreen", environment);
    }
}

} // namespace
} // namespace gui_tests
