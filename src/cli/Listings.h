// The answers of the modes that convert nothing: the profile list, a profile's choice
// lists, and the probe's description of files.
#pragma once

#include <cstdio>

#include "CliArguments.h"

void ListProfiles(TOutputStyle Style, std::FILE *Out);

// Probes every file of the request and prints what the window's file list would show;
// returns the exit status.
int ProbeFiles(const TCliRequest &Request, std::FILE *Out);
