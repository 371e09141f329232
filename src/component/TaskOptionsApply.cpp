#include "TaskOptionsApply.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <string>

#include "OptionConversions.h"

using options::TrimBlanks;

namespace {

// ------------------------------------------------------------------ small helpers

// A decimal 64-bit number (optional sign) in milliseconds, as microseconds; -1 when the
// text is not such a number or the product does not fit.
int64_t MillisecondsText(std::string_view Text)
{
    Text = TrimBlanks(Text);
    if (!Text.empty() && Text.front() == '+')
        Text.remove_prefix(1);
    int64_t value = 0;
    auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (Text.empty() || error != std::errc() || end != Text.data() + Text.size())
        return -1000;
    if (value > INT64_MAX / 1000 || value < INT64_MIN / 1000)
        return -1000;
    return value * 1000;
}

void ApplyOption(TCustomTranscoder &Engine, const char *Name, const std::string &Value)
{
    if (!Value.empty())
        Engine.ParseOptions(Name, Value);
}

void ApplyFlag(TCustomTranscoder &Engine, const char *Name, bool Set)
{
    if (Set)
        Engine.SetOption(Name, int64_t{1});
}

void ApplyPositiveLibraryOption(TCustomTranscoder &Engine, const char *Name, int32_t Value)
{
    if (Value > 0)
        Engine.SetLibraryOption(Name, static_cast<int64_t>(Value));
}

// Crop and pad handlers ignore negative values themselves.
void ApplyBand(TCustomTranscoder &Engine, const char *Name, int32_t Value)
{
    Engine.SetOption(Name, int64_t{Value});
}

// A colour of the original toolkit's form (0x00BBGGRR) as the plain RGB value the pad
// colour option takes. A system-colour reference (top byte 0xFF) has no palette to
// resolve against on this platform and becomes black.
int32_t PlainRgb(TColorValue Color)
{
    return (Color >> 24) == 0xFF ? 0 : static_cast<int32_t>(Color & 0x00FFFFFF);
}

// ------------------------------------------------------------------ the option tables

// An engine option and the record's integer field that sets it.
struct IntegerField {
    const char *Name;
    int32_t TOutputOptions::*Field;
};
const IntegerField VideoRateOptions[] = {
    {"gop", &TOutputOptions::GroupOfPictures}, {"vb", &TOutputOptions::VideoBitrate},
    {"maxrate", &TOutputOptions::VideoMaxRate}, {"minrate", &TOutputOptions::VideoMinRate},
    {"bt", &TOutputOptions::VideoBitrateTolerance}, {"bufsize", &TOutputOptions::VideoBufSize},
};

const IntegerField BandFields[] = {
    {"croptop", &TOutputOptions::CropTop}, {"cropbottom", &TOutputOptions::CropBottom},
    {"cropleft", &TOutputOptions::CropLeft}, {"cropright", &TOutputOptions::CropRight},
    {"padtop", &TOutputOptions::PadTop}, {"padbottom", &TOutputOptions::PadBottom},
    {"padleft", &TOutputOptions::PadLeft}, {"padright", &TOutputOptions::PadRight},
};

// The record's metadata texts, each by the engine's metadata field it fills.
struct RecordMetadataText {
    const TMetadataField &Field;
    std::string (*Text)(const TOutputOptions &);
};
using Settings = TranscoderSettings;
const RecordMetadataText RecordMetadataTexts[] = {
    {MetadataFieldOf(&Settings::StrTitle), [](const TOutputOptions &o) { return o.Title.Text(); }},
    {MetadataFieldOf(&Settings::StrAuthor), [](const TOutputOptions &o) { return o.Author.Text(); }},
    {MetadataFieldOf(&Settings::StrCopyright), [](const TOutputOptions &o) { return o.Copyright.Text(); }},
    {MetadataFieldOf(&Settings::StrComment), [](const TOutputOptions &o) { return o.Comment.Text(); }},
    {MetadataFieldOf(&Settings::StrAlbum), [](const TOutputOptions &o) { return o.Album.Text(); }},
    {MetadataFieldOf(&Settings::StrGenre), [](const TOutputOptions &o) { return o.Genre.Text(); }},
};

const char *const TargetNames[] = {nullptr, "vcd", "svcd", "dvd"};
const char *const NormTexts[] = {"auto", "pal", "ntsc"};

// ------------------------------------------------------------------ output steps, in order

void ApplyMuxing(TCustomTranscoder &Engine, const TOutputOptions &Options)
{
    ApplyPositiveLibraryOption(Engine, "packetsize", Options.PacketSize);
    ApplyPositiveLibraryOption(Engine, "muxrate", Options.MuxRate);
    Engine.SetMuxDelay(Options.MuxDelay);
    Engine.SetMuxPreload(Options.MuxPreload);
}

void ApplyAudio(TCustomTranscoder &Engine, const TOutputOptions &Options)
{
    ApplyOption(Engine, "acodec", Options.AudioCodec);
    ApplyFlag(Engine, "an", Options.DisableAudio);
    Engine.SetAudioVolume(Options.AudioVolume);
    Engine.SetAudioChannels(Options.AudioChannels);
    Engine.SetAudioSampleRate(Options.AudioSampleRate);
    // Straight to the libraries: the bit rate option's low-rate warning is for people
    // typing kbit/s, not for a record that states bit/s.
    ApplyPositiveLibraryOption(Engine, "ab", Options.AudioBitrate);
    ApplyPositiveLibraryOption(Engine, "abt", Options.AudioBitrateTolerance);
    Engine.AudioLanguage = Options.AudioLanguage;
    Engine.SetAudioSyncMethod(Options.AudioSyncMethod);
    ApplyOption(Engine, "atag", Options.AudioTag);
}

void ApplyVideo(TCustomTranscoder &Engine, const TOutputOptions &Options)
{
    ApplyOption(Engine, "vcodec", Options.VideoCodec);
    ApplyFlag(Engine, "vn", Options.DisableVideo);
    if (Options.FrameRate.IsSet())
        Engine.SetFrameRate(AVRational{Options.FrameRate.Num, Options.FrameRate.Den});
    if (Options.FrameSize.IsSet())
        Engine.SetFrameSize(Options.FrameSize.Width, Options.FrameSize.Height);
    if (Options.FrameAspectRatio.IsSet())
        Engine.SetFrameAspect(AVRational{Options.FrameAspectRatio.Num, Options.FrameAspectRatio.Den});
    for (const IntegerField &band : BandFields)
        ApplyBand(Engine, band.Name, Options.*band.Field);
    // Black is the field's unset value: left alone, the engine keeps its own pad colour.
    if (Options.PadColor != 0)
        Engine.SetOption("padcolor", int64_t{PlainRgb(Options.PadColor)});
    for (const IntegerField &option : VideoRateOptions)
        ApplyPositiveLibraryOption(Engine, option.Name, Options.*option.Field);
    Engine.SetVideoSyncMethod(Options.VideoSyncMethod);
    ApplyOption(Engine, "vtag", Options.VideoTag);
}

void ApplySubtitlesAndTiming(TCustomTranscoder &Engine, const TOutputOptions &Options)
{
    ApplyFlag(Engine, "sn", Options.DisableSubtitle);
    Engine.KeepAllTracks = Options.KeepAllTracks;
    Engine.AudioTracks = Options.AudioTracks;
    Engine.SubtitleTracks = Options.SubtitleTracks;
    Engine.BurnSubtitle = Options.BurnSubtitle;
    Engine.SubtitleLanguage = Options.SubtitleLanguage;
    Engine.CopyTs = Options.CopyTimestamps ? 1 : 0;
    Engine.SetRecordingTimeMs(Options.RecordingTime);
    if (Options.Timestamp == 0.0)
        Engine.RecordingTimestamp = DateTimeToUnixSeconds(CurrentDateTime());
    else if (Options.Timestamp > 0)
        Engine.RecordingTimestamp = DateTimeToUnixSeconds(Options.Timestamp);
}

void ApplyMetadata(TCustomTranscoder &Engine, const TOutputOptions &Options)
{
    Engine.SetYear(Options.Year);
    Engine.SetTrack(Options.Track);
    for (const RecordMetadataText &field : RecordMetadataTexts)
        Engine.SetMetadata(field.Field, field.Text(Options));
}

void ApplyTarget(TCustomTranscoder &Engine, const TOutputOptions &Options)
{
    if (Options.Target < 1 || Options.Target > 3)
        return;
    const char *norm = (Options.NormType >= 0 && Options.NormType <= 2) ? NormTexts[Options.NormType] : "auto";
    const char *fallback = Options.NormDefault == 1 ? "pal" : "ntsc";
    Engine.SetTarget(TargetNames[Options.Target], norm, fallback);
}

void ApplyHooks(TCustomTranscoder &Engine, const TOutputOptions &Options, const TFrameHookTargets &Hooks)
{
    if (Options.CustomHook)
        Engine.CustomFrameHook = Hooks.Custom;
    else if (Options.BeforeHook)
        Engine.BeforeFrameHook = Hooks.Before;
    else {
        Engine.HookRanges = ParseHookRanges(Options.VideoHookRanges);
    }
}

} // namespace

// ------------------------------------------------------------------ public

std::vector<TCustomTranscoder::THookRange> ParseHookRanges(std::string_view Text)
{
    std::vector<TCustomTranscoder::THookRange> ranges;
    Text = TrimBlanks(Text);
    while (!Text.empty()) {
        size_t comma = Text.find(',');
        std::string_view item = TrimBlanks(Text.substr(0, comma));
        Text = comma == std::string_view::npos ? std::string_view() : Text.substr(comma + 1);
        size_t dash = item.find('-');
        int64_t start = MillisecondsText(item.substr(0, dash));
        int64_t end = dash == std::string_view::npos ? -1000 : MillisecondsText(item.substr(dash + 1));
        if (end >= start && end >= 0)
            ranges.push_back({start, end});
    }
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const auto &a, const auto &b) { return a.End < b.End; });
    return ranges;
}

int64_t DateTimeToUnixSeconds(TDateTime Value)
{
    tzset();
    // `timezone` is the standard-time offset in seconds west of UTC: the bias, in seconds.
    constexpr double UnixEpochDay = 25569.0;   // 1970-01-01 as days since 1899-12-30
    return std::llround((Value - UnixEpochDay) * 86400.0 + static_cast<double>(timezone));
}

TDateTime CurrentDateTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    double seconds = static_cast<double>(now.tv_sec + local.tm_gmtoff) + now.tv_nsec / 1e9;
    return seconds / 86400.0 + 25569.0;
}

void ApplyInputOptions(TCustomTranscoder &Engine, const TInputOptions &Options)
{
    ReadOptionText(Engine, Options.ExtraOptions);
    if (!Options.FileFormat.empty())
        Engine.SetInputFormat(Options.FileFormat);
    Engine.SetStartTimeUs(static_cast<int64_t>(Options.StartTime) * 1000);
    Engine.SetProgramId(Options.ProgramID);
    // AutoCodecThreads is the threads option's "auto"; other values below one are unset.
    if (Options.CodecThreads == AutoCodecThreads || Options.CodecThreads > 0)
        Engine.SetOption("threads", int64_t{Options.CodecThreads});
}

void ApplyOutputOptions(TCustomTranscoder &Engine, const TOutputOptions &Options, const TFrameHookTargets &Hooks)
{
    ReadOptionText(Engine, Options.ExtraOptions);
    // The encoder's own option, kept for the encoder when it opens (as an option line
    // "crf=N" would be); a line of ExtraOptions cannot then change it.
    if (Options.VideoQuality >= 0)
        Engine.SetOption("crf", int64_t{Options.VideoQuality});
    if (!Options.FileFormat.empty())
        Engine.SetOutputFormat(Options.FileFormat);
    ApplyMuxing(Engine, Options);
    ApplyAudio(Engine, Options);
    ApplyVideo(Engine, Options);
    ApplySubtitlesAndTiming(Engine, Options);
    ApplyMetadata(Engine, Options);
    ApplyTarget(Engine, Options);
    ApplyHooks(Engine, Options, Hooks);
}
