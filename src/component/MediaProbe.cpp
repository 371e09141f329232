#include "MediaProbe.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "MediaApi.h"
#include "MediaLibrary.h"
#include "PictureRotation.h"
#include "TrackLabels.h"
#include "Transcoder.h"

namespace {

// The libraries the probe needs, checked in this order.
struct RequiredLibrary {
    binding::MediaLibrary &(*Library)();
    const char *Missing;
};
const RequiredLibrary RequiredLibraries[] = {
    {binding::AVCodecLibrary, "LibAVCodec not loaded."},
    {binding::AVFormatLibrary, "LibAVFormat not loaded."},
    {binding::AVUtilLibrary, "LibAVUtil not loaded."},
    {binding::SwScaleLibrary, "LibSwScale not loaded."},
};

// Metadata texts of TFileInfo, each read from the key the engine writes its field under
// (MetadataFields), after an older key where files may carry it: first match wins
// ("author" is what older files called the "artist" most demuxers use now).
using Settings = TranscoderSettings;
struct TextField {
    char (TFileInfo::*Field)[512];
    const TMetadataField &Metadata;
    const char *OlderKey;
};
const TextField TextFields[] = {
    {&TFileInfo::Title, MetadataFieldOf(&Settings::StrTitle), nullptr},
    {&TFileInfo::Author, MetadataFieldOf(&Settings::StrAuthor), "author"},
    {&TFileInfo::Copyright, MetadataFieldOf(&Settings::StrCopyright), nullptr},
    {&TFileInfo::Comment, MetadataFieldOf(&Settings::StrComment), nullptr},
    {&TFileInfo::Album, MetadataFieldOf(&Settings::StrAlbum), nullptr},
};

struct NumberField {
    int32_t TFileInfo::*Field;
    const char *Keys[2];
};
const NumberField NumberFields[] = {
    {&TFileInfo::Year, {"year", "date"}},
    {&TFileInfo::Track, {"track", nullptr}},
};

const char *MetadataText(AVDictionary *Metadata, const char *const (&Keys)[2])
{
    for (const char *key : Keys) {
        if (!key)
            continue;
        if (AVDictionaryEntry *entry = ff.av_dict_get(Metadata, key, nullptr, 0))
            return entry->value;
    }
    return nullptr;
}

// Copies at most Size - 1 characters and always ends with a zero.
template <size_t Size>
void CopyText(char (&Target)[Size], const char *Text)
{
    size_t length = 0;
    if (Text)
        while (length + 1 < Size && Text[length])
            ++length;
    std::copy(Text, Text + length, Target);
    std::fill(Target + length, Target + Size, '\0');
}

// Leading decimal number of a text such as "2009" or "3/12"; 0 when there is none.
int32_t LeadingNumber(const char *Text)
{
    return Text ? static_cast<int32_t>(std::strtol(Text, nullptr, 10)) : 0;
}

// Seconds since 1970 of the file's creation time; 0 when the file states none.
int64_t CreationTime(AVDictionary *Metadata)
{
    AVDictionaryEntry *entry = ff.av_dict_get(Metadata, "creation_time", nullptr, 0);
    int64_t microseconds = 0;
    if (!entry || ff.av_parse_time(&microseconds, entry->value, 0) < 0)
        return 0;
    return microseconds / 1000000;
}

int64_t ToMicroseconds(int64_t Value, AVRational TimeBase)
{
    return Value == AV_NOPTS_VALUE ? -1 : ff.av_rescale_q(Value, TimeBase, AV_TIME_BASE_Q);
}

int32_t ClampToInt32(int64_t Value)
{
    return Value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(Value);
}

void LogNotLoaded()
{
    ff.av_log(nullptr, AV_LOG_INFO, "file not loaded.\n");
}

} // namespace

TMediaProbe::TMediaProbe() = default;

TMediaProbe::~TMediaProbe()
{
    CloseFile();
}

void TMediaProbe::CheckLibraries()
{
    for (const RequiredLibrary &required : RequiredLibraries)
        if (!required.Library().IsBound())
            throw std::runtime_error(required.Missing);
}

bool TMediaProbe::FormatRecognised(const std::string &FirstBytes)
{
    try {
        CheckLibraries();
    } catch (const std::runtime_error &) {
        return false;
    }
    // The probe reads past the data by up to its padding, which must be zeros.
    std::vector<unsigned char> buffer(FirstBytes.size() + AVPROBE_PADDING_SIZE, 0);
    std::copy(FirstBytes.begin(), FirstBytes.end(), buffer.begin());
    AVProbeData probe = {};
    probe.filename = "";
    probe.buf = buffer.data();
    probe.buf_size = static_cast<int>(FirstBytes.size());
    // Above the score at which the libraries read more to be sure: a guess from a few
    // bytes that happen to fit a format is not enough.
    int score = AVPROBE_SCORE_RETRY;
    return ff.av_probe_input_format2(&probe, 1, &score) != nullptr;
}

void TMediaProbe::ForgetCounts()
{
    TotalStreams = Programs = -1;
    AudioStreams = VideoStreams = SubtitleStreams = -1;
    FirstAudio = FirstVideo = FirstSubtitle = -1;
}

void TMediaProbe::CloseFile()
{
    ProbeFormat.clear();
    if (FormatContext)
        ff.avformat_close_input(&FormatContext);
    FormatContext = nullptr;
    ForgetCounts();
}

bool TMediaProbe::LoadFile(const std::string &FileName, const std::string &FormatName)
{
    CheckLibraries();
    CloseFile();
    const AVInputFormat *format = nullptr;
    if (!FormatName.empty()) {
        format = ff.av_find_input_format(FormatName.c_str());
        if (!format) {
            ProbeError = "Unknown input format: " + FormatName;
            return false;
        }
    }
    int result = ff.avformat_open_input(&FormatContext, FileName.c_str(), format, nullptr);
    if (result < 0) {
        ProbeError = TCustomTranscoder::OpenErrorText(FileName, result, format != nullptr);
        CloseFile();
        return false;
    }
    {
        // Stream analysis opens decoders, which must not run alongside another engine's
        // codec opening or closing.
        std::lock_guard lock(CodecLock());
        result = ff.avformat_find_stream_info(FormatContext, nullptr);
    }
    if (result < 0) {
        ProbeError = FileName + ": could not find codec parameters";
        CloseFile();
        return false;
    }
    CountStreams();
    ProbeFormat = FormatName;
    return true;
}

void TMediaProbe::CountStreams()
{
    TotalStreams = static_cast<int>(FormatContext->nb_streams);
    Programs = static_cast<int>(FormatContext->nb_programs);
    AudioStreams = VideoStreams = SubtitleStreams = 0;
    struct KindCount {
        AVMediaType Kind;
        int *Count, *First;
    };
    const KindCount kinds[] = {
        {AVMEDIA_TYPE_VIDEO, &VideoStreams, &FirstVideo},
        {AVMEDIA_TYPE_AUDIO, &AudioStreams, &FirstAudio},
        {AVMEDIA_TYPE_SUBTITLE, &SubtitleStreams, &FirstSubtitle},
    };
    for (int index = 0; index < TotalStreams; ++index) {
        AVMediaType kind = FormatContext->streams[index]->codecpar->codec_type;
        for (const KindCount &counted : kinds) {
            if (counted.Kind != kind)
                continue;
            ++*counted.Count;
            if (*counted.First < 0)
                *counted.First = index;
        }
    }
}

void TMediaProbe::GetFileInfo(TFileInfo &Info) const
{
    Info = TFileInfo();
    if (!FormatContext) {
        LogNotLoaded();
        return;
    }
    AVDictionary *metadata = FormatContext->metadata;
    Info.StartTime = FormatContext->start_time;
    Info.Duration = FormatContext->duration;
    Info.BitRate = ClampToInt32(FormatContext->bit_rate);
    Info.FileTimestamp = CreationTime(metadata);
    for (const TextField &text : TextFields)
        CopyText(Info.*text.Field, MetadataText(metadata, {text.OlderKey, text.Metadata.Key}));
    for (const NumberField &number : NumberFields)
        Info.*number.Field = LeadingNumber(MetadataText(metadata, number.Keys));
    CopyText(Info.Genre, MetadataText(metadata, {MetadataFieldOf(&Settings::StrGenre).Key, nullptr}));
}

void TMediaProbe::GetVideoStreamInfoAt(int StreamIndex, TVideoStreamInfo &Info) const
{
    Info = TVideoStreamInfo();
    if (!FormatContext) {
        LogNotLoaded();
        return;
    }
    if (StreamIndex < 0) {
        StreamIndex = FirstVideo;
        if (StreamIndex < 0) {
            ff.av_log(nullptr, AV_LOG_ERROR, "no video stream.\n");
            return;
        }
    }
    if (StreamIndex >= TotalStreams) {
        ff.av_log(nullptr, AV_LOG_ERROR, "stream index #%d is invalid.\n", StreamIndex);
        return;
    }
    const AVStream *stream = FormatContext->streams[StreamIndex];
    const AVCodecParameters *codec = stream->codecpar;
    if (codec->codec_type != AVMEDIA_TYPE_VIDEO) {
        ff.av_log(nullptr, AV_LOG_ERROR, "stream #%d is not video stream.\n", StreamIndex);
        return;
    }
    AVDictionaryEntry *language = ff.av_dict_get(stream->metadata, "language", nullptr, 0);
    CopyText(Info.Language, language ? language->value : nullptr);
    CopyText(Info.CodecName, ff.avcodec_get_name(codec->codec_id));
    Info.StreamStart = stream->start_time;
    Info.StreamStartUs = ToMicroseconds(stream->start_time, stream->time_base);
    Info.StreamDuration = stream->duration;
    Info.StreamDurationUs = ToMicroseconds(stream->duration, stream->time_base);
    Info.BitRate = ClampToInt32(codec->bit_rate);
    Info.Height = codec->height;
    Info.Width = codec->width;
    // Floating point on purpose: an unknown sample aspect (0/0) or height gives a value
    // that callers read as unknown, never a trap.
    Info.DisplayAspect = static_cast<float>(
        codec->width * (static_cast<double>(codec->sample_aspect_ratio.num) / codec->sample_aspect_ratio.den)
        / codec->height);
    // A source shown turned by its display matrix is converted upright: its size and
    // shape are those of the turned pictures.
    if (picture_rotation::SwapsSides(picture_rotation::UprightTurn(stream))) {
        std::swap(Info.Width, Info.Height);
        if (Info.DisplayAspect > 0.0f)
            Info.DisplayAspect = 1.0f / Info.DisplayAspect;
    }
    Info.PixelFormat = codec->format;
    Info.FrameRateNum = stream->r_frame_rate.num;
    Info.FrameRateDen = stream->r_frame_rate.den;
}

std::vector<TTrackLabel> TMediaProbe::AudioTracks() const
{
    return FormatContext ? LabelsOf(SourceTracks(&FormatContext, 1, AVMEDIA_TYPE_AUDIO)) : std::vector<TTrackLabel>{};
}

std::vector<TTrackLabel> TMediaProbe::SubtitleTracks() const
{
    return FormatContext ? LabelsOf(SourceTracks(&FormatContext, 1, AVMEDIA_TYPE_SUBTITLE))
                         : std::vector<TTrackLabel>{};
}
