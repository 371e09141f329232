// The item texts of the main window's choice lists. Every text is exact, blanks
// included: several lists differ from a sister list only in spacing ("384  Kbps",
// "8000  Hz", "320 x 240 "), and those texts are what the bit-rate and size parsing and
// the quality presets see.
#pragma once

#include <array>
#include <string_view>

namespace choices {

using Text = std::string_view;

// ---- fixed lists, never refilled by a profile
inline constexpr std::array<Text, 5> QualityLevels{"Highest", "Higher", "Normal", "Lower", "Lowest"};
inline constexpr std::array<Text, 2> AudioChannels{"Stereo", "Mono"};
inline constexpr std::array<Text, 3> AspectRatios{"Original", "4:3 (Standard)", "16:9 (Wide Screen)"};
inline constexpr std::array<Text, 2> LetterBox{"None", "LetterBox"};
inline constexpr int NormalQuality = 2;

// Item texts that have been corrected, and what they read now. Stored choices are
// indexes and are not affected; a caller that names an item by its former text (a
// script of the command line) still gets it.
struct FormerText {
    Text Former;
    Text Current;
};
inline constexpr std::array<FormerText, 1> FormerItemTexts{{{"4:3 (Standard", "4:3 (Standard)"}}};

// ---- frame sizes
inline constexpr std::array<Text, 23> GeneralSizes{
    "Original Video Size", "128 x 96 (SQCIF)", "160 x 120 (QVGA)", "176 x 120", "176 x 144 (QCIF)",
    "192 x 144", "208 x 176", "220 x 176", "240 x 180", "320 x 200", "320 x 240 (VGA)", "352 x 240",
    "352 x 288 (CIF)", "480 x 272", "480 x 360", "480 x 480", "480 x 576", "624 x 352", "640 x 352",
    "640 x 480", "704 x 576 (4CIF)", "720 x 480", "720 x 576"};
inline constexpr std::array<Text, 8> DiscSizes{
    "128 x 96 (SQCIF)", "176 x 144 (QCIF)", "352 x 240", "352 x 288 (CIF)", "480 x 272", "480 x 480",
    "640 x 480", "704 x 576 (4CIF)"};
inline constexpr std::array<Text, 10> FlashSizes{
    "Original Video Size", "128 x 96 (SQCIF)", "160 x 120 (QVGA)", "176 x 144 (QCIF)", "320 x 240 (VGA)",
    "352 x 240", "352 x 288 (CIF)", "480 x 272", "640 x 480", "704 x 576 (4CIF)"};
inline constexpr std::array<Text, 7> MobileSizes{
    "128 x 96 (SQCIF)", "160 x 120 (QVGA)", "176 x 144 (QCIF)", "208 x 176", "220 x 176", "320 x 240 (VGA)",
    "352 x 288 (CIF)"};
inline constexpr std::array<Text, 6> ArchosSizes{"Auto", "160 x 120", "320 x 240", "480 x 272", "720 x 480", "640 x 480"};
inline constexpr std::array<Text, 4> PspSizes{"160 x 112", "320 x 240", "368 x 208", "480 x 272"};
inline constexpr std::array<Text, 3> Ps3Sizes{"640 x 480", "720 x 480", "720 x 576"};
inline constexpr std::array<Text, 2> ZuneSizes{"320 x 240 ", "640 x 480"};
inline constexpr std::array<Text, 3> BlackBerrySizes{"176 x 144", "240 x 180", "320 x 240"};

// ---- video bit rates
inline constexpr std::array<Text, 13> GeneralVideoRates{
    "192 Kbps", "200 Kbps", "216 Kbps", "384 Kbps", "512 Kbps", "640 Kbps", "768 Kbps", "1000 Kbps",
    "1200 Kbps", "1500 Kbps", "1600 Kbps", "2000 Kbps", "2500 Kbps"};
inline constexpr std::array<Text, 13> AviVideoRates{
    "192 Kbps", "200 Kbps", "216 Kbps", "256 Kbps", "384 Kbps", "512 Kbps", "640 Kbps", "768 Kbps",
    "800 Kbps", "1000 Kbps", "1200 Kbps", "1500 Kbps", "2500 Kbps"};
inline constexpr std::array<Text, 5> DeviceVideoRates{"512 Kbps", "800 Kbps", "1200 Kbps", "1500 Kbps", "2500 Kbps"};
inline constexpr std::array<Text, 7> AsfVideoRates{
    "512 Kbps", "768 Kbps", "1200 Kbps", "1500 Kbps", "2000 Kbps", "2500 Kbps", "3000 Kbps"};
inline constexpr std::array<Text, 8> RealVideoRates{
    "384  Kbps", "400  Kbps", "600  Kbps", "1200 Kbps", "1800 Kbps", "2200 Kbps", "2600 Kbps", "3000 Kbps"};
inline constexpr std::array<Text, 5> SwfVideoRates{"800 Kbps", "400 Kbps", "200 Kbps", "128 Kbps", "100 Kbps"};
inline constexpr std::array<Text, 5> FlvVideoRates{"1200 Kbps", "512 Kbps", "368 Kbps", "200 Kbps", "120 Kbps"};
inline constexpr std::array<Text, 5> PspVideoRates{"128 Kbps", "216 Kbps", "384 Kbps", "512 Kbps", "768 Kbps"};
inline constexpr std::array<Text, 5> Ps3VideoRates{"1200 Kbps", "1500 Kbps", "2000 Kbps", "2500 Kbps", "3000 Kbps"};
inline constexpr std::array<Text, 6> ZuneVideoRates{
    "256 Kbps", "512 Kbps", "768 Kbps", "1200 Kbps", "1500 Kbps", "2000 Kbps"};
inline constexpr std::array<Text, 5> ArchosVideoRates{"800 Kbps", "1200 Kbps", "1500 Kbps", "2000 Kbps", "2500 Kbps"};
inline constexpr std::array<Text, 6> MobileVideoRates{
    "48 Kbps", "64 Kbps", "96 Kbps", "128 Kbps", "256 Kbps", "512 Kbps"};
inline constexpr std::array<Text, 6> BlackBerryMpeg4VideoRates{
    "80 Kbps", "128 Kbps", "200 Kbps", "256 Kbps", "300 Kbps", "512 Kbps"};
inline constexpr std::array<Text, 6> BlackBerryAviVideoRates{
    "80 Kbps", "120 Kbps", "200 Kbps", "256 Kbps", "300 Kbps", "512 Kbps"};
inline constexpr std::array<Text, 6> BlackBerry3gpVideoRates{
    "40 Kbps", "80 Kbps", "120 Kbps", "128 Kbps", "256 Kbps", "512 Kbps"};

// ---- frame rates
inline constexpr std::array<Text, 7> StandardFrameRates{
    "Auto", "14.985 fps", "15.0 fps", "23.975 fps", "25.0 fps", "29.97 fps", "30.0 fps"};
inline constexpr std::array<Text, 12> FlashFrameRates{
    "Auto", "8 fps", "10 fps", "12 fps", "14.985 fps", "15.0 fps", "20 fps", "23.975 fps", "25.0 fps",
    "29.97 fps", "30.0 fps", "60 fps"};
inline constexpr std::array<Text, 7> DiscFrameRates{
    "23.976 fps [NTSC]", "24 fps", "25 fps [PAL]", "29.97 fps [NTSC]", "30.0 fps", "50 fps", "59.94 fps"};
inline constexpr std::array<Text, 4> MobileFrameRates{"Auto", "11 fps", "14.985 fps", "15 fps"};
inline constexpr std::array<Text, 5> BlackBerryFrameRates{"11 fps", "15 fps", "20 fps", "24 fps", "25 fps"};
inline constexpr std::array<Text, 6> BlackBerry3gpFrameRates{"Auto", "11 fps", "15 fps", "20 fps", "24 fps", "25 fps"};
inline constexpr std::array<Text, 2> PspFrameRates{"14.985 fps", "29.97 fps"};

// ---- audio bit rates
inline constexpr std::array<Text, 13> StandardAudioRates{
    "32 Kbps", "40 Kbps", "48 Kbps", "64 Kbps", "80 Kbps", "96 Kbps", "112 Kbps", "128 Kbps", "160 Kbps",
    "192 Kbps", "224 Kbps", "256 Kbps", "320 Kbps"};
inline constexpr std::array<Text, 6> PspAudioRates{"32 Kbps", "48 Kbps", "64 Kbps", "96 Kbps", "128 Kbps", "160 Kbps"};
inline constexpr std::array<Text, 6> BlackBerryMpeg4AudioRates{
    "40 Kbps", "48 Kbps", "64 Kbps", "80 Kbps", "96 Kbps", "112 Kbps"};
inline constexpr std::array<Text, 8> AmrRates{
    "4750 bps", "5150 bps", "5900 bps", "6700 bps", "7400 bps", "7950 bps", "10200 bps", "12200 bps"};

// ---- sample rates
inline constexpr std::array<Text, 8> StandardSampleRates{
    "8000 Hz", "16000 Hz", "22050 Hz", "32000 Hz", "44100 Hz", "48000 Hz", "54000 Hz", "96000 Hz"};
inline constexpr std::array<Text, 8> StandardSampleRatesWide{
    "8000  Hz", "16000 Hz", "22050 Hz", "32000 Hz", "44100 Hz", "48000 Hz", "54000 Hz", "96000 Hz"};
inline constexpr std::array<Text, 3> FlashSampleRates{"11025 Hz", "22050 Hz", "44100 Hz"};
inline constexpr std::array<Text, 2> MobileSampleRates{"8000  bps", "16000 bps"};
inline constexpr std::array<Text, 2> BlackBerry3gpSampleRates{"8000  Hz", "16000 Hz"};

// ---- today's formats: the source's own value first, then common targets
inline constexpr Text Original = "Original";
inline constexpr std::array<Text, 1> OriginalOnly{Original};
// 16:9 boxes the picture is fitted into (FrameFit.h), from small to large like the
// other size lists.
inline constexpr std::array<Text, 8> ModernSizes{Original, "360p", "480p", "576p", "720p", "1080p", "1440p", "2160p"};
inline constexpr std::array<Text, 9> ModernFrameRates{
    Original, "23.976 fps", "24 fps", "25 fps", "29.97 fps", "30 fps", "50 fps", "59.94 fps", "60 fps"};
inline constexpr std::array<Text, 4> ModernChannels{Original, "Stereo", "Mono", "5.1"};
inline constexpr std::array<Text, 3> ModernSampleRates{Original, "48000 Hz", "44100 Hz"};
// Opus codes 48 kHz (and lower telephone rates), never 44.1 kHz.
inline constexpr std::array<Text, 2> OpusSampleRates{Original, "48000 Hz"};
// AAC and Opus rates worth offering today; the quality levels pick among them.
inline constexpr std::array<Text, 7> ModernAudioRates{
    "64 Kbps", "96 Kbps", "128 Kbps", "160 Kbps", "192 Kbps", "256 Kbps", "320 Kbps"};

// The constant-quality values of each encoder for the five quality levels, "Highest"
// .. "Lowest" (a lower value is a better picture). The number before the blank goes to
// the encoder's "crf" option; the quality table takes its level values from here.
inline constexpr std::array<Text, 5> X264Qualities{"18 CRF", "20 CRF", "23 CRF", "26 CRF", "29 CRF"};
inline constexpr std::array<Text, 5> X265Qualities{"20 CRF", "24 CRF", "28 CRF", "31 CRF", "34 CRF"};
inline constexpr std::array<Text, 5> Vp9Qualities{"24 CRF", "28 CRF", "32 CRF", "37 CRF", "42 CRF"};
inline constexpr std::array<Text, 5> Av1Qualities{"24 CRF", "30 CRF", "35 CRF", "41 CRF", "47 CRF"};

} // namespace choices
