// The user's presets in the window: saved from the panel into the store quillon-cli
// reads, listed in the profile list under their own heading and chosen back there, a
// name in use offered to replace, and the manager's rename, delete, import and export
// (a bad file refused whole, its message naming the field).
#include "GuiTestSupport.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>

#include <filesystem>
#include <fstream>

#include "PresetManager.h"
#include "PresetStore.h"

namespace gui_tests {
namespace {

namespace fs = std::filesystem;

const QString H264 = "MP4 - H.264 Video (*.mp4)";

class PresetWindowTest : public WindowTest {
protected:
    void SavePreset(TMainWindow &Window, const QString &Name)
    {
        Dialogs.TextAnswers.push_back(Name);
        Window.findChild<QAction *>("SavePreset1")->trigger();
    }

    static QStringList Items(QComboBox *Combo)
    {
        QStringList items;
        for (int index = 0; index < Combo->count(); ++index)
            items << Combo->itemText(index);
        return items;
    }

    // Runs Work inside the preset manager as the user would, from the Options menu.
    void InManager(TMainWindow &Window, const std::function<void(TPresetManager &)> &Work)
    {
        bool ran = false;
        Dialogs.WhileModal = [&](QDialog &Dialog) {
            auto *manager = qobject_cast<TPresetManager *>(&Dialog);
            ASSERT_NE(manager, nullptr);
            ran = true;
            Work(*manager);
        };
        Window.findChild<QAction *>("ManagePresets1")->trigger();
        Dialogs.WhileModal = nullptr;
        EXPECT_TRUE(ran);
    }

    static void Select(TPresetManager &Manager, const QString &Name)
    {
        const QList<QListWidgetItem *> found = Manager.List()->findItems(Name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << Name.toStdString();
        Manager.List()->setCurrentItem(found.front());
    }
};

TEST_F(PresetWindowTest, APresetSavedInTheWindowIsInTheStoreAndIsChosenBack)
{
    auto window = OpenWindow();
    auto *format = Control<QComboBox>(*window, "ComboOutputFormat");
    const int profiles = format->count();
    Pick(format, H264);
    auto *quality = Control<QComboBox>(*window, "ComboVideoQuality");
    const QString level = quality->itemText(quality->count() - 1);
    Pick(quality, level);
    const QString size = Control<QComboBox>(*window, "ComboVideoSize")->itemText(2);
    Pick(Control<QComboBox>(*window, "ComboVideoSize"), size);
    SavePreset(*window, "Phone clips");
    ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text.toStdString();

    // The store quillon-cli reads has it, by the profile's stable id.
    const TPreset saved = TPresetStore().Find("Phone clips");
    EXPECT_EQ(saved.ProfileId, "mp4-h264");
    // The list: the profiles, a separator, the heading, the preset.
    ASSERT_EQ(format->count(), profiles + 3);
    EXPECT_EQ(format->itemText(profiles + 1), "My Presets");
    EXPECT_EQ(format->itemText(profiles + 2), "Phone clips");
    auto *items = qobject_cast<QStandardItemModel *>(format->model());
    EXPECT_FALSE(items->item(profiles + 1)->isEnabled()) << "the heading is no choice";

    // Another profile, then the preset: its profile and choices come back.
    Pick(format, "MOV - QuickTime Video (*.mov)");
    ASSERT_NE(format->currentText(), H264);
    Pick(format, "Phone clips");
    EXPECT_EQ(format->currentText(), H264);
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoQuality")->currentText(), level);
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoSize")->currentText(), size);
    EXPECT_EQ(format->count(), profiles + 3) << "the presets stay listed";
}

TEST_F(PresetWindowTest, ANameInUseIsOfferedToReplaceOrAnotherNameIsAsked)
{
    auto window = OpenWindow();
    auto *format = Control<QComboBox>(*window, "ComboOutputFormat");
    Pick(format, H264);
    SavePreset(*window, "Mine");
    Pick(format, "MOV - QuickTime Video (*.mov)");
    // Not replaced: another name is asked for, and both are kept.
    Dialogs.ConfirmAnswers = {false};
    Dialogs.TextAnswers = {"Mine", "Mine 2"};
    window->findChild<QAction *>("SavePreset1")->trigger();
    ASSERT_EQ(Dialogs.Questions.size(), 1u);
    EXPECT_TRUE(Dialogs.Questions[0].Text.contains("Mine")) << Dialogs.Questions[0].Text.toStdString();
    EXPECT_EQ(TPresetStore().Find("Mine").ProfileId, "mp4-h264");
    EXPECT_EQ(TPresetStore().Find("Mine 2").ProfileId, "mov");
    // Replaced.
    Dialogs.ConfirmAnswers = {true};
    SavePreset(*window, "Mine");
    EXPECT_EQ(TPresetStore().Find("Mine").ProfileId, "mov");
    EXPECT_EQ(TPresetStore().List().size(), 2u);
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(PresetWindowTest, TheManagerRenamesExportsImportsAndDeletes)
{
    auto window = OpenWindow();
    auto *format = Control<QComboBox>(*window, "ComboOutputFormat");
    Pick(format, H264);
    SavePreset(*window, "First");
    const std::string exported = Folder + "/first.json";
    const std::string bad = Folder + "/bad.json";
    std::ofstream(bad) << R"({"format": "quillon-preset", "version": 1, "name": "Bad", "profile": "mp4-h264",
                             "choices": {"size": "12345x1"}, "volume": 5, "overwrite": false})";

    InManager(*window, [&](TPresetManager &Manager) {
        Select(Manager, "First");
        Dialogs.TextAnswers = {"Renamed"};
        Manager.RenameClick();
        Dialogs.SaveAnswers = {QString::fromStdString(exported)};
        Manager.ExportClick();
        // The same file again: its name is in use now; not replaced, kept as "Again".
        Dialogs.OpenAnswers = {{QString::fromStdString(exported)}};
        Dialogs.ConfirmAnswers = {false};
        Dialogs.TextAnswers = {"Again"};
        Manager.ImportClick();
        // A bad file: refused, naming its field, nothing imported.
        Dialogs.OpenAnswers = {{QString::fromStdString(bad)}};
        Manager.ImportClick();
        ASSERT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_TRUE(Dialogs.Messages[0].Text.contains("choices.size")) << Dialogs.Messages[0].Text.toStdString();
        EXPECT_EQ(Manager.List()->count(), 2);
        Select(Manager, "Again");
        Dialogs.ConfirmAnswers = {true};
        Manager.DeleteClick();
    });
    ASSERT_TRUE(fs::exists(exported));
    EXPECT_EQ(ReadPresetFile(exported).Name, "Renamed");
    std::vector<std::string> names;
    for (const TPreset &preset : TPresetStore().List())
        names.push_back(preset.Name);
    EXPECT_EQ(names, std::vector<std::string>{"Renamed"});
    // The profile list follows.
    EXPECT_EQ(format->findText("First"), -1);
    EXPECT_GE(format->findText("Renamed"), 0);
}

} // namespace
} // namespace gui_tests
