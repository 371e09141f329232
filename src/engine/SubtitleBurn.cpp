// Burning one subtitle track into the pictures (SubtitleBurn.h): the checks before a run,
// reading and drawing the track, and where the run draws it.
#include "SubtitleBurn.h"

#include <ass/ass.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "EngineText.h"
#include "RunRecords.h"
#include "TrackLabels.h"
#include "Transcoder.h"

using engine_text::Printf;

// Checks a burn before the run, in this order: the output must hold pictures, those pictures must
// be re-encoded, and the chosen track's codec must be a text or bitmap subtitle codec with a
// decoder. It does nothing when BurnSubtitle is not set and throws the first reason that fails.
void TCustomTranscoder::CheckBurnable(const AVOutputFormat *Format, bool Pictures) const
{
    if (!BurnSubtitle)
        return;
    // The same prefix starts every refusal in PrepareBurn, so each burn failure reads alike.
    const std::string refusal = "Cannot burn in the subtitles: ";
    if (!Pictures)
        throw TranscodeException(refusal + "the " + Format->name + " output has no pictures to draw them on");
    if (VideoStreamCopy)
        throw TranscodeException(refusal + "the pictures are copied, not re-encoded, so nothing can be drawn on them");
    const std::optional<TChosenTrack> track = BurntTrack();
    const AVCodecID codec = InputFiles[track->File]->streams[track->Stream]->codecpar->codec_id;
    if (!IsTextSubtitle(codec) && !IsBitmapSubtitle(codec))
        throw TranscodeException(refusal + ff.avcodec_get_name(codec) + " subtitles are neither text nor pictures");
    if (!ff.avcodec_find_decoder(codec))
        throw TranscodeException(refusal + "no decoder for " + ff.avcodec_get_name(codec) + " subtitles");
}

// ---------------------------------------------------------------- the drawing

namespace {

// Packet times are rescaled to milliseconds because libass takes its cue times and render times in
// milliseconds.
constexpr AVRational MillisecondBase = {1, 1000};
// A cue whose end neither the subtitle nor its packet gives shows until the next cue,
// or this long after the last one.
constexpr int64_t LastCueMs = 5000;

// The fontconfig set-up libass does when it chooses its fonts is not safe to run from
// two conversions at once.
std::mutex &FontLock()
{
    // A function-local static, so every TSubtitleBurn in the process shares one mutex, built on
    // first use.
    static std::mutex lock;
    return lock;
}

// libass's messages say where it found its fonts and what it could not parse in a
// styled line; a conversion's log has no use for them.
void QuietLibass(int, const char *, va_list, void *) {}

// Blends colours into one picture, whatever its layout, through the pixel format's
// description of where each component is.
class TPainter {
public:
    // Reads the pixel format's description once per picture. Components leaves out an alpha
    // component and stops at three, so only colour is written and alpha stays as it was: yuva420p
    // gives 3, rgba gives 3, gray gives 1.
    explicit TPainter(AVFrame *Picture)
        : Picture(Picture), Format(ff.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(Picture->format)))
    {
        Rgb = (Format->flags & AV_PIX_FMT_FLAG_RGB) != 0;
        const bool alpha = (Format->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
        Components = std::min(3, Format->nb_components - (alpha ? 1 : 0));
        const char *name = ff.av_get_pix_fmt_name(static_cast<AVPixelFormat>(Picture->format));
        FullRange = Picture->color_range == AVCOL_RANGE_JPEG || (name && std::strncmp(name, "yuvj", 4) == 0);
    }

    // Colour 0xRRGGBB at (X, Y), Alpha 0 (nothing) to 255 (opaque).
    void Blend(int X, int Y, uint32_t Color, unsigned Alpha)
    {
        // Transparent points and points outside the picture change nothing. DrawText and
        // DrawPictures rely on this to clip pieces that run past the edges.
        if (Alpha == 0 || X < 0 || Y < 0 || X >= Picture->width || Y >= Picture->height)
            return;
        // For example, 0xFF8000 splits into r = 255, g = 128, b = 0.
        const double r = (Color >> 16) & 0xFF, g = (Color >> 8) & 0xFF, b = Color & 0xFF;
        double values[3];
        if (Rgb) {
            values[0] = r, values[1] = g, values[2] = b;
        } else if (FullRange) {
            values[0] = 0.299 * r + 0.587 * g + 0.114 * b;
            values[1] = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
            values[2] = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
        } else {   // BT.601, limited range
            // Limited range puts luma between 16 and 235. White gives 16 + 219 = 235, black gives
            // 16, and any grey keeps both chroma values at 128.
            values[0] = 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255;
            values[1] = 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255;
            values[2] = 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
        }
        // values[c] goes to the descriptor's component c, so luma or red lands in comp[0] and the
        // next two values land in comp[1] and comp[2].
        for (int c = 0; c < Components; ++c) {
            const AVComponentDescriptor &component = Format->comp[c];
            // Only Cb and Cr of a YUV format are subsampled. RGB components and luma are written
            // at every pixel.
            const bool chroma = !Rgb && (c == 1 || c == 2);
            const int shiftX = chroma ? Format->log2_chroma_w : 0, shiftY = chroma ? Format->log2_chroma_h : 0;
            // A chroma sample covers several pixels: the one at its top left decides.
            if ((X & ((1 << shiftX) - 1)) || (Y & ((1 << shiftY) - 1)))
                continue;
            // Address of the sample: the plane, plus the subsampled row times the line size, plus
            // the subsampled column times the step between samples, plus the component's offset in
            // its step.
            uint8_t *at = Picture->data[component.plane] +
                          static_cast<ptrdiff_t>(Y >> shiftY) * Picture->linesize[component.plane] +
                          static_cast<ptrdiff_t>(X >> shiftX) * component.step + component.offset;
            // Scales the 8-bit value to the component's depth, so 10 bits turns 235 into 940.
            // CanDrawOn passes only depths from 8 to 16, so the shift is never negative.
            const double target = values[c] * (1 << (component.depth - 8));
            // Linear blend toward the target. With old 16, target 235 and Alpha 128, the sample
            // becomes 16 + 219 × 128 / 255 ≈ 125.9, which rounds to 126.
            if (component.depth == 8) {
                *at = static_cast<uint8_t>(std::lround(*at + (target - *at) * Alpha / 255.0));
            } else {
                // The two bytes are copied in and out with memcpy and read in the machine's order;
                // CanDrawOn refuses formats flagged big-endian. The mask and shift change only
                // this component's bits, so with 10 bits stored at shift 6 the low six bits are
                // kept.
                uint16_t stored;
                std::memcpy(&stored, at, 2);
                const unsigned mask = (1u << component.depth) - 1;
                const double old = (stored >> component.shift) & mask;
                const unsigned blended = static_cast<unsigned>(std::lround(old + (target - old) * Alpha / 255.0)) & mask;
                stored = static_cast<uint16_t>((stored & ~(mask << component.shift)) | (blended << component.shift));
                std::memcpy(at, &stored, 2);
            }
        }
    }

private:
    // The frame is drawn on in place and belongs to the caller.
    AVFrame *Picture;
    const AVPixFmtDescriptor *Format;
    bool Rgb = false, FullRange = false;
    int Components = 0;
};

} // namespace

// Accepts only layouts that Blend can write. It refuses palette, hardware, bitstream, float and
// big-endian formats. Every component must be an unshifted byte or 9 to 16 bits within one 16-bit
// word, and a format with no components is refused.
bool TSubtitleBurn::CanDrawOn(AVPixelFormat Format)
{
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(Format);
    if (!descriptor || (descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM |
                                             AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_BE)))
        return false;
    for (int c = 0; c < descriptor->nb_components; ++c) {
        const AVComponentDescriptor &component = descriptor->comp[c];
        const bool byte = component.depth == 8 && component.shift == 0;
        const bool word = component.depth > 8 && component.depth <= 16 && component.shift + component.depth <= 16;
        if (!byte && !word)
            return false;
    }
    return descriptor->nb_components >= 1;
}

// Opens the decoder and, for text, libass, then reads the whole track at once. The run then needs
// no packets from its own reader to draw subtitles.
TSubtitleBurn::TSubtitleBurn(const AVFormatContext *Source, int Stream, int CanvasWidth, int CanvasHeight)
    : CanvasWidth(CanvasWidth), CanvasHeight(CanvasHeight)
{
    try {
        const AVCodecParameters *parameters = Source->streams[Stream]->codecpar;
        // This choice sets every later path: text cues are rendered by libass, while bitmap
        // packets are kept and decoded as the run reaches them.
        Text = IsTextSubtitle(parameters->codec_id);
        const AVCodec *codec = ff.avcodec_find_decoder(parameters->codec_id);
        if (!codec || !(Decoder = ff.avcodec_alloc_context3(codec)) ||
            ff.avcodec_parameters_to_context(Decoder, parameters) < 0)
            throw TranscodeException(Printf("no decoder for %s subtitles", ff.avcodec_get_name(parameters->codec_id)));
        // DecodePictureCue also uses this time base to rescale packet durations to milliseconds.
        Decoder->pkt_timebase = Source->streams[Stream]->time_base;
        {
            // Opening, the stream-info probe in ReadTrack and the free in Release all run under
            // the shared CodecLock.
            std::lock_guard<std::recursive_mutex> lock(CodecLock());
            if (ff.avcodec_open2(Decoder, codec, nullptr) < 0)
                throw TranscodeException(Printf("the %s decoder cannot be opened", codec->name));
        }
        if (Text) {
            Library = ass_library_init();
            if (!Library)
                throw TranscodeException("libass cannot be started");
            ass_set_message_cb(Library, QuietLibass, nullptr);
            Renderer = ass_renderer_init(Library);
            Track = ass_new_track(Library);
            if (!Renderer || !Track)
                throw TranscodeException("libass cannot be started");
            {
                std::lock_guard<std::mutex> lock(FontLock());
                // Font set-up goes through FontLock. Its default family is sans-serif, with the
                // font provider found automatically.
                ass_set_fonts(Renderer, nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
            }
            // The styles the decoder made (for SubRip and the like, its default style).
            if (Decoder->subtitle_header && Decoder->subtitle_header_size > 0)
                ass_process_codec_private(Track, reinterpret_cast<char *>(Decoder->subtitle_header),
                                          Decoder->subtitle_header_size);
        }
        ReadTrack(Source, Stream);
    } catch (...) {
        // A constructor that throws never reaches the destructor, so what was already made is
        // freed here before the exception goes on.
        Release();
        throw;
    }
}

TSubtitleBurn::~TSubtitleBurn()
{
    Release();
}

// Each handle is set to null once freed, so a later call frees nothing twice. The track and
// renderer are freed before the library they were made from.
void TSubtitleBurn::Release()
{
    for (TPacket &packet : Packets)
        ff.av_packet_free(&packet.Packet);
    Packets.clear();
    if (Track)
        ass_free_track(Track);
    if (Renderer)
        ass_renderer_done(Renderer);
    if (Library)
        ass_library_done(Library);
    Track = nullptr, Renderer = nullptr, Library = nullptr;
    if (Decoder) {
        std::lock_guard<std::recursive_mutex> lock(CodecLock());
        ff.avcodec_free_context(&Decoder);
    }
}

// Returns the cue's end in milliseconds on the stream's clock, or -1 when the end is unknown. With
// a packet at 12000 and end_display_time 2500, the end is 14500. With no usable end but a packet
// duration of 3000, it is 15000.
int64_t TSubtitleBurn::EndOf(const AVSubtitle &Subtitle, int64_t PacketStartMs, int64_t PacketDurationMs)
{
    // Decoders that do not know the end leave it 0 or at its largest value.
    constexpr uint32_t Day = 24 * 3600 * 1000;
    if (Subtitle.end_display_time > Subtitle.start_display_time && Subtitle.end_display_time < Day)
        return PacketStartMs + Subtitle.end_display_time;
    if (PacketDurationMs > 0)
        return PacketStartMs + PacketDurationMs;
    return -1;
}

// Opens the file again in a context of its own, so reading the track to its end does not move the
// run's own reader.
void TSubtitleBurn::ReadTrack(const AVFormatContext *Source, int Stream)
{
    AVFormatContext *context = nullptr;
    int result = ff.avformat_open_input(&context, Source->url, Source->iformat, nullptr);
    if (result < 0)
        throw TranscodeException(TCustomTranscoder::MediaErrorText(Source->url, result));
    AVPacket *packet = ff.av_packet_alloc();
    // The text cues as read; those whose end is unknown end where the next begins.
    struct TTextCue {
        int64_t StartMs, EndMs;
        std::vector<std::string> Lines;
    };
    std::vector<TTextCue> cues;
    try {
        if (!packet)
            throw TranscodeException("av_packet_alloc fail");
        // Some inputs list a stream only after probing, so the probe runs only when the index is
        // not yet there, and the index is checked again afterwards.
        if (static_cast<int>(context->nb_streams) <= Stream) {
            std::lock_guard<std::recursive_mutex> lock(CodecLock());
            ff.avformat_find_stream_info(context, nullptr);
        }
        if (static_cast<int>(context->nb_streams) <= Stream)
            throw TranscodeException(Printf("input stream %d is not there when the file is read again", Stream));
        // Discarding the other streams lets the demuxer skip their packets.
        for (unsigned i = 0; i < context->nb_streams; ++i)
            if (static_cast<int>(i) != Stream)
                context->streams[i]->discard = AVDISCARD_ALL;
        const AVRational base = context->streams[Stream]->time_base;
        while ((result = ff.av_read_frame(context, packet)) >= 0) {
            // A packet with neither pts nor dts has no place in time and is skipped.
            const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (packet->stream_index != Stream || time == AV_NOPTS_VALUE) {
                ff.av_packet_unref(packet);
                continue;
            }
            const int64_t startMs = ff.av_rescale_q(time, base, MillisecondBase);
            // Bitmap packets are kept undecoded with their start times. Shows decodes them in
            // order as the pictures reach them.
            if (!Text) {
                AVPacket *kept = ff.av_packet_clone(packet);
                ff.av_packet_unref(packet);
                if (!kept)
                    throw TranscodeException("av_packet_clone fail");
                Packets.push_back({kept, startMs});
                continue;
            }
            const int64_t durationMs = packet->duration > 0 ? ff.av_rescale_q(packet->duration, base, MillisecondBase) : 0;
            AVSubtitle subtitle = {};
            int got = 0;
            // A line the decoder refuses is left out, as in the conversion itself.
            if (ff.avcodec_decode_subtitle2(Decoder, &subtitle, &got, packet) >= 0 && got) {
                // A cue starts at the packet's time plus the decoder's start offset.
                TTextCue cue{startMs + subtitle.start_display_time, EndOf(subtitle, startMs, durationMs), {}};
                // Only rectangles carrying an ASS dialogue line become cue lines, and a cue with
                // no such lines is dropped.
                for (unsigned i = 0; i < subtitle.num_rects; ++i)
                    if (subtitle.rects[i]->ass)
                        cue.Lines.emplace_back(subtitle.rects[i]->ass);
                if (!cue.Lines.empty())
                    cues.push_back(std::move(cue));
                ff.avsubtitle_free(&subtitle);
            }
            ff.av_packet_unref(packet);
        }
    } catch (...) {
        ff.av_packet_free(&packet);
        ff.avformat_close_input(&context);
        throw;
    }
    ff.av_packet_free(&packet);
    ff.avformat_close_input(&context);
    // A read error other than end of file fails the burn only when nothing was read. A track read
    // in part is kept.
    if (result != AVERROR_EOF && result < 0 && cues.empty() && Packets.empty())
        throw TranscodeException(TCustomTranscoder::MediaErrorText(Source->url, result));

    // Stable sorts keep the read order among cues that start at the same millisecond.
    std::stable_sort(Packets.begin(), Packets.end(),
                     [](const TPacket &A, const TPacket &B) { return A.StartMs < B.StartMs; });
    std::stable_sort(cues.begin(), cues.end(),
                     [](const TTextCue &A, const TTextCue &B) { return A.StartMs < B.StartMs; });
    // A cue with an unknown end runs to the next later start. For example, a cue at 1000 followed
    // by one at 4000 ends at 4000, and a last cue at 1000 ends at 6000.
    for (size_t i = 0; i < cues.size(); ++i) {
        TTextCue &cue = cues[i];
        if (cue.EndMs <= cue.StartMs)
            cue.EndMs = i + 1 < cues.size() && cues[i + 1].StartMs > cue.StartMs ? cues[i + 1].StartMs
                                                                                   : cue.StartMs + LastCueMs;
        // libass takes each line with its start and its duration in milliseconds.
        for (const std::string &line : cue.Lines)
            ass_process_chunk(Track, const_cast<char *>(line.data()), static_cast<int>(line.size()), cue.StartMs,
                              cue.EndMs - cue.StartMs);
        // TextSpans keeps one span per cue, which Shows tests for text tracks.
        TextSpans.emplace_back(cue.StartMs, cue.EndMs);
    }
}

std::string TSubtitleBurn::Summary() const
{
    return Text ? Printf("%d text cues", static_cast<int>(TextSpans.size()))
                : Printf("%d picture cues", static_cast<int>(Packets.size()));
}

// The decoder keeps state between packets, so cues must be decoded in packet order. Packet must be
// an element of Packets, because its index is found from its address.
void TSubtitleBurn::DecodePictureCue(const TPacket &Packet)
{
    AVSubtitle subtitle = {};
    int got = 0;
    if (ff.avcodec_decode_subtitle2(Decoder, &subtitle, &got, Packet.Packet) < 0 || !got)
        return;
    // A new picture cue replaces the one showing; one without rectangles clears it.
    Showing = TPictureCue{};
    Showing.StartMs = Packet.StartMs + subtitle.start_display_time;
    const int64_t durationMs = Packet.Packet->duration > 0
                                   ? ff.av_rescale_q(Packet.Packet->duration, Decoder->pkt_timebase, MillisecondBase)
                                   : 0;
    Showing.EndMs = EndOf(subtitle, Packet.StartMs, durationMs);
    // An unknown end follows the same rule as for text cues: the next packet's later start, else
    // LastCueMs after this cue's start.
    if (Showing.EndMs <= Showing.StartMs) {
        const size_t next = static_cast<size_t>(&Packet - Packets.data()) + 1;
        Showing.EndMs = next < Packets.size() && Packets[next].StartMs > Showing.StartMs ? Packets[next].StartMs
                                                                                          : Showing.StartMs + LastCueMs;
    }
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect *rect = subtitle.rects[i];
        // Only bitmap rectangles with a size, pixel indexes and a palette are kept.
        if (rect->type != SUBTITLE_BITMAP || rect->w <= 0 || rect->h <= 0 || !rect->data[0] || !rect->data[1])
            continue;
        TPiece piece;
        piece.X = rect->x, piece.Y = rect->y, piece.Width = rect->w, piece.Height = rect->h;
        // The indexes are copied row by row because each source row can be longer than the
        // rectangle's width.
        piece.Indexes.resize(static_cast<size_t>(rect->w) * rect->h);
        for (int y = 0; y < rect->h; ++y)
            std::memcpy(&piece.Indexes[static_cast<size_t>(y) * rect->w], rect->data[0] + static_cast<ptrdiff_t>(y) * rect->linesize[0],
                        rect->w);
        // At most 256 palette entries are copied. Each is read as alpha in the top byte and
        // 0xRRGGBB below it, as DrawPictures uses it.
        std::memcpy(piece.Palette, rect->data[1], sizeof(uint32_t) * std::clamp(rect->nb_colors, 0, 256));
        Showing.Pieces.push_back(std::move(piece));
    }
    // The canvas the pictures were made for: the stream's own size once the decoder knows it.
    if (Decoder->width > 0 && Decoder->height > 0)
        CanvasWidth = Decoder->width, CanvasHeight = Decoder->height;
    ff.avsubtitle_free(&subtitle);
}

// Spans are half-open: a cue shows from its start up to, but not including, its end. For bitmaps,
// every packet whose start has been reached is decoded, so times must not go back. With packets at
// 1000 and 3000, Shows(2500000) decodes the first and Shows(3200000) decodes the second, which
// replaces it.
bool TSubtitleBurn::Shows(int64_t TimeUs)
{
    const int64_t timeMs = TimeUs / 1000;
    if (Text)
        return std::any_of(TextSpans.begin(), TextSpans.end(),
                           [timeMs](const auto &Span) { return Span.first <= timeMs && timeMs < Span.second; });
    while (NextPacket < Packets.size() && Packets[NextPacket].StartMs <= timeMs)
        DecodePictureCue(Packets[NextPacket++]);
    return !Showing.Pieces.empty() && Showing.StartMs <= timeMs && timeMs < Showing.EndMs;
}

// The time check lives in Shows. DrawPictures draws the picture cue decoded last, whatever the
// time.
void TSubtitleBurn::Draw(AVFrame *Picture, int64_t TimeUs)
{
    if (Text)
        DrawText(Picture, TimeUs / 1000);
    else
        DrawPictures(Picture);
}

void TSubtitleBurn::DrawText(AVFrame *Picture, int64_t TimeMs)
{
    // libass lays out for the picture's size. The size is set on the first draw and again whenever
    // a picture of another size arrives.
    if (Picture->width != RendererWidth || Picture->height != RendererHeight) {
        RendererWidth = Picture->width, RendererHeight = Picture->height;
        ass_set_frame_size(Renderer, RendererWidth, RendererHeight);
        ass_set_storage_size(Renderer, RendererWidth, RendererHeight);
    }
    TPainter painter(Picture);
    // Each image is one colour (0xRRGGBBTT, TT its transparency) through an alpha mask.
    for (const ASS_Image *image = ass_render_frame(Renderer, Track, TimeMs, nullptr); image; image = image->next) {
        // The low byte is transparency, so 0x40 gives opacity 191, and a fully covered mask pixel
        // then blends at 191.
        const unsigned opacity = 255 - (image->color & 0xFF);
        const uint32_t color = image->color >> 8;
        for (int y = 0; y < image->h; ++y)
            for (int x = 0; x < image->w; ++x)
                painter.Blend(image->dst_x + x, image->dst_y + y, color,
                              image->bitmap[static_cast<ptrdiff_t>(y) * image->stride + x] * opacity / 255);
    }
}

// Scales the cue pictures from the canvas they were made for to the frame, and draws nothing while
// the canvas size is unknown. For a 720×576 canvas on 1280×720, a 200×40 piece at (100, 500)
// covers x 177 to 534 and y 625 to 675.
void TSubtitleBurn::DrawPictures(AVFrame *Picture)
{
    if (CanvasWidth <= 0 || CanvasHeight <= 0)
        return;
    TPainter painter(Picture);
    const double scaleX = static_cast<double>(Picture->width) / CanvasWidth;
    const double scaleY = static_cast<double>(Picture->height) / CanvasHeight;
    for (const TPiece &piece : Showing.Pieces) {
        // Nearest source pixel for every output pixel the piece covers once scaled.
        const int left = static_cast<int>(std::floor(piece.X * scaleX));
        const int top = static_cast<int>(std::floor(piece.Y * scaleY));
        const int right = static_cast<int>(std::ceil((piece.X + piece.Width) * scaleX));
        const int bottom = static_cast<int>(std::ceil((piece.Y + piece.Height) * scaleY));
        for (int y = std::max(top, 0); y < std::min(bottom, Picture->height); ++y) {
            // Maps the output pixel's centre back into the piece, clamped so rounding at the edges
            // stays inside it.
            const int sourceY = std::clamp(static_cast<int>((y + 0.5) / scaleY) - piece.Y, 0, piece.Height - 1);
            for (int x = std::max(left, 0); x < std::min(right, Picture->width); ++x) {
                const int sourceX = std::clamp(static_cast<int>((x + 0.5) / scaleX) - piece.X, 0, piece.Width - 1);
                const uint32_t argb = piece.Palette[piece.Indexes[static_cast<size_t>(sourceY) * piece.Width + sourceX]];
                painter.Blend(x, y, argb & 0xFFFFFF, argb >> 24);
            }
        }
    }
}

// ---------------------------------------------------------------- in the run

void TCustomTranscoder::PrepareBurn()
{
    // Without a chosen track, nothing is burnt and Run->Burn stays empty.
    const std::optional<TChosenTrack> track = BurntTrack();
    if (!track)
        return;
    const std::string refusal = "Cannot burn in the subtitles: ";
    int canvasWidth = 0, canvasHeight = 0;
    // Looks at every video stream that is encoded rather than copied. The canvas comes from the
    // first such stream's source, and BurnClockOffset is left at the last one's input offset.
    for (auto &ost : Run->OutputStreams) {
        if (ost->Encoder->codec_type != AVMEDIA_TYPE_VIDEO || ost->StreamCopy)
            continue;
        // Refusing here, before any picture is drawn, stops a run whose encoder format Blend
        // cannot write.
        if (!TSubtitleBurn::CanDrawOn(ost->Encoder->pix_fmt)) {
            const char *name = ff.av_get_pix_fmt_name(ost->Encoder->pix_fmt);
            throw TranscodeException(refusal + "pictures in " + (name ? name : "this pixel format") +
                                     " cannot be drawn on");
        }
        const InputStream &source = *Run->InputStreams[ost->SourceIndex];
        // This canvas is only a start. DecodePictureCue replaces it with the subtitle stream's own
        // size once the decoder reports one.
        if (!canvasWidth) {
            canvasWidth = source.Stream->codecpar->width;
            canvasHeight = source.Stream->codecpar->height;
        }
        // The burnt subtitles are timed in the source's own clock; the picture's time
        // reached the decoder with the input's offset added.
        Run->BurnClockOffset = InputTsOffsets[source.FileIndex];
    }
    // Any failure while reading or opening the track is given the same refusal prefix.
    try {
        Run->Burn = std::make_unique<TSubtitleBurn>(InputFiles[track->File], track->Stream, canvasWidth, canvasHeight);
    } catch (const std::exception &e) {
        throw TranscodeException(refusal + e.what());
    }
    Log(elInfo, Printf("Input stream #%d.%d burnt into the pictures: %s", track->File, track->Stream,
                       Run->Burn->Summary().c_str()));
}

