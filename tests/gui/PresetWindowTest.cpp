// The user's presets in the window: saved from the panel into the store quillon-cli
// reads, listed in the profile list under their own heading and chosen back there, a
// name in use offered to replace, and the manager's rename, delete, import and export
// (a bad file refused whole, its message naming the field).
#include "GuiTestSupport.h"

#include <QAction>
#include <QListWidget>
#include <QProcess>
#include <QToolButton>
#include <QPushButton>
#include <QStandardItemModel>

#include <filesystem>
#include <fstream>

#include "MediaFixtures.h"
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

// Runs quillon-cli with its settings (and so its presets) in Home; its exit status.
int RunCliAt(const std::string &Home, const QStringList &Arguments)
{
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(Home));
    cli.setProcessEnvironment(environment);
    cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(QString(QUILLON_BIN_DIR) + "/quillon-cli", Arguments);
    if (!cli.waitForFinished(120000)) {
        ADD_FAILURE() << "quillon-cli did not run to its end: " << cli.errorString().toStdString();
        return -1;
    }
    const QString said = QString::fromLocal8Bit(cli.readAll());
    if (cli.exitCode() != 0)
        ADD_FAILURE() << said.toStdString();
    return cli.exitCode();
}

// A preset exported from the window, imported by quillon-cli on another account, converts
// the same file the same way: the same codecs, picture size, pictures and sound.
TEST_F(PresetWindowTest, AnExportedPresetConvertsTheSameThroughTheCommandLine)
{
    auto window = OpenWindow();
    const std::string byWindow = Folder + "/window", byCli = Folder + "/cli";
    fs::create_directories(byWindow);
    fs::create_directories(byCli);
    ChooseFolder(*window, byWindow);
    auto *format = Control<QComboBox>(*window, "ComboOutputFormat");
    Pick(format, H264);
    auto *size = Control<QComboBox>(*window, "ComboVideoSize");
    Pick(size, size->itemText(2));
    auto *quality = Control<QComboBox>(*window, "ComboVideoQuality");
    Pick(quality, quality->itemText(0));
    SavePreset(*window, "Phone clips");
    const std::string exported = Folder + "/phone.json";
    InManager(*window, [&](TPresetManager &Manager) {
        Select(Manager, "Phone clips");
        Dialogs.SaveAnswers = {QString::fromStdString(exported)};
        Manager.ExportClick();
    });
    ASSERT_TRUE(fs::exists(exported));

    Pick(format, "Phone clips");
    const std::string source = Clip("clip.avi", 2);
    AddFiles(*window, {QString::fromStdString(source)});
    ASSERT_TRUE(WaitUntil([&] { return window->RowCount() == 1 && !window->AddingFiles(); }));
    Control<QToolButton>(*window, "ButtonConvert")->click();
    ASSERT_TRUE(WaitUntil([&] { return Ended("All Conversions Completed") > 0; }));
    const std::string windowOutput = window->Row(0).OutputFile;

    const std::string elsewhere = Folder + "/elsewhere";
    ASSERT_EQ(RunCliAt(elsewhere, {"--import-preset", QString::fromStdString(exported)}), 0);
    ASSERT_EQ(RunCliAt(elsewhere, {"--preset", "Phone clips", "-o", QString::fromStdString(byCli),
                                   QString::fromStdString(source)}),
              0);
    const std::string cliOutput = byCli + "/" + fs::path(windowOutput).filename().string();

    const testing_support::MediaFacts fromWindow = testing_support::InspectMedia(windowOutput);
    const testing_support::MediaFacts fromCli = testing_support::InspectMedia(cliOutput);
    ASSERT_TRUE(fromWindow.Opened) << fromWindow.Error;
    ASSERT_TRUE(fromCli.Opened) << fromCli.Error;
    for (const char *kind : {"video", "audio"}) {
        SCOPED_TRACE(kind);
        const testing_support::StreamFacts *a = fromWindow.Find(kind);
        const testing_support::StreamFacts *b = fromCli.Find(kind);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->Codec, b->Codec);
        EXPECT_EQ(a->Width, b->Width);
        EXPECT_EQ(a->Height, b->Height);
        EXPECT_EQ(a->SampleRate, b->SampleRate);
        EXPECT_EQ(a->Channels, b->Channels);
        EXPECT_EQ(a->DecodedUnits, b->DecodedUnits);
    }
    // The same quality: files of about one size (the codecs' threads may differ).
    const double windowBytes = static_cast<double>(fs::file_size(windowOutput));
    EXPECT_NEAR(static_cast<double>(fs::file_size(cliOutput)), windowBytes, 0.1 * windowBytes);
}

} // namespace
} // namespace gui_tests
