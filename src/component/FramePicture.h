// One picture of a media file, as a list shows it beside the file's name: the frame shown
// at a fraction of the file's duration, decoded and scaled into a box with the picture's
// display shape (its sample aspect applied), as packed RGB rows.
//
// Safe on any thread (each call has its own demuxer, decoder and scaler); the caller keeps
// it off a window's thread, as opening and decoding a file take their time. The media
// libraries must be bound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TFramePicture {
    enum class TKind {
        Picture,   // Rgb holds the picture
        NoVideo,   // the file was read and holds no video (sound only)
        Failed,    // the file could not be read or no picture decoded; Problem says why
    };
    TKind Kind = TKind::Failed;
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;   // Height rows of Width * 3 bytes (R, G, B)
    std::string Problem;
};

// The picture at Fraction (0..1) of FileName's duration (the first one when the duration
// is not known), fitted into BoxWidth x BoxHeight, neither side below 1 pixel.
TFramePicture GrabFramePicture(const std::string &FileName, double Fraction, int BoxWidth, int BoxHeight);
