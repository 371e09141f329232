// The run's end (trailers and end messages), and the longest time one picture may stand for.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "EngineText.h"
#include "MediaLimits.h"
#include "RunRecords.h"
#include "stages/ReportStage.h"

using engine_text::Printf;

void TCustomTranscoder::FinishRun()
{
    // A stopped run keeps what it has; a run that ended by itself must have written.
    if (Run->Writer.PacketsWritten() == 0 && !StopRequested)
        throw TranscodeException(NothingReadMessage());
    Run->Writer.WriteTrailers();
    Reporter->PrintReport(true);
    CloseRunCodecs();
    CloseOutputFiles();
    FinishMp4Tracks();
    KeepChapterLanguages();
    Finished = !StopRequested;
    if (Finished) {
        EndMessage = ShortInputMessage();
        InputEndedEarly = !EndMessage.empty();
        if (!EndMessage.empty() && Verbose >= elError)
            Log(elError, EndMessage);
        if (Run->TurnNotKept)
            EndMessage = EndMessage.empty() ? TurnNotKeptMessage : EndMessage + "; " + TurnNotKeptMessage;
    }
}

int64_t TCustomTranscoder::LongestFrameDuration() const
{
    double threshold = std::isfinite(DtsDeltaThreshold) ? std::clamp(double(DtsDeltaThreshold), 1.0, 1e6) : 10.0;
    return static_cast<int64_t>(threshold * AV_TIME_BASE);
}
