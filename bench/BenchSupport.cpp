/*
 * Holds the helpers the benchmarks share: a bare conversion loop that calls the media libraries
 * through ff, clips generated once in a temporary folder, measured runs in forked children, and
 * the comparison report. BareConversion opens a decoder and an encoder for each input stream, then
 * reads packets and decodes them. Audio is resampled into a FIFO, which EncodeAudio cuts into
 * encoder-sized frames, and Drain interleaves every encoded packet into the output. CompareRuns
 * passes the bare work and the engine work to InChild in turn, collects wall time, CPU time and
 * peak memory for each run, and prints medians, fastest runs and the percentage overhead.
 * BindLibraries must succeed before any ff call.
 */
#include "BenchSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "MediaApi.h"
#include "MediaLibraries.h"
#include "TestSupport.h"

namespace bench {

namespace {

// The same work without the engine: demux, decode, convert the audio, frame it for the
// encoder, encode with the settings the engine gives these encoders, interleave.
struct BareStream {
    AVCodecContext *Decoder = nullptr, *Encoder = nullptr;
    AVStream *Out = nullptr;
    SwrContext *Resampler = nullptr;
    // Buffers resampled samples between the decoder's frame sizes and the encoder's frame_size; it
    // stays null for video, which the flush at the end tests.
    AVAudioFifo *Fifo = nullptr;
    // Next pts in the encoder's time base: pictures for video (the time base is one frame
    // interval) and samples for audio (the time base is 1/sample_rate).
    int64_t NextPts = 0;
};

// Sends Frame to the encoder (null flushes it) and writes every packet returned, rescaled from the
// encoder's time base to the stream's; false on the first failed send or write, while a negative
// receive just ends the loop.
bool Drain(AVFormatContext *Output, BareStream &S, AVFrame *Frame, AVPacket *Packet)
{
    if (ff.avcodec_send_frame(S.Encoder, Frame) < 0)
        return false;
    while (ff.avcodec_receive_packet(S.Encoder, Packet) >= 0) {
        ff.av_packet_rescale_ts(Packet, S.Encoder->time_base, S.Out->time_base);
        Packet->stream_index = S.Out->index;
        if (ff.av_interleaved_write_frame(Output, Packet) < 0)
            return false;
    }
    return true;
}

// While the FIFO holds a full encoder frame, or on Last anything left, encodes that many samples.
// Example: frame_size 1024 with 2500 samples queued gives two frames and keeps 452 until more
// arrive or Last sends them as a short frame.
bool EncodeAudio(AVFormatContext *Output, BareStream &S, AVFrame *Work, AVPacket *Packet, bool Last)
{
    AVCodecContext *enc = S.Encoder;
    while (ff.av_audio_fifo_size(S.Fifo) >= enc->frame_size || (Last && ff.av_audio_fifo_size(S.Fifo) > 0)) {
        int samples = std::min(enc->frame_size, ff.av_audio_fifo_size(S.Fifo));
        // av_frame_get_buffer needs a frame without buffers, so the previous frame's data are
        // released first.
        ff.av_frame_unref(Work);
        Work->nb_samples = samples;
        Work->format = enc->sample_fmt;
        Work->sample_rate = enc->sample_rate;
        ff.av_channel_layout_copy(&Work->ch_layout, &enc->ch_layout);
        ff.av_frame_get_buffer(Work, 0);
        ff.av_audio_fifo_read(S.Fifo, reinterpret_cast<void **>(Work->data), samples);
        // With a 1/sample_rate time base, the pts is the count of samples already encoded.
        Work->pts = S.NextPts;
        S.NextPts += samples;
        if (!Drain(Output, S, Work, Packet))
            return false;
    }
    return true;
}

} // namespace

bool BareConversion(const std::string &Source, const std::string &Target, const BareSettings &Settings)
{
    AVFormatContext *input = nullptr, *output = nullptr;
    if (ff.avformat_open_input(&input, Source.c_str(), nullptr, nullptr) < 0 ||
        ff.avformat_find_stream_info(input, nullptr) < 0 ||
        ff.avformat_alloc_output_context2(&output, nullptr, nullptr, Target.c_str()) < 0)
        return false;
    // One BareStream per input stream, indexed by the packets' stream_index; every stream that is
    // not video is set up as audio.
    std::vector<BareStream> streams(input->nb_streams);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream *in = input->streams[i];
        BareStream &s = streams[i];
        bool video = in->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        const AVCodec *decoder = ff.avcodec_find_decoder(in->codecpar->codec_id);
        const AVCodec *encoder =
            ff.avcodec_find_encoder_by_name((video ? Settings.VideoEncoder : Settings.AudioEncoder).c_str());
        s.Decoder = ff.avcodec_alloc_context3(decoder);
        ff.avcodec_parameters_to_context(s.Decoder, in->codecpar);
        s.Decoder->pkt_timebase = in->time_base;
        s.Decoder->thread_count = Settings.Threads;
        ff.avcodec_open2(s.Decoder, decoder, nullptr);
        s.Encoder = ff.avcodec_alloc_context3(encoder);
        s.Encoder->thread_count = Settings.Threads;
        if (video) {
            s.Encoder->width = in->codecpar->width;
            s.Encoder->height = in->codecpar->height;
            s.Encoder->pix_fmt = AV_PIX_FMT_YUV420P;
            // A time base of one frame interval (1/30 at 30 fps) lets consume number pictures 0,
            // 1, 2 and so on.
            s.Encoder->time_base = av_inv_q(in->r_frame_rate);
            s.Encoder->framerate = in->r_frame_rate;
            s.Encoder->sample_aspect_ratio = AVRational{1, 1};
            for (const auto &[name, value] : Settings.VideoOptions)
                ff.av_opt_set(s.Encoder, name.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
        } else {
            // The encoder's first listed sample format; the resampler converts the decoder's
            // format into it.
            s.Encoder->sample_fmt = encoder->sample_fmts[0];
            s.Encoder->sample_rate = in->codecpar->sample_rate;
            ff.av_channel_layout_default(&s.Encoder->ch_layout, in->codecpar->ch_layout.nb_channels);
            s.Encoder->time_base = AVRational{1, s.Encoder->sample_rate};
            if (Settings.AudioBitRate > 0)
                s.Encoder->bit_rate = Settings.AudioBitRate;
        }
        // Containers that keep codec headers globally, as MP4 does, need this flag before the
        // encoder opens.
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            s.Encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (ff.avcodec_open2(s.Encoder, encoder, nullptr) < 0)
            return false;
        s.Out = ff.avformat_new_stream(output, nullptr);
        ff.avcodec_parameters_from_context(s.Out->codecpar, s.Encoder);
        // avformat_write_header may change this time base, which is why Drain rescales every
        // packet.
        s.Out->time_base = s.Encoder->time_base;
        if (!video) {
            ff.swr_alloc_set_opts2(&s.Resampler, &s.Encoder->ch_layout, s.Encoder->sample_fmt, s.Encoder->sample_rate,
                                   &s.Decoder->ch_layout, s.Decoder->sample_fmt, s.Decoder->sample_rate, 0, nullptr);
            ff.swr_init(s.Resampler);
            // Starts with room for 4096 samples; av_audio_fifo_write grows it when more are
            // queued.
            s.Fifo = ff.av_audio_fifo_alloc(s.Encoder->sample_fmt, s.Encoder->ch_layout.nb_channels, 4096);
        }
    }
    // Set before avformat_write_header so that private muxer options such as movflags take effect;
    // the search reaches the muxer's own options.
    for (const auto &[name, value] : Settings.MuxerOptions)
        ff.av_opt_set(output, name.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
    if (ff.avio_open(&output->pb, Target.c_str(), AVIO_FLAG_WRITE) < 0 || ff.avformat_write_header(output, nullptr) < 0)
        return false;
    AVPacket *packet = ff.av_packet_alloc(), *encoded = ff.av_packet_alloc();
    AVFrame *frame = ff.av_frame_alloc(), *work = ff.av_frame_alloc();
    // Plane pointers into one buffer from av_samples_alloc; capacity is the number of samples it
    // holds, and it only grows.
    uint8_t *converted[8] = {};
    int capacity = 0;
    // Pulls every frame the decoder has ready. Video frames are renumbered in sequence, ignoring
    // their own timestamps, and audio frames are resampled, queued and encoded.
    auto consume = [&](BareStream &s) {
        while (ff.avcodec_receive_frame(s.Decoder, frame) >= 0) {
            if (s.Decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                frame->pts = s.NextPts++;
                // Cleared so the encoder picks its own picture types instead of following the
                // decoded ones.
                frame->pict_type = AV_PICTURE_TYPE_NONE;
                Drain(output, s, frame, encoded);
            } else {
                // Upper bound on the output for this input plus what the resampler still buffers,
                // so the buffer never takes fewer samples than swr_convert produces.
                int wanted = ff.swr_get_out_samples(s.Resampler, frame->nb_samples);
                if (wanted > capacity) {
                    ff.av_freep(&converted[0]);
                    int line;
                    ff.av_samples_alloc(converted, &line, s.Encoder->ch_layout.nb_channels, wanted, s.Encoder->sample_fmt, 0);
                    capacity = wanted;
                }
                int n = ff.swr_convert(s.Resampler, converted, capacity, const_cast<const uint8_t **>(frame->extended_data),
                                       frame->nb_samples);
                ff.av_audio_fifo_write(s.Fifo, reinterpret_cast<void **>(converted), n);
                EncodeAudio(output, s, work, encoded, false);
            }
            ff.av_frame_unref(frame);
        }
    };
    // Each packet goes to its stream's decoder; a packet the decoder refuses is skipped.
    while (ff.av_read_frame(input, packet) >= 0) {
        BareStream &s = streams[packet->stream_index];
        if (ff.avcodec_send_packet(s.Decoder, packet) >= 0)
            consume(s);
        ff.av_packet_unref(packet);
    }
    // Flushes in order: the decoder (null packet), then the FIFO's remainder as a short frame,
    // then the encoder (null frame); in any other order the last samples or pictures would be
    // lost.
    for (BareStream &s : streams) {
        ff.avcodec_send_packet(s.Decoder, nullptr);
        consume(s);
        if (s.Fifo)
            EncodeAudio(output, s, work, encoded, true);
        Drain(output, s, nullptr, encoded);
    }
    ff.av_write_trailer(output);
    ff.avio_closep(&output->pb);
    return true;
}

// "5" gives 5, "0" or a non-number gives 1 (atoi yields 0), and no argument gives 3.
int RunCount(int argc, char **argv)
{
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
}

bool BindLibraries()
{
    if (!binding::LoadMediaLibraries(testing_support::CommonFolder())) {
        std::fprintf(stderr, "cannot bind the media libraries: %s\n", binding::LastLoadError().c_str());
        return false;
    }
    // Suppresses the libraries' messages below error level for the whole process.
    ff.av_log_set_level(AV_LOG_ERROR);
    return true;
}

std::string BenchFolder()
{
    // The same path on every call; create_directories does nothing when the folder already exists.
    const std::string folder = (std::filesystem::temp_directory_path() / "quillon-bench").string();
    std::filesystem::create_directories(folder);
    return folder;
}

namespace {

// Writes the clip once in the benchmarks' folder; empty (with the reason on standard
// error) when it cannot be written.
std::string GeneratedClip(const std::string &Name, const testing_support::ClipSpec &Recipe)
{
    // A file already at the path is reused whatever recipe made it, so a changed recipe under the
    // same Name keeps the old clip.
    const std::string path = BenchFolder() + "/" + Name;
    if (std::filesystem::exists(path))
        return path;
    std::printf("generating %s ...\n", path.c_str());
    const std::string error = testing_support::MakeClip(path, Recipe);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // A partly written file is removed so that the next call does not reuse it as finished.
        std::filesystem::remove(path);
        return std::string();
    }
    return path;
}

// Starts from the MPEG-4 + AAC recipe and changes only the video codec, size, length and video bit
// rate.
testing_support::ClipSpec SizedAacClip(const std::string &VideoEncoder, int Width, int Height, double Seconds,
                                       int VideoBitRate)
{
    testing_support::ClipSpec recipe = testing_support::Mpeg4AacClip();
    recipe.VideoCodec = VideoEncoder;
    recipe.Width = Width;
    recipe.Height = Height;
    recipe.Seconds = Seconds;
    recipe.VideoBitRate = VideoBitRate;
    return recipe;
}

} // namespace

std::string Mpeg4AacClip(const std::string &Name, int Width, int Height, double Seconds, int VideoBitRate)
{
    return GeneratedClip(Name, SizedAacClip("mpeg4", Width, Height, Seconds, VideoBitRate));
}

std::string H264AacClip(const std::string &Name, int Width, int Height, double Seconds, int VideoBitRate)
{
    return GeneratedClip(Name, SizedAacClip("libx264", Width, Height, Seconds, VideoBitRate));
}

// Forks. The child runs Work, times it with the steady clock, reads its own CPU time and peak
// resident size, writes the raw Measure into a pipe and exits. The parent reads that Measure; a
// failed pipe or a short read gives a zeroed Measure with Ok 0.
Measure InChild(const std::function<bool()> &Work)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        auto start = std::chrono::steady_clock::now();
        Measure m;
        m.Ok = Work() ? 1 : 0;
        m.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // User plus system time: 2 s 500000 µs user and 0 s 250000 µs system give 2.75.
        m.CpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                       usage.ru_stime.tv_usec / 1e6;
        // On Linux ru_maxrss is in kilobytes.
        m.PeakKilobytes = usage.ru_maxrss;
        ssize_t written = write(channel[1], &m, sizeof m);
        // _exit skips the atexit handlers and static destructors the child copied from the parent.
        _exit(written == sizeof m ? 0 : 1);
    }
    // Without closing its copy of the write end, the parent's read would never see end-of-file if
    // the child died before writing.
    close(channel[1]);
    Measure m;
    if (read(channel[0], &m, sizeof m) != sizeof m)
        m = {};
    close(channel[0]);
    // Reaps the child so that no zombie remains.
    waitpid(child, nullptr, 0);
    return m;
}

// Takes its copy by value, so the caller's order is kept. For an even count it takes the upper
// middle value: {1, 3, 2, 4} sorts to 1, 2, 3, 4 and gives index 2, which is 3.
double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

bool CompareRuns(const std::string &Title, int Runs, const std::function<bool()> &Bare,
                 const std::function<bool()> &Engine)
{
    std::vector<double> engineWall, engineCpu, bareWall, bareCpu, enginePeak, barePeak;
    // Each iteration runs the bare side and then the engine side; the first failure stops
    // everything and prints both Ok flags.
    for (int i = 0; i < Runs; ++i) {
        Measure bare = InChild(Bare);
        Measure engine = InChild(Engine);
        if (!bare.Ok || !engine.Ok) {
            std::fprintf(stderr, "a conversion failed (bare %d, engine %d)\n", bare.Ok, engine.Ok);
            return false;
        }
        bareWall.push_back(bare.WallSeconds);
        bareCpu.push_back(bare.CpuSeconds);
        // Kilobytes to megabytes: 204800 gives 200.0.
        barePeak.push_back(bare.PeakKilobytes / 1024.0);
        engineWall.push_back(engine.WallSeconds);
        engineCpu.push_back(engine.CpuSeconds);
        enginePeak.push_back(engine.PeakKilobytes / 1024.0);
    }
    // On a shared machine other work slows single runs down; the fastest run of each
    // side is the least disturbed one, so it is shown beside the medians.
    auto fastest = [](const std::vector<double> &Values) { return *std::min_element(Values.begin(), Values.end()); };
    std::printf("%s; medians (and fastest) of %d runs\n", Title.c_str(), Runs);
    std::printf("%-10s %18s %18s %12s\n", "", "wall s", "cpu s", "peak MB");
    std::printf("%-10s %9.2f (%6.2f) %9.2f (%6.2f) %12.1f\n", "bare loop", Median(bareWall), fastest(bareWall),
                Median(bareCpu), fastest(bareCpu), Median(barePeak));
    std::printf("%-10s %9.2f (%6.2f) %9.2f (%6.2f) %12.1f\n", "engine", Median(engineWall), fastest(engineWall),
                Median(engineCpu), fastest(engineCpu), Median(enginePeak));
    // Overhead relative to the bare side: 11 s against 10 s gives +10.0 %.
    auto overhead = [](double Engine, double Bare) { return 100.0 * (Engine - Bare) / Bare; };
    std::printf("engine overhead: wall %+.1f %% (fastest %+.1f %%), cpu %+.1f %% (fastest %+.1f %%)\n",
                overhead(Median(engineWall), Median(bareWall)), overhead(fastest(engineWall), fastest(bareWall)),
                overhead(Median(engineCpu), Median(bareCpu)), overhead(fastest(engineCpu), fastest(bareCpu)));
    return true;
}

} // namespace bench
