// Small synthetic media files for tests, written through the media libraries (moving
// pictures and a tone), and a reader that opens a file again and describes it.
//
//   testing_support::ClipSpec recipe;            // 160x120, 25 fps, 2 s, 44.1 kHz stereo
//   recipe.VideoCodec = "mpeg4"; recipe.AudioCodec = "libmp3lame";
//   std::string error = testing_support::MakeClip(folder + "/clip.avi", recipe);
//   testing_support::MediaFacts facts = testing_support::InspectMedia(folder + "/clip.avi");
//
// The media libraries must be bound (quillon_test_main does that).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A track's tags as the container stores them.
struct TrackTags {
    std::string Language;          // three letters ("eng"); empty = none
    std::string Title;             // empty = none
};

struct ClipSpec {
    std::string Container;         // muxer name ("avi", "mp4", "mpeg", "wav"...); empty = from the file name
    std::string VideoCodec;        // encoder name; empty = no video
    std::string AudioCodec;        // encoder name; empty = no audio
    int Width = 160, Height = 120;
    int RateNum = 25, RateDen = 1; // frame rate
    double Seconds = 2.0;
    int SampleRate = 44100;
    int Channels = 2;
    int VideoBitRate = 400000;     // 0 = the encoder's default
    int AudioBitRate = 0;          // 0 = the encoder's default
    int GopSize = 12;
    // Pictures coded as B-frames between two references at most (the encoder's
    // max_b_frames): their decoding order differs from their display order. -1 = the
    // encoder's default (libx264 uses them, the libraries' own MPEG-4 encoder does not).
    int BFrames = -1;
    std::string PixelFormat;       // the video encoder's pixel format; empty = 8-bit 4:2:0
    std::string CoverCodec;        // "mjpeg" or "png": an attached picture (album art); empty = none
    std::string SubtitleCodec;     // "subrip" or "mov_text": one line of text a second; "dvdsub": a
                                   // small picture a second; empty = none
    double TimestampOffset = 0;    // seconds added to every timestamp the muxer writes
    std::string Title, Artist;     // the file's tags; empty = none
    // The audio tracks' tags, one entry per track: every track carries the same tone
    // (the packets are written to each). Empty: one untagged track.
    std::vector<TrackTags> AudioTracks;
    TrackTags SubtitleTags;
    int Chapters = 0;              // chapters of equal length titled "Chapter 1", ...
    // Variable frame rate: the pictures' times in milliseconds alternate between half a
    // frame early and on time (intervals of 1.5 and 0.5 frames), the average rate kept.
    bool IrregularFrameTimes = false;
    // A display matrix on the video stream that shows the pictures turned counterclockwise
    // by this many degrees; a phone held upright records -90 (a clockwise quarter turn).
    // 0 = none.
    int RotationDegrees = 0;
    // A sync clip: black pictures and silence, except that from FlashSeconds on the
    // pictures are white for a tenth of a second and a 1 kHz beep sounds as long.
    bool FlashAndBeep = false;
    double FlashSeconds = 1.0;
};

// Writes the clip; returns an empty text on success, else what failed.
std::string MakeClip(const std::string &Path, const ClipSpec &Recipe);

// A clip made once as scratch/Folder/Name under the test build tree and shared by the
// test processes that run at the same time; a failure to write it is a test failure.
// The name must change whenever the recipe does: an existing file is taken as it is.
std::string SharedClip(const std::string &Folder, const std::string &Name, const ClipSpec &Recipe);

// A few clips the engine tests keep reusing.
ClipSpec Mpeg4Mp3Clip();       // avi; see Mpeg4Mp3ClipSlots
// MPEG-4 pictures, an English and a German voice (AAC), French SubRip subtitles; Matroska.
ClipSpec TwoVoicesClip();
ClipSpec Mpeg4AacClip();       // mp4
ClipSpec Mpeg2Mp2Clip();       // mpeg program stream
ClipSpec ToneOnlyClip();       // wav, pcm_s16le
ClipSpec MonoNarrowToneClip(); // wav, 8 kHz mono

// The MP3 encoder's priming moves every time of Mpeg4Mp3Clip by 25 ms, nearer the second
// slot of 1/25 s than the first (in AVI, whose muxer counts slots, the second slot is left
// empty): its 50 pictures span 51 slots, which a constant-rate output fills, showing the
// first picture twice. The same clip in Matroska does the same.
constexpr int Mpeg4Mp3ClipSlots = 51;

struct StreamFacts {
    std::string Kind;              // "video", "audio", "subtitle", "data", ...
    std::string Codec;             // codec name
    int Width = 0, Height = 0;
    int RateNum = 0, RateDen = 0;  // average frame rate
    std::string PixelFormat;       // video: of the decoded pictures, else as coded ("yuv420p10le")
    int SampleRate = 0, Channels = 0;
    double Duration = 0;           // seconds, from the packets' times
    double StartTime = 0;          // seconds, first packet time
    int Packets = 0;
    int EmptyPackets = 0;          // of at most two bytes (MP4 fills the gaps between subtitles so)
    int DecodedUnits = 0;          // pictures or audio frames the decoder delivered
    int Samples = 0;               // audio samples decoded (per channel)
    int DecodeErrors = 0;
    int BackwardSteps = 0;         // packets whose decoding time did not increase
    std::string Language;          // the "language" tag
    std::string Title;             // the "title" tag, else the handler's name (MP4)
    double Rotation = 0;           // counterclockwise degrees of the display matrix; 0 = none
    bool AttachedPicture = false;  // a still cover picture (album art), not moving pictures
    bool Default = false;          // the default disposition: players select the track
};

struct ChapterFacts {
    std::string Title;
    double Start = 0, End = 0;     // seconds
};

struct MediaFacts {
    bool Opened = false;
    std::string Error;
    std::string Format;            // demuxer name
    double Duration = 0;           // seconds, the container's duration
    std::vector<StreamFacts> Streams;
    std::vector<ChapterFacts> Chapters;
    std::string Title, Artist;     // the file's tags
    const StreamFacts *Find(const std::string &Kind) const;
    std::vector<const StreamFacts *> All(const std::string &Kind) const;
};

// One packet as the demuxer delivers it.
struct PacketFacts {
    int Stream = 0;
    int64_t PtsMs = 0, DtsMs = 0;  // milliseconds, from the stream's first packet time
    int64_t TimeMs = 0;            // the presentation time in milliseconds as the file gives it
    bool Key = false;
    std::string Data;
};
// Every packet of the file, in file order, per stream times from its first packet.
std::vector<PacketFacts> ReadPackets(const std::string &Path);

// Opens the file, reads every packet and decodes it.
MediaFacts InspectMedia(const std::string &Path);

// One decoded picture as planar YUV 4:2:0.
struct Picture {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Y, U, V;
    int Luma(int X, int Y_) const { return Y[Y_ * Width + X]; }
    int Cb(int X, int Y_) const { return U[(Y_ / 2) * (Width / 2) + X / 2]; }
    int Cr(int X, int Y_) const { return V[(Y_ / 2) * (Width / 2) + X / 2]; }
};
// The Index-th picture (from 0) of the first video stream; Width 0 when there is none.
Picture DecodePicture(const std::string &Path, int Index = 0);

// The luma the clips draw at (X, Y) of picture 0, away from the moving square.
inline int PatternLuma(int X, int Y) { return 16 + (X + Y) % 200; }

// Where the packets of the file end, in seconds (the latest packet's time plus its
// duration); 0 when it cannot be read.
double PacketsEnd(const std::string &Path);

// When the first white picture and the first loud sound of a file begin, in seconds of
// the file's own timeline, from the decoded pictures and samples. Found is false when
// either is missing.
struct FlashAndBeepTimes {
    bool Found = false;
    double Flash = 0, Beep = 0;
    double Offset() const { return Beep - Flash; }   // > 0: the sound comes late
};
FlashAndBeepTimes MeasureFlashAndBeep(const std::string &Path);

// Writes Size pseudo-random bytes (fixed seed).
void WriteRandomFile(const std::string &Path, size_t Size, unsigned Seed = 7);
// Copies the first Fraction of a file to another file.
void WriteTruncatedCopy(const std::string &Source, const std::string &Target, double Fraction);
// The whole content of a file; empty when it cannot be read.
std::string FileBytes(const std::string &Path);

} // namespace testing_support
