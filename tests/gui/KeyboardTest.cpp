// The window by keyboard: menu mnemonics, the shortcuts for adding, removing, starting and
// stopping, and the tab order through the settings.
#include "GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTableView>
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QRegularExpression>
#include <QTest>

#include <filesystem>
#include <map>

#include "ProfileTable.h"

namespace gui_tests {
namespace {

namespace fs = std::filesystem;

// The letter after the single '&' of a caption, lower case; 0 when it has none.
QChar Mnemonic(const QString &Caption)
{
    // The lookbehind rejects a '&' after another '&' and the class rejects one before '&', so "&&"
    // stays literal: "&File" gives 'f', "Save && &Quit" gives 'q', "A&&B" gives a null QChar.
    const QRegularExpressionMatch found = QRegularExpression("(?<!&)&([^&])").match(Caption);
    return found.hasMatch() ? found.captured(1).at(0).toLower() : QChar();
}

class KeyboardTest : public WindowTest {
protected:
    // Key clicks reach the focus widget only once the window is active, so the window is activated
    // and awaited first.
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
    // Every top-level menu title must carry a mnemonic marker.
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
        // Each listed command must exist, have exactly this shortcut, and have a mnemonic in its
        // own caption.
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
    // The open answer is queued before the key, since Ctrl+O reaches the add command, which takes
    // it from the seam.
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(window->RowCount(), 2);

    // Delete removes the selected row while the list has the focus.
    auto *list = Control<QTableView>(*window, "ListView1");
    // Delete removes only while the list has the focus, so the focus is set and row 0 selected
    // first.
    list->setFocus();
    list->selectRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(window->RowCount(), 1);
    // Removing row 0 leaves b.avi first; section('/', -1) keeps just the file name.
    EXPECT_EQ(QString::fromStdString(window->Row(0).FileName).section('/', -1), "b.avi");

    // Ctrl+Return starts, Escape asks to stop.
    const std::string output = Folder + "/out";
    fs::create_directories(output);
    // The output folder is chosen before starting.
    ChooseFolder(*window, output);
    // The window is activated and awaited again so the keys after the folder choice reach the list
    // in an active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(window->BatchActive());
    // Answering "no" to the stop question lets the batch run to its end.
    Dialogs.ConfirmAnswers = {false};
    QTest::keyClick(list, Qt::Key_Escape);
    // Escape asks exactly one question, with this text.
    ASSERT_EQ(Dialogs.Questions.size(), 1u);
    EXPECT_EQ(Dialogs.Questions[0].Text, "Stop all conversions?");
    ASSERT_TRUE(WaitUntil([&] { return !window->BatchActive(); }));
    // The refused stop means the one remaining row converts fully.
    EXPECT_EQ(window->Row(0).Progress, "Done");
}

TEST_F(KeyboardTest, TabGoesThroughTheSettingsInOrder)
{
    auto window = ActiveWindow();
    QWidget *start = Control<QComboBox>(*window, "ComboVideoQuality");
    start->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), start);
    QStringList visited;
    // Five Tab presses from ComboVideoQuality; each step records where the focus landed.
    for (int step = 0; step < 5; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, QStringList({"ComboVideoSize", "ComboVideoFramerate", "ComboAudioQuality", "ComboAudioChannels",
                                    "TrackBar1"}));
}

TEST_F(KeyboardTest, NoTwoMnemonicsOfTheWindowAreAlikeAndTheMenusKeepTheirs)
{
    auto window = OpenWindow();
    // Every caption with a mnemonic that Alt+letter reaches from anywhere in the window:
    // the menu bar's titles, the labels that lead to a control, buttons and group boxes.
    std::map<QChar, QStringList> owners;
    // Menu titles are collected first, so for any letter a menu owns, its entry is the front of
    // that letter's list.
    for (QAction *menu : window->menuBar()->actions())
        if (const QChar letter = Mnemonic(menu->text()); !letter.isNull())
            owners[letter] << "menu " + menu->text();
    for (QWidget *widget : window->centralWidget()->findChildren<QWidget *>()) {
        // Hidden widgets are skipped; isVisibleTo judges against the window, not the screen.
        if (!widget->isVisibleTo(window.get()))
            continue;
        QString caption;
        // A label counts only with a buddy, because only then does Alt+letter move to a control.
        if (auto *label = qobject_cast<QLabel *>(widget); label && label->buddy())
            caption = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            caption = button->text();
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            caption = group->title();
        if (const QChar letter = Mnemonic(caption); !letter.isNull())
            owners[letter] << caption;
    }
    // Every letter must have exactly one owner across menus, labels, buttons and group boxes.
    for (const auto &[letter, captions] : owners)
        EXPECT_EQ(captions.size(), 1) << "Alt+" << QString(letter).toStdString() << ": "
                                      << captions.join(", ").toStdString();
    // The letters f, o, v and h must belong to menus, checked by the front entry that the menu
    // pass put there.
    for (QChar menuLetter : {QChar('f'), QChar('o'), QChar('v'), QChar('h')})
        EXPECT_TRUE(owners.count(menuLetter) && owners[menuLetter].front().startsWith("menu "))
            << QString(menuLetter).toStdString();
}

TEST_F(KeyboardTest, AltAndAMenusLetterOpensThatMenuAtTheFirstPress)
{
    auto window = ActiveWindow();
    Control<QTableView>(*window, "ListView1")->setFocus();
    for (const auto &[key, menuName] : {std::pair{Qt::Key_F, "File1"}, {Qt::Key_O, "Options1"}, {Qt::Key_H, "Help1"}}) {
        // The key goes to the focused list, so the menu bar must react from inside the window on
        // the first press.
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        auto *menu = window->findChild<QMenu *>(menuName);
        ASSERT_NE(menu, nullptr);
        // A menu must show within 2 s.
        EXPECT_TRUE(WaitUntil([&] { return menu->isVisible(); }, 2000)) << menuName;
        menu->close();
        // The closing wait's result is ignored; the window is then reactivated so the next Alt
        // press starts from the same state.
        WaitUntil([&] { return !menu->isVisible(); }, 2000);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
}

// The profiles the drop-down offers, in its order, without the separators.
QStringList OfferedProfiles(const QComboBox &Combo)
{
    QStringList profiles;
    // Separator items are left out, so the list holds only selectable profiles.
    for (int index = 0; index < Combo.count(); ++index)
        if (!IsOutputFormatSeparator(Combo.itemText(index).toStdString()))
            profiles << Combo.itemText(index);
    return profiles;
}

TEST_F(KeyboardTest, ArrowKeysReachEveryProfileInTheClosedList)
{
    auto window = ActiveWindow();
    auto *format = Control<QComboBox>(*window, "ComboOutputFormat");
    format->setFocus();
    QTest::keyClick(format, Qt::Key_Home);
    QStringList visited{format->currentText()};
    // As many Down presses as the combo has items reach the end even with separators skipped; a
    // text is appended only when it changed, so presses at the end add nothing.
    for (int step = 0; step < format->count(); ++step) {
        QTest::keyClick(format, Qt::Key_Down);
        if (format->currentText() != visited.back())
            visited << format->currentText();
    }
    // Matching the offered list means Down visits each profile once, in order, and never stops on
    // a separator.
    EXPECT_EQ(visited, OfferedProfiles(*format));
    // The last profile is the one the window uses, and Up goes back across the separator.
    EXPECT_EQ(QString::fromStdString(window->Choices().ComboOutputFormat.Text()), OfferedProfiles(*format).back());
    const QStringList profiles = OfferedProfiles(*format);
    // lastOld is the profile before the H.264 one: with H.264 at offered index 5 it is 4.
    // ASSERT_GT fails if H.264 is missing (indexOf -1 gives -2) or first.
    const int lastOld = static_cast<int>(profiles.indexOf("MP4 - H.264 Video (*.mp4)")) - 1;
    ASSERT_GT(lastOld, 0);
    // Up is pressed until H.264 is current, bounded by the item count so a missing stop cannot
    // loop forever.
    for (int step = 0; step < format->count() && format->currentText() != profiles[lastOld + 1]; ++step)
        QTest::keyClick(format, Qt::Key_Up);
    // One more Up must cross the separator straight to the profile before it, and the window's
    // choice must follow.
    QTest::keyClick(format, Qt::Key_Up);
    EXPECT_EQ(format->currentText(), profiles[lastOld]);
    EXPECT_EQ(QString::fromStdString(window->Choices().ComboOutputFormat.Text()), profiles[lastOld]);
}

TEST_F(KeyboardTest, ArrowKeysReachTheLastProfileInTheOpenList)
{
    auto window = ActiveWindow();
    auto *format = Control<QComboBox>(*window, "ComboOutputFormat");
    format->setFocus();
    QTest::keyClick(format, Qt::Key_Home);
    // With the popup open, the keys go to its view instead of the closed combo.
    format->showPopup();
    QAbstractItemView *popup = format->view();
    ASSERT_TRUE(WaitUntil([&] { return popup->isVisible(); }, 2000));
    // Count Down presses reach the last row; Return picks it and closes the popup.
    for (int step = 0; step < format->count(); ++step)
        QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !popup->isVisible(); }, 2000));
    EXPECT_EQ(format->currentText(), OfferedProfiles(*format).back());
    EXPECT_EQ(QString::fromStdString(window->Choices().ComboOutputFormat.Text()), OfferedProfiles(*format).back());
}

TEST_F(KeyboardTest, TabGoesFromTheListToTheFormatTheFolderTheSettingsAndThePreview)
{
    auto window = ActiveWindow();
    // On opening, the list must already hold the focus.
    EXPECT_EQ(QApplication::focusWidget(), Control<QTableView>(*window, "ListView1")) << "the list has the focus first";
    Control<QTableView>(*window, "ListView1")->setFocus();
    QStringList visited;
    // Twelve Tab presses walk the whole chain from the list to the preview's play button.
    for (int step = 0; step < 12; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, QStringList({"ComboOutputFormat", "EditOutputFolder", "ButtonOutputFolder", "ComboVideoQuality",
                                    "ComboVideoSize", "ComboVideoFramerate", "ComboAudioQuality", "ComboAudioChannels",
                                    "TrackBar1", "ComboWhenDone", "DSTrackBar1", "ButtonPlay"}));
}

TEST_F(KeyboardTest, TheListsMenuShowsTheKeysOfItsItems)
{
    auto window = ActiveWindow();
    struct TKeyed {
        const char *Action;
        QKeySequence Keys;
    };
    // Each list command must have this shortcut and show it in the context menu.
    for (const TKeyed &each : {TKeyed{"RemoveSelectedItem1", QKeySequence(QKeySequence::Delete)},
                               {"MoveUp1", QKeySequence(Qt::ALT | Qt::Key_Up)},
                               {"MoveDown1", QKeySequence(Qt::ALT | Qt::Key_Down)}}) {
        auto *action = window->findChild<QAction *>(each.Action);
        ASSERT_NE(action, nullptr) << each.Action;
        EXPECT_EQ(action->shortcut(), each.Keys) << each.Action;
        EXPECT_TRUE(action->isShortcutVisibleInContextMenu()) << each.Action;
    }
    // The keys work on the list: Alt+Down moves the selected row down.
    Dialogs.OpenAnswers.push_back({QString::fromStdString(Clip("a.avi")), QString::fromStdString(Clip("b.avi"))});
    // The add command is called directly; it takes the queued answer from the seam.
    window->ButtonAddFileClick();
    ASSERT_EQ(window->RowCount(), 2);
    auto *list = Control<QTableView>(*window, "ListView1");
    list->setFocus();
    list->selectRow(0);
    // Alt+Down on selected row 0 swaps it with row 1, so a.avi ends second.
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(QString::fromStdString(window->Row(1).FileName).section('/', -1), "a.avi");
}

} // namespace
} // namespace gui_tests
