// The end of a run: trailers, flushing and closing checked for write errors (a full disk,
// a vanished drive, a file-size limit), the output checked to still be there, a run that
// wrote nothing, an input that ended well before its known duration, and the removal of
// the output a failed run created.
#include <cmath>
#include <filesystem>

#include "DurationTexts.h"
#include "EngineText.h"
#include "RunRecords.h"

using engine_text::Printf;

namespace {

// An input that ends more than this much before its known duration is reported.
constexpr double ShortInputSeconds = 2.0;
constexpr double ShortInputShare = 0.05;

bool WritesAFile(const AVFormatContext *Output)
{
    return !(Output->oformat && (Output->oformat->flags & AVFMT_NOFILE));
}

// A duration the container states or the streams' timestamps give; an estimate from the
// bit rate is no measure of where the data ends.
bool KnownDuration(const AVFormatContext *Context, double &Seconds)
{
    if (Context->duration == AV_NOPTS_VALUE || Context->duration <= 0 ||
        Context->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return false;
    Seconds = static_cast<double>(Context->duration) / AV_TIME_BASE;
    return true;
}

// The times of the note on an input that ended early: the nearest second, halves up.
std::string ClockText(double Seconds)
{
    return duration_text::HoursMinutesSeconds(duration_text::WholeSeconds(std::max(0.0, Seconds)));
}

} // namespace

void TCustomTranscoder::CloseOutputFiles()
{
    for (int i = 0; i < OutputFileCount; ++i) {
        AVFormatContext *output = OutputFiles[i];
        if (!WritesAFile(output) || !output->pb)
            continue;
        if (int result = ff.avio_closep(&output->pb); result < 0)
            throw TranscodeException(engine_text::ErrorText(output->url, result));
        // A file whose folder was removed while it was written took every byte and is
        // gone all the same.
        if (OutputFileStates[i].LocalFile && FileSizeOf(output->url) < 0)
            throw TranscodeException(engine_text::ErrorText(output->url, AVERROR(ENOENT)));
    }
}

std::string TCustomTranscoder::NothingReadMessage() const
{
    return Printf("Nothing could be read from the input file '%s'", InputFileCount > 0 ? InputFiles[0]->url : "");
}

std::string TCustomTranscoder::ShortInputMessage() const
{
    for (int i = 0; i < InputFileCount; ++i) {
        const InputFile &file = Run->Files[i];
        double duration = 0;
        if (!file.EofReached || !file.ReachKnown || !KnownDuration(InputFiles[i], duration))
            continue;
        const double missing = duration - file.ReachedSeconds;
        if (missing > ShortInputSeconds && missing > ShortInputShare * duration)
            return Printf("Input ended at %s of %s", ClockText(file.ReachedSeconds).c_str(),
                          ClockText(duration).c_str());
    }
    return std::string();
}

void TCustomTranscoder::NoteOpenedOutput(int Index, bool Existed)
{
    std::error_code error;
    const bool local = std::filesystem::is_regular_file(OutputFiles[Index]->url, error);
    OutputFileStates[Index] = {local, local && !Existed};
}

bool TCustomTranscoder::OutputPathExists(const std::string &FileName)
{
    std::error_code error;
    return std::filesystem::exists(FileName, error);
}

// A conversion that wrote nothing leaves no empty file behind, and a failed one removes
// the broken file it created; a file that was there before the run stays.
bool TCustomTranscoder::OutputToRemove(int Index) const
{
    const char *name = OutputFiles[Index]->url;
    if (!name)
        return false;
    return FileSizeOf(name) == 0 || (ExceptionRaised && OutputFileStates[Index].Created);
}
