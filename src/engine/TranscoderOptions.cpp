// The option table: every option name the engine knows and what it does, as data.
// ParseOptions looks a name up here; a name that no row knows goes to the libraries.
#include <string_view>
#include <unordered_map>

#include "OptionConversions.h"
#include "Transcoder.h"

namespace {

using Engine = TCustomTranscoder;
using Settings = TranscoderSettings;
using Text = std::string;

// Row actions for settings that need no checks of their own.
template <auto Field>
void SetFlag(Engine &engine, const Text &, const Text &)
{
    engine.*Field = 1;
}

template <auto Field>
void StoreInt(Engine &engine, const Text &, const Text &value)
{
    engine.*Field = options::StrToInt(value);
}

template <auto Field>
void StoreInt64(Engine &engine, const Text &, const Text &value)
{
    engine.*Field = options::StrToInt64(value);
}

template <auto Field>
void StoreFloat(Engine &engine, const Text &, const Text &value)
{
    engine.*Field = static_cast<float>(options::StrToFloat(value));
}

template <auto Field>
void StoreText(Engine &engine, const Text &, const Text &value)
{
    engine.*Field = value;
}

template <int Kind>
void StoreFrameLimit(Engine &engine, const Text &, const Text &value)
{
    engine.MaxFrames[Kind] = options::StrToInt(value);
}

} // namespace

const TCustomTranscoder::TOptionRow *TCustomTranscoder::FindOptionRow(const std::string &Name)
{
    // Handlers that take the value only, the name only, or both.
#define VALUE_HANDLER(method) [](Engine &e, const Text &, const Text &v) { e.method(v); }
#define NAME_HANDLER(method) [](Engine &e, const Text &n, const Text &) { e.method(n); }
#define NAME_VALUE_HANDLER(method) [](Engine &e, const Text &n, const Text &v) { e.method(n, v); }
    static const TOptionRow rows[] = {
        // informational options of a command line: nothing to do inside the engine
        {"L", NAME_HANDLER(OptIgnored)},
        {"h", NAME_HANDLER(OptIgnored)},
        {"version", NAME_HANDLER(OptIgnored)},
        {"formats", NAME_HANDLER(OptIgnored)},
        {"i", NAME_HANDLER(OptIgnored)},
        {"y", NAME_HANDLER(OptIgnored)},
        {"benchmark", NAME_HANDLER(OptIgnored)},
        {"apre", NAME_HANDLER(OptIgnored)},
        {"vpre", NAME_HANDLER(OptIgnored)},
        {"spre", NAME_HANDLER(OptIgnored)},
        // codec threads: "auto" or 1..64
        {"threads", VALUE_HANDLER(OptThreads)},
        // refused: the engine has no bitstream filters
        {"absf", NAME_HANDLER(OptRefused)},
        {"vbsf", NAME_HANDLER(OptRefused)},
        {"sbsf", NAME_HANDLER(OptRefused)},
        // files, maps, targets
        {"f", VALUE_HANDLER(OptFormat)},
        {"map", VALUE_HANDLER(OptStreamMap)},
        {"map_meta_data", VALUE_HANDLER(OptMetaDataMap)},
        {"target", VALUE_HANDLER(OptTarget)},
        {"newvideo", NAME_HANDLER(OptNewStream)},
        {"newaudio", NAME_HANDLER(OptNewStream)},
        {"newsubtitle", NAME_HANDLER(OptNewStream)},
        // times and limits
        {"t", NAME_VALUE_HANDLER(OptRecordingTime)},
        {"fs", StoreInt64<&Settings::LimitFileSize>},
        {"ss", NAME_VALUE_HANDLER(OptStartTime)},
        {"itsoffset", NAME_VALUE_HANDLER(OptInputTsOffset)},
        {"itsscale", VALUE_HANDLER(OptInputTsScale)},
        {"timestamp", NAME_VALUE_HANDLER(OptTimestamp)},
        // metadata
        {"title", NAME_VALUE_HANDLER(SetMetadata)},
        {"author", NAME_VALUE_HANDLER(SetMetadata)},
        {"copyright", NAME_VALUE_HANDLER(SetMetadata)},
        {"comment", NAME_VALUE_HANDLER(SetMetadata)},
        {"genre", NAME_VALUE_HANDLER(SetMetadata)},
        {"album", NAME_VALUE_HANDLER(SetMetadata)},
        // general
        {"vframes", StoreFrameLimit<0>},
        {"aframes", StoreFrameLimit<1>},
        {"dframes", StoreFrameLimit<2>},
        {"dump", SetFlag<&Settings::DoPktDump>},
        {"hex", SetFlag<&Settings::DoHexDump>},
        {"re", SetFlag<&Settings::RateEmu>},
        {"pipeline", StoreInt<&Settings::Pipelined>},
        {"loop_input", SetFlag<&Settings::LoopInput>},
        {"loop_output", StoreInt<&Settings::LoopOutput>},
        {"v", VALUE_HANDLER(OptVerbose)},
        {"vsync", StoreInt<&Settings::VideoSyncMethod>},
        {"async", StoreInt<&Settings::AudioSyncMethod>},
        {"adrift_threshold", StoreFloat<&Settings::AudioDriftThreshold>},
        {"vglobal", StoreInt<&Settings::VideoGlobalHeader>},
        {"copyts", SetFlag<&Settings::CopyTs>},
        {"shortest", SetFlag<&Settings::OptShortest>},
        {"dts_delta_threshold", StoreFloat<&Settings::DtsDeltaThreshold>},
        {"programid", StoreInt<&Settings::OptProgramId>},
        // video
        {"b", NAME_VALUE_HANDLER(OptBitRate)},
        {"vb", NAME_VALUE_HANDLER(OptBitRate)},
        {"r", VALUE_HANDLER(OptFrameRate)},
        {"s", VALUE_HANDLER(OptFrameSize)},
        {"aspect", VALUE_HANDLER(OptAspect)},
        {"pix_fmt", VALUE_HANDLER(OptPixelFormat)},
        {"croptop", NAME_VALUE_HANDLER(OptCrop)},
        {"cropbottom", NAME_VALUE_HANDLER(OptCrop)},
        {"cropleft", NAME_VALUE_HANDLER(OptCrop)},
        {"cropright", NAME_VALUE_HANDLER(OptCrop)},
        {"padtop", NAME_VALUE_HANDLER(OptPad)},
        {"padbottom", NAME_VALUE_HANDLER(OptPad)},
        {"padleft", NAME_VALUE_HANDLER(OptPad)},
        {"padright", NAME_VALUE_HANDLER(OptPad)},
        {"padcolor", VALUE_HANDLER(OptPadColor)},
        {"intra", SetFlag<&Settings::IntraOnly>},
        {"vn", SetFlag<&Settings::VideoDisable>},
        {"vdt", StoreInt<&Settings::VideoDiscard>},
        {"qscale", VALUE_HANDLER(OptQScale)},
        {"rc_override", VALUE_HANDLER(OptRcOverride)},
        {"vcodec", NAME_VALUE_HANDLER(OptCodecName)},
        {"me_threshold", StoreInt<&Settings::MeThreshold>},
        {"sameq", SetFlag<&Settings::SameQuality>},
        {"pass", VALUE_HANDLER(OptPass)},
        {"passlogfile", StoreText<&Settings::PassLogFileName>},
        {"deinterlace", SetFlag<&Settings::DoDeinterlace>},
        {"psnr", SetFlag<&Settings::DoPsnr>},
        {"vstats", [](Engine &e, const Text &, const Text &) { e.OptVStats(); }},
        {"vstats_file", VALUE_HANDLER(OptVStatsFile)},
        {"vhook", VALUE_HANDLER(AddVideoHookOption)},
        {"intra_matrix", NAME_VALUE_HANDLER(OptMatrix)},
        {"inter_matrix", NAME_VALUE_HANDLER(OptMatrix)},
        {"top", StoreInt<&Settings::TopFieldFirst>},
        {"dc", StoreInt<&Settings::IntraDcPrecision>},
        {"vtag", NAME_VALUE_HANDLER(OptCodecTag)},
        {"qphist", SetFlag<&Settings::QpHist>},
        // audio
        {"ab", NAME_VALUE_HANDLER(OptBitRate)},
        {"aq", StoreFloat<&Settings::AudioQScale>},
        {"ar", [](Engine &e, const Text &, const Text &v) { e.SetAudioSampleRate(options::StrToInt(v)); }},
        {"ac", [](Engine &e, const Text &, const Text &v) { e.SetAudioChannels(options::StrToInt(v)); }},
        {"an", SetFlag<&Settings::AudioDisable>},
        {"acodec", NAME_VALUE_HANDLER(OptCodecName)},
        {"vol", StoreInt<&Settings::AudioVolume>},
        {"atag", NAME_VALUE_HANDLER(OptCodecTag)},
        {"alang", StoreText<&Settings::AudioLanguage>},
        // subtitles
        {"sn", SetFlag<&Settings::SubtitleDisable>},
        {"scodec", NAME_VALUE_HANDLER(OptCodecName)},
        {"slang", StoreText<&Settings::SubtitleLanguage>},
        // capture
        {"vc", StoreInt<&Settings::VideoChannel>},
        {"tvstd", VALUE_HANDLER(OptTvStandard)},
        {"isync", SetFlag<&Settings::InputSync>},
        // muxer
        {"muxdelay", StoreFloat<&Settings::MuxMaxDelay>},
        {"muxpreload", StoreFloat<&Settings::MuxPreload>},
    };
#undef VALUE_HANDLER
#undef NAME_HANDLER
#undef NAME_VALUE_HANDLER
    static const std::unordered_map<std::string_view, const TOptionRow *> byName = [] {
        std::unordered_map<std::string_view, const TOptionRow *> index;
        for (const TOptionRow &row : rows)
            index.emplace(row.Name, &row);
        return index;
    }();
    auto found = byName.find(Name);
    return found == byName.end() ? nullptr : found->second;
}

void TCustomTranscoder::ParseOptions(const std::string &Name, const std::string &Value)
{
    if (const TOptionRow *row = FindOptionRow(Name)) {
        row->Action(*this, Name, Value);
        return;
    }
    // Neither the table nor, possibly, the libraries know the name: ignored on purpose.
    SetLibraryOption(Name, Value);
}
