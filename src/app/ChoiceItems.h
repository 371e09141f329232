// The items of the main window's choice lists, each a row of the text the list shows and
// the value it stands for (ChoiceValue.h). Every text is exact, blanks included: several
// lists differ from a sister list only in spacing ("384  Kbps", "8000  Hz", "320 x 240 "),
// and the texts are what the window shows, what presets, queue files and scripts name an
// item by. The options of a task are built from the values alone, so each value is
// written here beside its text; the table test (ChoiceItemsTest) reads every text of
// every list back and checks that it says the same as its value.
#pragma once

#include <array>
#include <string_view>

#include "ChoiceValue.h"

namespace choices {

using Text = std::string_view;

// ---- fixed lists, never refilled by a profile; chosen by their place, so text only
inline constexpr std::array<Text, 5> QualityLevels{"Highest", "Higher", "Normal", "Lower", "Lowest"};
inline constexpr std::array<Text, 3> AspectRatios{"Original", "4:3 (Standard)", "16:9 (Wide Screen)"};
inline constexpr std::array<Text, 2> LetterBox{"None", "LetterBox"};
inline constexpr int NormalQuality = 2;

// The channel list of the original profiles.
inline constexpr std::array<TItem, 2> AudioChannels{{{"Stereo", Channels(2)}, {"Mono", Channels(1)}}};

// Item texts that have been corrected, and what they read now. Stored choices are
// indexes and are not affected; a caller that names an item by its former text (a
// script of the command line) still gets it.
struct FormerText {
    Text Former;
    Text Current;
};
inline constexpr std::array<FormerText, 1> FormerItemTexts{{{"4:3 (Standard", "4:3 (Standard)"}}};

// ---- codecs: the item the list shows and the encoder it asks the engine for. The
// engine resolves the encoder names the libraries no longer have ("libfaac",
// "libamr_nb") through its own aliases; the libraries' own Opus encoder is
// experimental, so "opus" is libopus.
inline constexpr TItem Mpeg4Codec{"MPEG4", Encoder("mpeg4")};
inline constexpr TItem H264Codec{"H264", Encoder("libx264")};
inline constexpr TItem H263Codec{"H263", Encoder("h263")};
inline constexpr TItem XvidCodec{"XVID", Encoder("libxvid")};
inline constexpr TItem XvidMixedCaseCodec{"XVid", Encoder("libxvid")};
inline constexpr TItem Mpeg1VideoCodec{"MPEG1VIDEO", Encoder("mpeg1video")};
inline constexpr TItem Mpeg2VideoCodec{"MPEG2VIDEO", Encoder("mpeg2video")};
inline constexpr TItem Rv10Codec{"RV10", Encoder("rv10")};
inline constexpr TItem Rv20Codec{"RV20", Encoder("rv20")};
inline constexpr TItem Wmv2Codec{"WMV2", Encoder("wmv2")};
inline constexpr TItem MsMpeg4Codec{"MSMPEG4", Encoder("msmpeg4")};
inline constexpr TItem FlvCodec{"FLV", Encoder("flv")};
inline constexpr TItem HevcCodec{"HEVC", Encoder("libx265")};
inline constexpr TItem Vp9Codec{"VP9", Encoder("libvpx-vp9")};
inline constexpr TItem Av1Codec{"AV1", Encoder("libsvtav1")};
inline constexpr TItem CopyCodec{"copy", Encoder("copy")};
inline constexpr TItem AacCodec{"aac", Encoder("libfaac")};
inline constexpr TItem Mpeg4AacCodec{"mpeg4aac", Encoder("libfaac")};
inline constexpr TItem Mp3Codec{"mp3", Encoder("libmp3lame")};
inline constexpr TItem Mp2Codec{"mp2", Encoder("mp2")};
inline constexpr TItem Ac3Codec{"ac3", Encoder("ac3")};
inline constexpr TItem PcmCodec{"pcm_s16le", Encoder("pcm_s16le")};
inline constexpr TItem VorbisCodec{"vorbis", Encoder("vorbis")};
inline constexpr TItem Wmav2Codec{"wmav2", Encoder("wmav2")};
inline constexpr TItem AmrNbCodec{"amr_nb", Encoder("libamr_nb")};
inline constexpr TItem OpusCodec{"opus", Encoder("libopus")};
inline constexpr TItem FlacCodec{"flac", Encoder("flac")};
inline constexpr TItem AlacCodec{"alac", Encoder("alac")};

// ---- frame sizes: "Original Video Size" and the players' "Auto" keep the source's size
inline constexpr std::array<TItem, 23> GeneralSizes{{
    {"Original Video Size", FromSource}, {"128 x 96 (SQCIF)", Size(128, 96)}, {"160 x 120 (QVGA)", Size(160, 120)},
    {"176 x 120", Size(176, 120)}, {"176 x 144 (QCIF)", Size(176, 144)}, {"192 x 144", Size(192, 144)},
    {"208 x 176", Size(208, 176)}, {"220 x 176", Size(220, 176)}, {"240 x 180", Size(240, 180)},
    {"320 x 200", Size(320, 200)}, {"320 x 240 (VGA)", Size(320, 240)}, {"352 x 240", Size(352, 240)},
    {"352 x 288 (CIF)", Size(352, 288)}, {"480 x 272", Size(480, 272)}, {"480 x 360", Size(480, 360)},
    {"480 x 480", Size(480, 480)}, {"480 x 576", Size(480, 576)}, {"624 x 352", Size(624, 352)},
    {"640 x 352", Size(640, 352)}, {"640 x 480", Size(640, 480)}, {"704 x 576 (4CIF)", Size(704, 576)},
    {"720 x 480", Size(720, 480)}, {"720 x 576", Size(720, 576)},
}};
inline constexpr std::array<TItem, 8> DiscSizes{{
    {"128 x 96 (SQCIF)", Size(128, 96)}, {"176 x 144 (QCIF)", Size(176, 144)}, {"352 x 240", Size(352, 240)},
    {"352 x 288 (CIF)", Size(352, 288)}, {"480 x 272", Size(480, 272)}, {"480 x 480", Size(480, 480)},
    {"640 x 480", Size(640, 480)}, {"704 x 576 (4CIF)", Size(704, 576)},
}};
inline constexpr std::array<TItem, 10> FlashSizes{{
    {"Original Video Size", FromSource}, {"128 x 96 (SQCIF)", Size(128, 96)}, {"160 x 120 (QVGA)", Size(160, 120)},
    {"176 x 144 (QCIF)", Size(176, 144)}, {"320 x 240 (VGA)", Size(320, 240)}, {"352 x 240", Size(352, 240)},
    {"352 x 288 (CIF)", Size(352, 288)}, {"480 x 272", Size(480, 272)}, {"640 x 480", Size(640, 480)},
    {"704 x 576 (4CIF)", Size(704, 576)},
}};
inline constexpr std::array<TItem, 7> MobileSizes{{
    {"128 x 96 (SQCIF)", Size(128, 96)}, {"160 x 120 (QVGA)", Size(160, 120)}, {"176 x 144 (QCIF)", Size(176, 144)},
    {"208 x 176", Size(208, 176)}, {"220 x 176", Size(220, 176)}, {"320 x 240 (VGA)", Size(320, 240)},
    {"352 x 288 (CIF)", Size(352, 288)},
}};
inline constexpr std::array<TItem, 6> ArchosSizes{{
    {"Auto", Auto}, {"160 x 120", Size(160, 120)}, {"320 x 240", Size(320, 240)}, {"480 x 272", Size(480, 272)},
    {"720 x 480", Size(720, 480)}, {"640 x 480", Size(640, 480)},
}};
inline constexpr std::array<TItem, 4> PspSizes{{
    {"160 x 112", Size(160, 112)}, {"320 x 240", Size(320, 240)}, {"368 x 208", Size(368, 208)},
    {"480 x 272", Size(480, 272)},
}};
inline constexpr std::array<TItem, 3> Ps3Sizes{{
    {"640 x 480", Size(640, 480)}, {"720 x 480", Size(720, 480)}, {"720 x 576", Size(720, 576)},
}};
inline constexpr std::array<TItem, 2> ZuneSizes{{{"320 x 240 ", Size(320, 240)}, {"640 x 480", Size(640, 480)}}};
inline constexpr std::array<TItem, 3> BlackBerrySizes{{
    {"176 x 144", Size(176, 144)}, {"240 x 180", Size(240, 180)}, {"320 x 240", Size(320, 240)},
}};
inline constexpr std::array<TItem, 1> BlackBerryAviSize{{{"176 x 144", Size(176, 144)}}};
inline constexpr std::array<TItem, 1> IPodSize{{{"320 x 240", Size(320, 240)}}};
inline constexpr std::array<TItem, 1> AppleTvSize{{{"640 x 480", Size(640, 480)}}};
inline constexpr std::array<TItem, 1> TouchSize{{{"480 x 320", Size(480, 320)}}};

// ---- video bit rates
inline constexpr std::array<TItem, 13> GeneralVideoRates{{
    {"192 Kbps", Kbps(192)}, {"200 Kbps", Kbps(200)}, {"216 Kbps", Kbps(216)}, {"384 Kbps", Kbps(384)},
    {"512 Kbps", Kbps(512)}, {"640 Kbps", Kbps(640)}, {"768 Kbps", Kbps(768)}, {"1000 Kbps", Kbps(1000)},
    {"1200 Kbps", Kbps(1200)}, {"1500 Kbps", Kbps(1500)}, {"1600 Kbps", Kbps(1600)}, {"2000 Kbps", Kbps(2000)},
    {"2500 Kbps", Kbps(2500)},
}};
inline constexpr std::array<TItem, 13> AviVideoRates{{
    {"192 Kbps", Kbps(192)}, {"200 Kbps", Kbps(200)}, {"216 Kbps", Kbps(216)}, {"256 Kbps", Kbps(256)},
    {"384 Kbps", Kbps(384)}, {"512 Kbps", Kbps(512)}, {"640 Kbps", Kbps(640)}, {"768 Kbps", Kbps(768)},
    {"800 Kbps", Kbps(800)}, {"1000 Kbps", Kbps(1000)}, {"1200 Kbps", Kbps(1200)}, {"1500 Kbps", Kbps(1500)},
    {"2500 Kbps", Kbps(2500)},
}};
inline constexpr std::array<TItem, 5> DeviceVideoRates{{
    {"512 Kbps", Kbps(512)}, {"800 Kbps", Kbps(800)}, {"1200 Kbps", Kbps(1200)}, {"1500 Kbps", Kbps(1500)},
    {"2500 Kbps", Kbps(2500)},
}};
inline constexpr std::array<TItem, 7> AsfVideoRates{{
    {"512 Kbps", Kbps(512)}, {"768 Kbps", Kbps(768)}, {"1200 Kbps", Kbps(1200)}, {"1500 Kbps", Kbps(1500)},
    {"2000 Kbps", Kbps(2000)}, {"2500 Kbps", Kbps(2500)}, {"3000 Kbps", Kbps(3000)},
}};
inline constexpr std::array<TItem, 8> RealVideoRates{{
    {"384  Kbps", Kbps(384)}, {"400  Kbps", Kbps(400)}, {"600  Kbps", Kbps(600)}, {"1200 Kbps", Kbps(1200)},
    {"1800 Kbps", Kbps(1800)}, {"2200 Kbps", Kbps(2200)}, {"2600 Kbps", Kbps(2600)}, {"3000 Kbps", Kbps(3000)},
}};
inline constexpr std::array<TItem, 5> SwfVideoRates{{
    {"800 Kbps", Kbps(800)}, {"400 Kbps", Kbps(400)}, {"200 Kbps", Kbps(200)}, {"128 Kbps", Kbps(128)},
    {"100 Kbps", Kbps(100)},
}};
inline constexpr std::array<TItem, 5> FlvVideoRates{{
    {"1200 Kbps", Kbps(1200)}, {"512 Kbps", Kbps(512)}, {"368 Kbps", Kbps(368)}, {"200 Kbps", Kbps(200)},
    {"120 Kbps", Kbps(120)},
}};
inline constexpr std::array<TItem, 5> PspVideoRates{{
    {"128 Kbps", Kbps(128)}, {"216 Kbps", Kbps(216)}, {"384 Kbps", Kbps(384)}, {"512 Kbps", Kbps(512)},
    {"768 Kbps", Kbps(768)},
}};
inline constexpr std::array<TItem, 5> Ps3VideoRates{{
    {"1200 Kbps", Kbps(1200)}, {"1500 Kbps", Kbps(1500)}, {"2000 Kbps", Kbps(2000)}, {"2500 Kbps", Kbps(2500)},
    {"3000 Kbps", Kbps(3000)},
}};
inline constexpr std::array<TItem, 6> ZuneVideoRates{{
    {"256 Kbps", Kbps(256)}, {"512 Kbps", Kbps(512)}, {"768 Kbps", Kbps(768)}, {"1200 Kbps", Kbps(1200)},
    {"1500 Kbps", Kbps(1500)}, {"2000 Kbps", Kbps(2000)},
}};
inline constexpr std::array<TItem, 5> ArchosVideoRates{{
    {"800 Kbps", Kbps(800)}, {"1200 Kbps", Kbps(1200)}, {"1500 Kbps", Kbps(1500)}, {"2000 Kbps", Kbps(2000)},
    {"2500 Kbps", Kbps(2500)},
}};
inline constexpr std::array<TItem, 6> MobileVideoRates{{
    {"48 Kbps", Kbps(48)}, {"64 Kbps", Kbps(64)}, {"96 Kbps", Kbps(96)}, {"128 Kbps", Kbps(128)},
    {"256 Kbps", Kbps(256)}, {"512 Kbps", Kbps(512)},
}};
inline constexpr std::array<TItem, 6> BlackBerryMpeg4VideoRates{{
    {"80 Kbps", Kbps(80)}, {"128 Kbps", Kbps(128)}, {"200 Kbps", Kbps(200)}, {"256 Kbps", Kbps(256)},
    {"300 Kbps", Kbps(300)}, {"512 Kbps", Kbps(512)},
}};
inline constexpr std::array<TItem, 6> BlackBerryAviVideoRates{{
    {"80 Kbps", Kbps(80)}, {"120 Kbps", Kbps(120)}, {"200 Kbps", Kbps(200)}, {"256 Kbps", Kbps(256)},
    {"300 Kbps", Kbps(300)}, {"512 Kbps", Kbps(512)},
}};
inline constexpr std::array<TItem, 6> BlackBerry3gpVideoRates{{
    {"40 Kbps", Kbps(40)}, {"80 Kbps", Kbps(80)}, {"120 Kbps", Kbps(120)}, {"128 Kbps", Kbps(128)},
    {"256 Kbps", Kbps(256)}, {"512 Kbps", Kbps(512)},
}};
// The disc formats' bit rates are fixed by their standards.
inline constexpr std::array<TItem, 1> VcdVideoRate{{{"1150 Kbps", Kbps(1150)}}};
inline constexpr std::array<TItem, 1> SvcdVideoRate{{{"2040 Kbps", Kbps(2040)}}};

// ---- frame rates. A decimal text of the original profiles is that exact decimal
// ("29.97 fps" is 2997/100, "23.975 fps" is 959/40), as those profiles have always
// asked; the "Auto" rate is the queue's default rate.
inline constexpr std::array<TItem, 7> StandardFrameRates{{
    {"Auto", Auto}, {"14.985 fps", Fps(2997, 200)}, {"15.0 fps", Fps(15)}, {"23.975 fps", Fps(959, 40)},
    {"25.0 fps", Fps(25)}, {"29.97 fps", Fps(2997, 100)}, {"30.0 fps", Fps(30)},
}};
inline constexpr std::array<TItem, 12> FlashFrameRates{{
    {"Auto", Auto}, {"8 fps", Fps(8)}, {"10 fps", Fps(10)}, {"12 fps", Fps(12)}, {"14.985 fps", Fps(2997, 200)},
    {"15.0 fps", Fps(15)}, {"20 fps", Fps(20)}, {"23.975 fps", Fps(959, 40)}, {"25.0 fps", Fps(25)},
    {"29.97 fps", Fps(2997, 100)}, {"30.0 fps", Fps(30)}, {"60 fps", Fps(60)},
}};
inline constexpr std::array<TItem, 7> DiscFrameRates{{
    {"23.976 fps [NTSC]", Fps(2997, 125)}, {"24 fps", Fps(24)}, {"25 fps [PAL]", Fps(25)},
    {"29.97 fps [NTSC]", Fps(2997, 100)}, {"30.0 fps", Fps(30)}, {"50 fps", Fps(50)}, {"59.94 fps", Fps(2997, 50)},
}};
inline constexpr std::array<TItem, 4> MobileFrameRates{{
    {"Auto", Auto}, {"11 fps", Fps(11)}, {"14.985 fps", Fps(2997, 200)}, {"15 fps", Fps(15)},
}};
inline constexpr std::array<TItem, 5> BlackBerryFrameRates{{
    {"11 fps", Fps(11)}, {"15 fps", Fps(15)}, {"20 fps", Fps(20)}, {"24 fps", Fps(24)}, {"25 fps", Fps(25)},
}};
inline constexpr std::array<TItem, 6> BlackBerry3gpFrameRates{{
    {"Auto", Auto}, {"11 fps", Fps(11)}, {"15 fps", Fps(15)}, {"20 fps", Fps(20)}, {"24 fps", Fps(24)},
    {"25 fps", Fps(25)},
}};
inline constexpr std::array<TItem, 2> PspFrameRates{{{"14.985 fps", Fps(2997, 200)}, {"29.97 fps", Fps(2997, 100)}}};
inline constexpr std::array<TItem, 1> NtscFrameRate{{{"29.97 fps", Fps(2997, 100)}}};

// ---- audio bit rates
inline constexpr std::array<TItem, 13> StandardAudioRates{{
    {"32 Kbps", Kbps(32)}, {"40 Kbps", Kbps(40)}, {"48 Kbps", Kbps(48)}, {"64 Kbps", Kbps(64)},
    {"80 Kbps", Kbps(80)}, {"96 Kbps", Kbps(96)}, {"112 Kbps", Kbps(112)}, {"128 Kbps", Kbps(128)},
    {"160 Kbps", Kbps(160)}, {"192 Kbps", Kbps(192)}, {"224 Kbps", Kbps(224)}, {"256 Kbps", Kbps(256)},
    {"320 Kbps", Kbps(320)},
}};
inline constexpr std::array<TItem, 6> PspAudioRates{{
    {"32 Kbps", Kbps(32)}, {"48 Kbps", Kbps(48)}, {"64 Kbps", Kbps(64)}, {"96 Kbps", Kbps(96)},
    {"128 Kbps", Kbps(128)}, {"160 Kbps", Kbps(160)},
}};
inline constexpr std::array<TItem, 6> BlackBerryMpeg4AudioRates{{
    {"40 Kbps", Kbps(40)}, {"48 Kbps", Kbps(48)}, {"64 Kbps", Kbps(64)}, {"80 Kbps", Kbps(80)},
    {"96 Kbps", Kbps(96)}, {"112 Kbps", Kbps(112)},
}};
// AMR's own rates, shown and counted in bit/s.
inline constexpr std::array<TItem, 8> AmrRates{{
    {"4750 bps", Bps(4750)}, {"5150 bps", Bps(5150)}, {"5900 bps", Bps(5900)}, {"6700 bps", Bps(6700)},
    {"7400 bps", Bps(7400)}, {"7950 bps", Bps(7950)}, {"10200 bps", Bps(10200)}, {"12200 bps", Bps(12200)},
}};

// ---- sample rates ("8000  bps" of the mobile profiles is a sample rate all the same)
inline constexpr std::array<TItem, 8> StandardSampleRates{{
    {"8000 Hz", Hz(8000)}, {"16000 Hz", Hz(16000)}, {"22050 Hz", Hz(22050)}, {"32000 Hz", Hz(32000)},
    {"44100 Hz", Hz(44100)}, {"48000 Hz", Hz(48000)}, {"54000 Hz", Hz(54000)}, {"96000 Hz", Hz(96000)},
}};
inline constexpr std::array<TItem, 8> StandardSampleRatesWide{{
    {"8000  Hz", Hz(8000)}, {"16000 Hz", Hz(16000)}, {"22050 Hz", Hz(22050)}, {"32000 Hz", Hz(32000)},
    {"44100 Hz", Hz(44100)}, {"48000 Hz", Hz(48000)}, {"54000 Hz", Hz(54000)}, {"96000 Hz", Hz(96000)},
}};
inline constexpr std::array<TItem, 3> FlashSampleRates{{
    {"11025 Hz", Hz(11025)}, {"22050 Hz", Hz(22050)}, {"44100 Hz", Hz(44100)},
}};
inline constexpr std::array<TItem, 2> MobileSampleRates{{{"8000  bps", Hz(8000)}, {"16000 bps", Hz(16000)}}};
inline constexpr std::array<TItem, 2> BlackBerry3gpSampleRates{{{"8000  Hz", Hz(8000)}, {"16000 Hz", Hz(16000)}}};
inline constexpr std::array<TItem, 1> DiscSampleRate{{{"44100 Hz", Hz(44100)}}};
inline constexpr std::array<TItem, 1> PspSampleRate{{{"24000 Hz", Hz(24000)}}};

// ---- today's formats: the source's own value first, then common targets
inline constexpr Text Original = "Original";
inline constexpr TItem OriginalItem{Original, FromSource};
inline constexpr std::array<TItem, 1> OriginalOnly{OriginalItem};
// 16:9 boxes the picture is fitted into (FrameFit.h), from small to large like the
// other size lists; "576p" is 1024 wide to keep the shape.
inline constexpr std::array<TItem, 8> ModernSizes{{
    OriginalItem, {"360p", Box(640, 360)}, {"480p", Box(854, 480)}, {"576p", Box(1024, 576)},
    {"720p", Box(1280, 720)}, {"1080p", Box(1920, 1080)}, {"1440p", Box(2560, 1440)}, {"2160p", Box(3840, 2160)},
}};
// Today's formats mean the exact NTSC rates by their decimal texts.
inline constexpr std::array<TItem, 9> ModernFrameRates{{
    OriginalItem, {"23.976 fps", Fps(24000, 1001)}, {"24 fps", Fps(24)}, {"25 fps", Fps(25)},
    {"29.97 fps", Fps(30000, 1001)}, {"30 fps", Fps(30)}, {"50 fps", Fps(50)}, {"59.94 fps", Fps(60000, 1001)},
    {"60 fps", Fps(60)},
}};
inline constexpr std::array<TItem, 4> ModernChannels{{
    OriginalItem, {"Stereo", Channels(2)}, {"Mono", Channels(1)}, {"5.1", Channels(6)},
}};
inline constexpr std::array<TItem, 3> ModernSampleRates{{OriginalItem, {"48000 Hz", Hz(48000)}, {"44100 Hz", Hz(44100)}}};
// Opus codes 48 kHz (and lower telephone rates), never 44.1 kHz.
inline constexpr std::array<TItem, 2> OpusSampleRates{{OriginalItem, {"48000 Hz", Hz(48000)}}};
// AAC and Opus rates worth offering today; the quality levels pick among them.
inline constexpr std::array<TItem, 7> ModernAudioRates{{
    {"64 Kbps", Kbps(64)}, {"96 Kbps", Kbps(96)}, {"128 Kbps", Kbps(128)}, {"160 Kbps", Kbps(160)},
    {"192 Kbps", Kbps(192)}, {"256 Kbps", Kbps(256)}, {"320 Kbps", Kbps(320)},
}};

// The constant-quality values of each encoder for the five quality levels, "Highest"
// .. "Lowest" (a lower value is a better picture); the value goes to the encoder's "crf"
// option, and the quality table takes its level values from here.
inline constexpr std::array<TItem, 5> X264Qualities{{
    {"18 CRF", Crf(18)}, {"20 CRF", Crf(20)}, {"23 CRF", Crf(23)}, {"26 CRF", Crf(26)}, {"29 CRF", Crf(29)},
}};
inline constexpr std::array<TItem, 5> X265Qualities{{
    {"20 CRF", Crf(20)}, {"24 CRF", Crf(24)}, {"28 CRF", Crf(28)}, {"31 CRF", Crf(31)}, {"34 CRF", Crf(34)},
}};
inline constexpr std::array<TItem, 5> Vp9Qualities{{
    {"24 CRF", Crf(24)}, {"28 CRF", Crf(28)}, {"32 CRF", Crf(32)}, {"37 CRF", Crf(37)}, {"42 CRF", Crf(42)},
}};
inline constexpr std::array<TItem, 5> Av1Qualities{{
    {"24 CRF", Crf(24)}, {"30 CRF", Crf(30)}, {"35 CRF", Crf(35)}, {"41 CRF", Crf(41)}, {"47 CRF", Crf(47)},
}};

} // namespace choices
