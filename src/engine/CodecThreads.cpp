// The threads the threads option ("auto" or 1..64, a row of the option table) gives the
// codec contexts of a conversion.
//
// Without the option every codec runs on the conversion's own thread, one thread each,
// which keeps outputs the same from run to run and machine to machine. With it, the
// encoders get the count for whatever threading they have (slices, frames, or the
// external encoders' own thread pools, which x265 and SVT-AV1 take from their parameter
// lists), and the decoders split pictures into slices where the codec can.
//
// Decoders do not decode several pictures at once (frame threads): that hands each
// picture back some packets late, and the read loop times a decoded picture by the
// packet it has just given the decoder, so every picture would come out that many
// frames late against the sound (and the first ones doubled). For the same reason the
// decoders that thread on their own (the external AV1 decoder holds pictures back by its
// thread count) are asked for low delay: each picture as soon as it is decoded.
#include "Transcoder.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Encoders that thread from a pool of their own and read their threads from a parameter
// list (not from the codec context's count): with nothing said they take every core,
// whatever the count, so two files converting at once each spread over the whole machine.
struct TPooledEncoder {
    std::string_view Encoder;
    const char *ParameterList;
    std::string_view PoolSize;      // the parameter of its pool's thread count
    std::string_view OnePicture;    // of the pictures coded at once, set to one with one thread; empty: none
};
constexpr TPooledEncoder PooledEncoders[] = {
    {"libx265", "x265-params", "pools", "frame-threads"},
    {"libsvtav1", "svtav1-params", "lp", ""},
};

// The list ("key=value:key=value") names Key already: what the options said stays.
bool ListNames(const std::string &List, std::string_view Key)
{
    for (std::size_t start = 0; start < List.size();) {
        const std::size_t end = std::min(List.find(':', start), List.size());
        const std::string_view entry = std::string_view(List).substr(start, end - start);
        if (entry.substr(0, entry.find('=')) == Key)
            return true;
        start = end + 1;
    }
    return false;
}

void AddToList(std::string &List, std::string_view Key, int Value)
{
    if (ListNames(List, Key))
        return;
    if (!List.empty())
        List += ':';
    List.append(Key).append("=").append(std::to_string(Value));
}

} // namespace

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

void TCustomTranscoder::UsePooledEncoderThreads(AVCodecContext *Encoder) const
{
    if (ThreadCount == AutoCodecThreads || !Encoder->codec)
        return;
    for (const TPooledEncoder &pooled : PooledEncoders) {
        if (pooled.Encoder != Encoder->codec->name)
            continue;
        uint8_t *said = nullptr;
        if (ff.av_opt_get(Encoder, pooled.ParameterList, AV_OPT_SEARCH_CHILDREN, &said) < 0)
            return;
        std::string list = said ? reinterpret_cast<const char *>(said) : "";
        ff.av_free(said);
        // A pool of the count; on one thread, one picture at a time (several pictures at
        // once would each want threads of their own).
        AddToList(list, pooled.PoolSize, ThreadCount);
        if (ThreadCount == 1 && !pooled.OnePicture.empty())
            AddToList(list, pooled.OnePicture, 1);
        ff.av_opt_set(Encoder, pooled.ParameterList, list.c_str(), AV_OPT_SEARCH_CHILDREN);
    }
}
