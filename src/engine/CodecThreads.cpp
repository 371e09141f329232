// The threads the threads option ("auto" or 1..64, a row of the option table) gives the
// codec contexts of a conversion.
//
// Without the option every codec runs on the conversion's own thread, one thread each,
// which keeps outputs the same from run to run and machine to machine. With it, the
// encoders get the count for whatever threading they have (slices, frames, or the
// external encoders' own thread pools), and the decoders split pictures into slices
// where the codec can.
//
// Decoders do not decode several pictures at once (frame threads): that hands each
// picture back some packets late, and the read loop times a decoded picture by the
// packet it has just given the decoder, so every picture would come out that many
// frames late against the sound (and the first ones doubled). For the same reason the
// decoders that thread on their own (the external AV1 decoder holds pictures back by its
// thread count) are asked for low delay: each picture as soon as it is decoded.
#include "Transcoder.h"

void TCustomTranscoder::UseDecoderThreads(AVCodecContext *Decoder) const
{
    Decoder->thread_count = ThreadCount;
    Decoder->thread_type = FF_THREAD_SLICE;
    if (ThreadCount != 1 && Decoder->codec && (Decoder->codec->capabilities & AV_CODEC_CAP_OTHER_THREADS))
        Decoder->flags |= AV_CODEC_FLAG_LOW_DELAY;
}

void TCustomTranscoder::UseEncoderThreads(AVCodecContext *Encoder) const
{
    // The thread type stays the library's default: each encoder picks the kinds of
    // threading it supports from it.
    Encoder->thread_count = ThreadCount;
}
