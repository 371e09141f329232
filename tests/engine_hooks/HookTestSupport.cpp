/*
 * Shared helpers for the hook tests. MakePicture builds a frame of any pixel format, filled sample
 * by sample. HookStage's constructor routes the engine's log into Lines, and Convert runs one
 * conversion on the calling thread and gathers its log and outcome. PictureLuma decodes a file's
 * first video stream and averages each picture's luma. Convert goes through init, opening the
 * input, parsing the output options, opening the output, then Prepare, then StartConversion.
 */
#include "HookTestSupport.h"

#include <gtest/gtest.h>

namespace hook_tests {

FramePtr MakePicture(AVPixelFormat Format, int Width, int Height, const std::function<uint8_t(int, int, int)> &Fill)
{
    FramePtr frame(ff.av_frame_alloc());
    frame->format = Format;
    frame->width = Width;
    frame->height = Height;
    // If the buffer cannot be allocated, the caller gets a null FramePtr.
    if (ff.av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(Format);
    // Walks every component through the format descriptor, so one loop serves both kinds of
    // layout: planar formats, where each component has its own plane, and packed ones such as
    // BGR24, where components are interleaved by step and offset in plane 0.
    for (int c = 0; c < descriptor->nb_components; ++c) {
        const AVComponentDescriptor &component = descriptor->comp[c];
        // Components 1 and 2 shrink by the chroma shifts, rounded up: a 5-wide 4:2:0 picture has 3
        // chroma columns. Fill gets the plane index, so both NV12 chroma components get Fill(1, x,
        // y).
        const bool chroma = c == 1 || c == 2;
        const int w = chroma ? AV_CEIL_RSHIFT(Width, descriptor->log2_chroma_w) : Width;
        const int h = chroma ? AV_CEIL_RSHIFT(Height, descriptor->log2_chroma_h) : Height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame->data[component.plane][y * frame->linesize[component.plane] + x * component.step +
                                             component.offset] = Fill(component.plane, x, y);
    }
    return frame;
}

HookStage::HookStage()
{
    Engine.LogHook = [this](TCustomTranscoder *, int Level, const std::string &Text) { Lines.push_back({Level, Text}); };
}

RunResult Convert(const std::string &Input, const std::string &Output, const Options &OutputOptions,
                  const std::function<void(TCustomTranscoder &)> &Prepare)
{
    RunResult result;
    TCustomTranscoder engine;
    engine.InitEngine();
    // The log hook is set before any file is opened, so lines from opening are captured too.
    engine.LogHook = [&](TCustomTranscoder *, int Level, const std::string &Text) { result.Log.push_back({Level, Text}); };
    if (!engine.OpenInputFile(Input)) {
        result.Error = engine.LastError;
        return result;
    }
    try {
        for (const auto &[name, value] : OutputOptions)
            engine.ParseOptions(name, value);
    } catch (const TranscodeException &error) {
        result.Error = error.what();
        return result;
    }
    if (!engine.OpenOutputFile(Output)) {
        result.Error = engine.LastError;
        return result;
    }
    if (Prepare)
        Prepare(engine);
    engine.StartConversion(false);
    // A failed conversion shows up as Finished false, with the engine's ExceptionMessage as Error.
    result.Finished = engine.Finished;
    result.Error = engine.ExceptionMessage;
    return result;
}

std::vector<double> PictureLuma(const std::string &Path)
{
    std::vector<double> means;
    AVFormatContext *input = nullptr;
    // A file that will not open gives an empty list.
    if (ff.avformat_open_input(&input, Path.c_str(), nullptr, nullptr) < 0)
        return means;
    AVCodecContext *decoder = nullptr;
    AVPacket *packet = ff.av_packet_alloc();
    FramePtr frame(ff.av_frame_alloc());
    int index = -1;
    // Takes the first video stream only; if the stream info can't be read, none is chosen and the
    // list stays empty.
    if (ff.avformat_find_stream_info(input, nullptr) >= 0)
        for (unsigned i = 0; i < input->nb_streams && index < 0; ++i)
            if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                index = static_cast<int>(i);
    if (index >= 0) {
        decoder = ff.avcodec_alloc_context3(ff.avcodec_find_decoder(input->streams[index]->codecpar->codec_id));
        ff.avcodec_parameters_to_context(decoder, input->streams[index]->codecpar);
        ff.avcodec_open2(decoder, nullptr, nullptr);
        // Drains every picture the decoder has ready, one mean per picture, and unrefs each frame
        // so it can receive the next.
        auto collect = [&] {
            while (ff.avcodec_receive_frame(decoder, frame.get()) >= 0) {
                double sum = 0;
                for (int y = 0; y < frame->height; ++y)
                    for (int x = 0; x < frame->width; ++x)
                        sum += frame->data[0][y * frame->linesize[0] + x];
                means.push_back(sum / (frame->width * frame->height));
                ff.av_frame_unref(frame.get());
            }
        };
        while (ff.av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == index) {
                ff.avcodec_send_packet(decoder, packet);
                collect();
            }
            ff.av_packet_unref(packet);
        }
        // A null packet flushes the decoder, so the pictures it still holds are counted too.
        ff.avcodec_send_packet(decoder, nullptr);
        collect();
    }
    ff.avcodec_free_context(&decoder);
    ff.av_packet_free(&packet);
    ff.avformat_close_input(&input);
    return means;
}

} // namespace hook_tests
