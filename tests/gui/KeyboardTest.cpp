// The window by keyboard: menu mnemonics, the shortcuts for adding, removing, starting and
// stopping, and the tab order through the settings.
#include "GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTableView>
#include <QTest>

#include <filesystem>

namespace gui_tests {
namespace {

namespace fs = std::filesystem;

class KeyboardTest : public WindowTest {
protected:
    std::unique_ptr<TMainWindow> ActiveWindow()
    {
        auto window = OpenWindow();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }
};

TEST_F(KeyboardTest, MenusHaveMnemonicsAndTheCommandsShortcuts)
{
    auto window = OpenWindow();
    for (QAction *menu : window->menuBar()->actions())
        EXPECT_TRUE(menu->text().contains('&')) << menu->text().toStdString();
    struct TShortcut {
        const char *Action;
        QKeySequence Keys;
    };
    for (const TShortcut &each : {TShortcut{"AddFiles1", QKeySequence(Qt::CTRL | Qt::Key_O)},
                                  {"Convert1", QKeySequence(Qt::CTRL | Qt::Key_Return)},
                                  {"Exit1", QKeySequence(Qt::CTRL | Qt::Key_Q)},
                                  {"ActivityLog1", QKeySequence(Qt::CTRL | Qt::Key_L)},
                                  {"OpenHelpFile1", QKeySequence(Qt::Key_F1)}}) {
        QAction *action = window->findChild<QAction *>(each.Action);
        ASSERT_NE(action, nullptr) << each.Action;
        EXPECT_EQ(action->shortcut(), each.Keys) << each.Action;
        EXPECT_TRUE(action->text().contains('&')) << each.Action;
    }
}

TEST_F(KeyboardTest, KeysAddRemoveStartAndStop)
{
    auto window = ActiveWindow();
    // Ctrl+O opens the open dialog.
    Dialogs.OpenAnswers.push_back({QString::fromStdString(Clip("a.avi")), QString::fromStdString(Clip("b.avi"))});
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(window->RowCount(), 2);

    // Delete removes the selected row while the list has the focus.
    auto *list = Control<QTableView>(*window, "ListView1");
    list->setFocus();
    list->selectRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(window->RowCount(), 1);
    EXPECT_EQ(QString::fromStdString(window->Row(0).FileName).section('/', -1), "b.avi");

    // Ctrl+Return starts, Escape asks to stop.
    const std::string output = Folder + "/out";
    fs::create_directories(output);
    ChooseFolder(*window, output);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(window->BatchActive());
    Dialogs.ConfirmAnswers = {false};
    QTest::keyClick(list, Qt::Key_Escape);
    ASSERT_EQ(Dialogs.Questions.size(), 1u);
    EXPECT_EQ(Dialogs.Questions[0].Text, "Stop all conversions?");
    ASSERT_TRUE(WaitUntil([&] { return !window->BatchActive(); }));
    EXPECT_EQ(window->Row(0).Progress, "Done");
}

TEST_F(KeyboardTest, TabGoesThroughTheSettingsInOrder)
{
    auto window = ActiveWindow();
    QWidget *start = Control<QComboBox>(*window, "ComboVideoQuality");
    start->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), start);
    QStringList visited;
    for (int step = 0; step < 5; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, QStringList({"ComboVideoSize", "ComboVideoFramerate", "ComboAudioQuality", "ComboAudioChannels",
                                    "TrackBar1"}));
}

} // namespace
} // namespace gui_tests
