// The seven remembered values: written on the first run, restored on the next, and the
// rules for stored values that are missing or out of range.
#include "GuiTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include <filesystem>

#include "AdditionalOptions.h"

namespace gui_tests {
namespace {

QVariantMap Values(QSettings &Store)
{
    QVariantMap values;
    for (const QString &key : Store.allKeys())
        values[key] = Store.value(key);
    return values;
}

TEST_F(WindowTest, FirstRunWritesTheSevenDefaults)
{
    auto window = OpenWindow();
    auto store = Store();
    // The first run starts with "MP4 - H.264 Video (*.mp4)", item 48.
    const QVariantMap expected{{"Output Folder", ""}, {"ComboOutputFormat", 48}, {"Overwrite", 0},
                               {"DropDownItems", 26}, {"LetterBox", 0},        {"VideoQuality", 2},
                               {"AudioQuality", 2}};
    const QVariantMap stored = Values(*store);
    ASSERT_EQ(stored.keys(), expected.keys());
    for (const QString &key : expected.keys())
        EXPECT_EQ(stored[key].toString(), expected[key].toString()) << key.toStdString();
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
        window->OptionsDialog()->SpinEdit1()->setValue(40);
        PickIndex(window->OptionsDialog()->ComboLetterBox(), 1);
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
    // The restored profile filled the lists and the restored levels picked its rates.
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoCodec")->count(), 3);
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoBitrate")->currentText(), "2500 Kbps");
    EXPECT_EQ(Control<QComboBox>(*window, "ComboAudioBitrate")->currentText(), "64 Kbps");
}

struct TStoredCase {
    const char *Name;
    QVariantMap Stored;
    int Profile;
    int DropDownItems;
    bool Overwrite;
    bool Rewritten;   // every value exists afterwards, from the state at the failed read
};

void PrintTo(const TStoredCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class StoredValuesTest : public WindowTest, public ::testing::WithParamInterface<TStoredCase> {};

TEST_P(StoredValuesTest, AreAppliedByTheirRules)
{
    const TStoredCase &sample = GetParam();
    {
        auto store = Store();
        for (const QString &key : sample.Stored.keys())
            store->setValue(key, sample.Stored[key]);
    }
    auto window = OpenWindow();
    EXPECT_EQ(window->Choices().ComboOutputFormat.ItemIndex, sample.Profile);
    EXPECT_EQ(window->OptionsDialog()->SpinEdit1()->value(), sample.DropDownItems);
    EXPECT_EQ(window->QueueSettings().Overwrite, sample.Overwrite);
    auto store = Store();
    EXPECT_EQ(store->allKeys().size(), sample.Rewritten ? 7 : sample.Stored.size());
    if (sample.Rewritten) {
        EXPECT_EQ(store->value("ComboOutputFormat").toInt(), sample.Profile);
    }
}

QVariantMap Complete(QVariantMap Changes)
{
    QVariantMap values{{"Output Folder", ""}, {"ComboOutputFormat", 0}, {"Overwrite", 0}, {"DropDownItems", 26},
                       {"LetterBox", 0},      {"VideoQuality", 2},      {"AudioQuality", 2}};
    for (const QString &key : Changes.keys())
        values[key] = Changes[key];
    return values;
}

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
