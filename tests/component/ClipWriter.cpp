/*
 * Writes a short synthetic clip by muxing an MPEG-4 video stream and a stereo 16-bit PCM stream
 * into the container the recipe names, through the library calls reached via ff. WriteClip makes a
 * one-use Writer, whose Write sets up the output context and opens the encoders in the recipe's
 * stream order. It then writes the header, alternates each video frame with the tone chunks
 * covering the same time, drains each encoder and writes the trailer. Everything the writer
 * allocates sits in its fields and is released by its destructor, whether Write finished or
 * returned early.
 */
#include "ClipWriter.h"

#include <cmath>
#include <vector>

#include "MediaApi.h"

namespace component_tests {

namespace {

// Also the audio time base, so audio timestamps count samples.
constexpr int SampleRate = 44100;
// Each FillTone call advances the audio timestamp by this many samples.
constexpr int SamplesPerFrame = 1024;

// One output stream's encoder, muxer stream and reused frame; NextPts is advanced only for audio,
// as the number of samples encoded so far.
struct Encoded {
    AVCodecContext *Codec = nullptr;
    AVStream *Stream = nullptr;
    AVFrame *Frame = nullptr;
    int64_t NextPts = 0;
};

class Writer {
public:
    // Also runs after a failed Write, so each pointer may still be null; pb is closed only when
    // avio_open had succeeded, and before the format context that holds it is freed.
    ~Writer()
    {
        for (Encoded *e : {&VideoOut, &AudioOut}) {
            ff.av_frame_free(&e->Frame);
            ff.avcodec_free_context(&e->Codec);
        }
        ff.av_packet_free(&Packet);
        if (Output) {
            if (Output->pb)
                ff.avio_closep(&Output->pb);
            ff.avformat_free_context(Output);
        }
    }

    bool Write(const std::string &Path, const ClipSpec &Recipe, std::string &Error)
    {
        // Kept because Open's configure callbacks and AddVideo read the recipe through this field.
        this->Recipe = Recipe;
        Packet = ff.av_packet_alloc();
        if (ff.avformat_alloc_output_context2(&Output, nullptr, Recipe.Container, Path.c_str()) < 0)
            return Fail(Error, "no muxer");
        bool ok = true;
        // Stream indexes follow the order in which streams are added, so AudioFirst makes audio
        // stream 0; the && stops at the first stream that fails to open.
        if (Recipe.AudioFirst) {
            ok = (!Recipe.Audio || AddAudio()) && (!Recipe.Video || AddVideo());
        } else {
            ok = (!Recipe.Video || AddVideo()) && (!Recipe.Audio || AddAudio());
        }
        if (!ok)
            return Fail(Error, "cannot open an encoder");
        // Set before the header is written, which is when the muxer stores it.
        for (const auto &[key, value] : Recipe.Metadata)
            ff.av_dict_set(&Output->metadata, key.c_str(), value.c_str(), 0);
        if (ff.avio_open(&Output->pb, Path.c_str(), AVIO_FLAG_WRITE) < 0)
            return Fail(Error, "cannot create the file");
        if (ff.avformat_write_header(Output, nullptr) < 0)
            return Fail(Error, "cannot write the header");
        // Example: 1.0 s at 25 fps gives 25 video frames and 44100 audio samples.
        int frames = static_cast<int>(std::lround(Recipe.Seconds * Recipe.FramesPerSecond));
        int64_t totalSamples = static_cast<int64_t>(Recipe.Seconds * SampleRate);
        // Audio comes in 1024-sample chunks, so the loop may go past the last video frame until
        // the sample total is reached.
        for (int i = 0; i < frames || (Recipe.Audio && AudioOut.NextPts < totalSamples); ++i) {
            if (Recipe.Video && i < frames && !Encode(VideoOut, FillPicture(i)))
                return Fail(Error, "video encoding failed");
            // Audio is encoded up to the end time of frame i, so the two streams stay close in
            // time. Example at 25 fps: i=0 gives 1764 samples, so the chunks at 0 and 1024 are
            // encoded, ending at 2048.
            double until = static_cast<double>(i + 1) / Recipe.FramesPerSecond;
            while (Recipe.Audio && AudioOut.NextPts < totalSamples && AudioOut.NextPts < until * SampleRate)
                if (!Encode(AudioOut, FillTone()))
                    return Fail(Error, "audio encoding failed");
            // Without video, frames is still positive, so this break is what ends an audio-only
            // run once the tone is complete.
            if (!Recipe.Video && AudioOut.NextPts >= totalSamples)
                break;
        }
        // A null frame drains the encoder; a stream the recipe left out has no Codec and is
        // skipped.
        for (Encoded *e : {&VideoOut, &AudioOut})
            if (e->Codec && !Encode(*e, nullptr))
                return Fail(Error, "flushing failed");
        if (ff.av_write_trailer(Output) < 0)
            return Fail(Error, "cannot write the trailer");
        return true;
    }

private:
    static bool Fail(std::string &Error, const char *Text)
    {
        Error = Text;
        return false;
    }

    // The configure callback runs before avcodec_open2 because the encoder reads its parameters
    // when it is opened.
    bool Open(Encoded &e, AVCodecID Id, void (*Configure)(AVCodecContext *, const ClipSpec &))
    {
        const AVCodec *encoder = ff.avcodec_find_encoder(Id);
        if (!encoder)
            return false;
        e.Codec = ff.avcodec_alloc_context3(encoder);
        Configure(e.Codec, Recipe);
        // Must be set before opening, so the encoder puts its headers in extradata for the
        // container's header.
        if (Output->oformat->flags & AVFMT_GLOBALHEADER)
            e.Codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (ff.avcodec_open2(e.Codec, encoder, nullptr) < 0)
            return false;
        e.Stream = ff.avformat_new_stream(Output, nullptr);
        // Only a starting value: the muxer may choose another time base in avformat_write_header,
        // which is why Encode rescales.
        e.Stream->time_base = e.Codec->time_base;
        ff.avcodec_parameters_from_context(e.Stream->codecpar, e.Codec);
        e.Frame = ff.av_frame_alloc();
        return true;
    }

    bool AddVideo()
    {
        // The lambdas capture nothing, so they convert to the function pointer Open takes. A 1/fps
        // time base makes video timestamps frame numbers.
        if (!Open(VideoOut, AV_CODEC_ID_MPEG4, [](AVCodecContext *c, const ClipSpec &s) {
                c->width = s.Width;
                c->height = s.Height;
                c->pix_fmt = AV_PIX_FMT_YUV420P;
                c->time_base = AVRational{1, s.FramesPerSecond};
                c->framerate = AVRational{s.FramesPerSecond, 1};
                c->gop_size = 12;
                c->bit_rate = 400000;
            }))
            return false;
        // The frame gets its own buffers, sized from the same recipe values the encoder was given.
        AVFrame *f = VideoOut.Frame;
        f->format = AV_PIX_FMT_YUV420P;
        f->width = Recipe.Width;
        f->height = Recipe.Height;
        return ff.av_frame_get_buffer(f, 0) >= 0;
    }

    bool AddAudio()
    {
        if (!Open(AudioOut, AV_CODEC_ID_PCM_S16LE, [](AVCodecContext *c, const ClipSpec &) {
                c->sample_fmt = AV_SAMPLE_FMT_S16;
                c->sample_rate = SampleRate;
                ff.av_channel_layout_default(&c->ch_layout, 2);
                c->time_base = AVRational{1, SampleRate};
            }))
            return false;
        AVFrame *f = AudioOut.Frame;
        f->format = AV_SAMPLE_FMT_S16;
        f->sample_rate = SampleRate;
        f->nb_samples = SamplesPerFrame;
        ff.av_channel_layout_default(&f->ch_layout, 2);
        return ff.av_frame_get_buffer(f, 0) >= 0;
    }

    // A diagonal gradient that moves by two pixels per frame.
    AVFrame *FillPicture(int Index)
    {
        // The encoder may still hold the previous buffers, so they are made writable before being
        // overwritten.
        AVFrame *f = VideoOut.Frame;
        ff.av_frame_make_writable(f);
        // The cast wraps values modulo 256; for example x=10, y=5, Index=3 gives 21.
        for (int y = 0; y < f->height; ++y)
            for (int x = 0; x < f->width; ++x)
                f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(x + y + 2 * Index);
        // YUV420P chroma planes are half the picture's width and height.
        for (int y = 0; y < f->height / 2; ++y)
            for (int x = 0; x < f->width / 2; ++x) {
                f->data[1][y * f->linesize[1] + x] = static_cast<uint8_t>(128 + y - Index);
                f->data[2][y * f->linesize[2] + x] = static_cast<uint8_t>(64 + x + Index);
            }
        f->pts = Index;
        return f;
    }

    AVFrame *FillTone()
    {
        AVFrame *f = AudioOut.Frame;
        ff.av_frame_make_writable(f);
        // Packed S16 stereo puts both channels in data[0], left at 2i and right at 2i+1.
        auto *samples = reinterpret_cast<int16_t *>(f->data[0]);
        for (int i = 0; i < SamplesPerFrame; ++i) {
            // t continues from NextPts, so the 440 Hz wave has no jump between chunks.
            double t = static_cast<double>(AudioOut.NextPts + i) / SampleRate;
            auto value = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * t));
            samples[2 * i] = samples[2 * i + 1] = value;
        }
        f->pts = AudioOut.NextPts;
        AudioOut.NextPts += SamplesPerFrame;
        return f;
    }

    // Sends one frame, or null to drain, then writes every packet the encoder has ready. EAGAIN
    // means the encoder wants more input and EOF means it is drained; both count as success.
    bool Encode(Encoded &e, AVFrame *Frame)
    {
        if (ff.avcodec_send_frame(e.Codec, Frame) < 0)
            return false;
        for (;;) {
            int result = ff.avcodec_receive_packet(e.Codec, Packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return false;
            ff.av_packet_rescale_ts(Packet, e.Codec->time_base, e.Stream->time_base);
            Packet->stream_index = e.Stream->index;
            if (ff.av_interleaved_write_frame(Output, Packet) < 0)
                return false;
        }
    }

    ClipSpec Recipe;
    AVFormatContext *Output = nullptr;
    AVPacket *Packet = nullptr;
    Encoded VideoOut, AudioOut;
};

} // namespace

// A fresh Writer per call, so no state carries over between clips.
bool WriteClip(const std::string &Path, const ClipSpec &Recipe, std::string &Error)
{
    Writer writer;
    return writer.Write(Path, Recipe, Error);
}

} // namespace component_tests
