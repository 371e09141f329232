#include "EncoderLimits.h"

#include <cstdlib>
#include <cstring>
#include <span>

namespace encoder_limits {

namespace {

// ---------------------------------------------------------------- tables

// Sample rates of encoders that publish no list but refuse rates outside a range when
// they are opened.
struct SampleRateRange {
    const char *Encoder;
    int Lowest, Highest;   // Hz
};
const SampleRateRange SampleRateRanges[] = {
    {"libopencore_amrnb", 8000, 8000},   // narrow-band speech only
    {"wmav1", 1, 48000},
    {"wmav2", 1, 48000},
    {"libvorbis", 8000, 50000},          // with a target bit rate; higher rates have no bit-rate modes
};

// Where a rate falls outside such a range, it becomes the nearest of these in range.
constexpr int CommonSampleRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

// MPEG audio layer II: the bit rates of MPEG-1 (32, 44.1 and 48 kHz) and of the
// half-rate extension (16, 22.05 and 24 kHz), in kbit/s.
constexpr int Mpeg1Layer2Kbps[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr int HalfRateLayer2Kbps[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// Bit rates an encoder takes, by sample-rate range and channel count: either a set of
// steps or a range (kbit/s).
struct BitRateRule {
    const char *Encoder;
    int LowestSampleRate, HighestSampleRate;
    int Channels;                 // 0: any count
    std::span<const int> Steps;   // empty: any rate from LowestKbps to HighestKbps
    int LowestKbps = 0, HighestKbps = 0;
};
const BitRateRule BitRateRules[] = {
    {"mp2", 32000, 48000, 0, Mpeg1Layer2Kbps},
    {"mp2", 16000, 24000, 0, HalfRateLayer2Kbps},
    {"mp2fixed", 32000, 48000, 0, Mpeg1Layer2Kbps},
    {"mp2fixed", 16000, 24000, 0, HalfRateLayer2Kbps},
    // The bit-rate modes of the Vorbis library's encoder set-ups, by rate band.
    {"libvorbis", 8000, 8999, 1, {}, 8, 42},
    {"libvorbis", 9000, 14999, 1, {}, 12, 50},
    {"libvorbis", 15000, 18999, 1, {}, 16, 100},
    {"libvorbis", 19000, 25999, 1, {}, 16, 90},
    {"libvorbis", 26000, 39999, 1, {}, 30, 190},
    {"libvorbis", 40000, 50000, 1, {}, 32, 240},
    {"libvorbis", 8000, 8999, 2, {}, 12, 84},
    {"libvorbis", 9000, 14999, 2, {}, 16, 100},
    {"libvorbis", 15000, 18999, 2, {}, 24, 200},
    {"libvorbis", 19000, 25999, 2, {}, 30, 180},
    {"libvorbis", 26000, 39999, 2, {}, 36, 380},
    {"libvorbis", 40000, 50000, 2, {}, 45, 500},
};

// Frame sizes: the multiples the sides must be, or the only sizes the encoder codes.
constexpr FrameSize H263Sizes[] = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
struct FrameSizeRule {
    const char *Encoder;
    int WidthAlignment, HeightAlignment;   // 1: any
    std::span<const FrameSize> Sizes;      // empty: any size of those alignments
};
const FrameSizeRule FrameSizeRules[] = {
    {"rv10", 16, 16, {}},
    {"rv20", 4, 4, {}},
    {"libx264", 2, 2, {}},
    {"libxvid", 2, 2, {}},
    {"wmv1", 2, 1, {}},
    {"wmv2", 2, 1, {}},
    {"h263", 1, 1, H263Sizes},
};

// Frame-rate lists whose tail holds rates the encoder writes only into non-standard
// streams (strict "unofficial" or lower): how many leading entries are standard.
struct StandardFrameRates {
    const char *Encoder;
    int Count;
};
const StandardFrameRates StandardFrameRateCounts[] = {
    {"mpeg1video", 8},
};

// ---------------------------------------------------------------- look-ups

bool Named(const AVCodec *Encoder, const char *Name)
{
    return Encoder && Encoder->name && std::strcmp(Encoder->name, Name) == 0;
}

template <typename Row>
const Row *RowOf(std::span<const Row> Rows, const AVCodec *Encoder)
{
    for (const Row &row : Rows)
        if (Named(Encoder, row.Encoder))
            return &row;
    return nullptr;
}

// The value of Candidates nearest to Wanted (first on ties); Wanted when there is none.
int64_t Nearest(std::span<const int> Candidates, int64_t Wanted, int64_t Scale = 1)
{
    int64_t best = Wanted;
    int64_t bestDistance = INT64_MAX;
    for (int candidate : Candidates) {
        const int64_t distance = std::llabs(candidate * Scale - Wanted);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate * Scale;
        }
    }
    return best;
}

int ListedSampleRate(const int *Rates, int Requested)
{
    int count = 0;
    while (Rates[count])
        ++count;
    return static_cast<int>(Nearest(std::span<const int>(Rates, count), Requested));
}

int RangedSampleRate(const SampleRateRange &Range, int Requested)
{
    if (Requested >= Range.Lowest && Requested <= Range.Highest)
        return Requested;
    int best = Range.Lowest;
    int64_t bestDistance = INT64_MAX;
    for (int rate : CommonSampleRates)
        if (rate >= Range.Lowest && rate <= Range.Highest && std::llabs(int64_t{rate} - Requested) < bestDistance) {
            bestDistance = std::llabs(int64_t{rate} - Requested);
            best = rate;
        }
    return best;
}

bool Covers(const BitRateRule &Rule, int SampleRate, int Channels)
{
    return SampleRate >= Rule.LowestSampleRate && SampleRate <= Rule.HighestSampleRate &&
           (Rule.Channels == 0 || Rule.Channels == Channels);
}

// Rounds to the nearest multiple of Alignment, halves up, at least one multiple.
int Aligned(int Side, int Alignment)
{
    const int rounded = (Side + Alignment / 2) / Alignment * Alignment;
    return rounded < Alignment ? Alignment : rounded;
}

FrameSize NearestSize(std::span<const FrameSize> Sizes, FrameSize Requested)
{
    FrameSize best = Requested;
    int bestDistance = INT32_MAX;
    for (const FrameSize &size : Sizes) {
        const int distance = std::abs(size.Width - Requested.Width) + std::abs(size.Height - Requested.Height);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = size;
        }
    }
    return best;
}

} // namespace

int SampleRate(const AVCodec *Encoder, int Requested)
{
    if (!Encoder || Requested <= 0)
        return Requested;
    if (Encoder->supported_samplerates)
        return ListedSampleRate(Encoder->supported_samplerates, Requested);
    const SampleRateRange *range = RowOf<SampleRateRange>(SampleRateRanges, Encoder);
    return range ? RangedSampleRate(*range, Requested) : Requested;
}

int64_t AudioBitRate(const AVCodec *Encoder, int SampleRate, int Channels, int64_t Requested)
{
    if (Requested <= 0)
        return Requested;
    for (const BitRateRule &rule : BitRateRules) {
        if (!Named(Encoder, rule.Encoder) || !Covers(rule, SampleRate, Channels))
            continue;
        if (!rule.Steps.empty())
            return Nearest(rule.Steps, Requested, 1000);
        const int64_t lowest = int64_t{rule.LowestKbps} * 1000, highest = int64_t{rule.HighestKbps} * 1000;
        return Requested < lowest ? lowest : Requested > highest ? highest : Requested;
    }
    return Requested;
}

FrameSize VideoFrameSize(const AVCodec *Encoder, FrameSize Requested)
{
    const FrameSizeRule *rule = RowOf<FrameSizeRule>(FrameSizeRules, Encoder);
    if (!rule || Requested.Width <= 0 || Requested.Height <= 0)
        return Requested;
    if (!rule->Sizes.empty())
        return NearestSize(rule->Sizes, Requested);
    return {Aligned(Requested.Width, rule->WidthAlignment), Aligned(Requested.Height, rule->HeightAlignment)};
}

bool FrameRate(const AVCodec *Encoder, int Strictness, AVRational Requested, AVRational &Chosen)
{
    if (!Encoder || !Encoder->supported_framerates)
        return false;
    int usable = INT32_MAX;
    const StandardFrameRates *standard = RowOf<StandardFrameRates>(StandardFrameRateCounts, Encoder);
    if (standard && Strictness > FF_COMPLIANCE_UNOFFICIAL)
        usable = standard->Count;
    AVRational bestDiff = {INT32_MAX, 1};
    bool found = false;
    const AVRational *entry = Encoder->supported_framerates;
    for (int index = 0; entry->den && index < usable; ++entry, ++index) {
        const int64_t num = int64_t{Requested.num} * entry->den - int64_t{entry->num} * Requested.den;
        const int64_t den = int64_t{Requested.den} * entry->den;
        AVRational diff;
        ff.av_reduce(&diff.num, &diff.den, std::llabs(num), std::llabs(den), INT32_MAX);
        if (int64_t{diff.num} * bestDiff.den < int64_t{bestDiff.num} * diff.den) {
            bestDiff = diff;
            Chosen = *entry;
            found = true;
        }
    }
    return found;
}

} // namespace encoder_limits
