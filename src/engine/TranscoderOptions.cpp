// The option table: every option name the engine knows, what it sets and how its value
// is checked, as data. ParseOptions and SetOption look a name up here; a name that no
// row knows goes to the libraries.
#include <array>
#include <limits>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "OptionConversions.h"
#include "Transcoder.h"

namespace {

using Engine = TCustomTranscoder;
using Settings = TranscoderSettings;
using Row = TCustomTranscoder::TOptionRow;
using Type = TCustomTranscoder::TOptionType;
using Value = TCustomTranscoder::TOptionValue;
using Range = TCustomTranscoder::TOptionRange;
using Band = TCustomTranscoder::TBandOption;

// ------------------------------------------------------------------ checks of the rows

const Range ThreadCounts{1, MaxCodecThreads, "threads must be auto or a number from 1 to 64", "auto",
                         AutoCodecThreads};
// Ties the literal 64 in the threads message to MaxCodecThreads: changing one without the other
// stops the build.
static_assert(MaxCodecThreads == 64, "the threads message names the largest count");
// Above zero: the smallest positive double is the bound.
const Range QScales{std::numeric_limits<double>::denorm_min(), 255, "qscale must be > 0.0 and <= 255"};
// A range with a message turns an out-of-range number into that error, here any pass but 1 or 2;
// PositiveCounts has none, so InRange just returns false for it.
const Range PassNumbers{1, 2, "pass number can be only 1 or 2"};
// Audio rates and channel counts below one leave the setting as it is.
const Range PositiveCounts{1, std::numeric_limits<int32_t>::max()};

// Each band names the setting it fills, then the frame dimension it cuts into (none for pads), its
// multiple-of-2 message and, for crops only, an out-of-range message.
const char *const VerticalRange =
    "Vertical crop dimensions are outside the range of the original image.\nRemember to crop first and scale second.";
const char *const HorizontalRange =
    "Horizontal crop dimensions are outside the range of the original image.\nRemember to crop first and scale second.";

const Band CropTop{&Settings::FrameTopBand, &Settings::FrameHeight, "Top crop size must be a multiple of 2",
                  VerticalRange};
const Band CropBottom{&Settings::FrameBottomBand, &Settings::FrameHeight, "Bottom crop size must be a multiple of 2",
                  VerticalRange};
const Band CropLeft{&Settings::FrameLeftBand, &Settings::FrameWidth, "Left crop size must be a multiple of 2",
                  HorizontalRange};
const Band CropRight{&Settings::FrameRightBand, &Settings::FrameWidth, "Right crop size must be a multiple of 2",
                  HorizontalRange};
const Band PadTop{&Settings::FramePadTop, nullptr, "Top pad size must be a multiple of 2"};
const Band PadBottom{&Settings::FramePadBottom, nullptr, "Bottom pad size must be a multiple of 2"};
const Band PadLeft{&Settings::FramePadLeft, nullptr, "Left pad size must be a multiple of 2"};
const Band PadRight{&Settings::FramePadRight, nullptr, "Right pad size must be a multiple of 2"};

// ------------------------------------------------------------------ the parsed value

const std::string &TextOf(const Value &value)
{
    // Only handlers of Text rows use it; ParsedText returns the text unchanged for them and
    // TypedValue refuses anything else, so std::get always finds a string.
    return std::get<std::string>(value);
}

int32_t Int32Of(const Value &value)
{
    // Used for Int32 rows; TypedValue has already checked typed numbers against the 32-bit bounds.
    return static_cast<int32_t>(std::get<int64_t>(value));
}

} // namespace

// ------------------------------------------------------------------ handlers of rows

struct TOptionRowHandlers {
    // Every handler has the one signature a row's Handler takes and forwards what its row carries
    // (Name, Kind, Band, Metadata) with the parsed value; Ignored and Refused drop the value.
    static void Ignored(Engine &e, const Row &row, const Value &) { e.OptIgnored(row.Name); }
    static void Refused(Engine &e, const Row &row, const Value &) { e.OptRefused(row.Name); }
    static void BitRate(Engine &e, const Row &row, const Value &v) { e.OptBitRate(row.Name, row.Kind, TextOf(v)); }
    static void CodecName(Engine &e, const Row &row, const Value &v) { e.OptCodecName(row.Kind, TextOf(v)); }
    static void CodecTag(Engine &e, const Row &row, const Value &v) { e.OptCodecTag(row.Kind, TextOf(v)); }
    // Dereferences row.Band, so Crop and Pad belong only on rows that set a Band, as the crop and
    // pad rows do.
    static void Crop(Engine &e, const Row &row, const Value &v) { e.OptCrop(*row.Band, Int32Of(v)); }
    static void Pad(Engine &e, const Row &row, const Value &v) { e.OptPad(*row.Band, Int32Of(v)); }
    static void PadColor(Engine &e, const Row &, const Value &v) { e.OptPadColor(Int32Of(v)); }
    static void Verbosity(Engine &e, const Row &, const Value &v) { e.SetVerbosity(Int32Of(v)); }
    static void VStats(Engine &e, const Row &, const Value &) { e.OptVStats(); }
    static void Metadata(Engine &e, const Row &row, const Value &v) { e.SetMetadata(*row.Metadata, TextOf(v)); }
    // Frame limits are kept per stream kind: video, audio, data.
    static void FrameLimit(Engine &e, const Row &row, const Value &v) { e.MaxFrames[row.Kind] = Int32Of(v); }

    // A member function pointer as template argument gives one handler per engine method, so a row
    // names its method directly, as H::Text<&Engine::OptFormat>.
    template <void (Engine::*Method)(const std::string &)>
    static void Text(Engine &e, const Row &, const Value &v)
    {
        (e.*Method)(TextOf(v));
    }

    // Handlers whose messages name the option (times): the name is text here, not a choice.
    template <void (Engine::*Method)(const std::string &, const std::string &)>
    static void NamedText(Engine &e, const Row &row, const Value &v)
    {
        (e.*Method)(row.Name, TextOf(v));
    }

    // Takes no value: its rows are of Type None, and the creator method itself is what
    // OptNewStream receives.
    template <void (Engine::*Create)(AVFormatContext *)>
    static void NewStream(Engine &e, const Row &, const Value &)
    {
        e.OptNewStream(Create);
    }

    // The pointer to member picks IntraMatrix or InterMatrix, and e.*Matrix reads that field of
    // this engine, the same field CleanupEngine frees.
    template <uint16_t *Settings::*Matrix>
    static void QuantMatrix(Engine &e, const Row &, const Value &v)
    {
        e.OptMatrix(e.*Matrix, TextOf(v));
    }
};

namespace {

using H = TOptionRowHandlers;

// The rows of the file metadata texts, one per MetadataFields entry.
std::array<Row, std::size(MetadataFields)> MetadataRows()
{
    // Sized from MetadataFields, so each entry gets its row without an edit here.
    std::array<Row, std::size(MetadataFields)> rows;
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = {.Name = MetadataFields[i].Option, .Type = Type::Text, .Handler = H::Metadata,
                   .Metadata = &MetadataFields[i]};
    return rows;
}

} // namespace

const TCustomTranscoder::TOptionRow *TCustomTranscoder::FindOptionRow(const std::string &Name)
{
    constexpr AVMediaType Video = AVMEDIA_TYPE_VIDEO, Audio = AVMEDIA_TYPE_AUDIO, Subtitle = AVMEDIA_TYPE_SUBTITLE;
    // Positional rows give Name, Type, Setting, Handler, Range, Kind and Band in that order; a row
    // with a Handler leaves Setting empty, and one without has its value stored in Setting
    // directly, as threads does.
    static const Row rows[] = {
        // informational options of a command line: nothing to do inside the engine
        {"L", Type::None, {}, H::Ignored},
        {"h", Type::None, {}, H::Ignored},
        {"version", Type::None, {}, H::Ignored},
        {"formats", Type::None, {}, H::Ignored},
        {"i", Type::None, {}, H::Ignored},
        {"y", Type::None, {}, H::Ignored},
        {"benchmark", Type::None, {}, H::Ignored},
        {"apre", Type::None, {}, H::Ignored},
        {"vpre", Type::None, {}, H::Ignored},
        {"spre", Type::None, {}, H::Ignored},
        // codec threads: "auto" or 1..64
        {"threads", Type::Int32, &Settings::ThreadCount, nullptr, &ThreadCounts},
        // refused: the engine has no bitstream filters
        {"absf", Type::None, {}, H::Refused},
        {"vbsf", Type::None, {}, H::Refused},
        {"sbsf", Type::None, {}, H::Refused},
        // files, maps, targets
        {"f", Type::Text, {}, H::Text<&Engine::OptFormat>},
        {"map", Type::Text, {}, H::Text<&Engine::OptStreamMap>},
        {"map_meta_data", Type::Text, {}, H::Text<&Engine::OptMetaDataMap>},
        {"target", Type::Text, {}, H::Text<&Engine::OptTarget>},
        {"newvideo", Type::None, {}, H::NewStream<&Engine::NewVideoStream>},
        {"newaudio", Type::None, {}, H::NewStream<&Engine::NewAudioStream>},
        {"newsubtitle", Type::None, {}, H::NewStream<&Engine::NewSubtitleStream>},
        // times and limits
        {"t", Type::Text, {}, H::NamedText<&Engine::OptRecordingTime>},
        {"fs", Type::Int64, &Settings::LimitFileSize},
        {"ss", Type::Text, {}, H::NamedText<&Engine::OptStartTime>},
        {"itsoffset", Type::Text, {}, H::NamedText<&Engine::OptInputTsOffset>},
        {"itsscale", Type::Text, {}, H::Text<&Engine::OptInputTsScale>},
        {"timestamp", Type::Text, {}, H::NamedText<&Engine::OptTimestamp>},
        // general
        {"vframes", Type::Int32, {}, H::FrameLimit, nullptr, Video},
        {"aframes", Type::Int32, {}, H::FrameLimit, nullptr, Audio},
        {"dframes", Type::Int32, {}, H::FrameLimit, nullptr, AVMEDIA_TYPE_DATA},
        {"dump", Type::Flag, &Settings::DoPktDump},
        {"hex", Type::Flag, &Settings::DoHexDump},
        {"re", Type::Flag, &Settings::RateEmu},
        {"pipeline", Type::Int32, &Settings::Pipelined},
        {"loop_input", Type::Flag, &Settings::LoopInput},
        {"loop_output", Type::Int32, &Settings::LoopOutput},
        {"v", Type::Int32, {}, H::Verbosity},
        {"vsync", Type::Int32, &Settings::VideoSyncMethod},
        {"async", Type::Int32, &Settings::AudioSyncMethod},
        {"adrift_threshold", Type::Float, &Settings::AudioDriftThreshold},
        {"vglobal", Type::Int32, &Settings::VideoGlobalHeader},
        {"copyts", Type::Flag, &Settings::CopyTs},
        {"shortest", Type::Flag, &Settings::OptShortest},
        {"dts_delta_threshold", Type::Float, &Settings::DtsDeltaThreshold},
        {"programid", Type::Int32, &Settings::OptProgramId},
        // video
        {"b", Type::Text, {}, H::BitRate, nullptr, Video},
        {"vb", Type::Text, {}, H::BitRate, nullptr, Video},
        {"r", Type::Text, {}, H::Text<&Engine::OptFrameRate>},
        {"s", Type::Text, {}, H::Text<&Engine::OptFrameSize>},
        {"aspect", Type::Text, {}, H::Text<&Engine::OptAspect>},
        {"pix_fmt", Type::Text, {}, H::Text<&Engine::OptPixelFormat>},
        {"croptop", Type::Int32, {}, H::Crop, nullptr, Video, &CropTop},
        {"cropbottom", Type::Int32, {}, H::Crop, nullptr, Video, &CropBottom},
        {"cropleft", Type::Int32, {}, H::Crop, nullptr, Video, &CropLeft},
        {"cropright", Type::Int32, {}, H::Crop, nullptr, Video, &CropRight},
        {"padtop", Type::Int32, {}, H::Pad, nullptr, Video, &PadTop},
        {"padbottom", Type::Int32, {}, H::Pad, nullptr, Video, &PadBottom},
        {"padleft", Type::Int32, {}, H::Pad, nullptr, Video, &PadLeft},
        {"padright", Type::Int32, {}, H::Pad, nullptr, Video, &PadRight},
        {"padcolor", Type::Int32, {}, H::PadColor},
        {"intra", Type::Flag, &Settings::IntraOnly},
        {"vn", Type::Flag, &Settings::VideoDisable},
        {"vdt", Type::Int32, &Settings::VideoDiscard},
        {"qscale", Type::Float, &Settings::VideoQScale, nullptr, &QScales},
        {"rc_override", Type::Text, {}, H::Text<&Engine::OptRcOverride>},
        {"vcodec", Type::Text, {}, H::CodecName, nullptr, Video},
        {"me_threshold", Type::Int32, &Settings::MeThreshold},
        {"sameq", Type::Flag, &Settings::SameQuality},
        {"pass", Type::Int32, &Settings::DoPass, nullptr, &PassNumbers},
        {"passlogfile", Type::Text, &Settings::PassLogFileName},
        {"deinterlace", Type::Flag, &Settings::DoDeinterlace},
        {"psnr", Type::Flag, &Settings::DoPsnr},
        {"vstats", Type::None, {}, H::VStats},
        {"vstats_file", Type::Text, {}, H::Text<&Engine::OptVStatsFile>},
        {"vhook", Type::Text, {}, H::Text<&Engine::AddVideoHookOption>},
        {"intra_matrix", Type::Text, {}, H::QuantMatrix<&Settings::IntraMatrix>},
        {"inter_matrix", Type::Text, {}, H::QuantMatrix<&Settings::InterMatrix>},
        {"top", Type::Int32, &Settings::TopFieldFirst},
        {"dc", Type::Int32, &Settings::IntraDcPrecision},
        {"vtag", Type::Text, {}, H::CodecTag, nullptr, Video},
        {"qphist", Type::Flag, &Settings::QpHist},
        // audio
        {"ab", Type::Text, {}, H::BitRate, nullptr, Audio},
        {"aq", Type::Float, &Settings::AudioQScale},
        {.Name = "ar", .Type = Type::Int32, .Setting = &Settings::AudioSampleRate, .Range = &PositiveCounts,
         .Given = TSourceSetting::AudioSampleRate},
        {.Name = "ac", .Type = Type::Int32, .Setting = &Settings::AudioChannels, .Range = &PositiveCounts,
         .Given = TSourceSetting::AudioChannels},
        {"an", Type::Flag, &Settings::AudioDisable},
        {"acodec", Type::Text, {}, H::CodecName, nullptr, Audio},
        {"vol", Type::Int32, &Settings::AudioVolume},
        {"atag", Type::Text, {}, H::CodecTag, nullptr, Audio},
        {"alang", Type::Text, &Settings::AudioLanguage},
        // subtitles
        {"sn", Type::Flag, &Settings::SubtitleDisable},
        {"scodec", Type::Text, {}, H::CodecName, nullptr, Subtitle},
        {"slang", Type::Text, &Settings::SubtitleLanguage},
        // capture
        {"vc", Type::Int32, &Settings::VideoChannel},
        {"tvstd", Type::Text, {}, H::Text<&Engine::OptTvStandard>},
        {"isync", Type::Flag, &Settings::InputSync},
        // muxer
        {"muxdelay", Type::Float, &Settings::MuxMaxDelay},
        {"muxpreload", Type::Float, &Settings::MuxPreload},
    };
    // metadata: title, author, ... as the engine's list of metadata texts has them
    static const auto metadataRows = MetadataRows();
    // Built once, on the first call, even when calls overlap, as for any function-local static;
    // the string_view keys point at the rows' own names, so rows and names must outlive the map,
    // and emplace keeps the first of two equal names, so a main row wins over a metadata row of
    // the same name.
    static const std::unordered_map<std::string_view, const Row *> byName = [] {
        std::unordered_map<std::string_view, const Row *> index;
        for (const Row &row : rows)
            index.emplace(row.Name, &row);
        for (const Row &row : metadataRows)
            index.emplace(row.Name, &row);
        return index;
    }();
    // An unknown name gives nullptr, which sends the caller on to the libraries.
    auto found = byName.find(Name);
    return found == byName.end() ? nullptr : found->second;
}

// ------------------------------------------------------------------ applying a row

namespace {

int64_t WholeNumber(const Row &row, const std::string &text)
{
    // Int32 rows are read with StrToInt and Int64 rows with StrToInt64; bad text throws
    // EConvertError, which ParsedText may catch.
    return row.Type == Type::Int32 ? options::StrToInt(text) : options::StrToInt64(text);
}

// Whether the value is the row's word: spelled out, or typed as the word's value.
bool IsWord(const Row &row, const Value &given)
{
    // Only rows whose range has a Word can match: threads takes "auto", or AutoCodecThreads given
    // as a number; a double never matches.
    if (!row.Range || !row.Range->Word)
        return false;
    if (const std::string *text = std::get_if<std::string>(&given))
        return *text == row.Range->Word;
    const int64_t *whole = std::get_if<int64_t>(&given);
    return whole && *whole == row.Range->WordValue;
}

// A text read by the row's type. A row with a word gives its range's message for a
// text that is neither the word nor a number.
Value ParsedText(const Row &row, const std::string &text)
{
    switch (row.Type) {
    // None and Flag rows drop the text, so "-dump anything" still sets the flag.
    case Type::None:
    case Type::Flag:
        return {};
    case Type::Text:
        return text;
    case Type::Float:
        return options::StrToFloat(text);
    case Type::Int32:
    case Type::Int64:
        break;
    }
    // Without a word, a bad number's EConvertError reaches the caller as it is; with one,
    // "threads" given "many" becomes the threads range message.
    if (!row.Range || !row.Range->Word)
        return WholeNumber(row, text);
    try {
        return WholeNumber(row, text);
    } catch (const EConvertError &) {
        throw TranscodeException(row.Range->Message);
    }
}

// A typed value as the row's type holds it, with the checks its text would get: whole
// numbers of a 32-bit row must fit 32 bits.
Value TypedValue(const Row &row, const Value &given)
{
    const int64_t *whole = std::get_if<int64_t>(&given);
    switch (row.Type) {
    case Type::None:
    case Type::Flag:
        // None and Flag rows accept any typed value and drop it.
        return {};
    case Type::Text:
        throw EAssertionFailed(std::string("option ") + row.Name + " takes a text");
    case Type::Float:
        // Float rows take a whole number as a double, so SetOption("qscale", int64 3) stores 3.0;
        // whole-number rows never take a double.
        if (whole)
            return static_cast<double>(*whole);
        if (std::holds_alternative<double>(given))
            return given;
        break;
    case Type::Int32:
        // Checked here because typed values skip StrToInt: 5000000000 given to threads throws
        // instead of being narrowed later by Int32Of or Store.
        if (whole && (*whole < INT32_MIN || *whole > INT32_MAX))
            throw EConvertError("'" + std::to_string(*whole) + "' is not a valid integer value");
        [[fallthrough]];
    case Type::Int64:
        if (whole)
            return given;
        break;
    }
    // Reached when a number row gets neither kind of number it takes, such as a double for
    // threads.
    throw EAssertionFailed(std::string("option ") + row.Name + " takes a number");
}

// Whether a number is one the row takes; throws the range's message where it has one.
bool InRange(const Row &row, const Value &value)
{
    const Range *range = row.Range;
    // A value holding no number counts as 0; the rows that give one (Flag, None and Text) have no
    // range, so they pass.
    double number = 0;
    if (const int64_t *whole = std::get_if<int64_t>(&value))
        number = static_cast<double>(*whole);
    else if (const double *real = std::get_if<double>(&value))
        number = *real;
    // Bounds are inclusive and compared as doubles: qscale 0 falls below denorm_min and throws,
    // 255 passes; ar 0 has no message and only returns false.
    if (!range || (number >= range->Min && number <= range->Max))
        return true;
    if (range->Message)
        throw TranscodeException(range->Message);
    return false;
}

template <typename Setting>
void Store(Engine &engine, Setting setting, const Value &value)
{
    using Field = std::remove_reference_t<decltype(engine.*setting)>;
    // The field's type picks the conversion at compile time: text for strings, the double narrowed
    // for floats, the whole number cast for any other field.
    if constexpr (std::is_same_v<Field, std::string>)
        engine.*setting = std::get<std::string>(value);
    else if constexpr (std::is_same_v<Field, float>)
        engine.*setting = static_cast<float>(std::get<double>(value));
    else
        engine.*setting = static_cast<Field>(std::get<int64_t>(value));
}

} // namespace

// Turns the given value into one of the row's type, checks it, then hands it to the row's Handler
// or stores it in its Setting; ParseOptions and SetOption both end here for a known name.
void TCustomTranscoder::ApplyOptionRow(const TOptionRow &Row, const TOptionValue &Value)
{
    TOptionValue value;
    // A word value skips parsing and InRange, so it is stored even where it lies outside Min and
    // Max.
    if (IsWord(Row, Value))
        value = Row.Range->WordValue;
    else if (const std::string *text = std::get_if<std::string>(&Value))
        value = ParsedText(Row, *text);
    else
        value = TypedValue(Row, Value);
    // An out-of-range value without a message returns here, so neither the setting nor its Given
    // mark changes: ar 0 leaves AudioSampleRate as it was.
    if (!IsWord(Row, Value) && !InRange(Row, value))
        return;
    if (Row.Handler) {
        Row.Handler(*this, Row, value);
        return;
    }
    // A flag stores 1 whatever came with it; the visit below writes nothing for a row whose
    // Setting is empty.
    if (Row.Type == TOptionType::Flag)
        value = int64_t{1};
    std::visit(
        [&](auto setting) {
            if constexpr (!std::is_same_v<decltype(setting), std::monostate>)
                Store(*this, setting, value);
        },
        Row.Setting);
    // Count means the row marks no source setting; ar and ac mark theirs only once a value is
    // stored.
    if (Row.Given != TSourceSetting::Count)
        MarkGiven(Row.Given);
}

void TCustomTranscoder::ParseOptions(const std::string &Name, const std::string &Value)
{
    if (const TOptionRow *row = FindOptionRow(Name)) {
        // Command-line values always arrive as text, so they go through ParsedText or match the
        // row's word spelled out.
        ApplyOptionRow(*row, Value);
        return;
    }
    // Neither the table nor, possibly, the libraries know the name: ignored on purpose.
    SetLibraryOption(Name, Value);
}

void TCustomTranscoder::SetOption(const std::string &Name, const TOptionValue &Value)
{
    if (const TOptionRow *row = FindOptionRow(Name)) {
        ApplyOptionRow(*row, Value);
        return;
    }
    // Names outside the table reach the libraries only as whole numbers or text; a double throws.
    if (const int64_t *number = std::get_if<int64_t>(&Value))
        SetLibraryOption(Name, *number);
    else if (const std::string *text = std::get_if<std::string>(&Value))
        SetLibraryOption(Name, *text);
    else
        throw EAssertionFailed("option " + Name + " takes a text or an integer");
}
