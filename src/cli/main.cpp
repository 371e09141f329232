// quillon-cli: the converter for scripts and batch work, over the same profiles, choice
// lists, defaults and output naming as the window.
#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "QtText.h"
#include "BatchRunPace.h"
#include "BatchRunWatch.h"
#include "ChoiceOptions.h"
#include "ConversionQueue.h"
#include "CliArguments.h"
#include "CliText.h"
#include "ExitStatus.h"
#include "Listings.h"
#include "MediaConverter.h"
#include "MediaLibraries.h"
#include "PresetCommands.h"
#include "ProgramFolder.h"
#include "ProgramLocations.h"
#include "Reporters.h"
#include "Translations.h"

namespace {

int CheckLibraries()
{
    if (!binding::LoadMediaLibraries(MediaLibraryFolder())) {
        std::fprintf(stderr, "%s\n", binding::LastLoadError().c_str());
        return exit_status::LibrariesMissing;
    }
    std::puts(StdStringOf(CliText::tr("Media libraries bound.")).c_str());
    return exit_status::AllDone;
}

QString FolderMissing(const std::string &Folder)
{
    return CliText::tr("the output folder %1 does not exist or is not a folder").arg(CliQuoted(Folder));
}

void CheckOutputFile(const TCliRequest &Request)
{
    std::error_code error;
    if (!Request.OutputFile.empty() && std::filesystem::equivalent(Request.OutputFile, Request.Files.front(), error))
        throw TCliUsageError(CliText::tr("--output-file %1 is the input file").arg(CliQuoted(Request.OutputFile)));
}

// -o names a folder that is made when it is missing (the window offers the same), saying
// so; a path that exists but is no folder is refused. The folder of --output-file must
// exist: that file is named exactly, and a mistyped folder there is more likely a mistake.
void PrepareOutputFolder(const TCliRequest &Request)
{
    if (Request.OutputFolder.empty())
        return;
    const std::string &folder = Request.OutputFolder;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status))
            throw TCliUsageError(CliText::tr("the output folder %1 exists but is not a folder").arg(CliQuoted(folder)));
        return;
    }
    std::filesystem::create_directories(folder, error);
    if (error)
        throw TCliUsageError(CliText::tr("cannot create the output folder %1: %2")
                                 .arg(CliQuoted(folder), QString::fromLocal8Bit(error.message().c_str())));
    std::fprintf(stderr, "quillon-cli: %s\n",
                 StdStringOf(CliText::tr("created the output folder %1").arg(CliQuoted(folder))).c_str());
}

int Convert(const TCliRequest &Request, const TProfileChoices &Choices)
{
    PrepareOutputFolder(Request);
    const std::string folder = TargetFolder(Request);
    if (CheckStart(Request.Files.size(), folder) != TStartCheck::Ready)
        throw TCliUsageError(FolderMissing(folder));
    CheckOutputFile(Request);
    auto reporter = MakeReporter(Request.Style, static_cast<int>(Request.Files.size()), stdout);
    return RunBatch(Request, Choices, *reporter);
}

int Watch(const TCliRequest &Request, const TProfileChoices &Choices)
{
    if (CheckStart(1, Request.OutputFolder) != TStartCheck::Ready)
        throw TCliUsageError(FolderMissing(Request.OutputFolder));
    return RunWatch(Request, Choices, stdout);
}

int Run(const TCliRequest &Request)
{
    switch (Request.Mode) {
    case TCliMode::Help:
        std::fputs(UsageText().c_str(), stdout);
        return exit_status::AllDone;
    case TCliMode::Version:
        std::printf("quillon-cli %s\n", TMediaConverter::Version().c_str());
        return exit_status::AllDone;
    case TCliMode::CheckLibraries:
        return CheckLibraries();
    case TCliMode::ListProfiles:
        ListProfiles(Request.Style, stdout);
        return exit_status::AllDone;
    case TCliMode::ListPresets:
    case TCliMode::SavePreset:
    case TCliMode::ImportPreset:
    case TCliMode::ExportPreset:
    case TCliMode::DeletePreset:
        return RunPresetCommand(Request, stdout);
    case TCliMode::ListChoices:
        std::fputs(DescribeChoices(ApplyChoices(Request.Profile, Request.Choices, Request.VolumePosition)).c_str(), stdout);
        return exit_status::AllDone;
    case TCliMode::Probe:
        return ProbeFiles(Request, stdout);
    case TCliMode::Convert:
        // The choices are checked before anything is loaded or opened.
        return Convert(Request, ApplyChoices(Request.Profile, Request.Choices, Request.VolumePosition));
    case TCliMode::Watch:
        return Watch(Request, ApplyChoices(Request.Profile, Request.Choices, Request.VolumePosition));
    case TCliMode::BatchPace:
        return RunPaceFilter(JobsToRun(Request), stdin, stdout);
    }
    return exit_status::UsageError;
}

} // namespace

int main(int argc, char **argv)
{
    // The messages speak the locale's language (Translations.h); the numbers quillon-cli
    // writes and reads stay in the C locale's form whatever the locale says, as scripts
    // read them.
    QCoreApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    InstallTranslations(application, QStringOf(ExecutableFolder()));
    try {
        TCliRequest request = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        MergePreset(request);
        return Run(request);
    } catch (const TCliUsageError &error) {
        std::fprintf(stderr, "quillon-cli: %s\n", error.what());
        return exit_status::UsageError;
    }
}
