// The option handlers: each checks its value and writes its setting.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <type_traits>

#include "EngineText.h"
#include "MediaLibraries.h"
#include "OptionConversions.h"
#include "Transcoder.h"

using engine_text::Printf;

// ------------------------------------------------------------------ conversions

EAssertionFailed::EAssertionFailed(const std::string &Message, std::source_location Where)
    : std::runtime_error(Message + " (" + std::filesystem::path(Where.file_name()).filename().string() +
                         ", line " + std::to_string(Where.line()) + ")")
{
}

namespace options {

namespace {

// A leading "+" is allowed, but not in front of another sign.
const char *SkipPlus(const char *begin, const char *end)
{
    // At least two characters are needed, so a lone "+" keeps its sign and is then refused by the
    // parse. In "+-5" or "++5" the plus is kept too, and std::from_chars, which takes no leading
    // plus, fails on it.
    if (end - begin >= 2 && begin[0] == '+' && begin[1] != '-' && begin[1] != '+')
        return begin + 1;
    return begin;
}

template <typename Int>
Int WholeInteger(const std::string &text)
{
    const char *begin = text.data();
    const char *end = begin + text.size();
    bool negative = false;
    // A minus is taken before any hexadecimal prefix, so "-0x10" and "-$10" both give -16. A
    // second sign after the minus reaches from_chars and is refused.
    if (begin != end && *begin == '-') {
        negative = true;
        ++begin;
    } else {
        begin = SkipPlus(begin, end);
    }
    // Hexadecimal is written 0x1F or $1F, as colour values usually are.
    int base = 10;
    // The prefix needs at least one digit after it, so "0x" alone stays decimal: it reads "0",
    // stops at the "x" and is refused. "0x1F" and "$1F" both give 31.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        base = 16;
        begin += 2;
    } else if (end - begin > 1 && begin[0] == '$') {
        base = 16;
        begin += 1;
    }
    // Read the magnitude unsigned so that the most negative value converts too.
    using Unsigned = std::make_unsigned_t<Int>;
    Unsigned magnitude = 0;
    // The value is read into the unsigned type, so no sign is accepted here. Because stop must
    // reach end, trailing blanks or text refuse the whole value rather than being cut off.
    auto [stop, error] = std::from_chars(begin, end, magnitude, base);
    // For int32_t the positive limit is 2147483647 and the negative one 2147483648. So
    // "-2147483648" passes, while "2147483648" without a minus exceeds the limit and is refused.
    Unsigned limit = negative ? Unsigned(std::numeric_limits<Int>::max()) + 1 : Unsigned(std::numeric_limits<Int>::max());
    // The sign test refuses a sign placed after a prefix, as in "0x-5". An empty text, or one left
    // empty after its sign, fails at begin == end.
    if (begin == end || error != std::errc() || stop != end || magnitude > limit || *begin == '-' || *begin == '+')
        throw EConvertError("'" + text + "' is not a valid integer value");
    // Negation is done in the unsigned type, where it wraps without overflow. Converting back
    // gives the type's minimum for the largest magnitude: 0u minus 2147483648u becomes INT32_MIN.
    return negative ? Int(Unsigned(0) - magnitude) : Int(magnitude);
}

} // namespace

int32_t StrToInt(const std::string &Text)
{
    return WholeInteger<int32_t>(Text);
}

int64_t StrToInt64(const std::string &Text)
{
    return WholeInteger<int64_t>(Text);
}

double StrToFloat(const std::string &Text)
{
    // The plus is skipped only at the start of the range handed to from_chars. That parse uses "."
    // whatever the locale and accepts an exponent such as "2e3".
    const char *begin = SkipPlus(Text.data(), Text.data() + Text.size());
    const char *end = Text.data() + Text.size();
    double value = 0;
    auto [stop, error] = std::from_chars(begin, end, value);
    // An overflowing text such as "1e400" makes from_chars report result_out_of_range. "inf" and
    // "nan" parse but are refused as not finite.
    if (Text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        throw EConvertError("'" + Text + "' is not a valid floating point value");
    return value;
}

} // namespace options

using options::StrToFloat;
using options::StrToInt;

namespace {

// A number for the aspect ratio: 0 when the text is none.
int IntegerOrZero(const std::string &text)
{
    // A malformed part becomes zero, so OptAspect needs one test, ratio == 0, for every bad text.
    try {
        return StrToInt(text);
    } catch (const EConvertError &) {
        return 0;
    }
}

double FloatOrZero(const std::string &text)
{
    try {
        return StrToFloat(text);
    } catch (const EConvertError &) {
        return 0;
    }
}

// Full-range BT.601 (JFIF) in 10-bit fixed point; the coefficients are rounded from the
// single-precision constants the way the colour conversion always did.
int FixedCoefficient(float c)
{
    // Example: 0.299f gives 306.176 + 0.5 = 306.676, rounded to 307. 0.5f gives exactly 512.5,
    // which lrint rounds to 512 under the default to-nearest-even mode.
    return static_cast<int>(std::lrint(static_cast<double>(c * 1024.0f + 0.5f)));
}

std::string ExecutableFolder()
{
    std::error_code error;
    // /proc/self/exe names the running program; when it cannot be read, the current directory is
    // used instead.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("./") : exe.parent_path().string() + "/";
}

} // namespace

// ------------------------------------------------------------------ messages and simple rows

void TCustomTranscoder::OptIgnored(const std::string &Name)
{
    // The option is accepted and only logged, so a command line that uses it still runs.
    Log(elInfo, "Do nothing: option - " + Name);
}

void TCustomTranscoder::OptRefused(const std::string &Name)
{
    // A refused option stops the run with the option's name in the message.
    throw TranscodeException("TODO: option - " + Name);
}

// ------------------------------------------------------------------ formats

std::string TCustomTranscoder::ResolveFormatName(const std::string &Name)
{
    // Only "pgmyuv" is renamed. Its side effect on UsingImage2 happens in every caller that
    // resolves it: SetInputFormat, SetOutputFormat and OptFormat.
    if (Name != "pgmyuv")
        return Name;
    UsingImage2 = 1;
    Log(elInfo, "pgmyuv format is deprecated, use image2");
    return "image2";
}

void TCustomTranscoder::SetInputFormat(const std::string &Name)
{
    // An empty name keeps the format chosen earlier.
    if (Name.empty())
        return;
    const AVInputFormat *format = ff.av_find_input_format(ResolveFormatName(Name).c_str());
    // The error quotes the name as given, not the resolved one.
    if (!format)
        throw TranscodeException("Unknown input format: " + Name);
    InputFormat = format;
}

void TCustomTranscoder::SetOutputFormat(const std::string &Name)
{
    if (Name.empty())
        return;
    const AVOutputFormat *format = ff.av_guess_format(ResolveFormatName(Name).c_str(), nullptr, nullptr);
    if (!format)
        throw TranscodeException("Unknown output format: " + Name);
    OutputFormat = format;
}

void TCustomTranscoder::OptFormat(const std::string &Value)
{
    if (Value.empty())
        return;
    // One name serves both lookups, and both fields are overwritten. Either result may be null, so
    // a name known only as an input format clears an output format set before it.
    std::string name = ResolveFormatName(Value);
    const AVInputFormat *input = ff.av_find_input_format(name.c_str());
    const AVOutputFormat *output = ff.av_guess_format(name.c_str(), nullptr, nullptr);
    if (!input && !output)
        throw TranscodeException("Unknown input or output format: " + Value);
    InputFormat = input;
    OutputFormat = output;
}

// ------------------------------------------------------------------ maps and streams

void TCustomTranscoder::OptStreamMap(const std::string &Value)
{
    // The count is checked before parsing, so the table of MaxFiles maps is never written past its
    // end.
    if (StreamMapCount >= MaxFiles)
        throw TranscodeException(Printf("Too many stream maps (at most %d)", MaxFiles));
    // Parsing resumes one character past where each number stopped, so any single character
    // separates the numbers. Example: "0:1" gives file 0, stream 1, synced to itself; "0:1:2:3"
    // syncs to file 2, stream 3.
    const char *p = Value.c_str();
    char *end = nullptr;
    StreamMap map;
    map.File = ff.my_strtol(p, &end, 0);
    p = end;
    if (*p)
        ++p;
    map.Stream = ff.my_strtol(p, &end, 0);
    p = end;
    if (*p) {
        ++p;
        map.SyncFile = ff.my_strtol(p, &end, 0);
        p = end;
        if (*p)
            ++p;
        map.SyncStream = ff.my_strtol(p, &end, 0);
    } else {
        map.SyncFile = map.File;
        map.SyncStream = map.Stream;
    }
    StreamMaps[StreamMapCount++] = map;
}

void TCustomTranscoder::OptMetaDataMap(const std::string &Value)
{
    if (MetaDataMapCount >= MaxFiles)
        throw TranscodeException(Printf("Too many meta data maps (at most %d)", MaxFiles));
    const char *p = Value.c_str();
    char *end = nullptr;
    MetaDataMap map;
    // Example: "1:0" gives OutputFile 1 and InputFile 0.
    map.OutputFile = ff.my_strtol(p, &end, 0);
    p = end;
    if (*p)
        ++p;
    map.InputFile = ff.my_strtol(p, &end, 0);
    MetaDataMaps[MetaDataMapCount++] = map;
}

void TCustomTranscoder::OptInputTsScale(const std::string &Value)
{
    // Example: "1:0.5" stores scale 0.5 for stream 1 of the input that will be opened next, the
    // row at InputFileCount.
    const char *p = Value.c_str();
    char *end = nullptr;
    long stream = ff.my_strtol(p, &end, 0);
    p = end;
    if (*p)
        ++p;
    double scale = ff.my_strtod(p, &end);
    // The index is checked after parsing but before the table is touched; a negative or too large
    // stream is refused.
    if (stream < 0 || stream >= MaxStreams)
        throw TranscodeException(Printf("stream index over MAX_STREAMS(%d)", MaxStreams));
    // The scale is meant for the next input; with the input table full there is none.
    if (InputFileCount >= MaxFiles)
        throw TranscodeException(Printf("Too many input files (at most %d)", MaxFiles));
    InputTsScales[InputFileCount][stream] = scale;
}

void TCustomTranscoder::OptNewStream(void (TCustomTranscoder::*Create)(AVFormatContext *))
{
    // Create always runs on the most recently opened output, so a stream option applies to the
    // file named before it.
    if (OutputFileCount <= 0)
        throw TranscodeException("At least one output file must be specified");
    (this->*Create)(OutputFiles[OutputFileCount - 1]);
}

// ------------------------------------------------------------------ times

int64_t TCustomTranscoder::ParseTimeText(const std::string &Name, const std::string &Text, bool IsDuration)
{
    int64_t microseconds = 0;
    // av_parse_time gives microseconds. As a duration, "1:30" or "90" both mean 90,000,000;
    // otherwise the text is a date measured from the epoch.
    if (ff.av_parse_time(&microseconds, Text.c_str(), IsDuration) < 0)
        throw TranscodeException(Printf("Invalid %s specification for %s: %s", IsDuration ? "duration" : "date",
                                        Name.c_str(), Text.c_str()));
    return microseconds;
}

void TCustomTranscoder::OptRecordingTime(const std::string &Name, const std::string &Value)
{
    // "1:30" becomes 90000 ms. A zero or negative duration is then ignored by SetRecordingTimeMs.
    SetRecordingTimeMs(ParseTimeText(Name, Value, true) / 1000);
}

void TCustomTranscoder::OptStartTime(const std::string &Name, const std::string &Value)
{
    // Unlike SetStartTimeUs, any parsed value, including zero, is stored here.
    StartTime = ParseTimeText(Name, Value, true);
}

void TCustomTranscoder::OptInputTsOffset(const std::string &Name, const std::string &Value)
{
    InputTsOffset = ParseTimeText(Name, Value, true);
}

void TCustomTranscoder::OptTimestamp(const std::string &Name, const std::string &Value)
{
    int64_t microseconds = ParseTimeText(Name, Value, false);
    // Rounded to whole seconds, halves away from zero: 1,500,000 microseconds gives 2.
    RecordingTimestamp = std::llround(static_cast<long double>(microseconds) / 1000000);
}

// ------------------------------------------------------------------ logging

void TCustomTranscoder::SetVerbosity(int Level)
{
    Verbose = Level;
    LogDemand.Set(Level);
}

// ------------------------------------------------------------------ rates and sizes

void TCustomTranscoder::OptBitRate(const std::string &Name, AVMediaType Kind, const std::string &Value)
{
    // Nothing is checked when the library refuses the option or no log hook is installed. The
    // value read back is the one the library stored for the kind's "b" option.
    if (Value.empty() || !SetLibraryOption(Name, Value) || !LogHook)
        return;
    const std::optional<int64_t> bitRate = Library.CodecInt(Kind, "b");
    // Example: "128" stores 128 bit/s, below 1000, so the warning is logged.
    if (bitRate && *bitRate < 1000)
        Log(elInfo, "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s");
}

void TCustomTranscoder::OptFrameRate(const std::string &Value)
{
    if (Value.empty())
        return;
    AVRational rate{0, 0};
    // av_parse_video_rate takes texts such as "25", "30000/1001" or "ntsc"; its result still goes
    // through the positive check of SetFrameRate.
    if (ff.av_parse_video_rate(&rate, Value.c_str()) < 0)
        throw TranscodeException("Incorrect frame rate");
    SetFrameRate(rate);
}

void TCustomTranscoder::SetFrameRate(AVRational Rate)
{
    // Both terms must be positive because the encoder's time base is later built by swapping them.
    if (Rate.num <= 0 || Rate.den <= 0)
        throw TranscodeException("Incorrect frame rate");
    FrameRate = Rate;
    MarkGiven(TSourceSetting::FrameRate);
}

void TCustomTranscoder::OptFrameSize(const std::string &Value)
{
    if (Value.empty())
        return;
    int width = 0, height = 0;
    // Takes texts such as "640x480" or "hd720"; the result still goes through SetFrameSize's
    // checks.
    if (ff.av_parse_video_size(&width, &height, Value.c_str()) < 0)
        throw TranscodeException("Incorrect frame size");
    SetFrameSize(width, height);
}

void TCustomTranscoder::SetFrameSize(int32_t Width, int32_t Height)
{
    if (Width <= 0 || Height <= 0)
        throw TranscodeException("Incorrect frame size");
    FrameWidth = Width;
    FrameHeight = Height;
    MarkGiven(TSourceSetting::FrameSize);
    if (Width % 2 != 0 || Height % 2 != 0)
        throw TranscodeException("Frame size must be a multiple of 2");
}

void TCustomTranscoder::OptAspect(const std::string &Value)
{
    if (Value.empty())
        return;
    double ratio = 0;
    // Example: "16:9" gives 1.777..., while "16:0" or "abc" give zero and are refused. A text
    // without a colon, such as "1.3333", is read as the ratio itself.
    size_t colon = Value.find(':');
    if (colon != std::string::npos) {
        int x = IntegerOrZero(Value.substr(0, colon));
        int y = IntegerOrZero(Value.substr(colon + 1));
        ratio = y > 0 ? static_cast<double>(x) / y : 0;
    } else {
        ratio = FloatOrZero(Value);
    }
    if (ratio == 0)
        throw TranscodeException("Incorrect aspect ratio specification.");
    FrameAspectRatio = static_cast<float>(ratio);
    MarkGiven(TSourceSetting::FrameAspect);
}

void TCustomTranscoder::SetFrameAspect(AVRational Aspect)
{
    if (Aspect.num <= 0 || Aspect.den <= 0)
        throw TranscodeException("Incorrect aspect ratio specification.");
    // The same value the text "num:den" gives.
    FrameAspectRatio = static_cast<float>(static_cast<double>(Aspect.num) / Aspect.den);
    MarkGiven(TSourceSetting::FrameAspect);
}

void TCustomTranscoder::OptPixelFormat(const std::string &Value)
{
    // "list" only logs the formats and leaves the pixel format and its given mark untouched.
    if (Value == "list")
        LogPixelFormats();
    else {
        FramePixelFormat = ff.av_get_pix_fmt(Value.c_str());
        MarkGiven(TSourceSetting::PixelFormat);
    }
}

// Bits per pixel as the libraries count them: chroma planes weighed by their subsampling.
static int BitsPerPixel(const AVPixFmtDescriptor *descriptor)
{
    // Components outside planes 1 and 2 count at full resolution by being shifted up, and the sum
    // is shifted back down. For yuv420p the shift is 2: (8<<2 + 8 + 8) >> 2 = 12. For rgb24 the
    // shift is 0 and the sum is 24.
    int shift = descriptor->log2_chroma_w + descriptor->log2_chroma_h;
    int bits = 0;
    for (int c = 0; c < descriptor->nb_components; ++c) {
        bool chroma = c == 1 || c == 2;
        bits += descriptor->comp[c].depth << (chroma ? 0 : shift);
    }
    return bits >> shift;
}

void TCustomTranscoder::LogPixelFormats()
{
    // No formats are listed without a log hook, and at most 40 are listed, in the library's
    // descriptor order.
    constexpr int ListedFormats = 40;
    if (!LogHook)
        return;
    Log(elInfo, Printf("%-11s %10s %5s", "name", "components", "bits"));
    const AVPixFmtDescriptor *descriptor = nullptr;
    // Starting from nullptr makes av_pix_fmt_desc_next return the first descriptor; a null result
    // after the last one also ends the loop.
    for (int i = 0; i < ListedFormats && (descriptor = ff.av_pix_fmt_desc_next(descriptor)); ++i)
        Log(elInfo, Printf("%-11s %10d %5d", descriptor->name, descriptor->nb_components, BitsPerPixel(descriptor)));
}

// ------------------------------------------------------------------ crop and pad bands

// A negative band leaves the band as it is.
void TCustomTranscoder::OptCrop(const TBandOption &Band, int32_t Pixels)
{
    if (Pixels < 0)
        return;
    // An odd band is refused before anything changes.
    if (Pixels % 2 != 0)
        throw TranscodeException(Band.OddMessage);
    const TOutputPictureValues now = OutputPictureValues();
    // The band is compared with the current height when Band.Size is FrameHeight and with the
    // width otherwise; a band as large as that dimension would leave no picture.
    if (Pixels >= (Band.Size == &TranscoderSettings::FrameHeight ? now.Height : now.Width))
        throw TranscodeException(Band.OutsideMessage);
    TakeFrameSizeForCrop(now);
    // The size member that Band.Size names shrinks by the band: 640 with a band of 32 becomes 608.
    this->*Band.Band = Pixels;
    this->*Band.Size -= Pixels;
}

void TCustomTranscoder::OptPad(const TBandOption &Band, int32_t Pixels)
{
    if (Pixels < 0)
        return;
    if (Pixels % 2 != 0)
        throw TranscodeException(Band.OddMessage);
    // Padding leaves the frame size alone; ApplyVideoEncoderSettings adds the pad bands when it
    // asks the encoder for a size.
    this->*Band.Band = Pixels;
}

void TCustomTranscoder::OptPadColor(int32_t Rgb)
{
    // The low byte is red, then green, then blue, as in 0xBBGGRR.
    int r = Rgb & 0xFF, g = (Rgb >> 8) & 0xFF, b = (Rgb >> 16) & 0xFF;
    constexpr int Shift = 10;
    constexpr int Half = 1 << (Shift - 1);
    // Example for pure red (0x0000FF): Y = (307*255 + 512) >> 10 = 76, Cb = ((-173*255 + 511) >>
    // 10) + 128 = -43 + 128 = 85, Cr = ((512*255 + 511) >> 10) + 128 = 255. Shifting a negative
    // int is arithmetic in C++20.
    PadColor[0] = (FixedCoefficient(0.299f) * r + FixedCoefficient(0.587f) * g + FixedCoefficient(0.114f) * b +
                   Half) >> Shift;
    PadColor[1] = ((-FixedCoefficient(0.16874f) * r - FixedCoefficient(0.33126f) * g +
                    FixedCoefficient(0.5f) * b + Half - 1) >> Shift) + 128;
    PadColor[2] = ((FixedCoefficient(0.5f) * r - FixedCoefficient(0.41869f) * g - FixedCoefficient(0.08131f) * b +
                    Half - 1) >> Shift) + 128;
}

// ------------------------------------------------------------------ quantisers and codecs

void TCustomTranscoder::OptRcOverride(const std::string &Value)
{
    // The earlier text is freed first, so a repeated option replaces it. ApplyRcOverride parses
    // this text when a video stream is made.
    ff.av_freep(&VideoRcOverrideString);
    VideoRcOverrideString = ff.av_strdup(Value.c_str());
}

void TCustomTranscoder::OptTvStandard(const std::string &Value)
{
    // As with the other string settings, a repeated option frees and replaces the previous copy.
    ff.av_freep(&VideoStandard);
    VideoStandard = ff.av_strdup(Value.c_str());
}

namespace {

// The codec name and stream-copy settings of each stream kind the codec options name.
struct CodecChoice {
    // Member pointers into TranscoderSettings, applied to this in OptCodecName.
    char *TranscoderSettings::*CodecName = nullptr;
    int32_t TranscoderSettings::*Copy = nullptr;
};
// Indexed by AVMediaType; only the video, audio and subtitle entries are filled, and the rest hold
// null member pointers.
constexpr std::array<CodecChoice, AVMEDIA_TYPE_NB> CodecChoices = [] {
    std::array<CodecChoice, AVMEDIA_TYPE_NB> choices{};
    choices[AVMEDIA_TYPE_VIDEO] = {&TranscoderSettings::VideoCodecName, &TranscoderSettings::VideoStreamCopy};
    choices[AVMEDIA_TYPE_AUDIO] = {&TranscoderSettings::AudioCodecName, &TranscoderSettings::AudioStreamCopy};
    choices[AVMEDIA_TYPE_SUBTITLE] = {&TranscoderSettings::SubtitleCodecName, &TranscoderSettings::SubtitleStreamCopy};
    return choices;
}();

} // namespace

void TCustomTranscoder::OptCodecName(AVMediaType Kind, const std::string &Value)
{
    if (Value.empty())
        return;
    const CodecChoice &choice = CodecChoices[Kind];
    // The old name is freed in both branches, so "copy" also drops a codec name given before it.
    ff.av_freep(&(this->*choice.CodecName));
    // A later codec name does not clear the copy flag. The stream makers reset both once they
    // consume the settings.
    if (Value == "copy")
        this->*choice.Copy = 1;
    else
        this->*choice.CodecName = ff.av_strdup(Value.c_str());
}

// The video tag (vtag) or the audio tag (atag).
void TCustomTranscoder::OptCodecTag(AVMediaType Kind, const std::string &Value)
{
    if (Value.empty())
        return;
    bool video = Kind == AVMEDIA_TYPE_VIDEO;
    // A tag is exactly four characters; the assertion's message gains the source position.
    if (Value.size() != 4)
        throw EAssertionFailed(video ? "video tag parameter must be 4 chars" : "audio tag parameter must be 4 chars");
    auto byte = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(Value[i])); };
    // The first character becomes the lowest byte: "XVID" gives 0x44495658.
    int32_t tag = static_cast<int32_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
    (video ? VideoCodecTag : AudioCodecTag) = tag;
}

void TCustomTranscoder::OptMatrix(uint16_t *&Matrix, const std::string &Value)
{
    constexpr int Coefficients = 64;
    // The old matrix is freed and a zeroed 64-entry one allocated before any parsing.
    ff.av_freep(&Matrix);
    Matrix = static_cast<uint16_t *>(ff.av_mallocz(Coefficients * sizeof(uint16_t)));
    if (!Matrix)
        throw TranscodeException("Out of memory");
    const char *item = Value.c_str();
    for (int i = 0; i < Coefficients; ++i) {
        // strtol stops at the comma, and the number is cut to 16 bits.
        Matrix[i] = static_cast<uint16_t>(std::strtol(item, nullptr, 10));
        // After the 64th number nothing more is read, so trailing text is ignored.
        if (i == Coefficients - 1)
            break;
        item = std::strchr(item, ',');
        // With fewer than 64 numbers the comma search fails. For "8,16,19" the third value has no
        // comma after it, and the error names coeff 2.
        if (!item)
            throw TranscodeException(Printf("Syntax error in matrix \"%s\" at coeff %d", Value.c_str(), i));
        ++item;
    }
}

// ------------------------------------------------------------------ files named by options

void TCustomTranscoder::OptVStats()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    // The name carries the local time as HHMMSS, e.g. "vstats_140509.log" at 14:05:09, placed in
    // the executable's folder.
    std::strftime(clock, sizeof clock, "%H%M%S", &local);
    OptVStatsFile(Printf("%svstats_%s.log", ExecutableFolder().c_str(), clock));
}

void TCustomTranscoder::OptVStatsFile(const std::string &Value)
{
    ff.av_freep(&VStatsFileName);
    VStatsFileName = ff.av_strdup(Value.c_str());
}

// ------------------------------------------------------------------ setters of the task options

// The setters with an option of their own go through its row: one way to each setting.
// Their guards say which record values mean "unset".

void TCustomTranscoder::SetMuxDelay(float Seconds)
{
    // Zero or negative seconds mean unset and leave the option alone.
    if (Seconds > 0)
        SetOption("muxdelay", static_cast<double>(Seconds));
}

void TCustomTranscoder::SetMuxPreload(float Seconds)
{
    if (Seconds > 0)
        SetOption("muxpreload", static_cast<double>(Seconds));
}

void TCustomTranscoder::SetAudioVolume(int32_t Volume)
{
    // A negative volume means unset; zero is passed on.
    if (Volume >= 0)
        SetOption("vol", int64_t{Volume});
}

// The row leaves counts below one alone.
void TCustomTranscoder::SetAudioChannels(int32_t Channels)
{
    SetOption("ac", int64_t{Channels});
}

void TCustomTranscoder::SetAudioSampleRate(int32_t Rate)
{
    SetOption("ar", int64_t{Rate});
}

void TCustomTranscoder::SetRecordingTimeMs(int64_t Milliseconds)
{
    // Zero or negative means unset. The field is kept in microseconds, so 90000 ms becomes
    // 90,000,000.
    if (Milliseconds <= 0)
        return;
    RecordingTime = Milliseconds * 1000;
    // TotalDuration is reported in 32-bit milliseconds; beyond 24 days it saturates.
    TotalDuration = static_cast<int32_t>(std::min<int64_t>(Milliseconds, INT32_MAX));
}

void TCustomTranscoder::SetYear(int32_t Value)
{
    // Only a positive year or track is stored; CopyFileMetaData writes them only when positive.
    if (Value > 0)
        Year = Value;
}

void TCustomTranscoder::SetTrack(int32_t Value)
{
    if (Value > 0)
        Track = Value;
}

void TCustomTranscoder::SetVideoSyncMethod(int32_t Method)
{
    SetOption("vsync", int64_t{Method});
}

void TCustomTranscoder::SetAudioSyncMethod(int32_t Method)
{
    SetOption("async", int64_t{Method});
}

void TCustomTranscoder::SetStartTimeUs(int64_t Microseconds)
{
    // Zero counts as unset here, while OptStartTime stores it.
    if (Microseconds > 0)
        StartTime = Microseconds;
}

void TCustomTranscoder::SetProgramId(int32_t Program)
{
    // Program 0 is passed on; only negative numbers mean unset.
    if (Program >= 0)
        SetOption("programid", int64_t{Program});
}

void TCustomTranscoder::SetMetadata(const TMetadataField &Field, const std::string &Text)
{
    // An empty text keeps the earlier value; CopyFileMetaData writes each non-empty field.
    if (!Text.empty())
        this->*Field.Setting = Text;
}
