#include "ConversionQueue.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

#include "EncodingOptions.h"
#include "OptionConversions.h"
#include "LetterBox.h"
#include "ProfileChoices.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view DefaultVideoSize = "640x480";
constexpr std::string_view FallbackAspect = "1.3333";
constexpr TFrameRate DefaultFrameRate{25, 1};
constexpr std::string_view ScriptSourceExtension = ".rmvb";

// The aspect list's fixed choices by index; index 0 ("Original") is computed.
struct TFixedAspect {
    int Index;
    std::string_view Text;
};
constexpr TFixedAspect FixedAspects[] = {{1, "4:3"}, {2, "16:9"}};

constexpr std::string_view UnknownDurations[] = {"00:00:00", "Unknown"};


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
    return fs::equivalent(First, Second, error) && !error;
}

bool ParsePositive(std::string_view Text, int64_t &Value)
{
    Text = options::TrimBlanks(Text);
    const char *end = Text.data() + Text.size();
    auto [stop, error] = std::from_chars(Text.data(), end, Value);
    return !Text.empty() && error == std::errc() && stop == end && Value > 0;
}

// Width / height rounded to four decimals, halves to even, as the shortest decimal text.
// The point is fixed: the text is an engine option, which reads numbers the same way in
// every locale (the window runs under the user's locale, where it may be a comma).
bool RatioText(std::string_view VideoSize, std::string &Text)
{
    int width = 0, height = 0;
    if (!ReadVideoSize(VideoSize, width, height))
        return false;
    int64_t scaled = int64_t{width} * 10000 / height;
    int64_t twiceRest = 2 * (int64_t{width} * 10000 % height);
    if (twiceRest > height || (twiceRest == height && scaled % 2 != 0))
        ++scaled;
    Text = std::to_string(scaled / 10000);
    std::string decimals = std::to_string(10000 + scaled % 10000).substr(1);
    decimals.erase(decimals.find_last_not_of('0') + 1);
    if (!decimals.empty())
        Text.append(1, '.').append(decimals);
    return true;
}

} // namespace

bool ReadVideoSize(std::string_view VideoSize, int &Width, int &Height)
{
    std::size_t x = VideoSize.find('x');
    int64_t width = 0, height = 0;
    if (x == std::string_view::npos || !ParsePositive(VideoSize.substr(0, x), width) ||
        !ParsePositive(VideoSize.substr(x + 1), height) || width > INT32_MAX || height > INT32_MAX)
        return false;
    Width = static_cast<int>(width);
    Height = static_cast<int>(height);
    return true;
}

TStartCheck CheckStart(std::size_t RowCount, std::string_view OutputFolder)
{
    if (RowCount == 0)
        return TStartCheck::NoFiles;
    if (OutputFolder.empty())
        return TStartCheck::NoFolder;
    std::error_code error;
    if (!fs::is_directory(std::string(options::TrimBlanks(OutputFolder)), error))
        return TStartCheck::FolderMissing;
    return TStartCheck::Ready;
}

std::string MissingFolderMessage(std::string_view OutputFolder)
{
    return QCoreApplication::translate("queue_text", "The output folder \"%1\"\n\rdoes not exist or has been "
                                                     "deleted!\n\rPlease choose a new output folder.")
        .arg(QString::fromStdString(std::string(OutputFolder)))
        .toStdString();
}

int NextCheckedRow(const std::vector<TFileRow> &Rows, int From)
{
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
    for (int number = 1; Exists(name); ++number)
        name = base + "-" + std::to_string(number) + Extension;
    return name;
}

std::string ComparablePath(const std::string &Path)
{
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(Path, error);
    return error ? Path : canonical.string();
}

std::string ReserveOutputName(const std::string &Planned, const std::string &Extension,
                              std::set<std::string> &Reserved)
{
    std::string name = Planned;
    const std::string base = WithoutExtension(Planned);
    for (int number = 1; Reserved.count(ComparablePath(name)) != 0 || (name != Planned && Exists(name)); ++number)
        name = base + "-" + std::to_string(number) + Extension;
    Reserved.insert(ComparablePath(name));
    return name;
}

std::string OutputFileName(const std::string &Source, const std::string &Folder, const std::string &Extension,
                           bool Overwrite)
{
    const std::string source(options::TrimBlanks(Source));
    std::string target = Folder;
    if (target.empty() || target.back() != '/')
        target += '/';
    target += source.substr(FileNameStart(source));
    if (Overwrite) {
        std::string replaced = WithoutExtension(target) + Extension;
        if (!SameFile(replaced, source))
            return replaced;
    }
    return UniqueOutputName(target, Extension);
}

TFrameRate FrameRateOfItem(std::string_view FrameRateItem)
{
    if (LowerCase(options::TrimBlanks(FrameRateItem)) == "auto")
        return DefaultFrameRate;
    const std::string_view number = TextPrefix(FrameRateItem);
    if (number.empty())
        return TFrameRate{};
    TFrameRate rate;
    if (!ReadFrameRate(number, rate))
        throw TProfileOptionError("Incorrect frame rate");
    return rate;
}

std::string AspectRatioText(int AspectIndex, std::string_view VideoSize)
{
    for (const TFixedAspect &aspect : FixedAspects)
        if (aspect.Index == AspectIndex)
            return std::string(aspect.Text);
    if (AspectIndex != 0)
        return std::string();
    VideoSize = options::TrimBlanks(VideoSize);
    std::string text;
    return RatioText(VideoSize.empty() ? DefaultVideoSize : VideoSize, text) ? text : std::string(FallbackAspect);
}

int32_t RecordingTimeFor(std::string_view Duration)
{
    for (std::string_view unknown : UnknownDurations)
        if (Duration == unknown)
            return UnknownDurationRecordingTime;
    return -1;
}

void PrepareTaskInput(const TFileRow &Row, std::string_view OutputExtension, const TQueueSettings &Settings,
                      TConversionTask &Task)
{
    Task.SourceFileName = std::string(options::TrimBlanks(Row.FileName));
    Task.OutputFileName = OutputFileName(Task.SourceFileName, Settings.OutputFolder,
                                         OutputFileExtension(OutputExtension), Settings.Overwrite);
    Task.ShowsLoading = LowerCase(ExtensionOf(Task.SourceFileName)) == ScriptSourceExtension;
    ResetInputOptions(Task.Input);
    Task.Input.FileName = Task.SourceFileName;
    Task.Input.StartTime = 0;
    Task.Input.CodecThreads = Settings.CodecThreads;
}

TSourceFacts SourceFactsOf(const TFileRow &Row)
{
    TSourceFacts facts;
    const std::string_view size = options::TrimBlanks(Row.VideoSize);
    const std::size_t x = size.find('x');
    int64_t width = 0, height = 0;
    if (x != std::string_view::npos && ParsePositive(size.substr(0, x), width) &&
        ParsePositive(size.substr(x + 1), height) && width <= INT32_MAX && height <= INT32_MAX) {
        facts.Width = static_cast<int32_t>(width);
        facts.Height = static_cast<int32_t>(height);
    }
    facts.BitDepth = Row.VideoBitDepth;
    return facts;
}

void PrepareTaskOutput(const TFileRow &Row, const TProfileChoices &Choices, const TQueueSettings &Settings,
                       TOutputOptions &Output)
{
    ResetOutputOptions(Output);
    Output.FrameRate = FrameRateOfItem(Choices.ComboVideoFramerate.Text());
    Output.AudioVolume = Settings.OutputVolume;
    Output.FrameAspectRatio = AspectRatioText(Choices.ComboAspectRatio.ItemIndex, Row.VideoSize);
    Output.RecordingTime = RecordingTimeFor(Row.Duration);
    FillProfileOptions(Choices, Output, SourceFactsOf(Row));
    // The bars are fitted to the frame size the profile chose.
    if (Choices.ComboLetterBox.ItemIndex == LetterBoxIndex && !Output.DisableVideo)
        ApplyLetterBox(Output, Row.VideoSize, Choices.ComboAspectRatio.ItemIndex);
}

bool ProgressKnown(int64_t CurrentDuration, int64_t TotalOutputDuration)
{
    return TotalOutputDuration > 0 && CurrentDuration >= 0 && CurrentDuration <= 2 * TotalOutputDuration;
}

int ProgressPercent(int64_t CurrentDuration, int64_t TotalOutputDuration)
{
    if (!ProgressKnown(CurrentDuration, TotalOutputDuration))
        return 0;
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
    if (rest > 500 || (rest == 500 && kilobytes % 2 != 0))
        ++kilobytes;
    return "File Size : " + std::to_string(kilobytes) + " KBytes";
}

std::string FramesText(int FrameNumber)
{
    return FrameNumber == -1 ? std::string(" ") : std::to_string(FrameNumber);
}

TRowState TaskOutcome(bool ExceptionRaised, bool Finished)
{
    if (ExceptionRaised)
        return TRowState::Fail;
    return Finished ? TRowState::Done : TRowState::Abort;
}
