// Every value an engine option can set, with its default after a reset.
// Settings are named after the option that sets them; times are microseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "LogLevels.h"
#include "MediaApi.h"
#include "SourceValues.h"
#include "TrackChoice.h"

constexpr int MaxFiles = 20;         // input files, output files, stream maps, metadata maps
constexpr int MaxStreams = 20;       // streams per file
constexpr int64_t NoPts = AV_NOPTS_VALUE;
constexpr int64_t MaxRecordingTime = INT64_MAX;
constexpr int32_t AutoCodecThreads = 0;   // threads "auto": each codec takes the libraries' own count
constexpr int32_t MaxCodecThreads = 64;   // the most threads the option gives one codec

struct StreamMap {
    int32_t File = 0, Stream = 0, SyncFile = 0, SyncStream = 0;
};

struct MetaDataMap {
    int32_t OutputFile = 0, InputFile = 0;
};

// Per-file tables and option settings of one engine. ResetSettings() restores this
// struct's defaults (the engine assigns a fresh instance).
struct TranscoderSettings {
    // --- per-file tables
    AVFormatContext *InputFiles[MaxFiles] = {};
    int InputFileCount = 0;
    int64_t InputTsOffsets[MaxFiles] = {};
    double InputTsScales[MaxFiles][MaxStreams] = {};
    AVFormatContext *OutputFiles[MaxFiles] = {};
    int OutputFileCount = 0;
    StreamMap StreamMaps[MaxFiles] = {};
    int StreamMapCount = 0;
    MetaDataMap MetaDataMaps[MaxFiles] = {};
    int MetaDataMapCount = 0;

    // --- option settings, in declaration order
    const AVInputFormat *InputFormat = nullptr;    // f (per file)
    const AVOutputFormat *OutputFormat = nullptr;  // f (per file)
    int32_t FrameWidth = 0, FrameHeight = 0;       // s
    float FrameAspectRatio = 0.0f;                 // aspect
    int32_t FramePixelFormat = -1;                 // pix_fmt (AV_PIX_FMT_NONE)
    int32_t FramePadTop = 0, FramePadBottom = 0, FramePadLeft = 0, FramePadRight = 0;
    int32_t PadColor[3] = {16, 128, 128};          // padcolor as Y, Cb, Cr
    int32_t FrameTopBand = 0, FrameBottomBand = 0, FrameLeftBand = 0, FrameRightBand = 0;
    int32_t MaxFrames[4] = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};  // vframes, aframes, dframes, subtitles
    AVRational FrameRate = {0, 0};                 // r
    float VideoQScale = 0.0f;                      // qscale
    uint16_t *IntraMatrix = nullptr;               // intra_matrix (library allocation)
    uint16_t *InterMatrix = nullptr;               // inter_matrix (library allocation)
    char *VideoRcOverrideString = nullptr;         // rc_override (library string)
    int32_t VideoDisable = 0;                      // vn (per file)
    int32_t VideoDiscard = 0;                      // vdt
    char *VideoCodecName = nullptr;                // vcodec (per file, library string)
    int32_t VideoCodecTag = 0;                     // vtag
    int32_t SameQuality = 0;                       // sameq
    int32_t DoDeinterlace = 0;                     // deinterlace
    int32_t TopFieldFirst = -1;                    // top
    int32_t MeThreshold = 0;                       // me_threshold
    int32_t IntraDcPrecision = 8;                  // dc
    int32_t LoopInput = 0;                         // loop_input
    int32_t LoopOutput = -1;                       // loop_output (AVFMT_NOOUTPUTLOOP)
    int32_t QpHist = 0;                            // qphist
    int32_t IntraOnly = 0;                         // intra
    int32_t AudioSampleRate = 44100;               // ar
    float AudioQScale = -99999.0f;                 // aq (QSCALE_NONE)
    int32_t AudioDisable = 0;                      // an (per file)
    int32_t AudioChannels = 2;                     // ac
    char *AudioCodecName = nullptr;                // acodec (per file, library string)
    int32_t AudioCodecTag = 0;                     // atag
    std::string AudioLanguage;                     // alang (per file)
    int32_t SubtitleDisable = 0;                   // sn (per file)
    char *SubtitleCodecName = nullptr;             // scodec (per file, library string)
    std::string SubtitleLanguage;                  // slang (per file)
    float MuxPreload = 0.5f;                       // muxpreload, seconds
    float MuxMaxDelay = 0.7f;                      // muxdelay, seconds
    int64_t RecordingTime = MaxRecordingTime;      // t
    int64_t StartTime = 0;                         // ss
    int64_t RecordingTimestamp = 0;                // timestamp, seconds since 1970 (UTC)
    int64_t InputTsOffset = 0;                     // itsoffset
    std::string StrTitle, StrAuthor, StrCopyright, StrComment, StrGenre, StrAlbum;
    int32_t Year = 0, Track = 0;
    int32_t DoHexDump = 0;                         // hex
    int32_t DoPktDump = 0;                         // dump
    int32_t DoPsnr = 0;                            // psnr
    int32_t DoPass = 0;                            // pass
    std::string PassLogFileName;                   // passlogfile
    int32_t AudioStreamCopy = 0, VideoStreamCopy = 0, SubtitleStreamCopy = 0;  // codec "copy" (per file)
    int32_t VideoSyncMethod = -1;                  // vsync
    int32_t AudioSyncMethod = 0;                   // async
    float AudioDriftThreshold = 0.1f;              // adrift_threshold, seconds
    uint8_t CopyTs = 0;                            // copyts
    int32_t OptShortest = 0;                       // shortest
    int32_t VideoGlobalHeader = 0;                 // vglobal
    char *VStatsFileName = nullptr;                // vstats / vstats_file (library string)
    int32_t OptProgramId = 0;                      // programid
    int32_t RateEmu = 0;                           // re (per file)
    int32_t VideoChannel = 0;                      // vc (per file)
    char *VideoStandard = nullptr;                 // tvstd (library string)
    int32_t AudioVolume = 256;                     // vol
    int32_t Verbose = elInfo;                      // v: this engine's log level (TEngineLogLevel)
    int32_t ThreadCount = 1;                       // threads: codec threads, 0 = the libraries choose
    int32_t InputSync = 0;                         // isync
    int64_t LimitFileSize = 0;                     // fs, bytes; 0 = no limit
    int32_t UsingImage2 = 0;                       // set when pgmyuv was replaced by image2
    float DtsDeltaThreshold = 10.0f;               // dts_delta_threshold, seconds
    int32_t SwsFlags = SWS_BICUBIC;                // flags of every scaler the engine creates
    uint8_t VideoHooksInUse = 0;                   // vhook
    // Outputs keep every audio and subtitle stream of the inputs with its language and
    // title, and the first input's chapters and file tags.
    bool KeepAllTracks = false;
    // The user's choice among the inputs' audio and subtitle tracks (TrackChoice.h): an
    // output that keeps its tracks takes the chosen ones in order, any other output the
    // first chosen. Source: as without a choice. Every output of the run takes them.
    TTrackChoice AudioTracks, SubtitleTracks;
    // The subtitle track drawn onto the pictures (SubtitleBurn.cpp); it is not also
    // written as a subtitle stream. None: nothing is drawn.
    std::optional<TTrackPick> BurnSubtitle;
    // pipeline: 1 runs reading and decoding, output, and video encoding on threads of
    // their own where the run allows it and a second core is there; 0 runs them in turn;
    // -1 (the default) pipelines when the conversion may use more than one core (threads
    // "auto" or 2 and more). Both ways write the same bytes.
    int32_t Pipelined = -1;
    // When each setting an output can take from its source was last given, as the count
    // of such settings given so far (SourceValues.h); 0 = never given.
    uint64_t GivenAt[SourceSettingCount] = {};
    uint64_t GivenCount = 0;
};

// The file metadata texts: the option that sets each, the setting that holds it and the
// key the libraries store it under, in the order they are written into an output.
struct TMetadataField {
    const char *Option;
    std::string TranscoderSettings::*Setting;
    const char *Key;
};
inline constexpr TMetadataField MetadataFields[] = {
    {"title", &TranscoderSettings::StrTitle, "title"},
    {"author", &TranscoderSettings::StrAuthor, "artist"},
    {"copyright", &TranscoderSettings::StrCopyright, "copyright"},
    {"comment", &TranscoderSettings::StrComment, "comment"},
    {"album", &TranscoderSettings::StrAlbum, "album"},
    {"genre", &TranscoderSettings::StrGenre, "genre"},
};

// The entry of MetadataFields that holds Setting: the others' lists point here.
constexpr const TMetadataField &MetadataFieldOf(std::string TranscoderSettings::*Setting)
{
    for (const TMetadataField &field : MetadataFields)
        if (field.Setting == Setting)
            return field;
    throw "not a metadata text";   // unreachable in a constant expression: a compile error
}
