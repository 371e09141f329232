#include "LetterBox.h"

#include <algorithm>
#include <cmath>

#include "DisplayShapes.h"
#include "TaskOptions.h"

namespace {

constexpr double SameProportions = 0.01;

// The shape the frame shows with: the aspect list's choice, "Original" (and any index
// the list does not have) the frame's own.
double FrameAspectFor(int AspectIndex, int Width, int Height)
{
    for (const TFixedAspect &fixed : FixedAspects)
        if (fixed.Index == AspectIndex)
            return static_cast<double>(fixed.Aspect.Num) / fixed.Aspect.Den;
    return static_cast<double>(Width) / Height;
}

// The length nearest to Wanted with Full's parity, so that the bars come in whole pairs.
int LengthWithin(double Wanted, int Full)
{
    int length = static_cast<int>(std::lround(Wanted));
    if ((Full - length) % 2 != 0)
        length += Wanted > length ? 1 : -1;
    return std::clamp(length, 2 - Full % 2, Full);
}

// Splits the room around the picture into two bars of even size, the first one smaller.
void SplitBars(int Room, int &First, int &Second)
{
    First = Room / 2 / 2 * 2;
    Second = Room - First;
}

} // namespace

TLetterBox FitPicture(int FrameWidth, int FrameHeight, double FrameAspect, double PictureAspect)
{
    TLetterBox box;
    box.Width = FrameWidth;
    box.Height = FrameHeight;
    if (FrameWidth <= 0 || FrameHeight <= 0 || FrameAspect <= 0 || PictureAspect <= 0 ||
        std::abs(PictureAspect / FrameAspect - 1.0) < SameProportions)
        return box;
    if (PictureAspect > FrameAspect) {
        box.Height = LengthWithin(FrameHeight * FrameAspect / PictureAspect, FrameHeight);
        SplitBars(FrameHeight - box.Height, box.Top, box.Bottom);
    } else {
        box.Width = LengthWithin(FrameWidth * PictureAspect / FrameAspect, FrameWidth);
        SplitBars(FrameWidth - box.Width, box.Left, box.Right);
    }
    return box;
}

void ApplyLetterBox(TOutputOptions &Output, int32_t SourceWidth, int32_t SourceHeight, int AspectIndex)
{
    const int sourceWidth = SourceWidth, sourceHeight = SourceHeight;
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return;
    int frameWidth = sourceWidth, frameHeight = sourceHeight;
    if (Output.FrameSize.IsSet()) {
        if (Output.FrameSize.Width <= 0 || Output.FrameSize.Height <= 0)
            return;
        frameWidth = Output.FrameSize.Width;
        frameHeight = Output.FrameSize.Height;
    }
    const TLetterBox box = FitPicture(frameWidth, frameHeight, FrameAspectFor(AspectIndex, frameWidth, frameHeight),
                                      static_cast<double>(sourceWidth) / sourceHeight);
    if (!box.Bars())
        return;
    Output.FrameSize = {box.Width, box.Height};
    Output.PadTop = box.Top;
    Output.PadBottom = box.Bottom;
    Output.PadLeft = box.Left;
    Output.PadRight = box.Right;
    // The whole frame, bars included, shows with the frame's own proportions.
    if (AspectIndex == 0)
        Output.FrameAspectRatio = AspectRatioOf(0, frameWidth, frameHeight);
}
