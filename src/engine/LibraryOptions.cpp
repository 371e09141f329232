// The generic option path (LibraryOptions.h): names the option table does not know are
// handed to the libraries' own option system, through templates that every new context
// copies from; and the codec a codec name stands for.
#include "LibraryOptions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "MediaLibraries.h"
#include "OptionConversions.h"
#include "Transcoder.h"

namespace {

// Option flag bits that select a stream kind's options. A mask of 0 matches every codec
// option (data and attachment templates).
constexpr int KindMask(int Kind)
{
    switch (Kind) {
    case AVMEDIA_TYPE_VIDEO: return AV_OPT_FLAG_VIDEO_PARAM;
    case AVMEDIA_TYPE_AUDIO: return AV_OPT_FLAG_AUDIO_PARAM;
    case AVMEDIA_TYPE_SUBTITLE: return AV_OPT_FLAG_SUBTITLE_PARAM;
    default: return 0;
    }
}

// Options that today's libraries mark for more stream kinds than this program means by
// them: "b" is the video bit rate here ("ab" is the audio one), but the libraries also
// mark it as an audio option, so an audio template would take a video rate.
struct KindLimit {
    const char *Name;
    int Kinds;
};
constexpr KindLimit KindLimits[] = {{"b", AV_OPT_FLAG_VIDEO_PARAM}};

bool AddressesKind(const std::string &name, int kindMask)
{
    for (const KindLimit &limit : KindLimits)
        if (name == limit.Name)
            return (kindMask & limit.Kinds) == kindMask;
    return true;
}

// A leading a, v or s names the audio, video or subtitle form of an option ("ab" is the
// audio "b").
struct PrefixRoute {
    char Prefix;
    AVMediaType Kind;
};
constexpr PrefixRoute PrefixRoutes[] = {{'a', AVMEDIA_TYPE_AUDIO}, {'v', AVMEDIA_TYPE_VIDEO}, {'s', AVMEDIA_TYPE_SUBTITLE}};

// This program's own option names for what the libraries call otherwise. "gop" is our
// name for the group-of-pictures size, which the libraries call "g"; the disc presets and
// the task options set it as "gop".
struct NameAlias {
    const char *Name;
    const char *LibraryName;
};
constexpr NameAlias OptionAliases[] = {{"gop", "g"}};

// Encoder names that the libraries no longer carry, and what serves instead.
constexpr NameAlias CodecAliases[] = {{"libfaac", "aac"}, {"libamr_nb", "libopencore_amrnb"}};

template <size_t N>
std::string Resolve(const NameAlias (&aliases)[N], const std::string &name)
{
    for (const NameAlias &alias : aliases)
        if (name == alias.Name)
            return alias.LibraryName;
    return name;
}

// How the libraries store an option's value, and so which of their typed calls reads and
// writes it without a detour through text.
enum class TStorage { Integer, Real, Fraction, Size, Duration, Text };

TStorage StorageOf(const AVOption &option)
{
    switch (option.type) {
    case AV_OPT_TYPE_FLAGS:
    case AV_OPT_TYPE_INT:
    case AV_OPT_TYPE_INT64:
    case AV_OPT_TYPE_UINT64:
    case AV_OPT_TYPE_BOOL:
    case AV_OPT_TYPE_PIXEL_FMT:
    case AV_OPT_TYPE_SAMPLE_FMT: return TStorage::Integer;
    case AV_OPT_TYPE_FLOAT:
    case AV_OPT_TYPE_DOUBLE: return TStorage::Real;
    case AV_OPT_TYPE_RATIONAL:
    case AV_OPT_TYPE_VIDEO_RATE: return TStorage::Fraction;
    case AV_OPT_TYPE_IMAGE_SIZE: return TStorage::Size;
    case AV_OPT_TYPE_DURATION: return TStorage::Duration;
    // Strings, binary data, dictionaries, colours and channel layouts: their text is the
    // form the libraries read and write them in.
    default: return TStorage::Text;
    }
}

// A number as the text the libraries parse, for an option that is stored as text.
std::string NumberText(const TLibraryOptions::TValue &value)
{
    char buffer[64];
    if (const int64_t *integer = std::get_if<int64_t>(&value))
        return std::to_string(*integer);
    if (const double *real = std::get_if<double>(&value)) {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, *real).ptr;
        return std::string(buffer, end);
    }
    const AVRational q = std::get<AVRational>(value);
    return std::to_string(q.num) + "/" + std::to_string(q.den);
}

// A duration's number counts seconds, as its text does; the libraries keep microseconds.
// Nothing when the microseconds do not fit.
std::optional<int64_t> DurationMicroseconds(const TLibraryOptions::TValue &value)
{
    long double seconds = 0;
    if (const int64_t *integer = std::get_if<int64_t>(&value))
        seconds = *integer;
    else if (const double *real = std::get_if<double>(&value))
        seconds = *real;
    else if (const AVRational *q = std::get_if<AVRational>(&value); q && q->den != 0)
        seconds = static_cast<long double>(q->num) / q->den;
    else
        return std::nullopt;
    const long double microseconds = std::nearbyint(seconds * AV_TIME_BASE);
    if (!std::isfinite(microseconds) || std::fabs(microseconds) > static_cast<long double>(INT64_MAX / 2))
        return std::nullopt;
    return static_cast<int64_t>(microseconds);
}

// Writes Value into the option Option of Object (found with SearchFlags): text is parsed
// by the libraries in the option's own syntax; a number goes to a numeric option as that
// number, and as its text to an option stored as text. A negative result is the
// libraries' refusal.
int WriteValue(void *object, const AVOption &option, const char *name, const TLibraryOptions::TValue &value,
               int searchFlags)
{
    if (const std::string *text = std::get_if<std::string>(&value))
        return ff.av_opt_set(object, name, text->c_str(), searchFlags);
    switch (StorageOf(option)) {
    case TStorage::Duration: {
        const std::optional<int64_t> microseconds = DurationMicroseconds(value);
        return microseconds ? ff.av_opt_set_int(object, name, *microseconds, searchFlags) : AVERROR(ERANGE);
    }
    case TStorage::Integer:
    case TStorage::Real:
    case TStorage::Fraction:
        if (const int64_t *integer = std::get_if<int64_t>(&value))
            return ff.av_opt_set_int(object, name, *integer, searchFlags);
        if (const double *real = std::get_if<double>(&value))
            return ff.av_opt_set_double(object, name, *real, searchFlags);
        return ff.av_opt_set_q(object, name, std::get<AVRational>(value), searchFlags);
    case TStorage::Size:
    case TStorage::Text: break;
    }
    return ff.av_opt_set(object, name, NumberText(value).c_str(), searchFlags);
}

// Copies the option Option from Source to Target in the type both store it in.
void CopyValue(void *target, void *source, const AVOption &option)
{
    const char *name = option.name;
    switch (StorageOf(option)) {
    case TStorage::Integer:
    case TStorage::Duration: {
        int64_t value = 0;
        if (ff.av_opt_get_int(source, name, 0, &value) >= 0)
            ff.av_opt_set_int(target, name, value, 0);
        return;
    }
    case TStorage::Real: {
        double value = 0;
        if (ff.av_opt_get_double(source, name, 0, &value) >= 0)
            ff.av_opt_set_double(target, name, value, 0);
        return;
    }
    case TStorage::Fraction: {
        AVRational value{0, 1};
        if (ff.av_opt_get_q(source, name, 0, &value) >= 0)
            ff.av_opt_set_q(target, name, value, 0);
        return;
    }
    case TStorage::Size: {
        int width = 0, height = 0;
        if (ff.av_opt_get_image_size(source, name, 0, &width, &height) >= 0)
            ff.av_opt_set_image_size(target, name, width, height, 0);
        return;
    }
    case TStorage::Text: {
        uint8_t *text = nullptr;
        if (ff.av_opt_get(source, name, 0, &text) >= 0 && text)
            ff.av_opt_set(target, name, reinterpret_cast<const char *>(text), 0);
        ff.av_free(text);
        return;
    }
    }
}

// Experimental encoders (the native vorbis encoder, for one) refuse to open unless asked;
// an installed encoder of the same format without that mark serves instead.
const AVCodec *PreferStableEncoder(const AVCodec *codec)
{
    if (!(codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL))
        return codec;
    void *iterator = nullptr;
    while (const AVCodec *candidate = ff.av_codec_iterate(&iterator))
        if (candidate->id == codec->id && ff.av_codec_is_encoder(candidate) &&
            !(candidate->capabilities & AV_CODEC_CAP_EXPERIMENTAL))
            return candidate;
    return codec;
}

} // namespace

TLibraryOptions::~TLibraryOptions()
{
    Release();
}

void TLibraryOptions::Create(int64_t ScalerFlags)
{
    Release();
    for (int kind = AVMEDIA_TYPE_VIDEO; kind < AVMEDIA_TYPE_NB; ++kind) {
        CodecTemplates[kind] = ff.avcodec_alloc_context3(nullptr);
        if (CodecTemplates[kind])
            CodecTemplates[kind]->codec_type = static_cast<AVMediaType>(kind);
    }
    Format = ff.avformat_alloc_context();
    Scaler = ff.sws_alloc_context();
    if (Scaler)
        ff.av_opt_set_int(Scaler, "sws_flags", ScalerFlags, 0);
}

void TLibraryOptions::Release()
{
    Records.clear();
    PrivateOptions.clear();
    // Without bound libraries nothing can have been made (Create needs them).
    if (!binding::MediaLibrariesLoaded())
        return;
    for (AVCodecContext *&codecTemplate : CodecTemplates)
        ff.avcodec_free_context(&codecTemplate);
    ff.avformat_free_context(Format);
    Format = nullptr;
    ff.sws_freeContext(Scaler);
    Scaler = nullptr;
}

const AVOption *TLibraryOptions::SetOn(void *Object, const std::string &Name, const TValue &Value, bool &Known)
{
    if (!Object)
        return nullptr;
    const AVOption *option = ff.av_opt_find(Object, Name.c_str(), nullptr, 0, 0);
    if (!option)
        return nullptr;
    Known = true;
    return WriteValue(Object, *option, Name.c_str(), Value, 0) >= 0 ? option : nullptr;
}

bool TLibraryOptions::Set(const std::string &Name, const TValue &Value)
{
    // Blanks only decide emptiness: a name with a blank in it ("vcodec " from a line
    // "vcodec = mpeg4") is no option name and stays unknown.
    if (options::TrimBlanks(Name).empty())
        return false;
    if (const std::string *text = std::get_if<std::string>(&Value); text && options::TrimBlanks(*text).empty())
        return false;
    const std::string name = Resolve(OptionAliases, Name);

    bool known = false;
    const AVOption *result = nullptr;
    unsigned templates = 0;
    // Any codec template tells whether the libraries know a codec option of that kind:
    // they all have the same option list.
    AVCodecContext *anyCodec = CodecTemplates[AVMEDIA_TYPE_VIDEO];
    for (int kind = AVMEDIA_TYPE_VIDEO; kind < AVMEDIA_TYPE_NB; ++kind)
        if (anyCodec && AddressesKind(name, KindMask(kind)) &&
            ff.av_opt_find(anyCodec, name.c_str(), nullptr, KindMask(kind), 0)) {
            result = SetOn(CodecTemplates[kind], name, Value, known);
            if (result)
                templates |= CodecTemplateBit(static_cast<AVMediaType>(kind));
        }
    if (!result && (result = SetOn(Format, name, Value, known)))
        templates = FormatTemplateBit;
    if (!result && (result = SetOn(Scaler, name, Value, known)))
        templates = ScalerTemplateBit;
    for (const PrefixRoute &route : PrefixRoutes)
        if (!result && name.size() > 1 && name[0] == route.Prefix &&
            (result = SetOn(CodecTemplates[route.Kind], name.substr(1), Value, known)))
            templates = CodecTemplateBit(route.Kind);
    if (!result) {
        if (!known && anyCodec)
            Keep(name, Value);
        return false;
    }
    Remember(result->name, templates);
    return true;
}

void TLibraryOptions::Remember(const char *Name, unsigned Templates)
{
    for (TRecord &record : Records)
        if (std::string_view(record.Name) == Name) {
            record.Templates |= Templates;
            return;
        }
    Records.push_back({Name, Templates});
}

void TLibraryOptions::Keep(const std::string &Name, const TValue &Value)
{
    for (TPrivateOption &kept : PrivateOptions)
        if (kept.Name == Name) {
            kept.Value = Value;
            return;
        }
    PrivateOptions.push_back({Name, Value});
}

// Every recorded option that Template has with all of Flags is copied, whether or not
// this template took a value for it: a template that did not keeps the libraries'
// default, and the new context takes that too (the audio context gets the audio
// template's bit rate after a video "b").
void TLibraryOptions::ApplyFrom(void *Target, void *Template, int Flags) const
{
    if (!Target)
        return;
    if (Template)
        for (const TRecord &record : Records)
            if (const AVOption *option = ff.av_opt_find(Template, record.Name, nullptr, Flags, 0))
                CopyValue(Target, Template, *option);
    // Private options reach the context (or its muxer's, demuxer's or codec's private
    // part) that has them with these flags; the others ignore them.
    for (const TPrivateOption &kept : PrivateOptions)
        if (const AVOption *option = ff.av_opt_find(Target, kept.Name.c_str(), nullptr, Flags, AV_OPT_SEARCH_CHILDREN))
            WriteValue(Target, *option, kept.Name.c_str(), kept.Value, AV_OPT_SEARCH_CHILDREN);
}

void TLibraryOptions::ApplyTo(AVCodecContext *Target, AVMediaType Kind, int Flags) const
{
    ApplyFrom(Target, Kind >= 0 && Kind < AVMEDIA_TYPE_NB ? CodecTemplates[Kind] : nullptr, Flags);
}

void TLibraryOptions::ApplyTo(AVFormatContext *Target, int Flags) const
{
    ApplyFrom(Target, Format, Flags);
}

void TLibraryOptions::AddCodecFlags(AVMediaType Kind, int Flags, int Flags2)
{
    if (Kind < 0 || Kind >= AVMEDIA_TYPE_NB || !CodecTemplates[Kind])
        return;
    CodecTemplates[Kind]->flags |= Flags;
    CodecTemplates[Kind]->flags2 |= Flags2;
}

bool TLibraryOptions::DebugAsked() const
{
    return (CodecTemplates[AVMEDIA_TYPE_VIDEO] && CodecTemplates[AVMEDIA_TYPE_VIDEO]->debug) || (Format && Format->debug);
}

std::optional<int64_t> TLibraryOptions::ScalerFlags() const
{
    int64_t flags = 0;
    if (!Scaler || ff.av_opt_get_int(Scaler, "sws_flags", 0, &flags) < 0)
        return std::nullopt;
    return flags;
}

std::optional<int64_t> TLibraryOptions::CodecInt(AVMediaType Kind, const char *Name) const
{
    int64_t value = 0;
    AVCodecContext *codecTemplate = Kind >= 0 && Kind < AVMEDIA_TYPE_NB ? CodecTemplates[Kind] : nullptr;
    if (!codecTemplate || ff.av_opt_get_int(codecTemplate, Name, 0, &value) < 0)
        return std::nullopt;
    return value;
}

// ------------------------------------------------------------------ the engine's side

// True when a template took the value (LibraryOptions.h says what happens otherwise).
bool TCustomTranscoder::SetLibraryOption(const std::string &Name, const TLibraryOptions::TValue &Value)
{
    if (!Library.Set(Name, Value))
        return false;
    // The libraries' debug output is wanted from this engine.
    if (Library.DebugAsked())
        SetVerbosity(elDebug);
    return true;
}

AVCodecID TCustomTranscoder::NamedCodecId(const char *Name, AVMediaType Kind, bool Encoder)
{
    const AVCodec *codec = NamedCodec(Name, Kind, Encoder);
    return codec ? codec->id : AV_CODEC_ID_NONE;
}

// The codec a name stands for (aliases resolved; for an encoder, a stable one of the same
// format where the named one is experimental), or none without a name.
const AVCodec *TCustomTranscoder::NamedCodec(const char *Name, AVMediaType Kind, bool Encoder)
{
    if (!Name || !*Name)
        return nullptr;
    std::string name = Resolve(CodecAliases, Name);
    const AVCodec *codec =
        Encoder ? ff.avcodec_find_encoder_by_name(name.c_str()) : ff.avcodec_find_decoder_by_name(name.c_str());
    const char *role = Encoder ? "encoder" : "decoder";
    if (!codec)
        throw TranscodeException(std::string("Unknown ") + role + " '" + Name + "'");
    if (codec->type != Kind)
        throw TranscodeException(std::string("Invalid ") + role + " type '" + Name + "'");
    return Encoder ? PreferStableEncoder(codec) : codec;
}
