/*
 * Prepares the queue's files: the checks before a start, the walk to the next checked row, output
 * names that write over no source or reserved output, the task's input and output records filled
 * from the row, choices and settings, and the texts and row state of progress reports and results.
 * Paths are split on '/' only. Filesystem calls take an error_code, so a failing check counts as
 * absent or different instead of throwing. PrepareTaskInput and PrepareTaskOutput fill the two
 * halves of one TConversionTask.
 */
#include "ConversionQueue.h"
#include "QtText.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <numeric>

#include "DisplayShapes.h"
#include "DurationTexts.h"
#include "EncodingOptions.h"
#include "OptionConversions.h"
#include "LetterBox.h"
#include "ProfileChoices.h"

namespace fs = std::filesystem;

namespace {

constexpr TFrameRate DefaultFrameRate{25, 1};
// Compared with the lower-cased source extension, so ".RMVB" matches too.
constexpr std::string_view ScriptSourceExtension = ".rmvb";


std::string LowerCase(std::string_view Text)
{
    std::string lower(Text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::size_t FileNameStart(std::string_view Path)
{
    std::size_t slash = Path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// Position of the extension's dot in Path, or npos. A leading dot names a hidden file,
// not an extension.
std::size_t ExtensionDot(std::string_view Path)
{
    std::size_t start = FileNameStart(Path);
    // Example: in "/a/clip.mp4" the name starts at 3 and the dot is at 7; in "/a/.profile" the dot
    // is at the name's start, and in "/a.b/c" before it, so both have none.
    std::size_t dot = Path.rfind('.');
    return dot == std::string_view::npos || dot <= start ? std::string_view::npos : dot;
}

std::string WithoutExtension(std::string_view Path)
{
    return std::string(Path.substr(0, ExtensionDot(Path)));
}

std::string ExtensionOf(std::string_view Path)
{
    std::size_t dot = ExtensionDot(Path);
    return dot == std::string_view::npos ? std::string() : std::string(Path.substr(dot));
}

bool Exists(const std::string &Path)
{
    std::error_code error;
    return fs::exists(Path, error);
}

bool SameFile(const std::string &First, const std::string &Second)
{
    std::error_code error;
    // When the check fails with an error, the two paths count as different files.
    return fs::equivalent(First, Second, error) && !error;
}

} // namespace

TStartCheck CheckStart(std::size_t RowCount, std::string_view OutputFolder)
{
    if (RowCount == 0)
        return TStartCheck::NoFiles;
    if (OutputFolder.empty())
        return TStartCheck::NoFolder;
    std::error_code error;
    // Blanks are trimmed only for the directory test; the emptiness test above sees the text as
    // given.
    if (!fs::is_directory(std::string(options::TrimBlanks(OutputFolder)), error))
        return TStartCheck::FolderMissing;
    return TStartCheck::Ready;
}

std::string MissingFolderMessage(std::string_view OutputFolder)
{
    return StdStringOf(QCoreApplication::translate("queue_text", "The output folder \"%1\"\n\rdoes not exist or has been "
                                                     "deleted!\n\rPlease choose a new output folder.")
        .arg(QStringOf(std::string(OutputFolder))));
}

int NextCheckedRow(const std::vector<TFileRow> &Rows, int From)
{
    // A negative From starts at the first row.
    for (int index = std::max(From, 0); index < static_cast<int>(Rows.size()); ++index)
        if (Rows[static_cast<std::size_t>(index)].Checked)
            return index;
    return -1;
}

std::string OutputFileExtension(std::string_view OutputExtension)
{
    return "." + LowerCase(OutputExtension);
}

std::string UniqueOutputName(const std::string &Path, const std::string &Extension)
{
    const std::string base = WithoutExtension(Path);
    std::string name = base + Extension;
    // Example: with clip.mp4 and clip-1.mp4 present the result is clip-2.mp4; the number goes
    // between the base and the extension.
    for (int number = 1; Exists(name); ++number)
        name = base + "-" + std::to_string(number) + Extension;
    return name;
}

std::string ComparablePath(const std::string &Path)
{
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(Path, error);
    // When resolving fails the path as given becomes the key, so two spellings of one file may
    // then not match.
    return error ? Path : canonical.string();
}

std::string ReserveOutputName(const std::string &Planned, const std::string &Extension,
                              std::set<std::string> &Reserved)
{
    std::string name = Planned;
    const std::string base = WithoutExtension(Planned);
    // Planned itself is kept even when it exists, since OutputFileName already chose to overwrite
    // it; only numbered names must also be absent on disk. Example: with /o/a.mp4 reserved,
    // /o/a-1.mp4 is taken if it is neither reserved nor present.
    for (int number = 1; Reserved.count(ComparablePath(name)) != 0 || (name != Planned && Exists(name)); ++number)
        name = base + "-" + std::to_string(number) + Extension;
    // The comparable form is stored, so a later different spelling of the same path is found
    // reserved.
    Reserved.insert(ComparablePath(name));
    return name;
}

std::string OutputFileName(const std::string &Source, const std::string &Folder, const std::string &Extension,
                           bool Overwrite)
{
    const std::string source(options::TrimBlanks(Source));
    std::string target = Folder;
    // Gives exactly one separator before the name; an empty folder yields a path at the root.
    if (target.empty() || target.back() != '/')
        target += '/';
    target += source.substr(FileNameStart(source));
    if (Overwrite) {
        std::string replaced = WithoutExtension(target) + Extension;
        // The replaced name is the source itself when the folder is the source's own and the
        // extension unchanged; then a numbered name is used so the source is never written over.
        if (!SameFile(replaced, source))
            return replaced;
    }
    return UniqueOutputName(target, Extension);
}

TFrameRate FrameRateOfItem(const choices::TValue &FrameRateItem)
{
    if (std::holds_alternative<choices::TAutoValue>(FrameRateItem))
        return DefaultFrameRate;
    if (const TFrameRate *rate = std::get_if<TFrameRate>(&FrameRateItem))
        return *rate;
    // Any other value gives a default-constructed TFrameRate.
    return TFrameRate{};
}

int32_t RecordingTimeFor(int64_t DurationUs)
{
    // The same rule the list shows the duration by: what it shows as no time at all is
    // not known either.
    if (DurationUs < 0 || duration_text::WholeSeconds(DurationUs, 1000000) == 0)
        return UnknownDurationRecordingTime;
    return -1;
}

void PrepareTaskInput(const TFileRow &Row, std::string_view OutputExtension, const TQueueSettings &Settings,
                      TConversionTask &Task)
{
    Task.SourceFileName = std::string(options::TrimBlanks(Row.FileName));
    Task.OutputFileName = OutputFileName(Task.SourceFileName, Settings.OutputFolder,
                                         OutputFileExtension(OutputExtension), Settings.Overwrite);
    // The constant is lower case, so this test ignores the source extension's case.
    Task.ShowsLoading = LowerCase(ExtensionOf(Task.SourceFileName)) == ScriptSourceExtension;
    ResetInputOptions(Task.Input);
    Task.Input.FileName = Task.SourceFileName;
    Task.Input.StartTime = 0;
    // Codec threads pass through unchanged, -1 included.
    Task.Input.CodecThreads = Settings.CodecThreads;
}

TSourceFacts SourceFactsOf(const TFileRow &Row)
{
    TSourceFacts facts;
    // A size with a zero or negative side leaves the facts' defaults, so the option steps never
    // see half a size.
    if (Row.Width > 0 && Row.Height > 0) {
        facts.Width = Row.Width;
        facts.Height = Row.Height;
    }
    facts.BitDepth = Row.VideoBitDepth;
    return facts;
}

void PrepareTaskOutput(const TFileRow &Row, const TProfileChoices &Choices, const TQueueSettings &Settings,
                       TOutputOptions &Output)
{
    ResetOutputOptions(Output);
    Output.FrameRate = FrameRateOfItem(Choices.ComboVideoFramerate.Value());
    Output.AudioVolume = Settings.OutputVolume;
    Output.FrameAspectRatio = AspectRatioOf(Choices.ComboAspectRatio.ItemIndex, Row.Width, Row.Height);
    Output.RecordingTime = RecordingTimeFor(Row.DurationUs);
    // Runs after the fields above so the profile's step can replace them; the letter box comes
    // later because it fits the frame size this step chose.
    FillProfileOptions(Choices, Output, SourceFactsOf(Row));
    // The bars are fitted to the frame size the profile chose.
    if (Choices.ComboLetterBox.ItemIndex == LetterBoxIndex && !Output.DisableVideo)
        ApplyLetterBox(Output, Row.Width, Row.Height, Choices.ComboAspectRatio.ItemIndex);
}

bool ProgressKnown(int64_t CurrentDuration, int64_t TotalOutputDuration)
{
    // Example: with a total of 60000, currents from 0 to 120000 are usable; the far larger time
    // the engine reports before any output is rejected.
    return TotalOutputDuration > 0 && CurrentDuration >= 0 && CurrentDuration <= 2 * TotalOutputDuration;
}

int ProgressPercent(int64_t CurrentDuration, int64_t TotalOutputDuration)
{
    if (!ProgressKnown(CurrentDuration, TotalOutputDuration))
        return 0;
    // Example: 45000 of 60000 gives 75; 90000, still within twice the total, is capped at 100.
    return static_cast<int>(std::min<int64_t>(CurrentDuration * 100 / TotalOutputDuration, 100));
}

std::string ProgressText(int Percent)
{
    return std::to_string(Percent) + "%";
}

std::string FileSizeText(int64_t CurrentSize)
{
    // Decimal kilobytes, rounded half to even.
    int64_t kilobytes = CurrentSize / 1000;
    int64_t rest = CurrentSize % 1000;
    // Example: 1500 bytes rounds to 2 (1 is odd), 2500 stays 2 (even), 1501 gives 2.
    if (rest > 500 || (rest == 500 && kilobytes % 2 != 0))
        ++kilobytes;
    return "File Size : " + std::to_string(kilobytes) + " KBytes";
}

std::string FramesText(int FrameNumber)
{
    // -1 is the frame number reported without video.
    return FrameNumber == -1 ? std::string(" ") : std::to_string(FrameNumber);
}

TRowState TaskOutcome(const TTaskResult &Result)
{
    switch (Result.Status) {
    case TTaskStatus::Done:
        return TRowState::Done;
    case TTaskStatus::Failed:
        return TRowState::Fail;
    case TTaskStatus::Stopped:
        break;
    }
    // Stopped, and any status outside the three listed, yields Abort.
    return TRowState::Abort;
}
