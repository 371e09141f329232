/*
 * Builds the user-facing track lists from opened inputs. It reads each stream's language and title
 * tags, codec name, channel count and default flag, and classes subtitle codecs as text or
 * pictures by the properties of their codec descriptor.
 */
#include "TrackLabels.h"

#include <algorithm>

#include "StreamKinds.h"

namespace {

std::string Tag(const AVStream *Stream, const char *Key)
{
    const AVDictionaryEntry *entry = ff.av_dict_get(Stream->metadata, Key, nullptr, 0);
    // A missing tag, or one without a value, reads as empty.
    return entry && entry->value ? entry->value : "";
}

int CodecProperties(AVCodecID Codec)
{
    const AVCodecDescriptor *descriptor = ff.avcodec_descriptor_get(Codec);
    // A codec with no descriptor has no properties, so it is neither text nor bitmap.
    return descriptor ? descriptor->props : 0;
}

} // namespace

std::vector<TSourceTrack> SourceTracks(AVFormatContext *const *Inputs, int InputCount, AVMediaType Kind,
                                       unsigned Limit)
{
    std::vector<TSourceTrack> tracks;
    for (int i = 0; i < InputCount; ++i) {
        // Limit caps each input separately, not the total.
        const unsigned count = std::min(Inputs[i]->nb_streams, Limit);
        for (unsigned j = 0; j < count; ++j) {
            const AVStream *stream = Inputs[i]->streams[j];
            if (SourceKind(stream) != Kind)
                continue;
            TSourceTrack track;
            track.File = i;
            track.Stream = static_cast<int>(j);
            TTrackLabel &label = track.Label;
            // Numbers continue across inputs. Input 0 with video, audio, audio and input 1 with
            // audio give audio numbers 1 and 2 (streams 1 and 2 of input 0), then 3 (stream 0 of
            // input 1).
            label.Number = static_cast<int>(tracks.size()) + 1;
            label.Language = Tag(stream, "language");
            label.Title = Tag(stream, "title");
            label.Codec = ff.avcodec_get_name(stream->codecpar->codec_id);
            if (Kind == AVMEDIA_TYPE_AUDIO)
                label.Channels = stream->codecpar->ch_layout.nb_channels;
            label.Default = (stream->disposition & AV_DISPOSITION_DEFAULT) != 0;
            label.Bitmap = Kind == AVMEDIA_TYPE_SUBTITLE && IsBitmapSubtitle(stream->codecpar->codec_id);
            tracks.push_back(std::move(track));
        }
    }
    return tracks;
}

std::vector<TTrackLabel> LabelsOf(const std::vector<TSourceTrack> &Tracks)
{
    std::vector<TTrackLabel> labels;
    for (const TSourceTrack &track : Tracks)
        labels.push_back(track.Label);
    return labels;
}

bool IsBitmapSubtitle(AVCodecID Codec)
{
    return (CodecProperties(Codec) & AV_CODEC_PROP_BITMAP_SUB) != 0;
}

bool IsTextSubtitle(AVCodecID Codec)
{
    return (CodecProperties(Codec) & AV_CODEC_PROP_TEXT_SUB) != 0;
}
