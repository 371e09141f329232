/*
 * Builds small synthetic media files for tests and reads media files back into summaries. MakeClip
 * turns a ClipSpec into an output context, adds video, audio, subtitle, extra audio, chapter and
 * cover streams in that order, opens the file, writes the header and any cover packet, then
 * interleaves generated frames by always writing the stream whose next timestamp is earliest,
 * flushes the encoders and writes the trailer. Every builder helper returns an empty string on
 * success or an error text that MakeClip passes straight back. One Writer owns all objects of a
 * clip and frees them in its destructor, so any early return releases what was made. The readers
 * each open their own demuxer and report packets, stream facts, one decoded picture or the flash
 * and beep times.
 */
#include "MediaFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>

#include "MediaApi.h"

namespace testing_support {

namespace {

// Encoding state of one generated stream; Done is never read by the code shown.
struct Encoded {
    AVCodecContext *Codec = nullptr;
    AVStream *Stream = nullptr;
    AVFrame *Frame = nullptr;
    // Next timestamp in the encoder's own counting: the frame index for video and the number of
    // samples already sent for audio, which is also the next audio pts because the audio time base
    // is 1/SampleRate.
    int64_t NextPts = 0;
    bool Done = false;
};

// Holds every object one MakeClip call creates; the fields start null so the destructor can free
// whatever part of the setup was reached before a failure.
struct Writer {
    AVFormatContext *Output = nullptr;
    Encoded Video, Audio;
    std::vector<AVStream *> MoreAudio;   // further tracks with the audio's packets
    AVStream *Subtitles = nullptr;
    AVCodecContext *PictureSubtitles = nullptr;   // encoder of picture subtitles (dvdsub)
    // Also the count of subtitles written so far; the main loop stops adding them once it reaches
    // Recipe.Seconds.
    int64_t NextSubtitle = 0;    // seconds
    // Null when no cover is wanted, when encoding it failed, or in Matroska, where AddCover frees
    // it after copying it into extradata; MakeClip writes it only when non-null.
    AVPacket *Cover = nullptr;   // the attached picture, written after the header
    SwsContext *ToVideo = nullptr;
    SwrContext *ToAudio = nullptr;
    AVFrame *Source = nullptr;   // yuv420p picture the pattern is drawn into
    AVPacket *Packet = nullptr;

    // The free functions take the field's address and null it, so nothing is freed twice;
    // avformat_free_context also releases the streams and chapters added to Output.
    ~Writer()
    {
        ff.avcodec_free_context(&Video.Codec);
        ff.avcodec_free_context(&Audio.Codec);
        ff.avcodec_free_context(&PictureSubtitles);
        ff.av_frame_free(&Video.Frame);
        ff.av_frame_free(&Audio.Frame);
        ff.av_frame_free(&Source);
        ff.av_packet_free(&Packet);
        ff.av_packet_free(&Cover);
        ff.sws_freeContext(ToVideo);
        ff.swr_free(&ToAudio);
        if (Output) {
            // The file is closed only when the muxer uses one (no AVFMT_NOFILE) and avio_open got
            // as far as setting pb.
            if (Output->pb && !(Output->oformat->flags & AVFMT_NOFILE))
                ff.avio_closep(&Output->pb);
            ff.avformat_free_context(Output);
        }
    }
};

// Appends the library's message for a negative code, so ErrorText("header", r) reads "header: "
// followed by that message.
std::string ErrorText(const std::string &What, int Code)
{
    char text[128] = "";
    ff.av_strerror(Code, text, sizeof text);
    return What + ": " + text;
}

// Opens the video encoder first and makes the stream from it afterwards, so the stream's codec
// parameters include whatever headers the open encoder produced.
std::string AddVideo(Writer &W, const ClipSpec &Recipe)
{
    const AVCodec *codec = ff.avcodec_find_encoder_by_name(Recipe.VideoCodec.c_str());
    if (!codec)
        return "no encoder " + Recipe.VideoCodec;
    AVCodecContext *c = W.Video.Codec = ff.avcodec_alloc_context3(codec);
    c->width = Recipe.Width;
    c->height = Recipe.Height;
    // Irregular clips count in milliseconds so a frame's pts can be its ms time; otherwise the
    // time base is the inverse frame rate, so RateNum 25 and RateDen 1 give 1/25 and frame 10 has
    // pts 10, that is 0.4 s.
    c->time_base = Recipe.IrregularFrameTimes ? AVRational{1, 1000} : AVRational{Recipe.RateDen, Recipe.RateNum};
    c->framerate = AVRational{Recipe.RateNum, Recipe.RateDen};
    // Starts from the encoder's first listed format but takes yuv420p whenever it is listed, since
    // that is the layout the pattern is drawn in and then needs no conversion.
    c->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    for (const AVPixelFormat *f = codec->pix_fmts; f && *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_YUV420P)
            c->pix_fmt = *f;
    // A named PixelFormat overrides both choices; an unknown name is reported as an error.
    if (!Recipe.PixelFormat.empty() && (c->pix_fmt = ff.av_get_pix_fmt(Recipe.PixelFormat.c_str())) == AV_PIX_FMT_NONE)
        return "no pixel format " + Recipe.PixelFormat;
    c->gop_size = Recipe.GopSize;
    if (Recipe.BFrames >= 0)
        c->max_b_frames = Recipe.BFrames;
    c->thread_count = 1;   // the same bytes on every run
    if (Recipe.VideoBitRate)
        c->bit_rate = Recipe.VideoBitRate;
    // Containers with global headers need the codec setup in extradata instead of inside the
    // packets.
    if (W.Output->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int r = ff.avcodec_open2(c, codec, nullptr); r < 0)
        return ErrorText("open " + Recipe.VideoCodec, r);
    W.Video.Stream = ff.avformat_new_stream(W.Output, nullptr);
    ff.avcodec_parameters_from_context(W.Video.Stream->codecpar, c);
    // The muxer may replace this time base in avformat_write_header, which is why Drain rescales
    // every packet.
    W.Video.Stream->time_base = c->time_base;
    W.Video.Stream->avg_frame_rate = c->framerate;
    // A 3x3 display matrix of int32 holds the rotation, stored as the negated RotationDegrees;
    // InspectMedia reads it back into StreamFacts::Rotation.
    if (Recipe.RotationDegrees) {
        uint8_t *matrix = ff.av_stream_new_side_data(W.Video.Stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
        if (!matrix)
            return "no display matrix";
        // The libraries' setter takes the clockwise angle.
        ff.av_display_rotation_set(reinterpret_cast<int32_t *>(matrix), -Recipe.RotationDegrees);
    }
    // Source is always yuv420p at full size because DrawPicture and DrawFlashPicture write that
    // layout; ToVideo exists only when the encoder wants another format, and WriteVideoFrame then
    // converts Source into Video.Frame.
    W.Video.Frame = ff.av_frame_alloc();
    W.Source = ff.av_frame_alloc();
    W.Source->format = AV_PIX_FMT_YUV420P;
    W.Source->width = Recipe.Width;
    W.Source->height = Recipe.Height;
    ff.av_frame_get_buffer(W.Source, 0);
    if (c->pix_fmt != AV_PIX_FMT_YUV420P)
        W.ToVideo = ff.sws_getContext(Recipe.Width, Recipe.Height, AV_PIX_FMT_YUV420P, Recipe.Width, Recipe.Height, c->pix_fmt,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
    return "";
}

// Mirrors AddVideo for audio: open the encoder, then make the stream from it; the tone is produced
// as interleaved s16 and ToAudio converts only the sample format.
std::string AddAudio(Writer &W, const ClipSpec &Recipe)
{
    const AVCodec *codec = ff.avcodec_find_encoder_by_name(Recipe.AudioCodec.c_str());
    if (!codec)
        return "no encoder " + Recipe.AudioCodec;
    AVCodecContext *c = W.Audio.Codec = ff.avcodec_alloc_context3(codec);
    // The encoder's first listed sample format, or s16 when it lists none.
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->sample_rate = Recipe.SampleRate;
    ff.av_channel_layout_default(&c->ch_layout, Recipe.Channels);
    // Counting in samples: at 44100 Hz the frame starting at sample 44100 has pts 44100, which is
    // 1 s.
    c->time_base = AVRational{1, Recipe.SampleRate};
    if (Recipe.AudioBitRate)
        c->bit_rate = Recipe.AudioBitRate;
    if (W.Output->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int r = ff.avcodec_open2(c, codec, nullptr); r < 0)
        return ErrorText("open " + Recipe.AudioCodec, r);
    W.Audio.Stream = ff.avformat_new_stream(W.Output, nullptr);
    ff.avcodec_parameters_from_context(W.Audio.Stream->codecpar, c);
    W.Audio.Stream->time_base = c->time_base;
    W.Audio.Frame = ff.av_frame_alloc();
    // Output settings come first, then input; layout and rate are the same on both sides, so only
    // the sample format changes.
    if (ff.swr_alloc_set_opts2(&W.ToAudio, &c->ch_layout, c->sample_fmt, c->sample_rate, &c->ch_layout,
                               AV_SAMPLE_FMT_S16, c->sample_rate, 0, nullptr) < 0 ||
        ff.swr_init(W.ToAudio) < 0)
        return "no audio converter";
    return "";
}

// One still picture encoded as Codec ("mjpeg" or "png").
std::string EncodeStill(const std::string &Codec, int Width, int Height, AVCodecContext *&Context, AVPacket *Packet)
{
    // Needs an encoder with a pixel format list; Context is set before opening so the caller frees
    // it on success and on error alike.
    const AVCodec *codec = ff.avcodec_find_encoder_by_name(Codec.c_str());
    if (!codec || !codec->pix_fmts)
        return "no encoder " + Codec;
    Context = ff.avcodec_alloc_context3(codec);
    Context->width = Width;
    Context->height = Height;
    Context->pix_fmt = codec->pix_fmts[0];
    Context->time_base = AVRational{1, 25};
    if (int r = ff.avcodec_open2(Context, codec, nullptr); r < 0)
        return ErrorText("open " + Codec, r);
    AVFrame *picture = ff.av_frame_alloc();
    picture->format = Context->pix_fmt;
    picture->width = Width;
    picture->height = Height;
    ff.av_frame_get_buffer(picture, 0);
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(Context->pix_fmt);
    for (int p = 0; p < 4 && picture->data[p]; ++p) {
        // Plane 0 and RGB planes have full height; subsampled chroma planes round the height up,
        // since negating, shifting and negating again is a ceiling shift: Height 96 with
        // log2_chroma_h 1 gives 48, Height 97 gives 49.
        int rows = p == 0 || (descriptor->flags & AV_PIX_FMT_FLAG_RGB) ? Height : -((-Height) >> descriptor->log2_chroma_h);
        // Writes the whole linesize, padding bytes included: a gradient in the first plane and a
        // constant per later plane.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < picture->linesize[p]; ++x)
                picture->data[p][y * picture->linesize[p] + x] = static_cast<uint8_t>(p == 0 ? 40 + (x + y) % 180 : 90 + 3 * p);
    }
    picture->pts = 0;
    int r = ff.avcodec_send_frame(Context, picture);
    ff.av_frame_free(&picture);
    // Sending a null frame after the picture ends the stream, so an encoder that buffers input
    // still hands out its packet; only the first packet is received.
    if (r < 0 || (r = ff.avcodec_send_frame(Context, nullptr)) < 0 || (r = ff.avcodec_receive_packet(Context, Packet)) < 0)
        return ErrorText("encode " + Codec, r);
    return "";
}

// Album art: a video stream marked as an attached picture whose one packet is the image;
// Matroska keeps it as a file attachment instead, which its demuxer shows the same way.
std::string AddCover(Writer &W, const ClipSpec &Recipe)
{
    // The still is 96x96; the codec context is freed at the end whatever happened, while W.Cover
    // stays allocated on error and is released by the Writer.
    AVCodecContext *context = nullptr;
    W.Cover = ff.av_packet_alloc();
    std::string error = EncodeStill(Recipe.CoverCodec, 96, 96, context, W.Cover);
    if (error.empty()) {
        AVStream *stream = ff.avformat_new_stream(W.Output, nullptr);
        ff.avcodec_parameters_from_context(stream->codecpar, context);
        // Matroska branch: the image goes into zero-padded extradata with filename and mimetype
        // tags describing the attachment, and the packet is freed so MakeClip writes nothing after
        // the header.
        if (std::strcmp(W.Output->oformat->name, "matroska") == 0) {
            stream->codecpar->codec_type = AVMEDIA_TYPE_ATTACHMENT;
            stream->codecpar->extradata = static_cast<uint8_t *>(ff.av_mallocz(W.Cover->size + AV_INPUT_BUFFER_PADDING_SIZE));
            std::memcpy(stream->codecpar->extradata, W.Cover->data, W.Cover->size);
            stream->codecpar->extradata_size = W.Cover->size;
            bool png = Recipe.CoverCodec == "png";
            ff.av_dict_set(&stream->metadata, "filename", png ? "cover.png" : "cover.jpg", 0);
            ff.av_dict_set(&stream->metadata, "mimetype", png ? "image/png" : "image/jpeg", 0);
            ff.av_packet_free(&W.Cover);
        } else {
            // Other containers: the packet gets the stream index, the key flag and no timestamps,
            // and MakeClip writes it right after the header.
            stream->disposition = AV_DISPOSITION_ATTACHED_PIC;
            W.Cover->stream_index = stream->index;
            W.Cover->flags |= AV_PKT_FLAG_KEY;
            W.Cover->pts = W.Cover->dts = AV_NOPTS_VALUE;
        }
    }
    ff.avcodec_free_context(&context);
    return error;
}

std::string AddSubtitles(Writer &W, const ClipSpec &Recipe)
{
    // Looks the codec up by its decoder name, so subtitle formats without a usable encoder can
    // still be named; any non-subtitle codec is rejected.
    const AVCodec *codec = ff.avcodec_find_decoder_by_name(Recipe.SubtitleCodec.c_str());
    if (!codec || codec->type != AVMEDIA_TYPE_SUBTITLE)
        return "no subtitle codec " + Recipe.SubtitleCodec;
    W.Subtitles = ff.avformat_new_stream(W.Output, nullptr);
    W.Subtitles->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
    W.Subtitles->codecpar->codec_id = codec->id;
    // Millisecond base, the unit WriteSubtitle computes its times in.
    W.Subtitles->time_base = AVRational{1, 1000};
    const AVCodecDescriptor *descriptor = ff.avcodec_descriptor_get(codec->id);
    // Text codecs are done here: WriteSubtitle writes their packets as raw text. Only picture
    // codecs go on to get an encoder in PictureSubtitles.
    if (!descriptor || !(descriptor->props & AV_CODEC_PROP_BITMAP_SUB))
        return "";
    const AVCodec *encoder = ff.avcodec_find_encoder(codec->id);
    if (!encoder)
        return "no encoder for " + Recipe.SubtitleCodec;
    AVCodecContext *c = W.PictureSubtitles = ff.avcodec_alloc_context3(encoder);
    c->width = Recipe.Width;
    c->height = Recipe.Height;
    c->time_base = AVRational{1, 1000};
    if (int r = ff.avcodec_open2(c, encoder, nullptr); r < 0)
        return ErrorText("open " + Recipe.SubtitleCodec, r);
    // Copies the opened encoder's parameters over the bare ones set above, carrying the extradata
    // it made.
    ff.avcodec_parameters_from_context(W.Subtitles->codecpar, c);
    return "";
}

// A picture subtitle: a small bar of two colours, encoded.
std::string EncodePictureSubtitle(Writer &W, std::string &Payload)
{
    // Pixels are palette indices; rows alternate between index 1 and index 2, so row 0 uses 1 and
    // row 1 uses 2.
    constexpr int Width = 32, Height = 8;
    uint8_t indices[Width * Height];
    for (int i = 0; i < Width * Height; ++i)
        indices[i] = static_cast<uint8_t>(1 + (i / Width) % 2);
    uint32_t palette[4] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFF808080};
    AVSubtitleRect rect = {};
    rect.x = 8;
    rect.y = 8;
    rect.w = Width;
    rect.h = Height;
    rect.nb_colors = 4;
    rect.type = SUBTITLE_BITMAP;
    rect.data[0] = indices;
    rect.linesize[0] = Width;
    rect.data[1] = reinterpret_cast<uint8_t *>(palette);
    rect.linesize[1] = sizeof palette;
    AVSubtitleRect *rects[] = {&rect};
    AVSubtitle subtitle = {};
    // Shown for 500 ms, matching the text packets' duration; pts counts AV_TIME_BASE units, so
    // subtitle 3 has pts 3000000.
    subtitle.end_display_time = 500;
    subtitle.num_rects = 1;
    subtitle.rects = rects;
    subtitle.pts = W.NextSubtitle * AV_TIME_BASE;
    // A 64 KiB output buffer; the return value is the byte count, zero or less means failure, and
    // only that many bytes replace the text payload.
    std::string buffer(65536, '\0');
    int size = ff.avcodec_encode_subtitle(W.PictureSubtitles, reinterpret_cast<uint8_t *>(buffer.data()),
                                          static_cast<int>(buffer.size()), &subtitle);
    if (size <= 0)
        return "subtitle picture not encoded";
    Payload = buffer.substr(0, size);
    return "";
}

// Empty fields leave the tag unset, which InspectMedia's Tag reads back as an empty string.
void SetTags(AVStream *Stream, const TrackTags &Tags)
{
    if (!Tags.Language.empty())
        ff.av_dict_set(&Stream->metadata, "language", Tags.Language.c_str(), 0);
    if (!Tags.Title.empty())
        ff.av_dict_set(&Stream->metadata, "title", Tags.Title.c_str(), 0);
}

// The further audio tracks share the first one's parameters; every track gets its tags.
std::string AddTrackTags(Writer &W, const ClipSpec &Recipe)
{
    // Needs the streams made by AddAudio and AddSubtitles, so it runs after them. Track 0's tags
    // go on the encoded audio stream; each later entry becomes a new stream with a copy of its
    // codec parameters and no encoder of its own, and Drain fills it with clones of the audio
    // packets.
    if (W.Subtitles)
        SetTags(W.Subtitles, Recipe.SubtitleTags);
    if (!W.Audio.Stream || Recipe.AudioTracks.empty())
        return "";
    SetTags(W.Audio.Stream, Recipe.AudioTracks[0]);
    for (size_t i = 1; i < Recipe.AudioTracks.size(); ++i) {
        AVStream *track = ff.avformat_new_stream(W.Output, nullptr);
        if (!track || ff.avcodec_parameters_copy(track->codecpar, W.Audio.Stream->codecpar) < 0)
            return "no audio track";
        track->time_base = W.Audio.Stream->time_base;
        SetTags(track, Recipe.AudioTracks[i]);
        W.MoreAudio.push_back(track);
    }
    return "";
}

std::string AddChapters(Writer &W, const ClipSpec &Recipe)
{
    // Equal chapter lengths in ms, rounded: Seconds 10 and Chapters 3 give 3333, so the chapters
    // span 0 to 3333, 3333 to 6666 and 6666 to 9999. With zero chapters the loop does not run.
    const int64_t length = Recipe.Chapters > 0 ? std::llround(Recipe.Seconds * 1000 / Recipe.Chapters) : 0;
    for (int i = 0; i < Recipe.Chapters; ++i) {
        auto *chapter = static_cast<AVChapter *>(ff.av_mallocz(sizeof(AVChapter)));
        // The context's chapter array grows by one pointer per chapter, and nb_chapters counts the
        // filled entries.
        auto *grown = static_cast<AVChapter **>(
            ff.av_realloc(W.Output->chapters, (W.Output->nb_chapters + 1) * sizeof(AVChapter *)));
        if (!chapter || !grown) {
            ff.av_free(chapter);
            return "no chapter";
        }
        W.Output->chapters = grown;
        W.Output->chapters[W.Output->nb_chapters++] = chapter;
        chapter->id = i + 1;
        chapter->time_base = AVRational{1, 1000};
        chapter->start = i * length;
        chapter->end = (i + 1) * length;
        ff.av_dict_set(&chapter->metadata, "title", ("Chapter " + std::to_string(i + 1)).c_str(), 0);
    }
    return "";
}

// One line of text a second, shown for half a second.
std::string WriteSubtitle(Writer &W)
{
    // Text packets carry "Line N", where N is the second the line appears at.
    std::string text = "Line " + std::to_string(W.NextSubtitle);
    bool sized = W.Subtitles->codecpar->codec_id == AV_CODEC_ID_MOV_TEXT;   // 16-bit length first
    std::string payload = sized ? std::string{char(text.size() >> 8), char(text.size() & 0xFF)} + text : text;
    // Picture codecs replace the text payload with the encoded bitmap.
    if (W.PictureSubtitles)
        if (std::string error = EncodePictureSubtitle(W, payload); !error.empty())
            return error;
    if (int r = ff.av_new_packet(W.Packet, static_cast<int>(payload.size())); r < 0)
        return ErrorText("subtitle packet", r);
    std::memcpy(W.Packet->data, payload.data(), payload.size());
    W.Packet->stream_index = W.Subtitles->index;
    // Milliseconds are rescaled because the muxer may have changed the stream's time base when
    // writing the header.
    W.Packet->pts = W.Packet->dts = ff.av_rescale_q(W.NextSubtitle * 1000, AVRational{1, 1000}, W.Subtitles->time_base);
    W.Packet->duration = ff.av_rescale_q(500, AVRational{1, 1000}, W.Subtitles->time_base);
    W.Packet->flags |= AV_PKT_FLAG_KEY;
    ++W.NextSubtitle;
    // The interleaving writer takes over the packet's data and leaves W.Packet blank, so the next
    // call can reuse it.
    int r = ff.av_interleaved_write_frame(W.Output, W.Packet);
    return r < 0 ? ErrorText("write subtitle", r) : "";
}

// Sends one frame, or null to flush, then writes every packet the encoder has ready. EAGAIN (more
// input needed) and EOF (flush finished) end the loop as success; any other code is an error.
std::string Drain(Writer &W, Encoded &E, AVFrame *Frame)
{
    int r = ff.avcodec_send_frame(E.Codec, Frame);
    if (r < 0)
        return ErrorText("encode", r);
    while ((r = ff.avcodec_receive_packet(E.Codec, W.Packet)) >= 0) {
        // Converts from the codec's time base to the stream's, since the muxer may have changed
        // the stream's time base in the header.
        ff.av_packet_rescale_ts(W.Packet, E.Codec->time_base, E.Stream->time_base);
        // Audio packets are cloned to each extra track before the original is written, so all
        // audio tracks carry the same data.
        if (&E == &W.Audio)
            for (AVStream *track : W.MoreAudio) {
                AVPacket *copy = ff.av_packet_clone(W.Packet);
                if (!copy)
                    return "no packet copy";
                copy->stream_index = track->index;
                int w = ff.av_interleaved_write_frame(W.Output, copy);
                ff.av_packet_free(&copy);
                if (w < 0)
                    return ErrorText("write", w);
            }
        W.Packet->stream_index = E.Stream->index;
        if (int w = ff.av_interleaved_write_frame(W.Output, W.Packet); w < 0)
            return ErrorText("write", w);
    }
    return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? "" : ErrorText("receive", r);
}

// Moving diagonal bands and a square that travels across the picture.
void DrawPicture(AVFrame *P, int64_t Index)
{
    // Index is the frame number; the square moves 3 pixels per frame and the bands 4 per frame.
    int t = static_cast<int>(Index);
    for (int y = 0; y < P->height; ++y)
        for (int x = 0; x < P->width; ++x) {
            // The double modulo keeps the position non-negative when x is behind the square: width
            // 320, x 10, t 5 gives (10 - 15) % 320 = -5, then 315, which is not under 24. The
            // square covers 24 rows just below a third of the height.
            bool square = ((x - t * 3) % P->width + P->width) % P->width < 24 && y > P->height / 3 && y < P->height / 3 + 24;
            // Luma stays in 16 to 215 for the bands and 235 for the square.
            P->data[0][y * P->linesize[0] + x] = square ? 235 : static_cast<uint8_t>(16 + ((x + y + t * 4) % 200));
        }
    for (int y = 0; y < P->height / 2; ++y)
        for (int x = 0; x < P->width / 2; ++x) {
            // Chroma planes have half width and half height; the values swing between 68 and 188.
            P->data[1][y * P->linesize[1] + x] = static_cast<uint8_t>(128 + 60 * std::sin((x + t) * 0.1));
            P->data[2][y * P->linesize[2] + x] = static_cast<uint8_t>(128 + 60 * std::cos((y + t) * 0.1));
        }
}

// Milliseconds: every odd picture comes half a frame late.
int64_t IrregularFrameTime(const ClipSpec &Recipe, int64_t Index)
{
    // Frame length in whole milliseconds, truncated: 25/1 gives 40, so frames fall at 0, 60, 80,
    // 140, and 30000/1001 gives 33. Times keep rising because a late frame is only half a frame
    // late.
    const int64_t frame = 1000LL * Recipe.RateDen / Recipe.RateNum;
    return Index * frame + (Index % 2 ? frame / 2 : 0);
}

// A tenth of a second from Start on.
bool InFlash(const ClipSpec &Recipe, double Seconds)
{
    // The 1e-9 slack settles boundary times that float round-off would make uncertain: with
    // FlashSeconds 2.0 at 25 fps, frames at 2.00, 2.04 and 2.08 are inside and 2.12 is not.
    return Seconds >= Recipe.FlashSeconds - 1e-9 && Seconds < Recipe.FlashSeconds + 0.1 - 1e-9;
}

void DrawFlashPicture(AVFrame *P, bool White)
{
    // A whole frame of white luma 235 or black luma 16, with neutral chroma 128, so a reader can
    // tell them apart by brightness alone.
    for (int y = 0; y < P->height; ++y)
        std::memset(P->data[0] + y * P->linesize[0], White ? 235 : 16, P->width);
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < P->height / 2; ++y)
            std::memset(P->data[plane] + y * P->linesize[plane], 128, P->width / 2);
}

std::string WriteVideoFrame(Writer &W, const ClipSpec &Recipe)
{
    Encoded &e = W.Video;
    // The encoder may still hold a reference to Source from the last send; making it writable
    // gives fresh buffers rather than changing a picture already queued.
    if (ff.av_frame_make_writable(W.Source) < 0)
        return "picture not writable";
    if (Recipe.FlashAndBeep)
        DrawFlashPicture(W.Source, InFlash(Recipe, static_cast<double>(e.NextPts) * Recipe.RateDen / Recipe.RateNum));
    else
        DrawPicture(W.Source, e.NextPts);
    AVFrame *frame = W.Source;
    if (W.ToVideo) {
        // Unref and new buffers on every frame for the same reason as make_writable above: the
        // previous converted frame may still be held by the encoder.
        ff.av_frame_unref(e.Frame);
        e.Frame->format = e.Codec->pix_fmt;
        e.Frame->width = Recipe.Width;
        e.Frame->height = Recipe.Height;
        ff.av_frame_get_buffer(e.Frame, 0);
        ff.sws_scale(W.ToVideo, W.Source->data, W.Source->linesize, 0, Recipe.Height, e.Frame->data, e.Frame->linesize);
        frame = e.Frame;
    }
    // The pts is the frame index, or its irregular millisecond time when the codec counts in ms.
    frame->pts = Recipe.IrregularFrameTimes ? IrregularFrameTime(Recipe, e.NextPts) : e.NextPts;
    ++e.NextPts;
    return Drain(W, e, frame);
}

std::string WriteAudioFrame(Writer &W, const ClipSpec &Recipe)
{
    Encoded &e = W.Audio;
    // Encoders with a fixed frame size get exactly that many samples; those reporting 0 or 1 get
    // 1024.
    int samples = e.Codec->frame_size > 1 ? e.Codec->frame_size : 1024;
    std::vector<int16_t> tone(samples * Recipe.Channels);
    // Flash clips get a 1 kHz tone at 16000/32768, about half scale, inside the flash and silence
    // outside. Other clips play 440 + 110c Hz on channel c at 8000/32768, just under the quarter
    // scale that MeasureFlashAndBeep treats as a beep.
    for (int i = 0; i < samples; ++i) {
        double t = static_cast<double>(e.NextPts + i) / Recipe.SampleRate;
        for (int c = 0; c < Recipe.Channels; ++c)
            tone[i * Recipe.Channels + c] =
                Recipe.FlashAndBeep ? static_cast<int16_t>(InFlash(Recipe, t) ? 16000 * std::sin(2 * M_PI * 1000 * t) : 0)
                                    : static_cast<int16_t>(8000 * std::sin(2 * M_PI * (440 + 110 * c) * t));
    }
    ff.av_frame_unref(e.Frame);
    // Every frame is full, so the last one can run past Seconds: 1 s at 44100 Hz with 1024 samples
    // per frame reaches 44032 after 43 frames, so a 44th frame follows and ends at 45056.
    e.Frame->nb_samples = samples;
    e.Frame->format = e.Codec->sample_fmt;
    e.Frame->sample_rate = e.Codec->sample_rate;
    ff.av_channel_layout_copy(&e.Frame->ch_layout, &e.Codec->ch_layout);
    if (ff.av_frame_get_buffer(e.Frame, 0) < 0)
        return "no audio frame";
    const uint8_t *in = reinterpret_cast<const uint8_t *>(tone.data());
    // The rate is unchanged, so the converter returns as many samples as it was given; the
    // interleaved s16 buffer is passed as a single plane.
    ff.swr_convert(W.ToAudio, e.Frame->data, samples, &in, samples);
    e.Frame->pts = e.NextPts;
    e.NextPts += samples;
    return Drain(W, e, e.Frame);
}

} // namespace

// Streams must all exist before avformat_write_header; the cover is added last, so its stream
// comes after the media streams. An empty Container lets the library pick a muxer from Path's
// extension.
std::string MakeClip(const std::string &Path, const ClipSpec &Recipe)
{
    Writer w;
    const char *container = Recipe.Container.empty() ? nullptr : Recipe.Container.c_str();
    if (int r = ff.avformat_alloc_output_context2(&w.Output, nullptr, container, Path.c_str()); r < 0 || !w.Output)
        return ErrorText("no muxer for " + Path, r);
    w.Packet = ff.av_packet_alloc();
    if (!Recipe.Title.empty())
        ff.av_dict_set(&w.Output->metadata, "title", Recipe.Title.c_str(), 0);
    if (!Recipe.Artist.empty())
        ff.av_dict_set(&w.Output->metadata, "artist", Recipe.Artist.c_str(), 0);
    if (!Recipe.VideoCodec.empty())
        if (std::string error = AddVideo(w, Recipe); !error.empty())
            return error;
    if (!Recipe.AudioCodec.empty())
        if (std::string error = AddAudio(w, Recipe); !error.empty())
            return error;
    if (!Recipe.SubtitleCodec.empty())
        if (std::string error = AddSubtitles(w, Recipe); !error.empty())
            return error;
    if (std::string error = AddTrackTags(w, Recipe); !error.empty())
        return error;
    if (std::string error = AddChapters(w, Recipe); !error.empty())
        return error;
    if (!Recipe.CoverCodec.empty())
        if (std::string error = AddCover(w, Recipe); !error.empty())
            return error;
    // Shifts every written timestamp by TimestampOffset seconds, counted in AV_TIME_BASE units, so
    // 1.5 becomes 1500000.
    w.Output->output_ts_offset = std::llround(Recipe.TimestampOffset * AV_TIME_BASE);
    if (int r = ff.avio_open(&w.Output->pb, Path.c_str(), AVIO_FLAG_WRITE); r < 0)
        return ErrorText("cannot create " + Path, r);
    if (int r = ff.avformat_write_header(w.Output, nullptr); r < 0)
        return ErrorText("header", r);
    if (w.Cover)
        if (int r = ff.av_interleaved_write_frame(w.Output, w.Cover); r < 0)
            return ErrorText("write cover", r);

    // Counts come from the rounded length: 2 s at 30000/1001 is 59.94, so 60 frames; at 44100 Hz,
    // 88200 samples.
    int64_t frames = w.Video.Codec ? std::llround(Recipe.Seconds * Recipe.RateNum / Recipe.RateDen) : 0;
    int64_t samples = w.Audio.Codec ? std::llround(Recipe.Seconds * Recipe.SampleRate) : 0;
    // Each pass writes the stream whose next time is earliest. A finished stream gets 1e100 so it
    // is never picked, a subtitle must be strictly earlier than both others, and a tie between
    // video and audio goes to video. Subtitles fall on whole seconds below Seconds, so 2.5 s gives
    // lines at 0, 1 and 2.
    for (;;) {
        bool videoLeft = w.Video.Codec && w.Video.NextPts < frames;
        bool audioLeft = w.Audio.Codec && w.Audio.NextPts < samples;
        bool subtitleLeft = w.Subtitles && w.NextSubtitle < Recipe.Seconds;
        if (!videoLeft && !audioLeft && !subtitleLeft)
            break;
        double videoTime = videoLeft ? static_cast<double>(w.Video.NextPts) * Recipe.RateDen / Recipe.RateNum : 1e100;
        double audioTime = audioLeft ? static_cast<double>(w.Audio.NextPts) / Recipe.SampleRate : 1e100;
        double subtitleTime = subtitleLeft ? static_cast<double>(w.NextSubtitle) : 1e100;
        std::string error = subtitleTime < std::min(videoTime, audioTime) ? WriteSubtitle(w)
                            : videoTime <= audioTime                     ? WriteVideoFrame(w, Recipe)
                                                                         : WriteAudioFrame(w, Recipe);
        if (!error.empty())
            return error;
    }
    // Flushes video then audio so their buffered packets reach the file before the trailer;
    // subtitles have no encoder to flush.
    for (Encoded *e : {&w.Video, &w.Audio})
        if (e->Codec)
            if (std::string error = Drain(w, *e, nullptr); !error.empty())
                return error;
    if (int r = ff.av_write_trailer(w.Output); r < 0)
        return ErrorText("trailer", r);
    return "";
}

// Fields not set here keep their ClipSpec defaults.
ClipSpec Mpeg4Mp3Clip()
{
    ClipSpec recipe;
    recipe.Container = "avi";
    recipe.VideoCodec = "mpeg4";
    recipe.AudioCodec = "libmp3lame";
    return recipe;
}

// Keeps the video codec of the AVI preset and switches to Matroska with aac audio; the second
// tagged track is a copy of the first, and the subrip subtitles carry their own tags.
ClipSpec TwoVoicesClip()
{
    ClipSpec recipe = Mpeg4Mp3Clip();
    recipe.Container = "matroska";
    recipe.AudioCodec = "aac";
    recipe.SubtitleCodec = "subrip";
    recipe.AudioTracks = {{"eng", "English"}, {"deu", "Deutsch"}};
    recipe.SubtitleTags = {"fra", "Sous-titres"};
    return recipe;
}

ClipSpec Mpeg4AacClip()
{
    ClipSpec recipe;
    recipe.Container = "mp4";
    recipe.VideoCodec = "mpeg4";
    recipe.AudioCodec = "aac";
    return recipe;
}

// MPEG program stream with a fixed video bit rate.
ClipSpec Mpeg2Mp2Clip()
{
    ClipSpec recipe;
    recipe.Container = "mpeg";
    recipe.VideoCodec = "mpeg2video";
    recipe.AudioCodec = "mp2";
    recipe.VideoBitRate = 800000;
    return recipe;
}

// Audio only, raw 16-bit PCM in WAV, so audio frames get the 1024-sample size.
ClipSpec ToneOnlyClip()
{
    ClipSpec recipe;
    recipe.Container = "wav";
    recipe.AudioCodec = "pcm_s16le";
    return recipe;
}

ClipSpec MonoNarrowToneClip()
{
    ClipSpec recipe = ToneOnlyClip();
    recipe.SampleRate = 8000;
    recipe.Channels = 1;
    return recipe;
}

// The pointers point into Streams, keep the file's stream order and stay valid only while this
// MediaFacts lives and Streams is not changed.
std::vector<const StreamFacts *> MediaFacts::All(const std::string &Kind) const
{
    std::vector<const StreamFacts *> found;
    for (const StreamFacts &stream : Streams)
        if (stream.Kind == Kind)
            found.push_back(&stream);
    return found;
}

// The first stream of that kind in file order, or null when none matches.
const StreamFacts *MediaFacts::Find(const std::string &Kind) const
{
    for (const StreamFacts &stream : Streams)
        if (stream.Kind == Kind)
            return &stream;
    return nullptr;
}

namespace {

std::string Tag(const AVDictionary *Tags, const char *Key)
{
    // With flags 0 the key is matched without regard to case; a missing key gives an empty string.
    const AVDictionaryEntry *entry = ff.av_dict_get(Tags, Key, nullptr, 0);
    return entry ? entry->value : "";
}

} // namespace

std::vector<PacketFacts> ReadPackets(const std::string &Path)
{
    // An unopenable file gives an empty list.
    std::vector<PacketFacts> packets;
    AVFormatContext *input = nullptr;
    if (ff.avformat_open_input(&input, Path.c_str(), nullptr, nullptr) < 0)
        return packets;
    // Each stream's first timestamp is that of its first packet, not its smallest, so reordered
    // frames can get negative relative times.
    std::vector<int64_t> first(input->nb_streams, AV_NOPTS_VALUE);
    AVPacket *packet = ff.av_packet_alloc();
    while (ff.av_read_frame(input, packet) >= 0) {
        const unsigned i = packet->stream_index;
        const AVRational base = input->streams[i]->time_base;
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (first[i] == AV_NOPTS_VALUE)
            first[i] = pts;
        // Relative times in ms: with time base 1/90000 and a first pts of 126000, a packet with
        // pts 135000 gets 100. The dts is measured from that same first pts, and a missing time
        // stays AV_NOPTS_VALUE.
        auto ms = [&](int64_t Time) {
            return Time == AV_NOPTS_VALUE ? Time : ff.av_rescale_q(Time - first[i], base, AVRational{1, 1000});
        };
        // The absolute pts in ms, with no first-packet offset: the packet above gives 1500.
        const int64_t time = pts == AV_NOPTS_VALUE ? pts : ff.av_rescale_q(pts, base, AVRational{1, 1000});
        packets.push_back({static_cast<int>(i), ms(pts), ms(packet->dts), time, (packet->flags & AV_PKT_FLAG_KEY) != 0,
                           std::string(reinterpret_cast<const char *>(packet->data), packet->size)});
        ff.av_packet_unref(packet);
    }
    ff.av_packet_free(&packet);
    ff.avformat_close_input(&input);
    return packets;
}

// Fills Error and leaves Opened false when opening or probing fails. Otherwise it records the
// container, chapter and stream facts, opens a decoder for each audio and video stream, then reads
// every packet once to count, time and decode them. Durations and start times are in seconds.
MediaFacts InspectMedia(const std::string &Path)
{
    MediaFacts facts;
    AVFormatContext *input = nullptr;
    if (int r = ff.avformat_open_input(&input, Path.c_str(), nullptr, nullptr); r < 0) {
        facts.Error = ErrorText("open", r);
        return facts;
    }
    if (int r = ff.avformat_find_stream_info(input, nullptr); r < 0) {
        facts.Error = ErrorText("stream info", r);
        ff.avformat_close_input(&input);
        return facts;
    }
    facts.Opened = true;
    facts.Format = input->iformat->name;
    // The container duration comes in AV_TIME_BASE units (microseconds); a missing one is reported
    // as 0.
    facts.Duration = input->duration != AV_NOPTS_VALUE ? input->duration / 1e6 : 0;
    facts.Title = Tag(input->metadata, "title");
    facts.Artist = Tag(input->metadata, "artist");
    for (unsigned i = 0; i < input->nb_chapters; ++i) {
        const AVChapter *chapter = input->chapters[i];
        facts.Chapters.push_back({Tag(chapter->metadata, "title"), chapter->start * av_q2d(chapter->time_base),
                                  chapter->end * av_q2d(chapter->time_base)});
    }
    std::vector<AVCodecContext *> decoders(input->nb_streams, nullptr);
    std::vector<int64_t> first(input->nb_streams, AV_NOPTS_VALUE), end(input->nb_streams, AV_NOPTS_VALUE);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream *st = input->streams[i];
        const AVCodecParameters *par = st->codecpar;
        StreamFacts s;
        const char *kind = ff.av_get_media_type_string(par->codec_type);
        s.Kind = kind ? kind : "unknown";
        s.Codec = ff.avcodec_get_name(par->codec_id);
        s.Width = par->width;
        s.Height = par->height;
        s.RateNum = st->avg_frame_rate.num;
        s.RateDen = st->avg_frame_rate.den;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO)
            if (const char *format = ff.av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format)))
                s.PixelFormat = format;
        s.SampleRate = par->sample_rate;
        s.Channels = par->ch_layout.nb_channels;
        size_t matrixSize = 0;
        if (const uint8_t *matrix = ff.av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
            matrix && matrixSize >= 9 * sizeof(int32_t))
            s.Rotation = ff.av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
        s.AttachedPicture = (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        s.Default = (st->disposition & AV_DISPOSITION_DEFAULT) != 0;
        s.Language = Tag(st->metadata, "language");
        s.Title = Tag(st->metadata, "title");
        // Falls back to handler_name when the title tag is missing.
        if (s.Title.empty())
            s.Title = Tag(st->metadata, "handler_name");
        facts.Streams.push_back(s);
        const AVCodec *decoder = ff.avcodec_find_decoder(par->codec_id);
        // Only audio and video are decoded; a decoder that fails to open is freed, leaving its
        // entry null, so that stream is counted but not decoded.
        if (decoder && (par->codec_type == AVMEDIA_TYPE_VIDEO || par->codec_type == AVMEDIA_TYPE_AUDIO)) {
            decoders[i] = ff.avcodec_alloc_context3(decoder);
            ff.avcodec_parameters_to_context(decoders[i], par);
            decoders[i]->pkt_timebase = st->time_base;
            if (ff.avcodec_open2(decoders[i], decoder, nullptr) < 0)
                ff.avcodec_free_context(&decoders[i]);
        }
    }
    AVPacket *packet = ff.av_packet_alloc();
    AVFrame *frame = ff.av_frame_alloc();
    std::vector<int64_t> lastDts(input->nb_streams, AV_NOPTS_VALUE);
    // Takes every frame the decoder has ready. Samples grows by nb_samples, which stays 0 for
    // video, and a decoded video frame's pixel format replaces the one from the stream parameters.
    auto receive = [&](unsigned index) {
        while (ff.avcodec_receive_frame(decoders[index], frame) >= 0) {
            facts.Streams[index].DecodedUnits++;
            facts.Streams[index].Samples += frame->nb_samples;
            if (const char *name = ff.av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format));
                name && input->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                facts.Streams[index].PixelFormat = name;
            ff.av_frame_unref(frame);
        }
    };
    while (ff.av_read_frame(input, packet) >= 0) {
        unsigned i = packet->stream_index;
        if (i < input->nb_streams) {
            facts.Streams[i].Packets++;
            // Packets of at most 2 bytes count as empty; an empty mov_text sample holds only its
            // 2-byte zero length.
            if (packet->size <= 2)
                facts.Streams[i].EmptyPackets++;
            if (packet->dts != AV_NOPTS_VALUE) {
                // A backward step is a dts equal to or below the previous one on that stream;
                // packets with no dts neither count nor reset the comparison.
                if (lastDts[i] != AV_NOPTS_VALUE && packet->dts <= lastDts[i])
                    facts.Streams[i].BackwardSteps++;
                lastDts[i] = packet->dts;
            }
            // The stream's span runs from its earliest start to its latest start plus duration:
            // with base 1/1000, packets at 0 and 40 lasting 40 each give a first of 0, an end of
            // 80 and a Duration of 0.08 s.
            int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (start != AV_NOPTS_VALUE) {
                if (first[i] == AV_NOPTS_VALUE || start < first[i])
                    first[i] = start;
                int64_t stop = start + packet->duration;
                if (end[i] == AV_NOPTS_VALUE || stop > end[i])
                    end[i] = stop;
            }
            if (decoders[i]) {
                // A failed send counts as an error, but frames already decoded are still taken.
                if (ff.avcodec_send_packet(decoders[i], packet) < 0)
                    facts.Streams[i].DecodeErrors++;
                receive(i);
            }
        }
        ff.av_packet_unref(packet);
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (decoders[i]) {
            // A null packet flushes the decoder so delayed frames are counted too.
            ff.avcodec_send_packet(decoders[i], nullptr);
            receive(i);
            ff.avcodec_free_context(&decoders[i]);
        }
        AVRational base = input->streams[i]->time_base;
        if (first[i] != AV_NOPTS_VALUE) {
            facts.Streams[i].StartTime = first[i] * av_q2d(base);
            facts.Streams[i].Duration = (end[i] - first[i]) * av_q2d(base);
        }
    }
    ff.av_packet_free(&packet);
    ff.av_frame_free(&frame);
    ff.avformat_close_input(&input);
    return facts;
}

// Decodes the first video stream in file order and returns frame Index, counted from 0 in output
// order, as tightly packed yuv420p. The picture stays empty when the file will not open, there is
// no video stream or working decoder, or fewer than Index + 1 frames decode.
Picture DecodePicture(const std::string &Path, int Index)
{
    Picture picture;
    AVFormatContext *input = nullptr;
    if (ff.avformat_open_input(&input, Path.c_str(), nullptr, nullptr) < 0)
        return picture;
    ff.avformat_find_stream_info(input, nullptr);
    int stream = -1;
    for (unsigned i = 0; i < input->nb_streams && stream < 0; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            stream = static_cast<int>(i);
    AVCodecContext *decoder = nullptr;
    if (stream >= 0) {
        const AVCodecParameters *par = input->streams[stream]->codecpar;
        const AVCodec *codec = ff.avcodec_find_decoder(par->codec_id);
        decoder = ff.avcodec_alloc_context3(codec);
        ff.avcodec_parameters_to_context(decoder, par);
        if (!codec || ff.avcodec_open2(decoder, codec, nullptr) < 0)
            ff.avcodec_free_context(&decoder);
    }
    AVPacket *packet = ff.av_packet_alloc();
    AVFrame *frame = ff.av_frame_alloc();
    int seen = 0;
    // Without a decoder nothing is taken and the flush below is skipped.
    bool done = !decoder;
    auto take = [&]() {
        // The chroma planes are width/2 by height/2, rounded down, and the line sizes equal the
        // widths, so the planes hold no padding. Point sampling copies values instead of blending
        // them, which matters only if the frame was not already yuv420p.
        while (!done && ff.avcodec_receive_frame(decoder, frame) >= 0) {
            if (seen++ == Index) {
                picture.Width = frame->width;
                picture.Height = frame->height;
                picture.Y.resize(size_t(frame->width) * frame->height);
                picture.U.resize(size_t(frame->width / 2) * (frame->height / 2));
                picture.V.resize(picture.U.size());
                uint8_t *planes[4] = {picture.Y.data(), picture.U.data(), picture.V.data(), nullptr};
                int lines[4] = {frame->width, frame->width / 2, frame->width / 2, 0};
                SwsContext *scaler = ff.sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                                       frame->width, frame->height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr,
                                                       nullptr, nullptr);
                ff.sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, lines);
                ff.sws_freeContext(scaler);
                done = true;
            }
            ff.av_frame_unref(frame);
        }
    };
    while (!done && ff.av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == stream && ff.avcodec_send_packet(decoder, packet) >= 0)
            take();
        ff.av_packet_unref(packet);
    }
    // Decoders that delay output keep their last frames until flushed, so the flush runs only
    // while the wanted frame is still missing.
    if (!done) {
        ff.avcodec_send_packet(decoder, nullptr);
        take();
    }
    ff.av_packet_free(&packet);
    ff.av_frame_free(&frame);
    ff.avcodec_free_context(&decoder);
    ff.avformat_close_input(&input);
    return picture;
}

// Decodes audio and video but skips attached pictures, so a cover is never taken for the flash.
// The flash time is that of the first video frame whose middle row is bright, and the beep time is
// that of the first loud sample. Found is true only when both were seen.
FlashAndBeepTimes MeasureFlashAndBeep(const std::string &Path)
{
    FlashAndBeepTimes times;
    AVFormatContext *input = nullptr;
    if (ff.avformat_open_input(&input, Path.c_str(), nullptr, nullptr) < 0)
        return times;
    ff.avformat_find_stream_info(input, nullptr);
    std::vector<AVCodecContext *> decoders(input->nb_streams, nullptr);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream *st = input->streams[i];
        const AVCodecParameters *par = st->codecpar;
        if ((par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) ||
            (st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        const AVCodec *codec = ff.avcodec_find_decoder(par->codec_id);
        if (!codec)
            continue;
        decoders[i] = ff.avcodec_alloc_context3(codec);
        ff.avcodec_parameters_to_context(decoders[i], par);
        decoders[i]->pkt_timebase = st->time_base;
        if (ff.avcodec_open2(decoders[i], codec, nullptr) < 0)
            ff.avcodec_free_context(&decoders[i]);
    }
    bool flashSeen = false, beepSeen = false;
    AVPacket *packet = ff.av_packet_alloc();
    AVFrame *frame = ff.av_frame_alloc();
    auto receive = [&](unsigned Index) {
        const AVStream *st = input->streams[Index];
        while (ff.avcodec_receive_frame(decoders[Index], frame) >= 0) {
            // Times in seconds from best_effort_timestamp in the stream's time base; a missing
            // timestamp counts as 0.
            const int64_t pts = frame->best_effort_timestamp;
            const double start = pts == AV_NOPTS_VALUE ? 0 : pts * av_q2d(st->time_base);
            if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !flashSeen) {
                // The mean luma of the picture's middle row: white is far above black.
                const AVPixFmtDescriptor *format = ff.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
                if (format && !(format->flags & AV_PIX_FMT_FLAG_RGB) && frame->data[0]) {
                    const uint8_t *row = frame->data[0] + (frame->height / 2) * frame->linesize[0];
                    // Deeper formats store luma in 16-bit words and are shifted down to 8 bits, so
                    // 10-bit 940 becomes 235.
                    const int shift = format->comp[0].depth > 8 ? 1 : 0;
                    long sum = 0;
                    for (int x = 0; x < frame->width; ++x)
                        sum += shift ? (reinterpret_cast<const uint16_t *>(row)[x] >> (format->comp[0].depth - 8)) : row[x];
                    // Black frames average 16 and white ones 235, so the integer mean splits them
                    // at 128.
                    if (frame->width > 0 && sum / frame->width > 128) {
                        flashSeen = true;
                        times.Flash = start;
                    }
                }
            } else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !beepSeen) {
                // The first sample of a quarter of full scale or more, in any channel.
                const AVSampleFormat format = static_cast<AVSampleFormat>(frame->format);
                const bool planar = ff.av_sample_fmt_is_planar(format);
                const int channels = frame->ch_layout.nb_channels;
                for (int n = 0; n < frame->nb_samples && !beepSeen; ++n)
                    for (int c = 0; c < channels && !beepSeen; ++c) {
                        // Planar audio keeps each channel in its own plane at offset n; packed
                        // audio interleaves them at n * channels + c, so sample 10 of channel 1 in
                        // packed stereo is at 21.
                        const int plane = planar ? c : 0, index = planar ? n : n * channels + c;
                        double value = 0;
                        // Mapping planar formats to their packed twins lets one switch read both;
                        // values are scaled to about -1 to 1, and other formats read as 0.
                        switch (ff.av_get_packed_sample_fmt(format)) {
                        case AV_SAMPLE_FMT_S16: value = reinterpret_cast<const int16_t *>(frame->extended_data[plane])[index] / 32768.0; break;
                        case AV_SAMPLE_FMT_S32: value = reinterpret_cast<const int32_t *>(frame->extended_data[plane])[index] / 2147483648.0; break;
                        case AV_SAMPLE_FMT_FLT: value = reinterpret_cast<const float *>(frame->extended_data[plane])[index]; break;
                        case AV_SAMPLE_FMT_DBL: value = reinterpret_cast<const double *>(frame->extended_data[plane])[index]; break;
                        case AV_SAMPLE_FMT_U8: value = (frame->extended_data[plane][index] - 128) / 128.0; break;
                        default: break;
                        }
                        if (std::fabs(value) >= 0.25) {
                            beepSeen = true;
                            // The frame's start plus the sample's offset: sample 441 of a frame at
                            // 2.0 s at 44100 Hz gives 2.01 s.
                            times.Beep = start + static_cast<double>(n) / frame->sample_rate;
                        }
                    }
            }
            ff.av_frame_unref(frame);
        }
    };
    // Reading stops as soon as both events are found; otherwise it runs to the end of the file.
    while (!(flashSeen && beepSeen) && ff.av_read_frame(input, packet) >= 0) {
        const unsigned i = packet->stream_index;
        if (i < input->nb_streams && decoders[i] && ff.avcodec_send_packet(decoders[i], packet) >= 0)
            receive(i);
        ff.av_packet_unref(packet);
    }
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (decoders[i]) {
            ff.avcodec_send_packet(decoders[i], nullptr);
            receive(i);
            ff.avcodec_free_context(&decoders[i]);
        }
    times.Found = flashSeen && beepSeen;
    ff.av_packet_free(&packet);
    ff.av_frame_free(&frame);
    ff.avformat_close_input(&input);
    return times;
}

void WriteRandomFile(const std::string &Path, size_t Size, unsigned Seed)
{
    // The same seed and size always give the same bytes because mt19937's output sequence is fixed
    // by the standard; each byte is the low 8 bits of one output.
    std::mt19937 generator(Seed);
    std::ofstream file(Path, std::ios::binary);
    for (size_t i = 0; i < Size; ++i)
        file.put(static_cast<char>(generator() & 0xFF));
}

double PacketsEnd(const std::string &Path)
{
    // The latest StartTime + Duration over all streams, in seconds; it stays 0 when the file
    // yields no streams.
    double end = 0;
    for (const StreamFacts &stream : InspectMedia(Path).Streams)
        end = std::max(end, stream.StartTime + stream.Duration);
    return end;
}

std::string FileBytes(const std::string &Path)
{
    // A file that cannot be opened gives an empty string.
    std::ifstream file(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Keeps the first Size * Fraction bytes, rounded down: 1000 bytes at 0.5 keep 500.
void WriteTruncatedCopy(const std::string &Source, const std::string &Target, double Fraction)
{
    std::ifstream in(Source, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(Target, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() * Fraction));
}

} // namespace testing_support
