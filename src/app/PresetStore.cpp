/*
 * Keeps named presets in one JSON file holding a format tag, a version and an array of preset
 * objects. Each change reads the whole list through List, finds the entry by exact name through
 * Named, edits the vector and hands it to Write, which replaces the file whole. List raises
 * TPresetError for a file with the wrong format, a newer version, no array or a bad entry, saying
 * the file is left as it is. Every change calls List before Write, so such a file stops the change
 * before anything is written.
 */
#include "PresetStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <algorithm>

#include "PresetObjects.h"
#include "ProfileChoices.h"
#include "Settings.h"
#include "QtText.h"

namespace {

constexpr std::string_view PresetStoreFile = "Quillon-presets.json";

std::string NoPreset(const std::string &Name)
{
    return "no preset is named \"" + Name + "\"";
}

} // namespace

std::string DefaultPresetStorePath()
{
    // The user's generic configuration folder, then a folder named by SettingsOrganization, then
    // the presets file name.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return StdStringOf((folder + "/" + QStringOf(SettingsOrganization) + "/" + QStringOf(PresetStoreFile)));
}

TPresetStore::TPresetStore(std::string Path) : FilePath(std::move(Path)) {}

std::vector<TPreset> TPresetStore::List() const
{
    // A missing file reads as an empty store; the first Write creates it.
    if (!QFileInfo::exists(QStringOf(FilePath)))
        return {};
    const QByteArray bytes = ReadWholeFile(FilePath);
    // Builds the error with an empty field and the file's path, so the reason shown is about the
    // whole file.
    const auto damaged = [this](const std::string &Why) {
        return TPresetError("", "the presets file \"" + FilePath + "\" " + Why + "; it is left as it is");
    };
    QJsonObject top;
    try {
        top = ParseJsonObject(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const TPresetError &error) {
        throw damaged(std::string("is ") + error.what());
    }
    if (top.value("format").toString() != QStringOf(PresetStoreFormat))
        throw damaged("is not a presets file");
    if (top.value("version").toDouble() > PresetVersion)
        throw damaged("was written by a newer version");
    if (!top.value("presets").isArray())
        throw damaged("holds no list of presets");
    std::vector<TPreset> presets;
    const QJsonArray entries = top.value("presets").toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // For the entry at index 2 this gives "presets[2].", which PresetOfObject puts in front of
        // field names in its errors.
        const std::string prefix = "presets[" + std::to_string(i) + "].";
        if (!entries[i].isObject())
            throw damaged("holds something else than a preset at " + prefix);
        try {
            presets.push_back(PresetOfObject(entries[i].toObject(), prefix));
        } catch (const TPresetError &error) {
            throw damaged(std::string("holds a bad preset: ") + error.what());
        }
    }
    return presets;
}

std::vector<TPreset>::iterator TPresetStore::Named(std::vector<TPreset> &Presets, const std::string &Name)
{
    // First preset whose name matches byte for byte. Names differing only in case are different
    // presets.
    return std::find_if(Presets.begin(), Presets.end(), [&Name](const TPreset &p) { return p.Name == Name; });
}

TPreset TPresetStore::Find(const std::string &Name) const
{
    std::vector<TPreset> presets = List();
    const auto found = Named(presets, Name);
    if (found == presets.end())
        throw TPresetError("name", NoPreset(Name));
    return *found;
}

bool TPresetStore::Contains(const std::string &Name) const
{
    std::vector<TPreset> presets = List();
    return Named(presets, Name) != presets.end();
}

void TPresetStore::Write(const std::vector<TPreset> &Presets) const
{
    QJsonArray entries;
    for (const TPreset &preset : Presets)
        entries.append(PresetObject(preset));
    QJsonObject top;
    top.insert("format", QStringOf(PresetStoreFormat));
    top.insert("version", PresetVersion);
    top.insert("presets", entries);
    const QFileInfo info(QStringOf(FilePath));
    // mkpath creates the missing parent folders and also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath()))
        throw TPresetError("", "cannot create the folder \"" + StdStringOf(info.absolutePath()) + "\"");
    WriteWholeFile(FilePath, QJsonDocument(top).toJson(QJsonDocument::Indented));
}

TPresetAdd TPresetStore::Add(const TPreset &Preset, bool Replace)
{
    // The name and the choices are checked before the file is read, so a bad preset is refused
    // even when no store file exists yet.
    CheckPresetName(Preset.Name);
    PresetChoices(Preset);
    std::vector<TPreset> presets = List();
    const auto found = Named(presets, Preset.Name);
    if (found != presets.end() && !Replace)
        return TPresetAdd::NameTaken;
    // A replaced preset keeps its place in the list; a new one goes at the end.
    const TPresetAdd result = found != presets.end() ? TPresetAdd::Replaced : TPresetAdd::Added;
    if (found != presets.end())
        *found = Preset;
    else
        presets.push_back(Preset);
    Write(presets);
    return result;
}

void TPresetStore::Update(const std::string &Name, const TPreset &Preset)
{
    // Preset.Name is not checked here, because the stored name is put back after the copy.
    PresetChoices(Preset);
    std::vector<TPreset> presets = List();
    const auto found = Named(presets, Name);
    if (found == presets.end())
        throw TPresetError("name", NoPreset(Name));
    *found = Preset;
    found->Name = Name;
    Write(presets);
}

bool TPresetStore::Rename(const std::string &Name, const std::string &NewName)
{
    CheckPresetName(NewName);
    std::vector<TPreset> presets = List();
    const auto found = Named(presets, Name);
    if (found == presets.end())
        throw TPresetError("name", NoPreset(Name));
    // Renaming to the same name succeeds without writing, but only after the name is checked and
    // found.
    if (NewName == Name)
        return true;
    // Another preset already holds NewName, so the call returns false and nothing is written.
    if (Named(presets, NewName) != presets.end())
        return false;
    found->Name = NewName;
    Write(presets);
    return true;
}

void TPresetStore::Remove(const std::string &Name)
{
    std::vector<TPreset> presets = List();
    const auto found = Named(presets, Name);
    if (found == presets.end())
        throw TPresetError("name", NoPreset(Name));
    presets.erase(found);
    Write(presets);
}

TPresetAdd TPresetStore::Import(const std::string &File, bool Replace, const std::string &NewName)
{
    // ReadPresetFile checks the file's form and its choices against the profile. A NewName is
    // checked by Add along with the rest.
    TPreset preset = ReadPresetFile(File);
    if (!NewName.empty())
        preset.Name = NewName;
    return Add(preset, Replace);
}

void TPresetStore::Export(const std::string &Name, const std::string &File) const
{
    // Find raises for an unknown name before the target file is opened.
    WritePresetFile(Find(Name), File);
}
