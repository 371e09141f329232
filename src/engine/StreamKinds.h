// What an input stream can be converted as. An attached picture (album art, a cover
// attachment) is a single still image that demuxers present as a video stream: it is
// never a conversion's moving picture, so it counts as an attachment.
#pragma once

#include "MediaApi.h"

inline bool IsAttachedPicture(const AVStream *Stream)
{
    return Stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && (Stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

inline AVMediaType SourceKind(const AVStream *Stream)
{
    return IsAttachedPicture(Stream) ? AVMEDIA_TYPE_ATTACHMENT : Stream->codecpar->codec_type;
}
