// Every item row says the same in its text as in its value. The options of a task are
// built from the values alone, so a row whose text shows one number and whose value
// holds another would convert differently from what the window shows. The check reads
// each text on its own (a parser of this test, not the application's) and compares it
// with the value: at compile time for the lists of ChoiceItems.h, and at run time for
// every list every offered profile fills (its codec lists included), with each list's
// preselected item among its items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "ChoiceItems.h"
#include "ChoiceList.h"
#include "ProfileSteps.h"

namespace {

using namespace choices;

// ---- a small reader of item texts, usable at compile time

struct TNumber {
    int64_t Digits = 0;   // the decimal without its point: "29.97" is 2997
    int64_t Scale = 1;    // 10 to the number of digits after the point
    std::size_t End = 0;  // where the number stops in the text
    bool Read = false;
};

constexpr TNumber NumberAt(std::string_view Text, std::size_t From)
{
    TNumber number;
    std::size_t i = From;
    bool point = false;
    for (; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        number.Digits = number.Digits * 10 + (c - '0');
        if (point)
            number.Scale *= 10;
        number.Read = true;
    }
    number.End = i;
    return number;
}

// The text after the number, without the blanks before it.
constexpr std::string_view UnitAfter(std::string_view Text, std::size_t From)
{
    while (From < Text.size() && Text[From] == ' ')
        ++From;
    return Text.substr(From);
}

constexpr bool WholeNumberWithUnit(std::string_view Text, int64_t Value, std::string_view Unit)
{
    const TNumber number = NumberAt(Text, 0);
    return number.Read && number.Scale == 1 && number.Digits == Value && UnitAfter(Text, number.End) == Unit;
}

// "<w> x <h>", optionally followed by a blank and a name in brackets, or a blank.
constexpr bool SizeText(std::string_view Text, int32_t Width, int32_t Height)
{
    const TNumber width = NumberAt(Text, 0);
    if (!width.Read || width.Digits != Width || Text.substr(width.End, 3) != " x ")
        return false;
    const TNumber height = NumberAt(Text, width.End + 3);
    if (!height.Read || height.Digits != Height)
        return false;
    const std::string_view rest = Text.substr(height.End);
    return rest.empty() || rest == " " || (rest.size() > 3 && rest.substr(0, 2) == " (" && rest.back() == ')');
}

// "<h>p": a 16:9 box of that height, its width the even number nearest to h * 16 / 9.
constexpr bool BoxText(std::string_view Text, int32_t Width, int32_t Height)
{
    const TNumber height = NumberAt(Text, 0);
    if (!height.Read || height.Digits != Height || Text.substr(height.End) != "p")
        return false;
    const int64_t even = 2 * ((Height * 16 + 9) / 18);
    return Width == even;
}

// "<decimal> fps", optionally followed by a blank and a note ("[NTSC]"). The value is the
// exact decimal, or the NTSC rate the decimal stands for (within a thousandth).
constexpr bool RateText(std::string_view Text, int32_t Num, int32_t Den)
{
    const TNumber rate = NumberAt(Text, 0);
    if (!rate.Read || Num <= 0 || Den <= 0)
        return false;
    const std::string_view rest = Text.substr(rate.End);
    if (rest != " fps" && !(rest.substr(0, 5) == " fps " && rest.size() > 5))
        return false;
    const int64_t difference = int64_t{Num} * rate.Scale - rate.Digits * Den;
    return (difference < 0 ? -difference : difference) * 1000 < int64_t{Den} * rate.Scale;
}

// The encoders a codec item asks for where that is not its own name in lower case.
struct TEncoderAlias {
    std::string_view Item, Encoder;
};
constexpr TEncoderAlias EncoderAliases[] = {
    {"H264", "libx264"}, {"XVID", "libxvid"}, {"XVid", "libxvid"}, {"HEVC", "libx265"},
    {"VP9", "libvpx-vp9"}, {"AV1", "libsvtav1"}, {"aac", "libfaac"}, {"mpeg4aac", "libfaac"},
    {"mp3", "libmp3lame"}, {"amr_nb", "libamr_nb"}, {"opus", "libopus"},
};

constexpr bool EncoderText(std::string_view Text, std::string_view Encoder)
{
    for (const TEncoderAlias &alias : EncoderAliases)
        if (alias.Item == Text)
            return alias.Encoder == Encoder;
    if (Text.size() != Encoder.size() || Text.empty())
        return false;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char lower = Text[i] >= 'A' && Text[i] <= 'Z' ? static_cast<char>(Text[i] - 'A' + 'a') : Text[i];
        if (lower != Encoder[i])
            return false;
    }
    return true;
}

struct TAgrees {
    std::string_view Text;
    constexpr bool operator()(TNoValue) const { return false; }   // every list item has a value
    constexpr bool operator()(TSourceValue) const { return Text == "Original" || Text == "Original Video Size"; }
    constexpr bool operator()(TAutoValue) const { return Text == "Auto"; }
    constexpr bool operator()(TBitRate V) const
    {
        return (V.BitsPerSecond % 1000 == 0 && WholeNumberWithUnit(Text, V.BitsPerSecond / 1000, "Kbps")) ||
               WholeNumberWithUnit(Text, V.BitsPerSecond, "bps");
    }
    constexpr bool operator()(TConstantQuality V) const { return WholeNumberWithUnit(Text, V.Crf, "CRF"); }
    constexpr bool operator()(TFrameSize V) const { return SizeText(Text, V.Width, V.Height); }
    constexpr bool operator()(TFrameBox V) const { return BoxText(Text, V.Width, V.Height); }
    constexpr bool operator()(TFrameRate V) const { return RateText(Text, V.Num, V.Den); }
    // The mobile profiles' sample rates read "8000  bps"; they are sample rates all the same.
    constexpr bool operator()(TSampleRate V) const
    {
        return WholeNumberWithUnit(Text, V.Hertz, "Hz") || WholeNumberWithUnit(Text, V.Hertz, "bps");
    }
    constexpr bool operator()(TChannelCount V) const
    {
        return (Text == "Stereo" && V.Channels == 2) || (Text == "Mono" && V.Channels == 1) ||
               (Text == "5.1" && V.Channels == 6);
    }
    constexpr bool operator()(TEncoder V) const { return EncoderText(Text, V.Name); }
    // No list of this file holds profiles; the format list's items are checked against
    // the profile table (ProfileIdTest).
    constexpr bool operator()(TProfileId) const { return false; }
};

constexpr bool Agrees(const TItem &Item)
{
    return std::visit(TAgrees{Item.Text}, Item.Value);
}

template <std::size_t N>
constexpr bool AllAgree(const std::array<TItem, N> &Items)
{
    return std::all_of(Items.begin(), Items.end(), [](const TItem &item) { return Agrees(item); });
}

// ---- the lists of ChoiceItems.h, checked while this test compiles

static_assert(AllAgree(AudioChannels));
static_assert(AllAgree(GeneralSizes) && AllAgree(DiscSizes) && AllAgree(FlashSizes) && AllAgree(MobileSizes));
static_assert(AllAgree(ArchosSizes) && AllAgree(PspSizes) && AllAgree(Ps3Sizes) && AllAgree(ZuneSizes));
static_assert(AllAgree(BlackBerrySizes) && AllAgree(BlackBerryAviSize) && AllAgree(IPodSize));
static_assert(AllAgree(AppleTvSize) && AllAgree(TouchSize));
static_assert(AllAgree(GeneralVideoRates) && AllAgree(AviVideoRates) && AllAgree(DeviceVideoRates));
static_assert(AllAgree(AsfVideoRates) && AllAgree(RealVideoRates) && AllAgree(SwfVideoRates));
static_assert(AllAgree(FlvVideoRates) && AllAgree(PspVideoRates) && AllAgree(Ps3VideoRates));
static_assert(AllAgree(ZuneVideoRates) && AllAgree(ArchosVideoRates) && AllAgree(MobileVideoRates));
static_assert(AllAgree(BlackBerryMpeg4VideoRates) && AllAgree(BlackBerryAviVideoRates));
static_assert(AllAgree(BlackBerry3gpVideoRates) && AllAgree(VcdVideoRate) && AllAgree(SvcdVideoRate));
static_assert(AllAgree(StandardFrameRates) && AllAgree(FlashFrameRates) && AllAgree(DiscFrameRates));
static_assert(AllAgree(MobileFrameRates) && AllAgree(BlackBerryFrameRates) && AllAgree(BlackBerry3gpFrameRates));
static_assert(AllAgree(PspFrameRates) && AllAgree(NtscFrameRate));
static_assert(AllAgree(StandardAudioRates) && AllAgree(PspAudioRates) && AllAgree(BlackBerryMpeg4AudioRates));
static_assert(AllAgree(AmrRates));
static_assert(AllAgree(StandardSampleRates) && AllAgree(StandardSampleRatesWide) && AllAgree(FlashSampleRates));
static_assert(AllAgree(MobileSampleRates) && AllAgree(BlackBerry3gpSampleRates) && AllAgree(DiscSampleRate));
static_assert(AllAgree(PspSampleRate));
static_assert(AllAgree(OriginalOnly) && AllAgree(ModernSizes) && AllAgree(ModernFrameRates));
static_assert(AllAgree(ModernChannels) && AllAgree(ModernSampleRates) && AllAgree(OpusSampleRates));
static_assert(AllAgree(ModernAudioRates));
static_assert(AllAgree(X264Qualities) && AllAgree(X265Qualities) && AllAgree(Vp9Qualities) && AllAgree(Av1Qualities));

// The reader itself refuses what a slip of the pen would give.
static_assert(!Agrees({"384 Kbps", Kbps(348)}) && !Agrees({"384 Kbps", Bps(384)}) && !Agrees({"7400 bps", Kbps(7)}));
static_assert(!Agrees({"320 x 240 (VGA)", Size(240, 320)}) && !Agrees({"320 x 240", Box(320, 240)}));
static_assert(!Agrees({"29.97 fps", Fps(30)}) && !Agrees({"25 fps", Fps(25, 2)}) && !Agrees({"Auto", FromSource}));
static_assert(!Agrees({"44100 Hz", Hz(48000)}) && !Agrees({"Stereo", Channels(1)}) && !Agrees({"23 CRF", Crf(32)}));
static_assert(!Agrees({"H264", Encoder("h264")}) && !Agrees({"MPEG4", Encoder("libxvid")}) && !Agrees({"1080p", Box(1920, 1088)}));

// ---- every list every offered profile fills

struct TNamedFill {
    const char *Name;
    TListFill TProfileStep::*Fill;
};
constexpr TNamedFill StepFills[] = {
    {"video codecs", &TProfileStep::VideoCodecs},   {"frame sizes", &TProfileStep::FrameSizes},
    {"video bit rates", &TProfileStep::VideoBitrates}, {"frame rates", &TProfileStep::FrameRates},
    {"audio codecs", &TProfileStep::AudioCodecs},   {"audio bit rates", &TProfileStep::AudioBitrates},
    {"sample rates", &TProfileStep::SampleRates},   {"channels", &TProfileStep::ChannelChoices},
};

// The kind of value each list's items may hold: the builders read a list only as its kind.
bool OfItsKind(const TNamedFill &List, const TValue &Value)
{
    const std::string name = List.Name;
    if (std::holds_alternative<TSourceValue>(Value))
        return name != "video codecs" && name != "audio codecs" && name != "video bit rates" && name != "audio bit rates";
    if (name == "video codecs" || name == "audio codecs")
        return std::holds_alternative<TEncoder>(Value);
    if (name == "frame sizes")
        return std::holds_alternative<TFrameSize>(Value) || std::holds_alternative<TFrameBox>(Value) ||
               std::holds_alternative<TAutoValue>(Value);
    if (name == "video bit rates")
        return std::holds_alternative<TBitRate>(Value) || std::holds_alternative<TConstantQuality>(Value);
    if (name == "frame rates")
        return std::holds_alternative<TFrameRate>(Value) || std::holds_alternative<TAutoValue>(Value);
    if (name == "audio bit rates")
        return std::holds_alternative<TBitRate>(Value);
    if (name == "sample rates")
        return std::holds_alternative<TSampleRate>(Value);
    return std::holds_alternative<TChannelCount>(Value);
}

TEST(ChoiceItems, EveryItemOfEveryProfilesListsShowsItsValue)
{
    int items = 0;
    for (auto family : ProfileFamilies())
        for (const TProfileStep &step : family)
            for (const TNamedFill &list : StepFills) {
                const TListFill &fill = step.*list.Fill;
                std::set<std::string_view> texts;
                for (const TItem &item : fill.Items) {
                    ++items;
                    EXPECT_TRUE(Agrees(item)) << "profile type " << step.TypeId << ", " << list.Name << ": \""
                                              << item.Text << "\" holds another value";
                    EXPECT_TRUE(OfItsKind(list, item.Value))
                        << "profile type " << step.TypeId << ", " << list.Name << ": \"" << item.Text << "\"";
                    // A text names one item of its list: scripts and presets select by it.
                    EXPECT_TRUE(texts.insert(item.Text).second) << list.Name << ": \"" << item.Text << "\" twice";
                }
                if (!fill.Default.empty()) {
                    EXPECT_TRUE(std::any_of(fill.Items.begin(), fill.Items.end(),
                                            [&](const TItem &item) { return item.Text == fill.Default; }))
                        << "profile type " << step.TypeId << ", " << list.Name << ": default \"" << fill.Default
                        << "\" is no item";
                }
            }
    EXPECT_GT(items, 500);
}

TEST(ChoiceItems, ListsHandOutTheSelectedItemsValue)
{
    TChoiceList list;
    EXPECT_TRUE(std::holds_alternative<TNoValue>(list.Value()));
    list.Assign(RealVideoRates);
    EXPECT_EQ(list.Count(), 8);
    EXPECT_EQ(list.ValueAs<TBitRate>(), nullptr);   // nothing selected
    ASSERT_TRUE(list.SelectText("384  Kbps"));
    ASSERT_NE(list.ValueAs<TBitRate>(), nullptr);
    EXPECT_EQ(list.ValueAs<TBitRate>()->BitsPerSecond, 384000);
    EXPECT_EQ(list.ValueAs<TSampleRate>(), nullptr);   // not a value of that kind
    EXPECT_FALSE(list.SelectText("384 Kbps"));         // texts are exact, blanks included
    EXPECT_EQ(list.Text(), "384  Kbps");

    ASSERT_TRUE(list.SelectValue(Kbps(3000)));
    EXPECT_EQ(list.Text(), "3000 Kbps");
    EXPECT_FALSE(list.SelectValue(Kbps(999)));   // no such item: the selection stays
    EXPECT_FALSE(list.SelectValue(TNoValue{}));
    EXPECT_EQ(list.Text(), "3000 Kbps");

    // Lists chosen by place have texts only.
    list.Assign(QualityLevels);
    list.SetItemIndex(1);
    EXPECT_TRUE(std::holds_alternative<TNoValue>(list.Value()));
    list.Clear();
    EXPECT_TRUE(list.Values.empty());
}

} // namespace
