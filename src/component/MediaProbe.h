// TMediaProbe: describes a media file (streams, timing, metadata) without converting it.
//
// One probe is used by one thread at a time. Its messages go to the libraries' log and
// so reach every component's OnLog; a handler of OnLog, OnProgress or OnTerminate runs
// under its component's lock and must not use a probe (the log callback would take the
// component list lock after the component's lock, the reverse of the lock order).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TrackChoice.h"

struct AVFormatContext;

struct TFileInfo {
    int64_t StartTime = -1;        // µs
    int64_t Duration = -1;         // µs
    int32_t BitRate = -1;          // bit/s
    int64_t FileTimestamp = -1;    // seconds since 1970 (UTC), 0 when the file holds none
    char Title[512] = {};
    char Author[512] = {};
    char Copyright[512] = {};
    char Comment[512] = {};
    char Album[512] = {};
    int32_t Year = -1;
    int32_t Track = -1;
    char Genre[32] = {};
};

struct TVideoStreamInfo {
    char Language[4] = {};
    char CodecName[32] = {};
    int64_t StreamStart = -1;         // stream time base
    int64_t StreamStartUs = -1;       // µs; -1 when the start is unknown
    int64_t StreamDuration = -1;      // stream time base
    int64_t StreamDurationUs = -1;    // µs; -1 when the duration is unknown
    int32_t BitRate = -1;
    int32_t Height = -1;
    int32_t Width = -1;
    // Width x sample aspect / height. Not finite or <= 0 means unknown (no sample aspect
    // or no height).
    float DisplayAspect = -1.0f;
    int32_t PixelFormat = -1;
    int32_t FrameRateNum = -1;
    int32_t FrameRateDen = -1;
};

class TMediaProbe {
public:
    TMediaProbe();
    ~TMediaProbe();
    TMediaProbe(const TMediaProbe &) = delete;
    TMediaProbe &operator=(const TMediaProbe &) = delete;

    // Opens and analyses the file; the previous file is closed first, even when this one
    // fails. False with ProbeError set and no file open on failure. Throws
    // std::runtime_error when a media library is not bound (see CheckLibraries).
    bool LoadFile(const std::string &FileName, const std::string &FormatName = std::string());
    void CloseFile();
    void GetFileInfo(TFileInfo &Info) const;
    void GetVideoStreamInfo(TVideoStreamInfo &Info) const { GetVideoStreamInfoAt(-1, Info); }
    // A negative index means the first video stream.
    void GetVideoStreamInfoAt(int StreamIndex, TVideoStreamInfo &Info) const;
    // The loaded file's audio and subtitle tracks, numbered as a conversion's track
    // choice numbers them (TrackLabels.h); empty when no file is loaded.
    std::vector<TTrackLabel> AudioTracks() const;
    std::vector<TTrackLabel> SubtitleTracks() const;
    // Throws std::runtime_error naming the first library that is not bound.
    static void CheckLibraries();
    // Whether some demuxer of the libraries recognises FirstBytes (the start of a file)
    // as its format, from the bytes alone and not the file's name; false when the
    // libraries are not bound. Reads nothing.
    static bool FormatRecognised(const std::string &FirstBytes);

    bool FileLoaded() const { return FormatContext != nullptr; }

    std::string ProbeError;
    std::string ProbeFormat;
    int TotalStreams = -1;
    int Programs = -1;
    int AudioStreams = -1, VideoStreams = -1, SubtitleStreams = -1;
    int FirstAudio = -1, FirstVideo = -1, FirstSubtitle = -1;

private:
    void ForgetCounts();
    void CountStreams();

    AVFormatContext *FormatContext = nullptr;
};
