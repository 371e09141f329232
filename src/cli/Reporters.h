// What the user sees while files convert. Three styles over one interface:
//   terminal: one live status line for the batch and its running files (each with its
//             speed and remaining time), a line per finished file;
//   plain:    lines only (a progress line when a file's percentage changes), for logs;
//   JSON:     one object per event and line, the component's progress values unchanged
//             plus the file's speed and remaining time.
// All calls come from the thread that runs the batch; nothing here is thread-safe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "CliArguments.h"
#include "ConversionPace.h"

// The values of one OnProgress event.
struct TProgressValues {
    int Frame = 0;          // -1 without video
    int Fps = 0;
    int TimeMs = 0;         // output time so far
    float Quality = 0;
    float BitRate = 0;      // kbit/s
    int64_t Size = 0;       // bytes written
    int TotalMs = 0;        // the whole output's duration
};

// How a file and the whole batch are getting on at a progress report.
// Figures not told yet are "estimating..." while the file (or every file) has run too
// short a while to tell.
struct TPaceReport {
    TPace File;
    TPace Batch;
    bool FileEstimating = false;
    bool BatchEstimating = false;
    int BatchPercent = 0;   // by output duration; never goes back
};

enum class TFileStatus { Done, Fail, Abort };
std::string_view StatusText(TFileStatus Status);   // "Done", "Fail", "Abort"

struct TFileOutcome {
    TFileStatus Status = TFileStatus::Fail;
    std::string Message;    // the engine's message for "Fail"; why for "Abort"
    std::string Output;     // the output file, empty when none was left
    // "Done" although the input stopped well before its announced length (Message says
    // where); scripts tell a short output from a whole one without reading the message.
    bool InputEndedEarly = false;
};

class TReporter {
public:
    virtual ~TReporter() = default;
    // Index counts the files from 0 in command-line order.
    virtual void Progress(int Index, const std::string &File, const TProgressValues &Values,
                          const TPaceReport &Pace) = 0;
    virtual void End(int Index, const std::string &File, const TFileOutcome &Outcome) = 0;
    // The first stop request (a signal) has come.
    virtual void Stopping(int Signal) = 0;
    // Every file has ended.
    virtual void Finish() = 0;
};

// The reporter for Style; Automatic picks the terminal style when Out is a terminal.
std::unique_ptr<TReporter> MakeReporter(TOutputStyle Style, int FileCount, std::FILE *Out);
