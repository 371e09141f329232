// Transcode set-up. The conversion itself is still to be written.
#include "Transcoder.h"

void TCustomTranscoder::Transcode()
{
}

void TCustomTranscoder::ReleaseFileCodecs()
{
    for (auto &file : InputCodecs)
        for (AVCodecContext *&codec : file)
            ff.avcodec_free_context(&codec);
    for (auto &file : OutputCodecs)
        for (AVCodecContext *&codec : file)
            ff.avcodec_free_context(&codec);
}

void TCustomTranscoder::ReleaseWorkBuffers()
{
}
