// The generic option path: names the option table does not know are handed to the
// libraries' own option system, through templates that every new context copies from.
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

// Sets an option (not a named constant) that Object itself has; the option on success.
const AVOption *SetOn(void *object, const std::string &name, const std::string &value, bool &known)
{
    if (!object)
        return nullptr;
    const AVOption *option = ff.av_opt_find(object, name.c_str(), nullptr, 0, 0);
    if (!option)
        return nullptr;
    known = true;
    return ff.av_opt_set(object, name.c_str(), value.c_str(), 0) >= 0 ? option : nullptr;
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

// True when a template took the value. A name that no template knows (a private option
// of a particular muxer, demuxer or encoder, such as "muxrate" or "preset") returns
// false, but the pair is kept and ApplyRecordedOptions hands it to every real context
// that has such an option; a name that nothing has is thereby ignored.
bool TCustomTranscoder::SetLibraryOption(const std::string &Name, const std::string &Value)
{
    // Blanks only decide emptiness: a name with a blank in it ("vcodec " from a line
    // "vcodec = mpeg4") is no option name and stays unknown.
    if (options::TrimBlanks(Name).empty() || options::TrimBlanks(Value).empty())
        return false;
    const std::string name = Resolve(OptionAliases, Name);
    const std::string &value = Value;

    bool known = false;
    const AVOption *result = nullptr;
    // Any codec template tells whether the libraries know a codec option of that kind.
    AVCodecContext *anyCodec = CodecTemplates[AVMEDIA_TYPE_VIDEO];
    for (int kind = AVMEDIA_TYPE_VIDEO; kind < AVMEDIA_TYPE_NB; ++kind)
        if (anyCodec && AddressesKind(name, KindMask(kind)) &&
            ff.av_opt_find(anyCodec, name.c_str(), nullptr, KindMask(kind), 0))
            result = SetOn(CodecTemplates[kind], name, value, known);
    if (!result)
        result = SetOn(FormatTemplate, name, value, known);
    if (!result)
        result = SetOn(ScalerTemplate, name, value, known);
    for (const PrefixRoute &route : PrefixRoutes)
        if (!result && name.size() > 1 && name[0] == route.Prefix)
            result = SetOn(CodecTemplates[route.Kind], name.substr(1), value, known);
    if (!result) {
        if (!known && anyCodec)
            KeepPrivateOption(name, value);
        return false;
    }

    RecordOptionName(result->name);
    // The libraries' debug output is wanted from this engine.
    if ((CodecTemplates[AVMEDIA_TYPE_VIDEO] && CodecTemplates[AVMEDIA_TYPE_VIDEO]->debug) ||
        (FormatTemplate && FormatTemplate->debug))
        SetVerbosity(elDebug);
    return true;
}

bool TCustomTranscoder::SetLibraryOption(const std::string &Name, int64_t Value)
{
    return SetLibraryOption(Name, std::to_string(Value));
}

void TCustomTranscoder::RecordOptionName(const char *Name)
{
    for (const char *recorded : RecordedOptionNames)
        if (std::string_view(recorded) == Name)
            return;
    RecordedOptionNames.push_back(Name);
}

void TCustomTranscoder::KeepPrivateOption(const std::string &Name, const std::string &Value)
{
    for (auto &[name, value] : PrivateOptions)
        if (name == Name) {
            value = Value;
            return;
        }
    PrivateOptions.emplace_back(Name, Value);
}

void TCustomTranscoder::ApplyRecordedOptions(void *Target, void *Template, int Flags)
{
    if (!Target)
        return;
    for (const char *name : RecordedOptionNames) {
        if (!Template || !ff.av_opt_find(Template, name, nullptr, Flags, 0))
            continue;
        uint8_t *text = nullptr;
        if (ff.av_opt_get(Template, name, 0, &text) >= 0 && text)
            ff.av_opt_set(Target, name, reinterpret_cast<const char *>(text), 0);
        ff.av_free(text);
    }
    // Private options reach the context (or its muxer's, demuxer's or codec's private
    // part) that has them with these flags; the others ignore them.
    for (const auto &[name, value] : PrivateOptions)
        if (ff.av_opt_find(Target, name.c_str(), nullptr, Flags, AV_OPT_SEARCH_CHILDREN))
            ff.av_opt_set(Target, name.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
}

bool TCustomTranscoder::LookupCodec(const char *Name, AVMediaType Kind, bool Encoder, AVCodecID &Id)
{
    const AVCodec *codec = nullptr;
    return LookupCodec(Name, Kind, Encoder, Id, codec);
}

bool TCustomTranscoder::LookupCodec(const char *Name, AVMediaType Kind, bool Encoder, AVCodecID &Id,
                                    const AVCodec *&Codec)
{
    Codec = nullptr;
    try {
        Codec = NamedCodec(Name, Kind, Encoder);
    } catch (const TranscodeException &error) {
        LastError = error.what();
        return false;
    }
    Id = Codec ? Codec->id : AV_CODEC_ID_NONE;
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
