// quillon-cli --watch DIR: converts every file that appears in DIR (once it has stopped
// growing) with the command line's profile and choices into the output folder, each file
// once, until Ctrl-C or SIGTERM. The files there when DIR is first watched are left
// alone; what was converted (and every output written into DIR) is remembered across
// runs in the state folder, so a new run takes only what came since.
#pragma once

#include <cstdio>

#include "CliArguments.h"
#include "ProfileChoices.h"

// The exit status: 130/143 after the stop signal, as for a batch; 1 when the folder
// could not be watched at all.
int RunWatch(const TCliRequest &Request, const TProfileChoices &Choices, std::FILE *Out);
