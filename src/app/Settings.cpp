/*
 * Reads and writes the remembered choices through QSettings, driven by two tables kept in step
 * with the name arrays: StoredValues for the original seven and NewerValues for the later ones.
 * Entries hold function pointers that apply a read integer or give the current value, or mark a
 * text or byte value written straight into a state string. LoadSettings reads the seven, then the
 * newer ones, and rewrites everything when the seven were incomplete.
 */
#include "Settings.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <algorithm>

#include "ChoiceList.h"
#include "EncodingOptions.h"
#include "Simultaneous.h"
#include "QtText.h"

namespace {

// Every value but the folder is stored as an integer, the overwrite box as 0 or 1.
struct TStoredValue {
    // The output folder's entry is the only text one; its function pointers are null, and the
    // loops handle it directly.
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

// Only negative indexes are turned away here, unlike ApplyFormat.
void ApplyIndex(TChoiceList &List, int Value)
{
    if (Value >= 0)
        List.SetItemIndex(Value);
}

// Index i here belongs to SettingNames[i]: the folder, the format, the overwrite box, the
// drop-down rows and the three quality lists.
constexpr TStoredValue StoredValues[] = {
    {true, nullptr, nullptr},
    {false, ApplyFormat, [](const TSettingsState &S) { return S.OutputFormat.ItemIndex; }},
    {false, [](TSettingsState &S, int V) { S.Overwrite = V != 0; },
     [](const TSettingsState &S) { return S.Overwrite ? 1 : 0; }},
    {false,
     [](TSettingsState &S, int V) {
         // A negative value is ignored; any other is clamped, so 100 gives 47 and 10 gives 26.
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
// Adding a name without its entry, or the reverse, stops the build.
static_assert(std::size(StoredValues) == SettingNames.size());

// The newer values: each one is applied only when it is there and makes sense.
enum class TValueKind { Integer, Text, Bytes };
struct TNewerValue {
    TValueKind Kind;
    bool (*ApplyInteger)(TSettingsState &State, int Value);
    QVariant (*Current)(const TSettingsState &State);
    // Only text and byte entries have it; it returns the state's own string, so LoadNewer assigns
    // straight into it.
    std::string &(*TextOf)(TSettingsState &State);
};

// Sets Target only when Low <= Value <= High; otherwise it returns false and leaves Target as it
// was.
bool ApplyInRange(int &Target, int Value, int Low, int High)
{
    if (Value < Low || Value > High)
        return false;
    Target = Value;
    return true;
}

constexpr TNewerValue NewerValues[] = {
    {TValueKind::Integer,
     [](TSettingsState &S, int V) { return ApplyInRange(S.Simultaneous, V, AutoSimultaneous, MaxSimultaneous); },
     [](const TSettingsState &S) { return QVariant(S.Simultaneous); }, nullptr},
    {TValueKind::Integer,
     [](TSettingsState &S, int V) { return ApplyInRange(S.VolumePosition, V, 0, VolumePositionCount - 1); },
     [](const TSettingsState &S) { return QVariant(S.VolumePosition); }, nullptr},
    {TValueKind::Integer,
     [](TSettingsState &S, int V) {
         // The upper bound is the aspect list's own length, so an index past its items is
         // rejected.
         if (V < 0 || V >= S.AspectRatio.Count())
             return false;
         S.AspectRatio.SetItemIndex(V);
         return true;
     },
     [](const TSettingsState &S) { return QVariant(S.AspectRatio.ItemIndex); }, nullptr},
    {TValueKind::Text, nullptr, [](const TSettingsState &S) { return QVariant(QStringOf(S.OpenFolder)); },
     [](TSettingsState &S) -> std::string & { return S.OpenFolder; }},
    {TValueKind::Bytes, nullptr,
     [](const TSettingsState &S) { return QVariant(QByteArray::fromStdString(S.WindowGeometry)); },
     [](TSettingsState &S) -> std::string & { return S.WindowGeometry; }},
    {TValueKind::Integer, [](TSettingsState &S, int V) { return ApplyInRange(S.WhenDone, V, 0, WhenDoneCount - 1); },
     [](const TSettingsState &S) { return QVariant(S.WhenDone); }, nullptr},
};
static_assert(std::size(NewerValues) == NewerSettingNames.size());

// Only for SettingNames; the newer names are converted where they are used.
QString Key(std::size_t Index)
{
    return QStringOf(SettingNames[Index]);
}

bool ReadInteger(QSettings &Store, const QString &Name, int &Value)
{
    const QVariant stored = Store.value(Name);
    bool ok = false;
    // A missing value and one that does not convert (a text such as "abc") both give false, and
    // the caller then ignores Value.
    Value = stored.isValid() ? stored.toInt(&ok) : 0;
    return ok;
}

} // namespace

std::unique_ptr<QSettings> OpenSettings()
{
    // The caller owns the store; where it is kept follows QSettings' defaults for this
    // organization and application.
    return std::make_unique<QSettings>(QStringOf(SettingsOrganization), QStringOf(SettingsApplication));
}

namespace {

// Reads the seven in order; false at the first failed read.
bool LoadFirstSeven(QSettings &Store, TSettingsState &State)
{
    for (std::size_t index = 0; index < SettingNames.size(); ++index) {
        const TStoredValue &stored = StoredValues[index];
        if (stored.IsText) {
            // A missing text reads as empty, which is not a failure.
            State.OutputFolder = StdStringOf(Store.value(Key(index)).toString());
            continue;
        }
        int value = 0;
        // A failed read leaves the later ones of the seven unapplied.
        if (!ReadInteger(Store, Key(index), value))
            return false;
        stored.Apply(State, value);
    }
    return true;
}

void LoadNewer(QSettings &Store, TSettingsState &State)
{
    for (std::size_t index = 0; index < NewerSettingNames.size(); ++index) {
        const TNewerValue &newer = NewerValues[index];
        const QString key = QStringOf(NewerSettingNames[index]);
        // Skipping a missing key keeps the state's current value.
        if (!Store.contains(key))
            continue;
        int value = 0;
        switch (newer.Kind) {
        case TValueKind::Integer:
            if (ReadInteger(Store, key, value))
                newer.ApplyInteger(State, value);
            break;
        case TValueKind::Text:
            newer.TextOf(State) = StdStringOf(Store.value(key).toString());
            break;
        case TValueKind::Bytes:
            // Read as bytes, not text, so the saved geometry comes back unchanged.
            newer.TextOf(State) = StdStringOf(Store.value(key).toByteArray());
            break;
        }
    }
}

} // namespace

bool LoadSettings(QSettings &Store, TSettingsState &State)
{
    const bool complete = LoadFirstSeven(Store, State);
    // Read before a rewrite, which would otherwise replace them with the current state.
    LoadNewer(Store, State);
    if (!complete)
        SaveSettings(Store, State);
    return complete;
}

void SaveSettings(QSettings &Store, const TSettingsState &State)
{
    for (std::size_t index = 0; index < SettingNames.size(); ++index) {
        const TStoredValue &stored = StoredValues[index];
        if (stored.IsText)
            Store.setValue(Key(index), QStringOf(State.OutputFolder));
        else
            Store.setValue(Key(index), stored.Current(State));
    }
    for (std::size_t index = 0; index < NewerSettingNames.size(); ++index)
        Store.setValue(QStringOf(NewerSettingNames[index]), NewerValues[index].Current(State));
    // Flushes the values to permanent storage at once.
    Store.sync();
}
