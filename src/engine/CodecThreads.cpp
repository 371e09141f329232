// The threads option and the threads it gives the codec contexts of a conversion.
//
// Without the option every codec runs on the conversion's own thread, one thread each,
// which keeps outputs the same from run to run and machine to machine. With it, the
// decoders decode several pictures at once (frame threads) and split pictures into
// slices where the codec can, and the encoders get the count for whatever threading they
// have (slices, frames, or the external encoders' own thread pools).
#include <string>

#include "OptionConversions.h"
#include "Transcoder.h"

namespace {

constexpr char AutoThreadsText[] = "auto";

} // namespace

void TCustomTranscoder::OptThreads(const std::string &Value)
{
    if (Value == AutoThreadsText) {
        ThreadCount = AutoCodecThreads;
        return;
    }
    int32_t count = 0;
    try {
        count = options::StrToInt(Value);
    } catch (const EConvertError &) {
        count = -1;
    }
    if (count < 1 || count > MaxCodecThreads)
        throw TranscodeException("threads must be auto or a number from 1 to " + std::to_string(MaxCodecThreads));
    ThreadCount = count;
}

void TCustomTranscoder::UseDecoderThreads(AVCodecContext *Decoder) const
{
    Decoder->thread_count = ThreadCount;
    Decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
}

void TCustomTranscoder::UseEncoderThreads(AVCodecContext *Encoder) const
{
    // The thread type stays the library's default: each encoder picks the kinds of
    // threading it supports from it.
    Encoder->thread_count = ThreadCount;
}
