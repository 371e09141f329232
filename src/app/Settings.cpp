#include "Settings.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <algorithm>

#include "ChoiceList.h"

namespace {

// Every value but the folder is stored as an integer, the overwrite box as 0 or 1.
struct TStoredValue {
    bool IsText;
    void (*Apply)(TSettingsState &State, int Value);
    int (*Current)(const TSettingsState &State);
};

void ApplyFormat(TSettingsState &State, int Value)
{
    // An index past the drop-down's end would leave the program without a profile:
    // such a value is not applied.
    if (Value >= 0 && Value < State.OutputFormat.Count())
        State.OutputFormat.SetItemIndex(Value);
}

void ApplyIndex(TChoiceList &List, int Value)
{
    if (Value >= 0)
        List.SetItemIndex(Value);
}

constexpr TStoredValue StoredValues[] = {
    {true, nullptr, nullptr},
    {false, ApplyFormat, [](const TSettingsState &S) { return S.OutputFormat.ItemIndex; }},
    {false, [](TSettingsState &S, int V) { S.Overwrite = V != 0; },
     [](const TSettingsState &S) { return S.Overwrite ? 1 : 0; }},
    {false,
     [](TSettingsState &S, int V) {
         if (V >= 0)
             S.DropDownItems = std::clamp(V, MinDropDownItems, MaxDropDownItems);
     },
     [](const TSettingsState &S) { return S.DropDownItems; }},
    {false, [](TSettingsState &S, int V) { ApplyIndex(S.LetterBox, V); },
     [](const TSettingsState &S) { return S.LetterBox.ItemIndex; }},
    {false, [](TSettingsState &S, int V) { ApplyIndex(S.VideoQuality, V); },
     [](const TSettingsState &S) { return S.VideoQuality.ItemIndex; }},
    {false, [](TSettingsState &S, int V) { ApplyIndex(S.AudioQuality, V); },
     [](const TSettingsState &S) { return S.AudioQuality.ItemIndex; }},
};
static_assert(std::size(StoredValues) == SettingNames.size());

QString Key(std::size_t Index)
{
    const std::string_view name = SettingNames[Index];
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

bool ReadInteger(QSettings &Store, const QString &Name, int &Value)
{
    const QVariant stored = Store.value(Name);
    bool ok = false;
    Value = stored.isValid() ? stored.toInt(&ok) : 0;
    return ok;
}

} // namespace

std::unique_ptr<QSettings> OpenSettings()
{
    auto text = [](std::string_view Text) {
        return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
    };
    return std::make_unique<QSettings>(text(SettingsOrganization), text(SettingsApplication));
}

bool LoadSettings(QSettings &Store, TSettingsState &State)
{
    for (std::size_t index = 0; index < SettingNames.size(); ++index) {
        const TStoredValue &stored = StoredValues[index];
        if (stored.IsText) {
            // A missing text reads as empty, which is not a failure.
            State.OutputFolder = Store.value(Key(index)).toString().toStdString();
            continue;
        }
        int value = 0;
        if (!ReadInteger(Store, Key(index), value)) {
            SaveSettings(Store, State);
            return false;
        }
        stored.Apply(State, value);
    }
    return true;
}

void SaveSettings(QSettings &Store, const TSettingsState &State)
{
    for (std::size_t index = 0; index < SettingNames.size(); ++index) {
        const TStoredValue &stored = StoredValues[index];
        if (stored.IsText)
            Store.setValue(Key(index), QString::fromStdString(State.OutputFolder));
        else
            Store.setValue(Key(index), stored.Current(State));
    }
    Store.sync();
}
