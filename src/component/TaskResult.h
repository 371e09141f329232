// How a conversion task ended, as the component hands it to its owner: the one record the
// window, the command line and the farm (through the command line's JSON lines) read,
// whether the task failed while it was being set up or ended on its worker.
#pragma once

#include <string>

enum class TTaskStatus {
    Done,      // the task ran to its input's end and its outputs were closed
    Failed,    // it could not be set up, or the run failed; Message says why
    Stopped,   // it was asked to stop before its end (what it wrote is kept as written)
};

struct TTaskResult {
    TTaskStatus Status = TTaskStatus::Stopped;
    // Failed: the reason. Done: what the owner should know about a run that still counts
    // as done ("Input ended at 00:00:10 of 00:00:30"); empty when there is nothing to say.
    std::string Message;
    // The conversion read its input to the end and closed its outputs; false for a run
    // that failed or was stopped. (The run's own end, index -1, is always finished.)
    bool Finished = false;
    // The input stopped well before the length it announced: the output is shorter than
    // the source although the run counts as done. Message says where it ended.
    bool InputEndedEarly = false;

    static TTaskResult Failure(std::string Reason)
    {
        TTaskResult result;
        result.Status = TTaskStatus::Failed;
        result.Message = std::move(Reason);
        return result;
    }
};
