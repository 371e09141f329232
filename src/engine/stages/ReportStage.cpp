// How far a conversion has got: the progress report for the owner (or the status line
// for the log), the final summary of encoded bytes, and the video statistics file.
#include "stages/ReportStage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "RunRecords.h"

namespace {

using OutputStream = TCustomTranscoder::OutputStream;

// A line of the report or the statistics file: pieces are appended with C formatting
// rules into a fixed buffer; whatever does not fit is cut off.
class ReportLine {
public:
    template <typename... Values>
    void Append(const char *Format, Values... Arguments)
    {
        if (Used >= sizeof Text - 1)
            return;
        const int written = ff.my_snprintf(Text + Used, sizeof Text - Used, Format, Arguments...);
        if (written > 0)
            Used = std::min(Used + static_cast<size_t>(written), sizeof Text - 1);
    }
    const char *CString() const { return Text; }
    std::string String() const { return std::string(Text, Used); }

private:
    char Text[1024] = {};
    size_t Used = 0;
};

constexpr double TimeNotReached = 10000000000.0;   // seconds, before any output time

double Psnr(double Error) { return -10.0 * std::log10(Error); }

bool IsVideo(const OutputStream &Ost) { return Ost.Stream && Ost.Stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO; }

bool ComputesPsnr(const AVCodecContext *Encoder) { return Encoder && (Encoder->flags & AV_CODEC_FLAG_PSNR); }

// The quantiser of the last coded picture; -1 for a copied stream.
float CodedQuality(const OutputStream &Ost)
{
    return Ost.StreamCopy ? -1.0f : static_cast<float>(Ost.LastQuality) / FF_QP2LAMBDA;
}

// Bytes written to the output so far: the file's size, or the write position when the
// size cannot be had.
int64_t WrittenBytes(AVFormatContext *Output)
{
    if (!Output || !Output->pb)
        return 0;
    const int64_t size = ff.avio_size(Output->pb);
    return size >= 0 ? size : ff.avio_seek(Output->pb, 0, SEEK_CUR);  // avio_tell would need the unbound avio_seek
}

// "Y:.. U:.. V:.. *:.." of the report: the last picture's errors, or on the last report
// the encoder's errors accumulated over all FrameNumber pictures.
void AppendPsnr(ReportLine &Line, const OutputStream &Ost, int FrameNumber, bool Last)
{
    const AVCodecContext *encoder = Ost.Encoder;
    double errorSum = 0.0, scaleSum = 0.0;
    Line.Append("PSNR=");
    for (int plane = 0; plane < 3; ++plane) {
        const double error = static_cast<double>(Last ? encoder->error[plane] : Ost.LastErrors[plane]);
        double scale = static_cast<double>(encoder->width) * encoder->height * 255.0 * 255.0;
        if (Last)
            scale *= FrameNumber;
        if (plane > 0)
            scale /= 4.0;
        errorSum += error;
        scaleSum += scale;
        Line.Append("%c:%2.2f ", "YUV"[plane], Psnr(error / scale));
    }
    Line.Append("*:%2.2f ", Psnr(errorSum / scaleSum));
}

// Counts the last picture's quantiser and appends one hexadecimal digit per quantiser
// 0 to 31: the rounded log2 of its count + 1.
void AppendQpHistogram(ReportLine &Line, uint32_t (&Histogram)[52], int Quality)
{
    const long qp = std::lrint(static_cast<double>(Quality) / FF_QP2LAMBDA);
    if (qp >= 0 && qp < 52)
        ++Histogram[qp];
    for (int j = 0; j < 32; ++j)
        Line.Append("%X", static_cast<int>(std::lrint(std::log2(Histogram[j] + 1.0))));
}

} // namespace

namespace stages {

void TReportCounts::Clear()
{
    VideoBytes = AudioBytes = HeaderBytes = 0;
    Duplicated = Dropped = 0;
}

TReportStage::~TReportStage() { CloseStatistics(); }

void TReportStage::Start(int64_t Now, const OutputStreams &RunStreams, AVFormatContext *FirstOutput,
                         SlotList *EncoderSlots)
{
    TimerStart = LastReportTime = Now;
    Streams = &RunStreams;
    Output = FirstOutput;
    Slots = EncoderSlots;
}

void TReportStage::ReportWhenDue()
{
    const int64_t now = ff.av_gettime();
    if (now - LastReportTime > Engine.ReportInterval) {
        LastReportTime = now;
        PrintReport(false);
    }
}

void TReportStage::EndRun()
{
    Streams = nullptr;
    Output = nullptr;
    Slots = nullptr;
}

void TReportStage::CloseStatistics()
{
    if (VStatsFile) {
        ff.my_fclose(VStatsFile);
        VStatsFile = nullptr;
    }
}

void TReportStage::PrintReport(bool Last)
{
    if (!Streams)
        return;
    const int64_t totalSize = WrittenBytes(Output);
    ReportLine line;
    double time = TimeNotReached;
    int frameNumber = -1, fps = -1;
    float quality = -1.0f;
    bool videoSeen = false;

    for (const auto &ost : *Streams) {
        if (IsVideo(*ost) && videoSeen)
            line.Append("q=%2.1f ", CodedQuality(*ost));
        else if (IsVideo(*ost)) {
            const float seconds = static_cast<float>(ff.av_gettime() - TimerStart) / 1000000.0f;
            frameNumber = ost->FrameNumber;
            if (frameNumber < 1)
                return;   // nothing to tell before the first picture
            // While the first pictures are still with the encoding stage, no coded
            // picture has come back yet: there is no quality to tell until one has.
            if (!ost->StreamCopy && ost->CodedPictures < 1 && Slots && Slots->Waiting() > 0)
                return;
            fps = seconds > 1.0f ? static_cast<int>(frameNumber / seconds + 0.5f) : 0;
            quality = CodedQuality(*ost);
            line.Append("frame=%5d fps=%3d q=%3.1f ", frameNumber, fps, quality);
            if (Last)
                line.Append("L");
            if (Engine.QpHist)
                AppendQpHistogram(line, Histogram, ost->LastQuality);
            if (!ost->StreamCopy && ComputesPsnr(ost->Encoder))
                AppendPsnr(line, *ost, frameNumber, Last);
            videoSeen = true;
        }
        const double reached = static_cast<double>(ost->RunningPts) * av_q2d(ost->Stream->time_base);
        if (reached > 0.0 && reached < time)
            time = reached;
    }
    if (time < 0.01)
        time = 0.01;

    const int verbose = Engine.Verbose;
    if (Engine.ProgressHook || verbose > elError || Last) {
        const double bitRate = static_cast<double>(totalSize) * 8.0 / time / 1000.0;
        line.Append("size=%8.0fkB time=%0.2f bitrate=%6.1fkbits/s", totalSize / 1024.0, time, bitRate);
        if (verbose > elInfo)
            line.Append(" dup=%d drop=%d", Counts.Duplicated.load(), Counts.Dropped.load());
        if (Engine.ProgressHook) {
            // Milliseconds reached, cut to 32 bits as the owner receives them.
            const auto duration = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(time * 1000.0)));
            Engine.ProgressHook(&Engine, frameNumber, fps, duration, quality, static_cast<float>(bitRate), totalSize,
                                Engine.TotalDuration);
        } else if (verbose >= elError) {
            Engine.Log(elInfo, line.String());
        }
    }
    if (Last && verbose >= elError)
        Engine.Log(elInfo, EncodedBytesSummary(totalSize));
}

std::string TReportStage::EncodedBytesSummary(int64_t TotalSize) const
{
    // Formatted with the host's C library, so numbers follow the user's locale.
    const int64_t video = Counts.VideoBytes, audio = Counts.AudioBytes, headers = Counts.HeaderBytes;
    const int64_t raw = audio + video + headers;
    char overhead[64];
    if (raw > 0)
        std::snprintf(overhead, sizeof overhead, "%.2f%%", 100.0 * static_cast<double>(TotalSize - raw) / raw);
    else
        std::snprintf(overhead, sizeof overhead, "unknown");   // nothing was encoded: no base to compare with
    char text[256];
    std::snprintf(text, sizeof text, "video:%.0fkB audio:%.0fkB global headers:%.0fkB muxing overhead %s\r\n",
                  video / 1024.0, audio / 1024.0, headers / 1024.0, overhead);
    return text;
}

void TReportStage::RecordQualityStats(OutputStream &Ost, const AVPacket *Packet)
{
    ++Ost.CodedPictures;
    if (Packet->pts != AV_NOPTS_VALUE)
        Ost.LastCodedEnd = Packet->pts + std::max<int64_t>(Packet->duration, 1);
    size_t size = 0;
    const uint8_t *stats = ff.av_packet_get_side_data(Packet, AV_PKT_DATA_QUALITY_STATS, &size);
    if (!stats || size < 8)
        return;
    // Quality (32-bit), picture type (8-bit), error count (8-bit), two reserved bytes,
    // then the errors (64-bit each), in host byte order.
    std::memcpy(&Ost.LastQuality, stats, sizeof(int32_t));
    Ost.LastPictureType = stats[4];
    const size_t errors = std::min<size_t>({stats[5], 4, (size - 8) / 8});
    for (size_t plane = 0; plane < errors; ++plane)
        std::memcpy(&Ost.LastErrors[plane], stats + 8 + 8 * plane, sizeof(uint64_t));
}

// Called for every picture the encoder delivers, right after it was counted.
void TReportStage::DoVideoStats(OutputStream &Ost, int FrameSize)
{
    const char *name = Engine.VStatsFileName ? Engine.VStatsFileName : "";
    if (!VStatsFile) {
        VStatsFile = ff.my_fopen(name, "w");
        if (!VStatsFile)
            throw TranscodeException(std::string("fopen fail: ") + name);
    }
    if (!IsVideo(Ost) || !Ost.Encoder)
        return;
    const AVCodecContext *encoder = Ost.Encoder;
    ReportLine line;
    line.Append("frame= %5d q= %2.1f ", Ost.CodedPictures, Ost.LastQuality / static_cast<double>(FF_QP2LAMBDA));
    if (ComputesPsnr(encoder))
        line.Append("PSNR= %6.2f ", Psnr(static_cast<double>(Ost.LastErrors[0]) /
                                         (static_cast<double>(encoder->width) * encoder->height * 255.0 * 255.0)));
    line.Append("f_size= %6d ", FrameSize);
    // The output position after this picture: where the encoder placed its end.
    const double timeBase = av_q2d(encoder->time_base);
    const double time = std::max(static_cast<double>(Ost.LastCodedEnd) * timeBase, 0.01);
    const double frameRate = FrameSize * 8.0 / timeBase / 1000.0;
    const int64_t videoBytes = Counts.VideoBytes;
    const double averageRate = static_cast<double>(videoBytes) * 8.0 / time / 1000.0;
    line.Append("s_size= %8.0fkB time= %0.3f br= %7.1fkbits/s avg_br= %7.1fkbits/s ", videoBytes / 1024.0, time,
                frameRate, averageRate);
    line.Append("type= %c\n", ff.av_get_picture_type_char(static_cast<AVPictureType>(Ost.LastPictureType)));
    ff.my_fprintf(VStatsFile, "%s", line.CString());
}

} // namespace stages
