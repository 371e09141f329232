// Translation of the task option records into engine settings.
//
// Each translation applies the record's option text first and then its fields in a fixed
// order, so a field that is set (or one that is always applied) wins over the same option
// in the text. The first invalid value throws the handler's exception; the steps after it
// are not applied.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "TaskOptions.h"
#include "Transcoder.h"

// The component's targets for the frame hooks a task can ask for.
struct TFrameHookTargets {
    TCustomFrameHook Custom;
    TBeforeFrameHook Before;
};

void ApplyInputOptions(TCustomTranscoder &Engine, const TInputOptions &Options);
void ApplyOutputOptions(TCustomTranscoder &Engine, const TOutputOptions &Options,
                        const TFrameHookTargets &Hooks = {});

// "start-end, start-end, ..." in milliseconds to ranges in microseconds, sorted by end.
// Items that are malformed, end before they start or have a negative end are dropped.
std::vector<TCustomTranscoder::THookRange> ParseHookRanges(std::string_view Text);

// Seconds since 1970-01-01 UTC of a local date-time (days since 1899-12-30), corrected by
// the time zone's standard bias only (no daylight-saving adjustment).
int64_t DateTimeToUnixSeconds(TDateTime Value);
// The current local date-time.
TDateTime CurrentDateTime();
