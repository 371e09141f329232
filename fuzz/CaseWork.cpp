#include "CaseWork.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConversionQueue.h"
#include "FileRows.h"
#include "MediaProbe.h"
#include "ProfileChoices.h"
#include "Simultaneous.h"
#include "TaskOptionsApply.h"
#include "Transcoder.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// One line per conversion: fields separated by tabs, none of which may hold a tab or a
// line break of its own.
std::string Field(std::string Text)
{
    for (char &c : Text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return Text;
}

void Append(const std::string &ResultsPath, const ConversionResult &Result)
{
    std::ofstream results(ResultsPath, std::ios::app);
    results << Field(Result.Profile) << '\t' << Result.Outcome << '\t' << Result.OutputBytes << '\t'
            << Field(Result.Output) << '\t' << Field(Result.Message) << '\n';
}

// Opens, converts and closes as the component does on its worker thread.
void Convert(TCustomTranscoder &Engine, const TConversionTask &Task, ConversionResult &Result)
{
    Engine.InitEngine();
    ApplyInputOptions(Engine, Task.Input);
    if (!Engine.OpenInputFile(Task.SourceFileName)) {
        Result.Outcome = "Fail";
        Result.Message = Engine.LastError;
        return;
    }
    ApplyOutputOptions(Engine, Task.Output);
    if (!Engine.OpenOutputFile(Task.OutputFileName)) {
        Result.Outcome = "Fail";
        Result.Message = Engine.LastError;
        return;
    }
    Engine.StartConversion(false);
    Result.Outcome = Engine.ExceptionRaised ? "Fail" : Engine.Finished ? "Done" : "Abort";
    Result.Message = Engine.ExceptionMessage;
}

ConversionResult ConvertTo(const char *Profile, const std::string &Source, const std::string &Folder)
{
    ConversionResult result;
    result.Profile = Profile;
    TProfileChoices choices;
    choices.SelectOutputFormat(Profile);
    choices.ApplyQualityPreset();
    TMediaProbe probe;
    const TFileRow row = DescribeFile(probe, Source, choices.OutputExtension);
    TQueueSettings settings;
    settings.OutputFolder = Folder;   // apart from the source: the same extension must not name it
    settings.Overwrite = true;
    // The cores the window gives a file converted alone: its codecs' threads, and the
    // pipelined run where the machine has a second core.
    settings.CodecThreads = CodecThreadsPerConversion(1);
    TConversionTask task;
    PrepareTaskInput(row, choices.OutputExtension, settings, task);
    result.Output = task.OutputFileName;
    try {
        PrepareTaskOutput(row, choices, settings, task.Output);
        TCustomTranscoder engine;
        Convert(engine, task, result);
    } catch (const std::exception &error) {
        // What the component turns into a failed task.
        result.Outcome = "Fail";
        result.Message = error.what();
    }
    std::error_code error;
    const auto size = fs::file_size(result.Output, error);
    result.OutputBytes = error ? -1 : static_cast<int64_t>(size);
    return result;
}

} // namespace

void DoCaseWork(const FuzzCase &Case, const std::string &Source, const std::string &Folder,
                const std::string &ResultsPath)
{
    for (const char *profile : {VideoProfiles()[Case.VideoProfile], AudioProfiles()[Case.AudioProfile]})
        Append(ResultsPath, ConvertTo(profile, Source, Folder));
}

std::vector<ConversionResult> ReadResults(const std::string &ResultsPath)
{
    std::vector<ConversionResult> results;
    std::ifstream file(ResultsPath);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        ConversionResult result;
        std::string bytes;
        if (std::getline(fields, result.Profile, '\t') && std::getline(fields, result.Outcome, '\t') &&
            std::getline(fields, bytes, '\t') && std::getline(fields, result.Output, '\t')) {
            std::getline(fields, result.Message);
            result.OutputBytes = std::stoll(bytes);
            results.push_back(result);
        }
    }
    return results;
}

} // namespace fuzz
