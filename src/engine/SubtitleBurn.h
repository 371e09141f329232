// One subtitle track drawn onto a conversion's pictures.
//
// Text subtitles (SubRip, ASS/SSA, WebVTT, mov_text and the other text codecs, which the
// libraries' decoders all turn into ASS events) are laid out and drawn by libass, at the
// picture's size, so they are placed and scaled with the output. Picture subtitles (DVD,
// PGS) are the decoded bitmaps, scaled from the canvas they were made for (the
// subtitle stream's size, else the source picture's) onto the output picture.
//
// libass is linked into the engine rather than bound at run time as the media libraries
// are (src/binding): those are bound so that the program can pick the build it runs with
// (MediaLibraryFolder) and start without them; libass is one plain system library with a
// stable interface, needed only here, and nothing chooses between builds of it.
//
// The track is read by a second opening of the source before the run, the subtitles'
// packets only (the other streams are discarded): a subtitle packet is muxed by its start
// time and may come after the first picture it covers, and a cut (a start time) reads from
// the key frame before the start, after a cue that is still showing began. Text cues go
// into libass whole; picture cues are kept as packets and decoded as the pictures reach
// them, so a film's bitmaps are never all held at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MediaApi.h"

typedef struct ass_library ASS_Library;
typedef struct ass_renderer ASS_Renderer;
typedef struct ass_track ASS_Track;

class TSubtitleBurn {
public:
    // Reads stream Stream of the opened input Source. CanvasWidth and CanvasHeight: the
    // source pictures' size, for picture subtitles that do not say what they were made
    // for. Throws TranscodeException when the track cannot be read or decoded.
    TSubtitleBurn(const AVFormatContext *Source, int Stream, int CanvasWidth, int CanvasHeight);
    ~TSubtitleBurn();
    TSubtitleBurn(const TSubtitleBurn &) = delete;
    TSubtitleBurn &operator=(const TSubtitleBurn &) = delete;

    // Whether pictures of this format can be drawn on: planar, semi-planar or packed YUV
    // or RGB of 8 to 16 bits per component, native byte order.
    static bool CanDrawOn(AVPixelFormat Format);

    // Whether a subtitle shows at TimeUs (µs in the source's own clock). Times should
    // not go back by more than a picture or two: picture cues are decoded going forward.
    bool Shows(int64_t TimeUs);
    // Draws what shows at TimeUs onto Picture, which must be writable and of a format
    // CanDrawOn takes.
    void Draw(AVFrame *Picture, int64_t TimeUs);

    // What was read, for the log: "12 text cues", "40 picture cues".
    std::string Summary() const;

private:
    struct TPacket {
        AVPacket *Packet;
        int64_t StartMs;
    };
    // The picture cue showing: its time and its rectangles, indexed colours (0xAARRGGBB).
    struct TPiece {
        int X = 0, Y = 0, Width = 0, Height = 0;
        std::vector<uint8_t> Indexes;
        uint32_t Palette[256] = {};
    };
    struct TPictureCue {
        int64_t StartMs = 0, EndMs = 0;
        std::vector<TPiece> Pieces;
    };

    void Release();
    void ReadTrack(const AVFormatContext *Source, int Stream);
    void AddTextCue(const AVSubtitle &Subtitle, int64_t StartMs, int64_t EndMs);
    void DecodePictureCue(const TPacket &Packet);
    void DrawText(AVFrame *Picture, int64_t TimeMs);
    void DrawPictures(AVFrame *Picture);
    static int64_t EndOf(const AVSubtitle &Subtitle, int64_t PacketStartMs, int64_t PacketDurationMs);

    bool Text = false;
    AVCodecContext *Decoder = nullptr;
    int CanvasWidth = 0, CanvasHeight = 0;
    // text
    ASS_Library *Library = nullptr;
    ASS_Renderer *Renderer = nullptr;
    ASS_Track *Track = nullptr;
    int RendererWidth = 0, RendererHeight = 0;
    std::vector<std::pair<int64_t, int64_t>> TextSpans;   // ms, each cue's start and end
    // pictures
    std::vector<TPacket> Packets;                          // in time order
    size_t NextPacket = 0;
    TPictureCue Showing;
};
