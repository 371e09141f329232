// Converting the files of a command line: the window's queue logic for each file (probe,
// output name, input and output records), the component's tasks run up to --jobs at a
// time, their events turned into the reporter's lines, and a stop signal handled like
// the window's Stop.
#pragma once

#include "CliArguments.h"
#include "ProfileChoices.h"

class TReporter;

// Runs the batch and returns the exit status. The choices are the applied lists
// (ChoiceOptions.h); the output folder must exist. May run again in the same process:
// a stop signal reaches the batch running when it comes, and every later batch ends its
// files unstarted.
int RunBatch(const TCliRequest &Request, const TProfileChoices &Choices, TReporter &Reporter);

// Takes the stop signals from now on (RunBatch does so itself); signal_watch::StopSignal
// then tells whether one came. Call before any thread is started.
void StartStopWatch();
