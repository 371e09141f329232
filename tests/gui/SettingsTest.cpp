// The remembered values: the seven of old and the newer ones beside them, written on the
// first run, restored on the next, and the rules for stored values that are missing or
// out of range.
#include "GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <filesystem>

#include "AdditionalOptions.h"

namespace gui_tests {
namespace {

// Pick as a free function, so helpers outside the fixture such as PickPanel can use it. A failed
// ASSERT returns from this function only, so the caller goes on.
void WindowTest_Pick(QComboBox *Combo, const char *Text)
{
    ASSERT_NE(Combo, nullptr);
    // The match is exact and case-sensitive, so a profile text cannot match another entry that
    // merely contains it.
    const int index = Combo->findText(Text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << Text;
    Combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so the signal is emitted to make the pick look like
    // a user's choice.
    emit Combo->activated(index);
}

// A snapshot of every key in the store. QVariantMap is ordered, so its keys() come back sorted.
QVariantMap Values(QSettings &Store)
{
    QVariantMap values;
    for (const QString &key : Store.allKeys())
        values[key] = Store.value(key);
    return values;
}

const QStringList NewerKeys{"SimultaneousConversions", "Volume", "AspectRatio", "OpenFolder", "WindowGeometry"};
// The 12 values written on the first run plus WindowGeometry: the number of keys a fully written
// store holds.
constexpr int AllValues = 13;

// Opening once on an empty store must write exactly these keys and WindowGeometry, and nothing
// more.
TEST_F(WindowTest, FirstRunWritesTheDefaults)
{
    auto window = OpenWindow();
    auto store = Store();
    // The first run starts with "MP4 - H.264 Video (*.mp4)", item 48.
    const QVariantMap expected{{"Output Folder", ""},      {"ComboOutputFormat", 48}, {"Overwrite", 0},
                               {"DropDownItems", 26},      {"LetterBox", 0},          {"VideoQuality", 2},
                               {"AudioQuality", 2},        {"SimultaneousConversions", 0}, {"Volume", 5},
                               {"AspectRatio", 0},         {"OpenFolder", ""},        {"WhenDone", 0}};
    const QVariantMap stored = Values(*store);
    QStringList keys = expected.keys();
    keys << "WindowGeometry";
    // Sorted to match stored.keys(), because the comparison below depends on the order.
    keys.sort();
    ASSERT_EQ(stored.keys(), keys);
    for (const QString &key : expected.keys())
        EXPECT_EQ(stored[key].toString(), expected[key].toString()) << key.toStdString();
}

// Both ways out must save the settings: the Exit action, and the application quitting while the
// window is still open.
TEST_F(WindowTest, EveryWayOutKeepsTheSettings)
{
    {
        auto window = OpenWindow();
        Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "MP4 - MPEG4 Video (*.mp4)");
        window->findChild<QAction *>("Exit1")->trigger();
        EXPECT_FALSE(window->isVisible());
    }
    // Index 8 is the MPEG4 profile picked above, which the older-file test also expects.
    EXPECT_EQ(Store()->value("ComboOutputFormat").toInt(), 8);
    auto window = OpenWindow();
    EXPECT_EQ(window->Choices().ComboOutputFormat.Text(), "MP4 - MPEG4 Video (*.mp4)");
    Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "FLV - Flash Flv Video (*.flv)");
    // The application quitting without the window being closed first (the last step of
    // this test: nothing may run after it).
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    // The value saved at quit is the profile shown at that moment, FLV here.
    EXPECT_EQ(Store()->value("ComboOutputFormat").toInt(), window->Choices().ComboOutputFormat.ItemIndex);
}

// The panel's choices as the user made them for one profile.
struct TPanelCase {
    // These are the texts exactly as the combo boxes show them, matched exactly by
    // WindowTest_Pick.
    const char *Profile;
    const char *VideoQuality, *Size, *FrameRate, *AudioQuality, *Channels;
};

// Three profiles with different choices in every box. Two of them share the .mp4 extension, so the
// choices must be kept per profile and not per extension.
const TPanelCase PanelCases[] = {
    {"MP4 - H.264 Video (*.mp4)", "Higher", "720p", "30 fps", "Lower", "Mono"},
    {"WebM - VP9 Video (*.webm)", "Lowest", "480p", "25 fps", "Highest", "5.1"},
    {"MP4 - MPEG4 Video (*.mp4)", "Highest", "640 x 480", "29.97 fps", "Lowest", "Mono"},
};

// With Profile false, only the panel changes, for the profile already shown. The profile is picked
// first because picking it brings back that profile's own panel choices.
void PickPanel(TMainWindow &Window, const TPanelCase &Case, bool Profile = true)
{
    auto combo = [&](const char *Name) { return Window.findChild<QComboBox *>(Name); };
    if (Profile)
        WindowTest_Pick(combo("ComboOutputFormat"), Case.Profile);
    WindowTest_Pick(combo("ComboVideoQuality"), Case.VideoQuality);
    WindowTest_Pick(combo("ComboVideoSize"), Case.Size);
    WindowTest_Pick(combo("ComboVideoFramerate"), Case.FrameRate);
    WindowTest_Pick(combo("ComboAudioQuality"), Case.AudioQuality);
    WindowTest_Pick(combo("ComboAudioChannels"), Case.Channels);
}

void ExpectPanel(TMainWindow &Window, const TPanelCase &Case)
{
    SCOPED_TRACE(Case.Profile);
    auto shown = [&](const char *Name) { return Window.findChild<QComboBox *>(Name)->currentText().toStdString(); };
    EXPECT_EQ(shown("ComboOutputFormat"), Case.Profile);
    EXPECT_EQ(shown("ComboVideoQuality"), Case.VideoQuality);
    EXPECT_EQ(shown("ComboVideoSize"), Case.Size);
    EXPECT_EQ(shown("ComboVideoFramerate"), Case.FrameRate);
    EXPECT_EQ(shown("ComboAudioQuality"), Case.AudioQuality);
    EXPECT_EQ(shown("ComboAudioChannels"), Case.Channels);
}

// Each profile's choices must survive both switching between profiles and a restart. The log
// pane's visibility is saved along with them.
TEST_F(WindowTest, EachProfileKeepsItsOwnPanelChoicesAcrossSessions)
{
    {
        auto window = OpenWindow();
        for (const TPanelCase &entry : PanelCases)
            PickPanel(*window, entry);
        // Back to each profile: its own choices come back.
        for (const TPanelCase &entry : PanelCases) {
            Pick(Control<QComboBox>(*window, "ComboOutputFormat"), entry.Profile);
            ExpectPanel(*window, entry);
        }
        // The log is shown and WebM is picked last, so these are what the next session must
        // restore.
        window->findChild<QAction *>("ActivityLog1")->setChecked(true);
        Pick(Control<QComboBox>(*window, "ComboOutputFormat"), PanelCases[1].Profile);
        EXPECT_TRUE(window->close());
    }
    auto window = OpenWindow();
    ExpectPanel(*window, PanelCases[1]);
    EXPECT_TRUE(Control<QWidget>(*window, "LogView")->isVisible()) << "the log pane was shown when the window closed";
    for (const TPanelCase &entry : PanelCases) {
        Pick(Control<QComboBox>(*window, "ComboOutputFormat"), entry.Profile);
        ExpectPanel(*window, entry);
    }
}

// The file holds only the seven old values plus Volume. The levels and the volume are taken as
// stored, and with no entry for the log pane, the pane stays hidden.
TEST_F(WindowTest, AnOlderSettingsFileKeepsItsQualityLevelsAndVolume)
{
    {
        auto store = Store();
        const QVariantMap older{{"Output Folder", ""}, {"ComboOutputFormat", 8}, {"Overwrite", 0},
                                {"DropDownItems", 26}, {"LetterBox", 0},         {"VideoQuality", 0},
                                {"AudioQuality", 4},   {"Volume", 7}};
        for (const QString &key : older.keys())
            store->setValue(key, older[key]);
        store->sync();
    }
    auto window = OpenWindow();
    EXPECT_EQ(Control<QComboBox>(*window, "ComboOutputFormat")->currentText(), "MP4 - MPEG4 Video (*.mp4)");
    // The stored VideoQuality 0 shows as Highest, and AudioQuality 4 as Lowest.
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoQuality")->currentText(), "Highest");
    EXPECT_EQ(Control<QComboBox>(*window, "ComboAudioQuality")->currentText(), "Lowest");
    EXPECT_EQ(Control<QSlider>(*window, "TrackBar1")->value(), 7);
    EXPECT_FALSE(Control<QWidget>(*window, "LogView")->isVisible());
}

// Moving the slider changes this session's OutputVolume at once, but the value is stored only
// through Set Volume As Default. Moves made after that are not saved.
TEST_F(WindowTest, AOneOffVolumeIsNotCarriedIntoTheNextSessionUnlessSetAsDefault)
{
    {
        auto window = OpenWindow();
        const int32_t defaultVolume = window->QueueSettings().OutputVolume;
        Control<QSlider>(*window, "TrackBar1")->setValue(7);
        EXPECT_NE(window->QueueSettings().OutputVolume, defaultVolume) << "this session converts at the volume shown";
        EXPECT_TRUE(window->close());
    }
    {
        auto window = OpenWindow();
        EXPECT_EQ(Control<QSlider>(*window, "TrackBar1")->value(), DefaultVolumePosition);
        Control<QSlider>(*window, "TrackBar1")->setValue(3);
        // The slider's own menu offers the same item as the Options menu.
        QAction *setDefault = window->findChild<QAction *>("SetVolumeAsDefault1");
        EXPECT_TRUE(Control<QSlider>(*window, "TrackBar1")->actions().contains(setDefault));
        setDefault->trigger();
        // Setting the default is confirmed in StatusPanel0's text.
        EXPECT_TRUE(Control<QWidget>(*window, "StatusPanel0")->property("text").toString().contains("default"));
        Control<QSlider>(*window, "TrackBar1")->setValue(9);
        EXPECT_TRUE(window->close());
    }
    auto window = OpenWindow();
    // The slider shows 3, the value set as default, not the 9 it was moved to afterwards.
    EXPECT_EQ(Control<QSlider>(*window, "TrackBar1")->value(), 3);
}

TEST_F(WindowTest, SecondRunRestoresWhatTheFirstLeft)
{
    const std::string output = Folder + "/out";
    std::filesystem::create_directories(output);
    {
        auto window = OpenWindow();
        Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "MP4 - MPEG4 Video (*.mp4)");
        Pick(Control<QComboBox>(*window, "ComboVideoQuality"), "Highest");
        Pick(Control<QComboBox>(*window, "ComboAudioQuality"), "Lowest");
        window->OptionsDialog()->CheckBoxOverWrite()->setChecked(true);
        // SpinEdit1 holds the drop-down row count. Its 40 reappears as the profile box's
        // maxVisibleItems after the restart.
        window->OptionsDialog()->SpinEdit1()->setValue(40);
        PickIndex(window->OptionsDialog()->ComboLetterBox(), 1);
        PickIndex(window->OptionsDialog()->ComboAspectRatio(), 2);
        PickIndex(window->OptionsDialog()->ComboSimultaneous(), 3);
        Control<QSlider>(*window, "TrackBar1")->setValue(8);
        // The volume is kept when the user says it is the default (not as a one-off).
        window->findChild<QAction *>("SetVolumeAsDefault1")->trigger();
        window->resize(900, 640);
        ChooseFolder(*window, output);
        EXPECT_TRUE(window->close());
    }
    auto window = OpenWindow();
    EXPECT_EQ(Control<QComboBox>(*window, "ComboOutputFormat")->currentText(), "MP4 - MPEG4 Video (*.mp4)");
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoQuality")->currentText(), "Highest");
    EXPECT_EQ(Control<QComboBox>(*window, "ComboAudioQuality")->currentText(), "Lowest");
    EXPECT_TRUE(window->OptionsDialog()->CheckBoxOverWrite()->isChecked());
    EXPECT_TRUE(window->QueueSettings().Overwrite);
    EXPECT_EQ(window->OptionsDialog()->SpinEdit1()->value(), 40);
    EXPECT_EQ(Control<QComboBox>(*window, "ComboOutputFormat")->maxVisibleItems(), 40);
    EXPECT_EQ(Control<QComboBox>(*window, "ComboLetterBox")->currentIndex(), 1);
    EXPECT_EQ(window->OptionsDialog()->ComboLetterBox()->currentIndex(), 1);
    EXPECT_EQ(Control<QLineEdit>(*window, "EditOutputFolder")->text().toStdString(), output);
    // The newer values: volume, aspect, simultaneous conversions and the window's size.
    EXPECT_EQ(Control<QSlider>(*window, "TrackBar1")->value(), 8);
    // Slider position 8, set as default, comes back as an OutputVolume of 400 in the queue
    // settings.
    EXPECT_EQ(window->QueueSettings().OutputVolume, 400);
    EXPECT_EQ(window->Choices().ComboAspectRatio.ItemIndex, 2);
    EXPECT_EQ(window->OptionsDialog()->ComboAspectRatio()->currentIndex(), 2);
    EXPECT_EQ(window->SimultaneousSetting(), 3);
    EXPECT_EQ(window->OptionsDialog()->ComboSimultaneous()->currentText(), "3");
    EXPECT_EQ(window->size(), QSize(900, 640));
    // The restored profile filled the lists and the restored levels picked its rates.
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoCodec")->count(), 3);
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoBitrate")->currentText(), "2500 Kbps");
    EXPECT_EQ(Control<QComboBox>(*window, "ComboAudioBitrate")->currentText(), "64 Kbps");
}

// One stored state and what the window must make of it: the profile index, the row count and the
// Overwrite flag it ends with.
struct TStoredCase {
    const char *Name;
    QVariantMap Stored;
    int Profile;
    int DropDownItems;
    bool Overwrite;
    bool Rewritten;   // every value exists afterwards, from the state at the failed read
};

// Lets gtest print a case by its Name instead of as a byte dump of the struct.
void PrintTo(const TStoredCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class StoredValuesTest : public WindowTest, public ::testing::WithParamInterface<TStoredCase> {};

TEST_P(StoredValuesTest, AreAppliedByTheirRules)
{
    const TStoredCase &sample = GetParam();
    {
        // The store is scoped so that it is destroyed, and QSettings writes out its changes,
        // before the window reads them.
        auto store = Store();
        for (const QString &key : sample.Stored.keys())
            store->setValue(key, sample.Stored[key]);
    }
    auto window = OpenWindow();
    EXPECT_EQ(window->Choices().ComboOutputFormat.ItemIndex, sample.Profile);
    EXPECT_EQ(window->OptionsDialog()->SpinEdit1()->value(), sample.DropDownItems);
    EXPECT_EQ(window->QueueSettings().Overwrite, sample.Overwrite);
    auto store = Store();
    // Rewritten cases must end with all 13 values. The others must leave exactly the keys they
    // wrote, so the window wrote nothing back when it opened.
    EXPECT_EQ(store->allKeys().size(), sample.Rewritten ? AllValues : sample.Stored.size());
    if (sample.Rewritten) {
        EXPECT_EQ(store->value("ComboOutputFormat").toInt(), sample.Profile);
    }
}

// The seven old values with Changes laid over them. For example, Complete({{"DropDownItems",
// 100}}) keeps six defaults and sets that one key to 100.
QVariantMap Complete(QVariantMap Changes)
{
    QVariantMap values{{"Output Folder", ""}, {"ComboOutputFormat", 0}, {"Overwrite", 0}, {"DropDownItems", 26},
                       {"LetterBox", 0},      {"VideoQuality", 2},      {"AudioQuality", 2}};
    for (const QString &key : Changes.keys())
        values[key] = Changes[key];
    return values;
}

// The cases cover four groups. DropDownItems is clamped into 26..47, and a profile index below 0
// or past the list falls back to 48. A present-day index 58 is kept, and Overwrite is read back.
// Two failed reads, a missing key and text where a number belongs, rewrite the whole store from
// the state reached.
INSTANTIATE_TEST_SUITE_P(
    Settings, StoredValuesTest,
    ::testing::Values(
        TStoredCase{"ManyRowsClampTo47", Complete({{"DropDownItems", 100}}), 0, 47, false, false},
        TStoredCase{"FewRowsClampTo26", Complete({{"DropDownItems", 10}}), 0, 26, false, false},
        TStoredCase{"NegativeProfileKeepsTheFirstRunProfile", Complete({{"ComboOutputFormat", -3}}), 48, 26, false,
                    false},
        TStoredCase{"ProfilePastTheEndIsIgnored", Complete({{"ComboOutputFormat", 99}}), 48, 26, false, false},
        TStoredCase{"ProfileOfTodaysFormatsRestored", Complete({{"ComboOutputFormat", 58}}), 58, 26, false, false},
        TStoredCase{"OverwriteRestored", Complete({{"Overwrite", 1}, {"ComboOutputFormat", 8}}), 8, 26, true, false},
        TStoredCase{"MissingOverwriteRewritesFromTheState", QVariantMap{{"ComboOutputFormat", 8}}, 8, 26, false, true},
        TStoredCase{"TextWhereANumberBelongsIsAFailedRead",
                    QVariantMap{{"ComboOutputFormat", 3}, {"Overwrite", "yes"}}, 3, 26, false, true}),
    [](const ::testing::TestParamInfo<TStoredCase> &Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace gui_tests
