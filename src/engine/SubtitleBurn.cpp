// Burning one subtitle track into the pictures: the checks before a run.
#include "EngineText.h"
#include "TrackLabels.h"
#include "Transcoder.h"

void TCustomTranscoder::CheckBurnable(const AVOutputFormat *Format, bool Pictures) const
{
    if (!BurnSubtitle)
        return;
    const std::string refusal = "Cannot burn in the subtitles: ";
    if (!Pictures)
        throw TranscodeException(refusal + "the " + Format->name + " output has no pictures to draw them on");
    if (VideoStreamCopy)
        throw TranscodeException(refusal + "the pictures are copied, not re-encoded, so nothing can be drawn on them");
    const std::optional<TChosenTrack> track = BurntTrack();
    const AVCodecID codec = InputFiles[track->File]->streams[track->Stream]->codecpar->codec_id;
    if (!IsTextSubtitle(codec) && !IsBitmapSubtitle(codec))
        throw TranscodeException(refusal + ff.avcodec_get_name(codec) + " subtitles are neither text nor pictures");
    if (!ff.avcodec_find_decoder(codec))
        throw TranscodeException(refusal + "no decoder for " + ff.avcodec_get_name(codec) + " subtitles");
}
