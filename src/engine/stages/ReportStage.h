// The report stage: how far a conversion has got. It keeps the run's clock and counts,
// gives the owner a progress report (or the log a status line) at intervals and at the
// end, the summary of encoded bytes, and the video statistics file.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Transcoder.h"

namespace stages {

class SlotList;

// What a run has written and decided, for the report: bytes per kind (the summary line)
// and the pictures shown again or left out at a constant rate (dup= and drop=). The
// stages that count them may run on threads of their own, the report reads them on
// another: each count is atomic.
struct TReportCounts {
    std::atomic<int64_t> VideoBytes{0}, AudioBytes{0}, HeaderBytes{0};
    std::atomic<int> Duplicated{0}, Dropped{0};
    void Clear();
};

class TReportStage {
public:
    using OutputStream = TCustomTranscoder::OutputStream;
    using OutputStreams = std::vector<std::unique_ptr<OutputStream>>;

    explicit TReportStage(TCustomTranscoder &Engine) : Engine(Engine) {}
    ~TReportStage();
    TReportStage(const TReportStage &) = delete;
    TReportStage &operator=(const TReportStage &) = delete;

    // A run begins at Now (µs, av_gettime): the frame rate is counted from here, and the
    // reports follow the streams of Streams, whose first output file Output is; Slots
    // (may be null) holds the pictures handed to the encoders whose packets are to come.
    void Start(int64_t Now, const OutputStreams &Streams, AVFormatContext *Output, SlotList *Slots);
    // A report once the engine's interval has passed since the last one.
    void ReportWhenDue();
    // One report; the last one also gives the summary line. Nothing is told before the
    // first picture of a video output, or without a run started.
    void PrintReport(bool Last);
    // The summary line of encoded bytes against TotalSize written.
    std::string EncodedBytesSummary(int64_t TotalSize) const;
    // Keeps what the encoder said about the picture in Packet (quality, picture type,
    // PSNR errors) for the report and the statistics file.
    static void RecordQualityStats(OutputStream &Ost, const AVPacket *Packet);
    // One line of the video statistics file for the picture just encoded (FrameSize
    // bytes); the file is opened at the first line.
    void DoVideoStats(OutputStream &Ost, int FrameSize);
    // The run's streams are gone: no report until the next Start.
    void EndRun();
    // Closes the statistics file (the engine's clean-up); a next line starts it afresh.
    void CloseStatistics();

    TReportCounts Counts;
    // Quantiser histogram of the report (qphist); kept for the engine's whole life.
    const uint32_t (&QpHistogram() const)[52] { return Histogram; }

private:
    TCustomTranscoder &Engine;
    const OutputStreams *Streams = nullptr;
    AVFormatContext *Output = nullptr;
    SlotList *Slots = nullptr;
    int64_t TimerStart = 0;       // µs, when the run's loop began
    std::atomic<int64_t> LastReportTime{0};
    uint32_t Histogram[52] = {};
    FILE *VStatsFile = nullptr;   // opened through libmyutil
};

} // namespace stages
