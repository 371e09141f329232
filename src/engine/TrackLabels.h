// The audio and subtitle tracks of opened inputs as the user sees them: numbered from 1
// within their kind across the inputs in order, with the labels the listings show. The
// engine's stream mapping and the probe's listing both number them here, so that a
// number the user read in a listing is the track the conversion takes.
#pragma once

#include <vector>

#include "MediaApi.h"
#include "TrackChoice.h"

struct TSourceTrack {
    int File = 0;      // input index
    int Stream = 0;    // stream index within the input
    TTrackLabel Label;
};

// Attached pictures are not tracks (StreamKinds.h); streams past Limit per input are not
// counted, as the engine takes no more.
std::vector<TSourceTrack> SourceTracks(AVFormatContext *const *Inputs, int InputCount, AVMediaType Kind,
                                       unsigned Limit = ~0u);

std::vector<TTrackLabel> LabelsOf(const std::vector<TSourceTrack> &Tracks);

// Whether a subtitle codec's subtitles are pictures (DVD, PGS) rather than text.
bool IsBitmapSubtitle(AVCodecID Codec);
bool IsTextSubtitle(AVCodecID Codec);
