/*
 * Decodes one video frame near a chosen point of a media file and scales it to packed RGB inside a
 * box. GrabFramePicture opens the file, picks the video stream, seeks to the key frame before the
 * wanted time and decodes forward until a frame reaches that time; if the file ends first, it
 * falls back to the last frame decoded. Scaled then fits the frame's display shape into the box
 * with FitIntoBox and converts it. Every library object is held by a unique_ptr with one of the
 * freer types, so each early return releases what was made so far.
 */
#include "FramePicture.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "MediaApi.h"
#include "MediaProbe.h"

namespace {

// How many packets of the video stream are read after the seek for a picture at or
// after the wanted time, at most: a damaged file gives up instead of reading to its end.
constexpr int MostPackets = 600;

struct TInputCloser {
    void operator()(AVFormatContext *Context) const { ff.avformat_close_input(&Context); }
};
struct TDecoderFreer {
    void operator()(AVCodecContext *Context) const { ff.avcodec_free_context(&Context); }
};
struct TFrameFreer {
    void operator()(AVFrame *Frame) const { ff.av_frame_free(&Frame); }
};
struct TPacketFreer {
    void operator()(AVPacket *Packet) const { ff.av_packet_free(&Packet); }
};
struct TScalerFreer {
    void operator()(SwsContext *Context) const { ff.sws_freeContext(Context); }
};

// Kind keeps its default Failed, so only Problem needs setting.
TFramePicture Failure(std::string Problem)
{
    TFramePicture picture;
    picture.Problem = std::move(Problem);
    return picture;
}

// av_strerror writes the library's text for the error code into the zeroed buffer.
std::string ErrorText(int Code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff.av_strerror(Code, text, sizeof text);
    return text;
}

// The largest size of the picture's display shape inside the box.
void FitIntoBox(const AVFrame &Frame, AVRational SampleAspect, int BoxWidth, int BoxHeight, int &Width, int &Height)
{
    // Shape is display width over height: a 720x576 frame with sample aspect 16:15 gives 1.25 *
    // 16/15 = 1.333. In a 160x90 box the width-first try gives height lround(160 / 1.333) = 120,
    // too tall, so height becomes 90 and width lround(90 * 1.333) = 120. A zero sample aspect
    // leaves square pixels.
    double shape = static_cast<double>(Frame.width) / Frame.height;
    if (SampleAspect.num > 0 && SampleAspect.den > 0)
        shape *= static_cast<double>(SampleAspect.num) / SampleAspect.den;
    Width = BoxWidth;
    Height = static_cast<int>(std::lround(BoxWidth / shape));
    if (Height > BoxHeight) {
        Height = BoxHeight;
        Width = static_cast<int>(std::lround(BoxHeight * shape));
    }
    // Clamped so a very thin shape still gives the scaler at least one pixel per side.
    Width = std::max(Width, 1);
    Height = std::max(Height, 1);
}

TFramePicture Scaled(const AVFrame &Frame, AVRational SampleAspect, int BoxWidth, int BoxHeight)
{
    if (Frame.width <= 0 || Frame.height <= 0)
        return Failure("the picture has no size");
    TFramePicture picture;
    FitIntoBox(Frame, SampleAspect, BoxWidth, BoxHeight, picture.Width, picture.Height);
    std::unique_ptr<SwsContext, TScalerFreer> scaler(
        ff.sws_getContext(Frame.width, Frame.height, static_cast<AVPixelFormat>(Frame.format), picture.Width,
                          picture.Height, AV_PIX_FMT_RGB24, SWS_AREA, nullptr, nullptr, nullptr));
    if (!scaler)
        return Failure("the picture's pixel format cannot be converted");
    // Rows of Width * 3 bytes with no padding, matching the single-plane stride handed to
    // sws_scale.
    picture.Rgb.resize(static_cast<size_t>(picture.Width) * 3 * picture.Height);
    uint8_t *rows[4] = {picture.Rgb.data(), nullptr, nullptr, nullptr};
    int strides[4] = {picture.Width * 3, 0, 0, 0};
    // sws_scale returns the height of the output it wrote; anything short of the full fitted
    // height counts as failure.
    if (ff.sws_scale(scaler.get(), Frame.data, Frame.linesize, 0, Frame.height, rows, strides) != picture.Height)
        return Failure("the picture could not be scaled");
    picture.Kind = TFramePicture::TKind::Picture;
    return picture;
}

} // namespace

TFramePicture GrabFramePicture(const std::string &FileName, double Fraction, int BoxWidth, int BoxHeight)
{
    // An unbound library becomes a Failed result carrying the exception's text rather than an
    // exception.
    try {
        TMediaProbe::CheckLibraries();
    } catch (const std::exception &error) {
        return Failure(error.what());
    }
    AVFormatContext *opened = nullptr;
    if (const int result = ff.avformat_open_input(&opened, FileName.c_str(), nullptr, nullptr); result < 0)
        return Failure(ErrorText(result));
    std::unique_ptr<AVFormatContext, TInputCloser> input(opened);
    if (const int result = ff.avformat_find_stream_info(input.get(), nullptr); result < 0)
        return Failure(ErrorText(result));

    // The first video stream that is not a cover picture.
    AVStream *stream = nullptr;
    for (unsigned index = 0; index < input->nb_streams && !stream; ++index) {
        AVStream *candidate = input->streams[index];
        if (candidate->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(candidate->disposition & AV_DISPOSITION_ATTACHED_PIC))
            stream = candidate;
    }
    // A readable file with no such stream is not a failure: it gives NoVideo with an empty
    // Problem.
    if (!stream) {
        TFramePicture picture;
        picture.Kind = TFramePicture::TKind::NoVideo;
        return picture;
    }
    const AVCodec *codec = ff.avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return Failure("no decoder for the video");
    std::unique_ptr<AVCodecContext, TDecoderFreer> decoder(ff.avcodec_alloc_context3(codec));
    if (!decoder || ff.avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return Failure("the video decoder cannot be set up");
    decoder->thread_count = 1;
    if (const int result = ff.avcodec_open2(decoder.get(), codec, nullptr); result < 0)
        return Failure(ErrorText(result));

    // The wanted time in the stream's time base; seek to the key frame before it.
    int64_t wanted = AV_NOPTS_VALUE;
    // Example: a 10 s file starting at 0 has duration 10,000,000 in AV_TIME_BASE units; Fraction
    // 0.5 gives at = 5,000,000, and with a stream time base of 1/90000 wanted becomes 450,000. A
    // zero Fraction or unknown duration leaves wanted unset, so the first decoded frame is taken.
    if (input->duration > 0 && Fraction > 0) {
        const int64_t start = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
        const auto at = static_cast<int64_t>(start + input->duration * std::clamp(Fraction, 0.0, 1.0));
        wanted = ff.av_rescale_q(at, AV_TIME_BASE_Q, stream->time_base);
        if (ff.av_seek_frame(input.get(), stream->index, wanted, AVSEEK_FLAG_BACKWARD) < 0)
            wanted = AV_NOPTS_VALUE;   // not seekable: the first picture
    }

    std::unique_ptr<AVPacket, TPacketFreer> packet(ff.av_packet_alloc());
    std::unique_ptr<AVFrame, TFrameFreer> frame(ff.av_frame_alloc());
    std::unique_ptr<AVFrame, TFrameFreer> last(ff.av_frame_alloc());
    bool haveLast = false;
    int packets = 0;
    // Once reading ends, draining turns true, the decoder is flushed with a null packet and only
    // the frames it still holds are taken.
    bool draining = false;
    while (true) {
        if (!draining) {
            const int read = ff.av_read_frame(input.get(), packet.get());
            if (read < 0) {
                draining = true;
                ff.avcodec_send_packet(decoder.get(), nullptr);
            } else {
                const bool ours = packet->stream_index == stream->index;
                // Only the video stream's packets count toward MostPackets; packets of other
                // streams are unreffed and skipped before any receiving.
                if (ours && ++packets > MostPackets) {
                    ff.av_packet_unref(packet.get());
                    break;
                }
                if (ours)
                    ff.avcodec_send_packet(decoder.get(), packet.get());   // a damaged packet is passed over
                ff.av_packet_unref(packet.get());
                if (!ours)
                    continue;
            }
        }
        int received = 0;
        // One packet may yield zero or more frames; the inner loop takes all of them before the
        // next read.
        while ((received = ff.avcodec_receive_frame(decoder.get(), frame.get())) >= 0) {
            const int64_t time = frame->best_effort_timestamp;
            if (wanted == AV_NOPTS_VALUE || time == AV_NOPTS_VALUE || time >= wanted)
                return Scaled(*frame, stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio
                                                                          : frame->sample_aspect_ratio,
                              BoxWidth, BoxHeight);
            // A frame earlier than the wanted time becomes the fallback, replacing the previous
            // one.
            ff.av_frame_unref(last.get());
            ff.av_frame_move_ref(last.get(), frame.get());
            haveLast = true;
        }
        // While reading, EAGAIN means the decoder wants more input, so the loop reads again; while
        // draining, EOF or any other error ends it.
        if (draining && received == AVERROR_EOF)
            break;
        if (draining && received != AVERROR(EAGAIN))
            break;
    }
    // The file ended before the wanted time: its last picture.
    if (haveLast)
        return Scaled(*last, stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio
                                                                 : last->sample_aspect_ratio,
                      BoxWidth, BoxHeight);
    // Reached when no frame came out at all, whether MostPackets was hit first or the stream
    // decoded nothing.
    return Failure("no picture could be decoded");
}
