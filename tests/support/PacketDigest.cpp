/*
 * Fingerprints a file by folding each packet's size, times, flags and bytes into a per-stream
 * FNV-1a digest, then formats the digests as text. Streams are appended in index order, so a
 * vector position equals the demuxer's stream index.
 */
#include "PacketDigest.h"

#include <cstdio>

#include "MediaApi.h"

namespace testing_support {

namespace {

// Standard 64-bit FNV-1a offset basis and prime; every stream's digest starts at the offset.
constexpr uint64_t FnvOffset = 14695981039346656037ull;
constexpr uint64_t FnvPrime = 1099511628211ull;

void Mix(uint64_t &Digest, const uint8_t *Bytes, size_t Size)
{
    for (size_t i = 0; i < Size; ++i) {
        // FNV-1a order: XOR the byte in, then multiply, wrapping modulo 2^64.
        Digest ^= Bytes[i];
        Digest *= FnvPrime;
    }
}

void MixNumber(uint64_t &Digest, int64_t Value)
{
    uint8_t bytes[8];
    // Little-endian bytes whatever the host's order, so equal numbers always mix alike; negatives
    // mix as their two's-complement bits.
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(Value) >> (8 * i));
    Mix(Digest, bytes, sizeof bytes);
}

std::string VersionText(const char *Name, unsigned Version)
{
    // Versions pack major in bits 16 and up, minor in 8–15, micro in 0–7: 3876196 (0x3B2564) gives
    // 59.37.100.
    return std::string(Name) + " " + std::to_string(Version >> 16) + "." + std::to_string((Version >> 8) & 0xff) +
           "." + std::to_string(Version & 0xff);
}

} // namespace

std::vector<StreamDigest> PacketDigests(const std::string &Path)
{
    std::vector<StreamDigest> streams;
    AVFormatContext *input = nullptr;
    if (ff.avformat_open_input(&input, Path.c_str(), nullptr, nullptr) < 0)
        return streams;
    // Some demuxers (program streams, FLV) find their streams while reading.
    auto describeNewStreams = [&] {
        // Starts at the count already described, so each call appends only streams added since the
        // last.
        for (unsigned i = static_cast<unsigned>(streams.size()); i < input->nb_streams; ++i) {
            const AVCodecParameters *parameters = input->streams[i]->codecpar;
            const char *kind = ff.av_get_media_type_string(parameters->codec_type);
            streams.push_back({kind ? kind : "unknown", ff.avcodec_get_name(parameters->codec_id), 0, FnvOffset});
        }
    };
    describeNewStreams();
    AVPacket *packet = ff.av_packet_alloc();
    while (ff.av_read_frame(input, packet) >= 0) {
        describeNewStreams();
        unsigned index = static_cast<unsigned>(packet->stream_index);
        if (index < streams.size()) {
            StreamDigest &stream = streams[index];
            ++stream.Packets;
            // Mixing the size before the bytes makes a different split of the same bytes into
            // packets change the digest.
            MixNumber(stream.Digest, packet->size);
            MixNumber(stream.Digest, packet->pts);
            MixNumber(stream.Digest, packet->dts);
            MixNumber(stream.Digest, packet->flags);
            Mix(stream.Digest, packet->data, static_cast<size_t>(packet->size));
        }
        // Unreferencing releases the packet's buffer so the single allocated packet can be reused.
        ff.av_packet_unref(packet);
    }
    ff.av_packet_free(&packet);
    ff.avformat_close_input(&input);
    return streams;
}

std::string DigestText(const std::vector<StreamDigest> &Streams)
{
    std::string text;
    for (const StreamDigest &stream : Streams) {
        char digest[17];
        // Sixteen hex digits plus the terminating null fill the buffer; leading zeros keep the
        // width fixed.
        std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(stream.Digest));
        if (!text.empty())
            text += "; ";
        text += stream.Kind + " " + stream.Codec + " " + std::to_string(stream.Packets) + " " + digest;
    }
    return text;
}

std::string CodingLibraryVersions()
{
    return VersionText("avcodec", ff.avcodec_version()) + ", " + VersionText("avformat", ff.avformat_version()) +
           ", " + VersionText("swscale", ff.swscale_version()) + ", " +
           VersionText("swresample", ff.swresample_version()) + ", " + VersionText("avutil", ff.avutil_version());
}

} // namespace testing_support
