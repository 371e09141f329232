/*
 * Converts presets between panel state (TProfileChoices), JSON objects and files, and checks them
 * on the way. CapturePreset turns the panel into a TPreset, keeping only choices the profile
 * offers that do not simply follow the quality levels. PresetChoices rebuilds a panel state from a
 * preset, raising TPresetError with the field's path at the first problem. PresetObject and
 * PresetOfObject map presets to JSON and back; the latter checks only form, field types and
 * ranges. ReadPresetJson adds the choice check on top. Messages are translated under the "Presets"
 * context while field names stay as spelled in the file.
 */
#include "Presets.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <cmath>

#include "ChoiceFields.h"
#include "PresetObjects.h"
#include "ProfileChoices.h"
#include "ProfileTable.h"
#include "QtText.h"

namespace {

// The keys of a preset object, in the order they are written.
constexpr std::string_view FormatKey = "format", VersionKey = "version", NameKey = "name", ProfileKey = "profile",
                           ChoicesKey = "choices", VolumeKey = "volume", OverwriteKey = "overwrite";
// PresetOfObject refuses any top-level key outside this list, so a new field must be added here as
// well as written.
constexpr std::string_view Keys[] = {FormatKey, VersionKey, NameKey, ProfileKey, ChoicesKey, VolumeKey, OverwriteKey};

// The messages, in the user's language (the field names stay as the file spells them).
struct Presets {
    // Gives this namespace a tr() under the "Presets" translation context, used by every message
    // below.
    Q_DECLARE_TR_FUNCTIONS(Presets)
};

std::string Quoted(std::string_view Text)
{
    return "\"" + std::string(Text) + "\"";
}

QString QuotedText(std::string_view Text)
{
    return QStringOf(Quoted(Text));
}

QString ItemsText(const TChoiceField &Field)
{
    // The list's name is translated in the "ChoiceFields" context, so messages name it as the
    // panel shows it.
    return QCoreApplication::translate("ChoiceFields", std::string(Field.Items).c_str());
}

std::string ChoiceFieldName(std::string_view Key)
{
    // For the key "size" this gives "choices.size", the path used in errors about that choice.
    return std::string(ChoicesKey) + "." + std::string(Key);
}

// Whether the profile's lists let the user pick from this one: it is filled and the
// profile carries the choice out. Why not, as a message; empty when it does.
std::string NotOffered(const TheAVCodec &Profile, const TProfileChoices &Choices, const TChoiceField &Field)
{
    const QString profile = QuotedText(Profile.DisplayName);
    // A control the profile does not carry out is reported with its reason first. Otherwise a
    // disabled or empty list counts as not offered.
    if (const std::string_view why = ChoiceNotApplied(Profile, Field.Control); !why.empty())
        return StdStringOf(Presets::tr("the profile %1 offers no %2: %3")
            .arg(profile, ItemsText(Field), ChoiceNotAppliedShown(why)));
    const TChoiceList &list = Choices.*Field.List;
    if (!list.Enabled || list.Count() == 0)
        return StdStringOf(Presets::tr("the profile %1 offers no %2").arg(profile, ItemsText(Field)));
    return {};
}

void SelectChoice(TProfileChoices &Choices, const TheAVCodec &Profile, const TChoiceField &Field,
                  const std::string &Text)
{
    const std::string field = ChoiceFieldName(Field.Key);
    if (const std::string why = NotOffered(Profile, Choices, Field); !why.empty())
        throw TPresetError(field, why);
    TChoiceList &list = Choices.*Field.List;
    // SelectText fails when the text matches no item. The message then lists every item quoted and
    // comma separated, e.g. "a", "b".
    if (!list.SelectText(Text)) {
        std::string items;
        for (const std::string &item : list.Items)
            items += (items.empty() ? "" : ", ") + Quoted(item);
        throw TPresetError(field, StdStringOf(Presets::tr("%1 is not offered by the profile %2; its %3 are %4")
                                      .arg(QuotedText(Text), QuotedText(Profile.DisplayName), ItemsText(Field),
                                           QStringOf(items))));
    }
}

void SelectChoices(TProfileChoices &Choices, const TheAVCodec &Profile, const TPreset &Preset, bool QualityLevels)
{
    // An unknown key raises in either pass. PresetChoices runs the quality pass first, so that is
    // the pass that catches it.
    for (const auto &[key, text] : Preset.Choices) {
        const TChoiceField *field = FindChoiceField(key);
        if (!field)
            throw TPresetError(ChoiceFieldName(key), StdStringOf(Presets::tr("no such choice")));
        // PresetChoices calls this twice, once for the quality-level fields and once for all
        // others.
        if (field->QualityLevel == QualityLevels)
            SelectChoice(Choices, Profile, *field, text);
    }
}

const TheAVCodec &ProfileOf(const TPreset &Preset, const std::string &Prefix = std::string())
{
    // Prefix only changes the field name in the error; the lookup is by ProfileId alone.
    const TheAVCodec *profile = FindProfileById(Preset.ProfileId);
    if (!profile)
        throw TPresetError(Prefix + std::string(ProfileKey),
                           StdStringOf(Presets::tr("no profile has the id %1 (quillon-cli --list-profiles shows the ids)")
                               .arg(QuotedText(Preset.ProfileId))));
    return *profile;
}

// ---- reading the fields of an object

std::string Text(const QJsonObject &Object, std::string_view Key, const std::string &Field)
{
    const QJsonValue value = Object.value(QStringOf(Key));
    // An absent field and a field of the wrong type get separate messages.
    if (value.isUndefined())
        throw TPresetError(Field, StdStringOf(Presets::tr("missing")));
    if (!value.isString())
        throw TPresetError(Field, StdStringOf(Presets::tr("not a text")));
    return StdStringOf(value.toString());
}

// A whole number in Low..High; Missing when the field is absent.
int Integer(const QJsonObject &Object, std::string_view Key, const std::string &Field, int Low, int High,
            int Missing)
{
    const QJsonValue value = Object.value(QStringOf(Key));
    if (value.isUndefined())
        return Missing;
    // A non-number yields NaN and fails isDouble. A fraction such as 2.5 fails the floor test.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || std::floor(number) != number)
        throw TPresetError(Field, StdStringOf(Presets::tr("not a whole number")));
    // For the volume, the range is 0..VolumePositionCount-1; e.g. -1 is reported with both bounds.
    if (number < Low || number > High)
        throw TPresetError(Field, StdStringOf(Presets::tr("%1 is out of range %2..%3")
                                      .arg(QString::number(static_cast<long long>(number)), QString::number(Low),
                                           QString::number(High))));
    return static_cast<int>(number);
}

bool IsKnownKey(const QString &Key)
{
    for (std::string_view known : Keys)
        if (Key == QStringOf(known))
            return true;
    return false;
}

} // namespace

void CheckPresetName(std::string_view Name)
{
    if (Name.empty())
        throw TPresetError(std::string(NameKey), StdStringOf(Presets::tr("empty")));
    if (Name.size() > MaxPresetNameLength)
        throw TPresetError(std::string(NameKey),
                           StdStringOf(Presets::tr("longer than %1 bytes").arg(QString::number(MaxPresetNameLength))));
    // Bytes below 0x20 and DEL are refused. Bytes from 0x80 up are left to the UTF-8 test after
    // this loop.
    for (unsigned char c : Name)
        if (c < 0x20 || c == 0x7F)
            throw TPresetError(std::string(NameKey), StdStringOf(Presets::tr("holds a control character")));
    // Bytes that are no UTF-8 come back from the round trip changed.
    if (StdStringOf(QStringOf(Name)) != Name)
        throw TPresetError(std::string(NameKey), StdStringOf(Presets::tr("not valid UTF-8")));
}

TPreset CapturePreset(const std::string &Name, const TProfileChoices &Choices, int VolumePosition, bool Overwrite)
{
    CheckPresetName(Name);
    const TheAVCodec *profile = Choices.SelectedProfile();
    if (!profile)
        throw TPresetError(std::string(ProfileKey), StdStringOf(Presets::tr("no profile is selected")));
    TPreset preset;
    preset.Name = Name;
    preset.ProfileId = profile->Id;
    // A negative position stands for the default position.
    preset.VolumePosition = VolumePosition < 0 ? DefaultVolumePosition : VolumePosition;
    // A profile that cannot change the volume always gets the default, which PresetChoices
    // requires of it.
    if (!ChoiceNotApplied(*profile, TProfileControl::Volume).empty())
        preset.VolumePosition = DefaultVolumePosition;
    preset.Overwrite = Overwrite;

    // What the quality levels alone pick, to leave out bit rates that merely follow them.
    TProfileChoices levels;
    // A fresh panel with only the two quality levels copied over; after ApplyQualityPreset its
    // lists show what those levels alone select.
    levels.SelectProfile(*profile);
    levels.ComboVideoQuality.SelectText(Choices.ComboVideoQuality.Text());
    levels.ComboAudioQuality.SelectText(Choices.ComboAudioQuality.Text());
    levels.ApplyQualityPreset();
    for (const TChoiceField &field : ChoiceFields()) {
        const std::string text = (Choices.*field.List).Text();
        // Choices left empty, or not offered by this profile, are not kept.
        if (text.empty() || !NotOffered(*profile, Choices, field).empty())
            continue;
        // A bit rate equal to the one the levels imply is left out; recalling the levels brings it
        // back. A bit rate the user changed is kept.
        if (field.FollowsQuality && (levels.*field.List).Text() == text)
            continue;
        // Entries follow the ChoiceFields() order.
        preset.Choices.emplace_back(std::string(field.Key), text);
    }
    return preset;
}

TProfileChoices PresetChoices(const TPreset &Preset)
{
    const TheAVCodec &profile = ProfileOf(Preset);
    TProfileChoices choices;
    // SelectProfile returning false means the panel does not offer this profile.
    if (!choices.SelectProfile(profile))
        throw TPresetError(std::string(ProfileKey),
                           StdStringOf(Presets::tr("the profile %1 is not offered").arg(QuotedText(profile.DisplayName))));
    if (Preset.VolumePosition < 0 || Preset.VolumePosition >= VolumePositionCount)
        throw TPresetError(std::string(VolumeKey), StdStringOf(Presets::tr("%1 is out of range %2..%3")
                                                       .arg(QString::number(Preset.VolumePosition), QString::number(0),
                                                            QString::number(VolumePositionCount - 1))));
    // Only the default position is allowed for a profile that reports a reason the volume cannot
    // be changed.
    if (const std::string_view why = ChoiceNotApplied(profile, TProfileControl::Volume);
        Preset.VolumePosition != DefaultVolumePosition && !why.empty())
        throw TPresetError(std::string(VolumeKey),
                           StdStringOf(Presets::tr("the profile %1 cannot change the volume: %2")
                               .arg(QuotedText(profile.DisplayName), ChoiceNotAppliedShown(why))));
    // Levels first, then the bit rates they imply, then the other choices. A bit rate kept in the
    // preset therefore wins over the one its level sets.
    SelectChoices(choices, profile, Preset, true);
    choices.ApplyQualityPreset();
    SelectChoices(choices, profile, Preset, false);
    return choices;
}

QJsonObject PresetObject(const TPreset &Preset)
{
    // Choices go into a nested object of field key to item text, matching what PresetOfObject
    // reads.
    QJsonObject choices;
    for (const auto &[key, text] : Preset.Choices)
        choices.insert(QStringOf(key), QStringOf(text));
    QJsonObject object;
    object.insert(QStringOf(FormatKey), QStringOf(PresetFormat));
    object.insert(QStringOf(VersionKey), PresetVersion);
    object.insert(QStringOf(NameKey), QStringOf(Preset.Name));
    object.insert(QStringOf(ProfileKey), QStringOf(Preset.ProfileId));
    object.insert(QStringOf(ChoicesKey), choices);
    object.insert(QStringOf(VolumeKey), Preset.VolumePosition);
    object.insert(QStringOf(OverwriteKey), Preset.Overwrite);
    return object;
}

TPreset PresetOfObject(const QJsonObject &Object, const std::string &Prefix)
{
    const auto field = [&Prefix](std::string_view Key) { return Prefix + std::string(Key); };
    if (Text(Object, FormatKey, field(FormatKey)) != PresetFormat)
        throw TPresetError(field(FormatKey), StdStringOf(Presets::tr("not %1").arg(QuotedText(PresetFormat))));
    const QJsonValue version = Object.value(QStringOf(VersionKey));
    if (version.isUndefined())
        throw TPresetError(field(VersionKey), StdStringOf(Presets::tr("missing")));
    // The version must be a whole number of at least 1; 0, 1.5 or text are refused. A version
    // above PresetVersion gets its own message.
    if (!version.isDouble() || std::floor(version.toDouble()) != version.toDouble() || version.toDouble() < 1)
        throw TPresetError(field(VersionKey), StdStringOf(Presets::tr("not a whole number from 1")));
    if (version.toDouble() > PresetVersion)
        throw TPresetError(field(VersionKey), StdStringOf(Presets::tr("version %1 is newer than this program reads (%2)")
                                                  .arg(QString::number(static_cast<long long>(version.toDouble())),
                                                       QString::number(PresetVersion))));
    // Any key outside Keys is refused, reported with Prefix and the key as written in the file.
    for (auto it = Object.begin(); it != Object.end(); ++it)
        if (!IsKnownKey(it.key()))
            throw TPresetError(Prefix + StdStringOf(it.key()),
                               StdStringOf(Presets::tr("no such field in version %1").arg(QString::number(PresetVersion))));
    TPreset preset;
    preset.Name = Text(Object, NameKey, field(NameKey));
    try {
        CheckPresetName(preset.Name);
    } catch (const TPresetError &error) {
        throw TPresetError(field(NameKey), std::string(error.what()).substr(error.Field.size() + 2));
    }
    preset.ProfileId = Text(Object, ProfileKey, field(ProfileKey));
    // Called only for its error when no profile has this id; the profile itself is not needed
    // here.
    ProfileOf(preset, Prefix);
    const QJsonValue choices = Object.value(QStringOf(ChoicesKey));
    // An absent "choices" is allowed; toObject then yields an empty object and the preset has no
    // choices.
    if (!choices.isUndefined() && !choices.isObject())
        throw TPresetError(field(ChoicesKey), StdStringOf(Presets::tr("not an object")));
    const QJsonObject chosen = choices.toObject();
    for (auto it = chosen.begin(); it != chosen.end(); ++it) {
        const std::string key = StdStringOf(it.key());
        if (!FindChoiceField(key))
            throw TPresetError(field(ChoiceFieldName(key)), StdStringOf(Presets::tr("no such choice")));
        if (!it.value().isString())
            throw TPresetError(field(ChoiceFieldName(key)), StdStringOf(Presets::tr("not a text")));
    }
    // In the table's order, whatever the file's.
    for (const TChoiceField &choice : ChoiceFields())
        if (const QJsonValue value = chosen.value(QStringOf(choice.Key)); value.isString())
            preset.Choices.emplace_back(std::string(choice.Key), StdStringOf(value.toString()));
    // An absent volume takes the default position; a present one must be a whole number within
    // 0..VolumePositionCount-1.
    preset.VolumePosition =
        Integer(Object, VolumeKey, field(VolumeKey), 0, VolumePositionCount - 1, DefaultVolumePosition);
    const QJsonValue overwrite = Object.value(QStringOf(OverwriteKey));
    if (!overwrite.isUndefined() && !overwrite.isBool())
        throw TPresetError(field(OverwriteKey), StdStringOf(Presets::tr("not true or false")));
    // An absent "overwrite" reads as false.
    preset.Overwrite = overwrite.toBool(false);
    return preset;
}

QJsonObject ParseJsonObject(std::string_view Text)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(Text.data(), static_cast<qsizetype>(Text.size())), &error);
    // The message carries the parser's reason and the byte offset where parsing stopped.
    if (error.error != QJsonParseError::NoError)
        throw TPresetError("", StdStringOf(Presets::tr("not a JSON file: %1 at byte %2")
                                   .arg(error.errorString(), QString::number(error.offset))));
    if (!document.isObject())
        throw TPresetError("", StdStringOf(Presets::tr("not a JSON object")));
    return document.object();
}

QByteArray ReadWholeFile(const std::string &Path)
{
    QFile file(QStringOf(Path));
    if (!file.open(QIODevice::ReadOnly))
        throw TPresetError("", StdStringOf(Presets::tr("cannot read %1: %2").arg(QuotedText(Path), file.errorString())));
    return file.readAll();
}

void WriteWholeFile(const std::string &Path, const QByteArray &Bytes)
{
    QSaveFile file(QStringOf(Path));
    // QSaveFile writes to a separate file and replaces Path only on commit, so a failure at any
    // step leaves the old file unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit())
        throw TPresetError("", StdStringOf(Presets::tr("cannot write %1: %2").arg(QuotedText(Path), file.errorString())));
}

std::string PresetJson(const TPreset &Preset)
{
    return StdStringOf(QJsonDocument(PresetObject(Preset)).toJson(QJsonDocument::Indented));
}

TPreset ReadPresetJson(std::string_view Text)
{
    TPreset preset = PresetOfObject(ParseJsonObject(Text));
    // The rebuilt panel is discarded; the call is made only so that choices the profile does not
    // offer raise here.
    PresetChoices(preset);
    return preset;
}

TPreset ReadPresetFile(const std::string &Path)
{
    const QByteArray bytes = ReadWholeFile(Path);
    // The file's bytes are parsed as they are, so a file read from disk gets the same checks as
    // text given directly.
    return ReadPresetJson(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void WritePresetFile(const TPreset &Preset, const std::string &Path)
{
    WriteWholeFile(Path, QByteArray::fromStdString(PresetJson(Preset)));
}
