/*
 * Connects the command line to the preset store. MergePreset folds a preset named by --preset into
 * a request before conversion. RunPresetCommand carries out the list, save, import, export and
 * delete modes against a TPresetStore. Both turn each TPresetError into a TCliUsageError whose
 * text names the option, or for an import the file, that caused it. FindPreset raises the same
 * kind of error for an unknown name and lists the names that are saved.
 */
#include "PresetCommands.h"
#include "QtText.h"

#include "ChoiceOptions.h"
#include "CliText.h"
#include "ExitStatus.h"
#include "ProfileNames.h"
#include "PresetStore.h"

namespace {

std::string Quoted(std::string_view Text)
{
    return "\"" + std::string(Text) + "\"";
}

std::vector<std::string> PresetNames(const TPresetStore &Store)
{
    std::vector<std::string> names;
    for (const TPreset &preset : Store.List())
        names.push_back(preset.Name);
    return names;
}

TPreset FindPreset(const TPresetStore &Store, const std::string &Option, const std::string &Name)
{
    if (!Store.Contains(Name)) {
        std::string saved;
        for (const std::string &name : PresetNames(Store))
            saved += (saved.empty() ? "" : ", ") + Quoted(name);
        throw TCliUsageError(saved.empty() ? CliText::tr("%1 %2: no such preset; none is saved")
                                                 .arg(QStringOf(Option), CliQuoted(Name))
                                           : CliText::tr("%1 %2: no such preset; the saved ones are %3")
                                                 .arg(QStringOf(Option), CliQuoted(Name), QStringOf(saved)));
    }
    return Store.Find(Name);
}

QString NameTaken(const std::string &Name)
{
    return CliText::tr("a preset named %1 exists; --replace replaces it").arg(CliQuoted(Name));
}

} // namespace

void MergePreset(TCliRequest &Request)
{
    if (Request.Preset.empty())
        return;
    const std::string option = "--preset " + Quoted(Request.Preset);
    try {
        const TPreset preset = FindPreset(TPresetStore(), "--preset", Request.Preset);
        // Its result is not kept here.
        PresetChoices(preset);
        const TheAVCodec *profile = FindProfileById(preset.ProfileId);
        // A --profile given alongside the preset must resolve to the same profile as the preset's
        // id; any spelling FindProfileBySpelling accepts for it passes.
        if (!Request.Profile.empty() && FindProfileBySpelling(Request.Profile) != profile)
            throw TCliUsageError(CliText::tr("--profile %1 and %2 name different profiles; the preset's is %3")
                                     .arg(CliQuoted(Request.Profile), QStringOf(option), QStringOf(profile->Id)));
        // From here on the request names the profile by its id, whatever spelling it came with.
        Request.Profile = std::string(profile->Id);
        // The preset's choices go first and the command line's after them, which is how the
        // command line's own choices win; the preset keys get their "--" added here.
        std::vector<TNamedChoice> choices;
        for (const auto &[key, text] : preset.Choices)
            choices.emplace_back("--" + key, text);
        choices.insert(choices.end(), Request.Choices.begin(), Request.Choices.end());
        Request.Choices = std::move(choices);
        // A negative VolumePosition means --volume was not given, so only then does the preset's
        // volume apply.
        if (Request.VolumePosition < 0)
            Request.VolumePosition = preset.VolumePosition;
        // Overwrite is on when either the command line or the preset asks for it; a preset cannot
        // turn it off.
        Request.Overwrite = Request.Overwrite || preset.Overwrite;
    } catch (const TPresetError &error) {
        throw TCliUsageError(option + ": " + error.what());
    }
}

int RunPresetCommand(const TCliRequest &Request, std::FILE *Out)
{
    TPresetStore store;
    try {
        switch (Request.Mode) {
        case TCliMode::ListPresets:
            for (const TPreset &preset : store.List())
                std::fprintf(Out, "%s\t%s\n", preset.ProfileId.c_str(), preset.Name.c_str());
            return exit_status::AllDone;
        case TCliMode::SavePreset: {
            // The preset is captured from the request's choices as applied to its profile,
            // together with the request's volume and overwrite setting.
            const TProfileChoices choices = ApplyChoices(Request.Profile, Request.Choices, Request.VolumePosition);
            const TPreset preset = CapturePreset(Request.PresetName, choices, Request.VolumePosition, Request.Overwrite);
            // Without --replace, an existing name is refused instead of being overwritten.
            if (store.Add(preset, Request.Replace) == TPresetAdd::NameTaken)
                throw TCliUsageError("--save-preset: " + NameTaken(preset.Name));
            std::fprintf(Out, "%s\n", StdStringOf(CliText::tr("Saved the preset %1").arg(CliQuoted(preset.Name))).c_str());
            return exit_status::AllDone;
        }
        case TCliMode::ImportPreset: {
            const TPreset preset = ReadPresetFile(Request.PresetFile);
            if (store.Add(preset, Request.Replace) == TPresetAdd::NameTaken)
                throw TCliUsageError("--import-preset " + CliQuoted(Request.PresetFile) + ": " + NameTaken(preset.Name));
            std::fprintf(Out, "%s\n",
                         StdStringOf(CliText::tr("Imported the preset %1").arg(CliQuoted(preset.Name))).c_str());
            return exit_status::AllDone;
        }
        case TCliMode::ExportPreset:
            // An unknown name throws the usage error that lists the saved presets before any file
            // is written.
            WritePresetFile(FindPreset(store, "--export-preset", Request.PresetName), Request.PresetFile);
            return exit_status::AllDone;
        case TCliMode::DeletePreset:
            // The lookup comes first so that an unknown name gets the message listing the saved
            // presets before Remove is called.
            FindPreset(store, "--delete-preset", Request.PresetName);
            store.Remove(Request.PresetName);
            return exit_status::AllDone;
        // Other modes are not preset commands and give UsageError.
        default:
            return exit_status::UsageError;
        }
    } catch (const TPresetError &error) {
        // Only an import prefixes the error with where it came from, the preset file; the other
        // modes pass on the store's text alone.
        const std::string where = Request.Mode == TCliMode::ImportPreset
                                      ? "--import-preset " + Quoted(Request.PresetFile) + ": "
                                      : std::string();
        throw TCliUsageError(where + error.what());
    }
}
