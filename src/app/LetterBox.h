// "LetterBox" in Video Zoom: the source picture keeps its proportions inside the output
// frame, and black bars fill the rest (top and bottom for a wider picture, left and
// right for a narrower one). The output frame keeps the size the user chose (or the
// source's size) and shows with the chosen aspect: 4:3, 16:9 or, for "Original", the
// frame's own proportions.
#pragma once

#include <cstdint>

struct TOutputOptions;

// The zoom list's index of "LetterBox".
inline constexpr int LetterBoxIndex = 1;

// The picture inside a frame and the bars around it, each bar an even number of lines or
// columns (the engine pads in steps of two).
struct TLetterBox {
    int Width = 0, Height = 0;
    int Top = 0, Bottom = 0, Left = 0, Right = 0;
    bool Bars() const { return Top + Bottom + Left + Right > 0; }
};

// Fits a picture of PictureAspect (width / height as shown) into a FrameWidth x
// FrameHeight frame shown at FrameAspect. Proportions within 1 % of each other need no
// bars.
TLetterBox FitPicture(int FrameWidth, int FrameHeight, double FrameAspect, double PictureAspect);

// Turns Output's frame size into the picture's size plus pads when the source picture
// (SourceWidth x SourceHeight) needs bars in the output frame; AspectIndex is the aspect
// list's index. A source size not known (a side not above 0) changes nothing.
void ApplyLetterBox(TOutputOptions &Output, int32_t SourceWidth, int32_t SourceHeight, int AspectIndex);
