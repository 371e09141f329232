// Album art: the picture an input carries beside its sound (an MP3's APIC frame, a FLAC
// PICTURE block, an MP4 'covr' box, a Matroska cover attachment; the demuxers show every
// one as a still picture stream) goes into every output whose format holds one, the way
// that format keeps it. Where a format holds none, the log says it was left out. The
// picture is never a stream of the run: it is neither decoded nor timed.
#include <algorithm>
#include <cstring>
#include <string>

#include "EngineText.h"
#include "RunRecords.h"
#include "StreamKinds.h"

using engine_text::Printf;

namespace {

enum class TCoverHolder {
    PictureStream,   // a still picture stream the muxer stores as the format's own cover
    Attachment,      // a file attached to the container (Matroska)
    PictureComment,  // a METADATA_BLOCK_PICTURE comment on the sound (Ogg: Vorbis, Opus, FLAC)
};

struct TCoverFormat {
    const char *Muxer;
    TCoverHolder Holder;
};

constexpr TCoverFormat CoverFormats[] = {
    {"mp3", TCoverHolder::PictureStream},      {"flac", TCoverHolder::PictureStream},
    {"mp4", TCoverHolder::PictureStream},      {"ipod", TCoverHolder::PictureStream},
    {"mov", TCoverHolder::PictureStream},      {"matroska", TCoverHolder::Attachment},
    {"ogg", TCoverHolder::PictureComment},     {"oga", TCoverHolder::PictureComment},
    {"opus", TCoverHolder::PictureComment},
};

// The picture codecs every holder above takes, with the type a reader is told.
struct TCoverCodec {
    AVCodecID Codec;
    const char *MimeType;
    const char *FileName;
};

constexpr TCoverCodec CoverCodecs[] = {
    {AV_CODEC_ID_MJPEG, "image/jpeg", "cover.jpg"},
    {AV_CODEC_ID_PNG, "image/png", "cover.png"},
};

const TCoverFormat *CoverFormatOf(const AVOutputFormat *Format)
{
    for (const TCoverFormat &format : CoverFormats)
        if (std::strcmp(Format->name, format.Muxer) == 0)
            return &format;
    return nullptr;
}

const TCoverCodec *CoverCodecOf(AVCodecID Codec)
{
    for (const TCoverCodec &codec : CoverCodecs)
        if (codec.Codec == Codec)
            return &codec;
    return nullptr;
}

void AppendBigEndian(std::string &Bytes, uint32_t Value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        Bytes += static_cast<char>((Value >> shift) & 0xFF);
}

std::string Base64(const std::string &Bytes)
{
    static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((Bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < Bytes.size(); i += 3) {
        const size_t left = Bytes.size() - i;
        uint32_t group = static_cast<uint8_t>(Bytes[i]) << 16;
        if (left > 1)
            group |= static_cast<uint8_t>(Bytes[i + 1]) << 8;
        if (left > 2)
            group |= static_cast<uint8_t>(Bytes[i + 2]);
        text += Digits[(group >> 18) & 63];
        text += Digits[(group >> 12) & 63];
        text += left > 1 ? Digits[(group >> 6) & 63] : '=';
        text += left > 2 ? Digits[group & 63] : '=';
    }
    return text;
}

// The FLAC picture block that Ogg files carry, base64-coded, as a front cover (type 3).
std::string PictureComment(const AVCodecParameters *Picture, const TCoverCodec &Codec, const AVPacket *Data)
{
    std::string block;
    AppendBigEndian(block, 3);
    AppendBigEndian(block, static_cast<uint32_t>(std::strlen(Codec.MimeType)));
    block += Codec.MimeType;
    AppendBigEndian(block, 0);   // no description
    AppendBigEndian(block, static_cast<uint32_t>(std::max(Picture->width, 0)));
    AppendBigEndian(block, static_cast<uint32_t>(std::max(Picture->height, 0)));
    AppendBigEndian(block, 24);  // bits per pixel
    AppendBigEndian(block, 0);   // not an indexed picture
    AppendBigEndian(block, static_cast<uint32_t>(Data->size));
    block.append(reinterpret_cast<const char *>(Data->data), Data->size);
    return Base64(block);
}

} // namespace

const AVStream *TCustomTranscoder::SourceCover() const
{
    for (int i = 0; i < InputFileCount; ++i)
        for (unsigned j = 0; j < InputFiles[i]->nb_streams; ++j) {
            const AVStream *stream = InputFiles[i]->streams[j];
            if (IsAttachedPicture(stream) && stream->attached_pic.data && stream->attached_pic.size > 0)
                return stream;
        }
    return nullptr;
}

void TCustomTranscoder::KeepCoverArt()
{
    const AVStream *cover = SourceCover();
    if (!cover)
        return;
    const TCoverCodec *codec = CoverCodecOf(cover->codecpar->codec_id);
    for (int i = 0; i < OutputFileCount; ++i) {
        AVFormatContext *output = OutputFiles[i];
        const TCoverFormat *format = CoverFormatOf(output->oformat);
        if (!format || !codec) {
            Log(elInfo, Printf("The cover picture is left out of output #%d: %s", i,
                               !format ? Printf("the %s format cannot hold one", output->oformat->name).c_str()
                                       : Printf("%s pictures cannot be kept as a cover",
                                                ff.avcodec_get_name(cover->codecpar->codec_id)).c_str()));
            continue;
        }
        if (format->Holder == TCoverHolder::PictureComment) {
            const std::string comment = PictureComment(cover->codecpar, *codec, &cover->attached_pic);
            for (unsigned j = 0; j < output->nb_streams; ++j)
                if (output->streams[j]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                    ff.av_dict_set(&output->streams[j]->metadata, "METADATA_BLOCK_PICTURE", comment.c_str(), 0);
            continue;
        }
        AVStream *stream = output->nb_streams < MaxStreams ? ff.avformat_new_stream(output, nullptr) : nullptr;
        if (!stream || ff.avcodec_parameters_copy(stream->codecpar, cover->codecpar) < 0)
            throw TranscodeException("av_mallocz fail");
        stream->codecpar->codec_tag = 0;
        stream->time_base = AVRational{1, 90000};
        if (format->Holder == TCoverHolder::Attachment) {
            AVCodecParameters *par = stream->codecpar;
            par->codec_type = AVMEDIA_TYPE_ATTACHMENT;
            ff.av_freep(&par->extradata);
            par->extradata = static_cast<uint8_t *>(ff.av_mallocz(cover->attached_pic.size + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!par->extradata)
                throw TranscodeException("av_mallocz fail");
            std::memcpy(par->extradata, cover->attached_pic.data, cover->attached_pic.size);
            par->extradata_size = cover->attached_pic.size;
            ff.av_dict_set(&stream->metadata, "filename", codec->FileName, 0);
            ff.av_dict_set(&stream->metadata, "mimetype", codec->MimeType, 0);
        } else {
            stream->disposition = AV_DISPOSITION_ATTACHED_PIC;
            Run->CoverStreams.push_back({i, stream->index});
        }
        if (const AVDictionaryEntry *title = ff.av_dict_get(cover->metadata, "title", nullptr, 0))
            ff.av_dict_set(&stream->metadata, "title", title->value, 0);
    }
}

void TCustomTranscoder::WriteCoverPictures()
{
    const AVStream *cover = SourceCover();
    for (const auto &[file, stream] : Run->CoverStreams) {
        AVPacket *packet = Run->OutPacket;
        if (ff.av_packet_ref(packet, &cover->attached_pic) < 0)
            throw TranscodeException("av_mallocz fail");
        packet->stream_index = stream;
        packet->pts = packet->dts = AV_NOPTS_VALUE;
        packet->duration = 0;
        packet->flags |= AV_PKT_FLAG_KEY;
        const int result = ff.av_interleaved_write_frame(OutputFiles[file], packet);
        ff.av_packet_unref(packet);
        if (result < 0)
            throw TranscodeException(engine_text::ErrorText("av_interleaved_write_frame()", result));
    }
}
