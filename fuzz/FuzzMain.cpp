// quillon-fuzz: damaged copies of small clips through the probe and the engine.
//
//   quillon-fuzz --cases 5000 [--seed 1] [--jobs 2] [--timeout 60] [--work DIR] [--keep]
//   quillon-fuzz --replay fuzz/regressions.txt [--work DIR]
//   quillon-fuzz --recipe "seed=... case=... video=.. audio=.. mutations=..."
//
// Exit status 0 when every case passed, 1 when one failed, 2 for a usage error, 3 when the
// media libraries cannot be bound. The recipes of failed cases are appended to
// <work>/failures.txt; a recipe re-makes its file from the seed clip.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MediaApi.h"
#include "MediaLibraries.h"
#include "SeedClips.h"
#include "Supervisor.h"
#include "TestSupport.h"

namespace {

// Exactly one of Cases, Replay and Recipe chooses where cases come from; a Cases of zero counts as
// not given.
struct Arguments {
    uint64_t Cases = 0;
    uint64_t Seed = 1;
    std::string Replay;
    std::string Recipe;
    fuzz::SupervisorSettings Settings;
};

const char Usage[] = "usage: quillon-fuzz (--cases N [--seed S] | --replay FILE | --recipe LINE)\n"
                     "                    [--jobs J] [--timeout SECONDS] [--work DIR] [--keep]\n";

bool ReadArguments(int argc, char **argv, Arguments &Result)
{
    // Set before the words are read, so a --work given anywhere replaces it.
    Result.Settings.WorkFolder = (std::filesystem::temp_directory_path() / "quillon-fuzz").string();
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--keep") {
            Result.Settings.KeepPassed = true;
            continue;
        }
        // Every option but --keep takes the next word as its value; one left without a value is a
        // usage error.
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        // A value that std::stoull, stoi or stod cannot read throws, and the catch turns that into
        // a usage error.
        try {
            if (name == "--cases")
                Result.Cases = std::stoull(value);
            else if (name == "--seed")
                Result.Seed = std::stoull(value);
            else if (name == "--jobs")
                Result.Settings.Jobs = std::stoi(value);
            else if (name == "--timeout")
                Result.Settings.TimeoutSeconds = std::stod(value);
            else if (name == "--work")
                Result.Settings.WorkFolder = value;
            else if (name == "--replay")
                Result.Replay = value;
            else if (name == "--recipe")
                Result.Recipe = value;
            else
                return false;
        } catch (const std::exception &) {
            return false;
        }
    }
    // Each bool adds one, so the line is refused both when no source is given and when, say,
    // --cases and --replay come together.
    return (Result.Cases > 0) + !Result.Replay.empty() + !Result.Recipe.empty() == 1;
}

// The recipes of a file, one a line; blank lines and lines starting with '#' are notes.
bool ReadRecipes(const std::string &Path, std::vector<fuzz::FuzzCase> &Cases)
{
    std::ifstream file(Path);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line)) {
        // A line of only spaces and tabs, or whose first other character is '#', is skipped; a
        // note after a recipe on the same line is left to ParseRecipe.
        if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
            continue;
        fuzz::FuzzCase c;
        if (!fuzz::ParseRecipe(line, c)) {
            std::fprintf(stderr, "%s: not a recipe: %s\n", Path.c_str(), line.c_str());
            // One bad line refuses the whole file, so a replay never runs just part of a list.
            return false;
        }
        Cases.push_back(c);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    Arguments arguments;
    if (!ReadArguments(argc, argv, arguments)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (!binding::LoadMediaLibraries(testing_support::CommonFolder())) {
        std::fprintf(stderr, "cannot bind the media libraries: %s\n", binding::LastLoadError().c_str());
        return 3;
    }
    ff.av_log_set_level(AV_LOG_QUIET);
    std::filesystem::create_directories(arguments.Settings.WorkFolder);

    std::vector<fuzz::FuzzCase> listed;
    // With --cases, listed stays empty and every case is made by the generator inside next.
    if (!arguments.Recipe.empty()) {
        listed.emplace_back();
        if (!fuzz::ParseRecipe(arguments.Recipe, listed.back())) {
            std::fprintf(stderr, "not a recipe: %s\n", arguments.Recipe.c_str());
            return 2;
        }
    } else if (!arguments.Replay.empty() && !ReadRecipes(arguments.Replay, listed)) {
        std::fprintf(stderr, "cannot read the recipes of %s\n", arguments.Replay.c_str());
        return 2;
    }

    // index counts the cases already handed out, either from listed or up to the --cases count.
    uint64_t index = 0;
    std::string seedFolder = arguments.Settings.WorkFolder + "/seeds";
    // RunCases calls this for each new case until it returns false; replayed recipes already hold
    // their mutations, while a generated case needs its seed clip's size first.
    auto next = [&](fuzz::FuzzCase &Case) {
        if (arguments.Cases == 0) {
            if (index >= listed.size())
                return false;
            Case = listed[index++];
            return true;
        }
        if (index >= arguments.Cases)
            return false;
        Case = fuzz::MakeCase(arguments.Seed, index++);
        std::string error;
        // The name came from the seed clip table in MakeCase, so the lookup finds it; the clip is
        // made once in the seeds folder and reused while it exists there.
        const std::string seed = fuzz::MakeSeedClip(*fuzz::FindSeedClip(Case.SeedName), seedFolder, error);
        std::error_code sizeError;
        // When the clip cannot be made, the mutations are chosen for a size of zero.
        fuzz::ChooseMutationsFor(Case, seed.empty() ? 0 : std::filesystem::file_size(seed, sizeError));
        return true;
    };
    auto report = [](const fuzz::CaseReport &Report) {
        // Passing cases print nothing, so the output lists failures only.
        if (Report.Failures.empty())
            return;
        std::printf("FAILED %s\n  %s (%.1f s)", Report.Case.Recipe().c_str(), Report.Folder.c_str(), Report.Seconds);
        for (const std::string &failure : Report.Failures)
            std::printf("\n  %s", failure.c_str());
        for (const fuzz::ConversionResult &result : Report.Results)
            std::printf("\n  %s: %s %lld bytes %s", result.Profile.c_str(), result.Outcome.c_str(),
                        static_cast<long long>(result.OutputBytes), result.Message.c_str());
        std::printf("\n");
        // Flushed after each failure so it shows while the batch is still running, even when
        // standard output goes to a pipe or a file.
        std::fflush(stdout);
    };
    const fuzz::BatchFigures figures = fuzz::RunCases(arguments.Settings, next, report);
    std::printf("%s\n", figures.Summary().c_str());
    return figures.Failed == 0 ? 0 : 1;
}
