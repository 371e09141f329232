// Disc and tape targets: one step sets the codecs, container, picture, rates and buffer
// sizes that Video CD, Super Video CD, DVD and DV require, for the TV norm in use.
#include <cmath>
#include <span>

#include "OptionConversions.h"
#include "Transcoder.h"

namespace {

enum TNorm { PAL = 0, NTSC = 1, FILM = 2 };

enum class StepKind {
    Option,         // an option handler of the table, with the value as text
    OutputFormat,   // the output form of the format option
    NormFrameRate,  // the r option with the norm's frame rate
    Library,        // the generic library path, without the low-rate warning
    SampleRate,     // stored as it is
    Channels,       // stored as it is
    StereoIfMono,   // two channels when one was asked for
    MuxPreload,     // stored as it is, seconds
    AspectIfUnset,  // the aspect option, only while no aspect is set
};

// One step of a preset. Ntsc serves NTSC and FILM; Pal is null when PAL uses the same.
struct PresetStep {
    StepKind Kind;
    const char *Name;
    const char *Ntsc;
    const char *Pal = nullptr;
};

using enum StepKind;

// The steps run in the order given. The group-of-pictures size is set as "gop", which
// the library path maps to the libraries' "g". The SVCD scan-offset flag is the MPEG-2
// encoder's own "scan_offset" option, which reaches the encoder when it is created.
const PresetStep VcdSteps[] = {
    {Option, "vcodec", "mpeg1video"}, {Option, "acodec", "mp2"}, {OutputFormat, nullptr, "vcd"},
    {Option, "s", "352x240", "352x288"}, {NormFrameRate, nullptr, nullptr}, {Library, "gop", "18", "15"},
    {Library, "b", "1150000"}, {Library, "maxrate", "1150000"}, {Library, "minrate", "1150000"},
    {Library, "bufsize", "327680"}, {Library, "ab", "224000"}, {SampleRate, nullptr, "44100"},
    {Channels, nullptr, "2"}, {Library, "packetsize", "2324"}, {Library, "muxrate", "1411200"},
    {MuxPreload, nullptr, "0.44"}, {AspectIfUnset, nullptr, "4:3"},
};
const PresetStep SvcdSteps[] = {
    {Option, "vcodec", "mpeg2video"}, {Option, "acodec", "mp2"}, {OutputFormat, nullptr, "svcd"},
    {Option, "s", "480x480", "480x576"}, {NormFrameRate, nullptr, nullptr}, {Library, "gop", "18", "15"},
    {Library, "b", "2040000"}, {Library, "maxrate", "2516000"}, {Library, "minrate", "0"},
    {Library, "bufsize", "1835008"}, {Library, "scan_offset", "1"}, {Library, "ab", "224000"},
    {SampleRate, nullptr, "44100"}, {Library, "packetsize", "2324"}, {StereoIfMono, nullptr, nullptr},
    {AspectIfUnset, nullptr, "4:3"},
};
const PresetStep DvdSteps[] = {
    {Option, "vcodec", "mpeg2video"}, {Option, "acodec", "ac3"}, {OutputFormat, nullptr, "dvd"},
    {Option, "s", "720x480", "720x576"}, {NormFrameRate, nullptr, nullptr}, {Library, "gop", "18", "15"},
    {Library, "b", "6000000"}, {Library, "maxrate", "9000000"}, {Library, "minrate", "0"},
    {Library, "bufsize", "1835008"}, {SampleRate, nullptr, "48000"}, {StereoIfMono, nullptr, nullptr},
    {Library, "packetsize", "2048"}, {Library, "muxrate", "10080000"}, {Library, "ab", "448000"},
    {AspectIfUnset, nullptr, "16:9"},
};
const PresetStep DvSteps[] = {
    {OutputFormat, nullptr, "dv"}, {Option, "s", "720x480", "720x576"}, {Option, "pix_fmt", "yuv411p", "yuv420p"},
    {NormFrameRate, nullptr, nullptr}, {SampleRate, nullptr, "48000"}, {Channels, nullptr, "2"},
};
const PresetStep Dv50Steps[] = {
    {OutputFormat, nullptr, "dv"}, {Option, "s", "720x480", "720x576"}, {Option, "pix_fmt", "yuv422p"},
    {NormFrameRate, nullptr, nullptr}, {SampleRate, nullptr, "48000"}, {Channels, nullptr, "2"},
};

struct Preset {
    const char *Target;
    std::span<const PresetStep> Steps;
};
const Preset Presets[] = {
    {"vcd", VcdSteps}, {"svcd", SvcdSteps}, {"dvd", DvdSteps}, {"dv", DvSteps}, {"dv50", Dv50Steps},
};

const char *const NormFrameRates[] = {"25", "30000/1001", "24000/1001"};

struct NormName {
    const char *Name;
    TNorm Norm;
};
const NormName NormNames[] = {{"pal", PAL}, {"ntsc", NTSC}, {"film", FILM}};
// Prefixes of the target option that name the norm.
const NormName NormPrefixes[] = {{"pal-", PAL}, {"ntsc-", NTSC}, {"film-", FILM}};

// The norm of a frame rate in thousandths of a frame per second; -1 for none.
int NormOfRate(AVRational rate)
{
    if (rate.den <= 0 || rate.num <= 0)
        return -1;
    long thousandths = std::lround(rate.num * 1000.0 / rate.den);
    if (thousandths == 25000)
        return PAL;
    if (thousandths == 29970 || thousandths == 23976)
        return NTSC;
    return -1;
}

} // namespace

int TCustomTranscoder::NormOfTarget(const std::string &Norm, const std::string &Fallback)
{
    for (const NormName &named : NormNames)
        if (Norm == named.Name)
            return named.Norm;

    const AVRational rate = OutputPictureValues().FrameRate;
    if (rate.den == 0)
        throw TranscodeException("frame_rate is invalid.");
    int norm = NormOfRate(rate);
    // The inputs' video streams, in order, decide when the frame rate asked for does not.
    for (int file = 0; norm < 0 && file < InputFileCount; ++file) {
        const AVFormatContext *input = InputFiles[file];
        for (unsigned i = 0; norm < 0 && input && i < input->nb_streams; ++i) {
            const AVStream *stream = input->streams[i];
            if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
                continue;
            AVRational rate = stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            norm = NormOfRate(rate);
        }
    }
    if (norm < 0)
        norm = Fallback == "film" ? FILM : Fallback == "ntsc" ? NTSC : PAL;
    if (Verbose > elError)
        Log(elInfo, std::string("Assuming ") + (norm == PAL ? "PAL" : "NTSC") + " for target.");
    return norm;
}

void TCustomTranscoder::SetTarget(const std::string &Name, const std::string &Norm, const std::string &Fallback)
{
    int norm = NormOfTarget(Norm, Fallback);
    const Preset *preset = nullptr;
    for (const Preset &candidate : Presets)
        if (Name == candidate.Target)
            preset = &candidate;
    if (!preset)
        throw TranscodeException("Unknown target type");

    for (const PresetStep &step : preset->Steps) {
        std::string value = norm == PAL && step.Pal ? step.Pal : step.Ntsc ? step.Ntsc : "";
        switch (step.Kind) {
        case StepKind::Option:
            ParseOptions(step.Name, value);
            break;
        case StepKind::OutputFormat:
            SetOutputFormat(value);
            break;
        case StepKind::NormFrameRate:
            OptFrameRate(NormFrameRates[norm]);
            break;
        case StepKind::Library:
            SetLibraryOption(step.Name, value);
            break;
        case StepKind::SampleRate:
            ParseOptions("ar", value);
            break;
        case StepKind::Channels:
            ParseOptions("ac", value);
            break;
        case StepKind::StereoIfMono:
            if (OutputAudioChannels() == 1)
                SetOption("ac", int64_t{2});
            break;
        case StepKind::MuxPreload:
            MuxPreload = static_cast<float>(options::StrToFloat(value));
            break;
        case StepKind::AspectIfUnset:
            if (OutputPictureValues().Aspect == 0)
                OptAspect(value);
            break;
        }
    }
}

void TCustomTranscoder::OptTarget(const std::string &Value)
{
    std::string target(options::TrimBlanks(Value));
    for (const NormName &prefix : NormPrefixes)
        if (target.starts_with(prefix.Name))
            return SetTarget(target.substr(std::string(prefix.Name).size()), NormNames[prefix.Norm].Name, "ntsc");
    SetTarget(target, "auto", "ntsc");
}
