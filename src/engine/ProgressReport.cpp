// Progress report: how far the running conversion has got, through ProgressHook or as a
// status line, and the summary of encoded bytes at the end.
#include <cmath>
#include <cstdio>

#include "RunRecords.h"

void TCustomTranscoder::PrintReport(bool Last)
{
    // Nothing is reported without a run or an output file.
    if (!Run || OutputFileCount <= 0)
        return;
    AVIOContext *io = OutputFiles[0]->pb;
    int64_t totalSize = io ? ff.avio_size(io) : 0;
    // avio_size is negative when the size is not known, so the bytes written so far stand in.
    if (totalSize < 0)
        totalSize = avio_tell(io);

    char line[1024] = "";
    size_t used = 0;
    auto append = [&](const char *text) {
        // Once used reaches the buffer size, later pieces are dropped.
        if (used < sizeof line)
            used += ff.my_snprintf(line + used, sizeof line - used, "%s", text);
    };
    char piece[256];
    double earliest = 1e10;
    int frameNumber = -1, fps = -1;
    float quality = -1.0f;
    bool videoSeen = false;
    for (auto &ost : Run->OutputStreams) {
        bool video = ost->Encoder->codec_type == AVMEDIA_TYPE_VIDEO;
        float streamQuality = ost->StreamCopy ? -1.0f : ost->LastQuality / static_cast<float>(FF_QP2LAMBDA);
        // The first video stream gives frame, fps and q; each later video stream only adds its own
        // q.
        if (video && videoSeen) {
            ff.my_snprintf(piece, sizeof piece, "q=%2.1f ", streamQuality);
            append(piece);
        } else if (video) {
            float seconds = (ff.av_gettime() - TimerStart) / 1000000.0f;
            frameNumber = ost->FrameNumber;
            // No report is made until the first video stream has counted a frame.
            if (frameNumber < 1)
                return;
            // The rate is rounded to the nearest whole number and is 0 during the first second: 75
            // frames in 2.5 s gives 30.
            fps = seconds > 1 ? static_cast<int>(frameNumber / seconds + 0.5f) : 0;
            quality = streamQuality;
            ff.my_snprintf(piece, sizeof piece, "frame=%5d fps=%3d q=%3.1f ", frameNumber, fps, quality);
            append(piece);
            if (Last)
                append("L");
            videoSeen = true;
        }
        // earliest keeps the smallest positive output time, in seconds, across all streams.
        double pts = ost->RunningPts * av_q2d(ost->Stream->time_base);
        if (pts > 0 && pts < earliest)
            earliest = pts;
    }
    // The floor keeps the bitrate division away from zero.
    if (earliest < 0.01)
        earliest = 0.01;
    if (ProgressHook || Verbose > 0 || Last) {
        // Bytes times 8, divided by seconds and then 1000: 1,000,000 bytes at 10 s gives 800
        // kbit/s.
        double bitrate = totalSize * 8 / earliest / 1000.0;
        ff.my_snprintf(piece, sizeof piece, "size=%8.0fkB time=%0.2f bitrate=%6.1fkbits/s", totalSize / 1024.0, earliest,
                       bitrate);
        append(piece);
        if (Verbose > 1) {
            ff.my_snprintf(piece, sizeof piece, " dup=%d drop=%d", DupFrames, DropFrames);
            append(piece);
        }
        if (ProgressHook)
            ProgressHook(this, frameNumber, fps, static_cast<int>(static_cast<int64_t>(earliest * 1000)), quality,
                         static_cast<float>(bitrate), totalSize, TotalDuration);
        else if (Verbose >= 0 && LogHook)
            LogHook(this, 1, line);
    }
    if (Last && Verbose >= 0 && LogHook) {
        double raw = static_cast<double>(AudioSize + VideoSize + ExtraSize);
        // Overhead is the container's bytes beyond the encoded data, as a percentage: 1,050,000
        // bytes in total over 1,000,000 raw gives 5.00%.
        double overhead = raw > 0 ? 100.0 * (totalSize - raw) / raw : 0.0;
        char summary[256];
        std::snprintf(summary, sizeof summary, "video:%1.0fkB audio:%1.0fkB global headers:%1.0fkB muxing overhead %.2f%%\r\n",
                      VideoSize / 1024.0, AudioSize / 1024.0, ExtraSize / 1024.0, overhead);
        LogHook(this, 1, summary);
    }
}
