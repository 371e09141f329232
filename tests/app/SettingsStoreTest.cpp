// The stored settings: the newer values beside the seven are read after them, leniently,
// and survive the rewrite that a failed read of the seven causes.
#include <gtest/gtest.h>

#include <QSettings>

#include "ChoiceList.h"
#include "ProfileChoices.h"
#include "Settings.h"
#include "TestSupport.h"

namespace {

// Owns the variables a TSettingsState is built over; the tests load into the state and then read
// these fields, and a field changed after loading is what SaveSettings writes, so the state
// reaches these very fields.
struct TStateValues {
    TProfileChoices Choices;
    std::string OutputFolder;
    bool Overwrite = false;
    // The starting values are what a refused newer value leaves in place: a "Volume" of "loud"
    // keeps VolumePosition at 5, and a SimultaneousConversions of 40 keeps Simultaneous at 0.
    int DropDownItems = 26;
    int Simultaneous = 0;
    int VolumePosition = 5;
    std::string OpenFolder;
    std::string Geometry;
    int WhenDone = 0;

    TSettingsState State()
    {
        // The braced list follows TSettingsState's order, with the choice lists taken from
        // Choices; a member moved there must move here too.
        return {OutputFolder,          Choices.ComboOutputFormat, Overwrite,      DropDownItems,
                Choices.ComboLetterBox, Choices.ComboVideoQuality, Choices.ComboAudioQuality,
                Simultaneous,          VolumePosition,            Choices.ComboAspectRatio, OpenFolder, Geometry,
                WhenDone};
    }
};

class SettingsStore : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder =
            testing_support::ScratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        // Each test name gets its own INI file in its own scratch folder, so the keys one test
        // stores are kept apart from another's.
        Store = std::make_unique<QSettings>(QString::fromStdString(folder + "/settings.ini"), QSettings::IniFormat);
    }
    void StoreTheSeven()
    {
        // Paired with SettingNames by position; the tests read "/out" back as OutputFolder and 30
        // as DropDownItems.
        const QVariantList values{"/out", 8, 1, 30, 1, 0, 4};
        for (std::size_t index = 0; index < SettingNames.size(); ++index)
            Store->setValue(QString::fromUtf8(SettingNames[index].data(), SettingNames[index].size()),
                            values[static_cast<int>(index)]);
    }
    std::unique_ptr<QSettings> Store;
};

TEST_F(SettingsStore, NewerValuesAreRestoredAndWritten)
{
    StoreTheSeven();
    Store->setValue("SimultaneousConversions", 3);
    Store->setValue("Volume", 9);
    Store->setValue("AspectRatio", 2);
    Store->setValue("OpenFolder", "/videos");
    Store->setValue("WindowGeometry", QByteArray("\x01\x02geometry", 10));
    Store->setValue("WhenDone", 3);
    TStateValues values;
    TSettingsState state = values.State();
    EXPECT_TRUE(LoadSettings(*Store, state));
    EXPECT_EQ(values.OutputFolder, "/out");
    EXPECT_EQ(values.Simultaneous, 3);
    EXPECT_EQ(values.VolumePosition, 9);
    EXPECT_EQ(values.Choices.ComboAspectRatio.ItemIndex, 2);
    EXPECT_EQ(values.OpenFolder, "/videos");
    EXPECT_EQ(values.Geometry, std::string("\x01\x02geometry", 10));
    EXPECT_EQ(values.WhenDone, static_cast<int>(TWhenDone::PowerOff));

    values.Simultaneous = 16;
    SaveSettings(*Store, state);
    EXPECT_EQ(Store->value("SimultaneousConversions").toInt(), 16);
    // Thirteen keys: the seven older ones and the six newer ones this test stored, all written
    // back.
    EXPECT_EQ(Store->allKeys().size(), 13);
}

TEST_F(SettingsStore, OlderSettingsKeepWorkingAndOddNewerValuesAreIgnored)
{
    StoreTheSeven();
    Store->setValue("SimultaneousConversions", 40);
    Store->setValue("Volume", "loud");
    Store->setValue("AspectRatio", 7);
    TStateValues values;
    TSettingsState state = values.State();
    // Newer values missing or out of range are no failed read: nothing is rewritten.
    EXPECT_TRUE(LoadSettings(*Store, state));
    EXPECT_EQ(values.DropDownItems, 30);
    EXPECT_EQ(values.Simultaneous, 0);
    EXPECT_EQ(values.VolumePosition, 5);
    EXPECT_EQ(values.Choices.ComboAspectRatio.ItemIndex, 0);
    // 40 is refused as a count, yet the stored value stays because the read did not fail.
    EXPECT_EQ(Store->value("SimultaneousConversions").toInt(), 40);
    EXPECT_FALSE(Store->contains("OpenFolder"));
}

TEST_F(SettingsStore, ARewriteAfterAFailedReadKeepsTheNewerValues)
{
    Store->setValue("ComboOutputFormat", 8);   // "Overwrite" and the rest are missing
    Store->setValue("Volume", 2);
    Store->setValue("AspectRatio", 1);
    TStateValues values;
    TSettingsState state = values.State();
    // Overwrite is missing, so the read fails and the settings are rewritten: all thirteen keys
    // are present, the newer Volume 2 and AspectRatio 1 read before the rewrite survive it, and
    // Overwrite is written from its starting false as 0.
    EXPECT_FALSE(LoadSettings(*Store, state));
    EXPECT_EQ(Store->allKeys().size(), 13);
    EXPECT_EQ(Store->value("Volume").toInt(), 2);
    EXPECT_EQ(Store->value("AspectRatio").toInt(), 1);
    EXPECT_EQ(Store->value("Overwrite").toInt(), 0);
}

TEST(ChoiceTexts, ACorrectedItemIsStillFoundByItsFormerText)
{
    TProfileChoices choices;
    EXPECT_EQ(choices.ComboAspectRatio.Items[1], "4:3 (Standard)");
    // The text without its closing parenthesis still selects item 1, while the same shortening of
    // the 16:9 item selects nothing.
    EXPECT_TRUE(choices.ComboAspectRatio.SelectText("4:3 (Standard"));
    EXPECT_EQ(choices.ComboAspectRatio.ItemIndex, 1);
    EXPECT_TRUE(choices.ComboAspectRatio.SelectText("16:9 (Wide Screen)"));
    EXPECT_FALSE(choices.ComboAspectRatio.SelectText("16:9 (Wide Screen"));
}

} // namespace
