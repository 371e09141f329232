#include "HookTestSupport.h"

namespace hook_tests {

FramePtr MakePicture(AVPixelFormat Format, int Width, int Height, const std::function<uint8_t(int, int, int)> &Fill)
{
    FramePtr frame(ff.av_frame_alloc());
    frame->format = Format;
    frame->width = Width;
    frame->height = Height;
    if (ff.av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(Format);
    for (int c = 0; c < descriptor->nb_components; ++c) {
        const AVComponentDescriptor &component = descriptor->comp[c];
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

HookStageEngine::HookStageEngine()
{
    LogHook = [this](TCustomTranscoder *, int Level, const std::string &Text) { Lines.push_back({Level, Text}); };
}

} // namespace hook_tests
