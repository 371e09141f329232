// The command line's presets: --preset NAME converts with a saved preset's profile and
// choices, and the preset commands list, save, import, export and delete them in the
// store the window uses too (PresetStore.h).
#pragma once

#include <cstdio>

#include "CliArguments.h"

// Puts the preset --preset names into the request: its profile (a --profile naming
// another is refused), its choices before the command line's own (which win), its volume
// unless --volume is given, and its overwrite box. Throws TCliUsageError naming the
// preset and, for a preset the profiles no longer allow, the field at fault.
void MergePreset(TCliRequest &Request);

// Runs one of the preset modes; returns the exit status. Throws TCliUsageError.
int RunPresetCommand(const TCliRequest &Request, std::FILE *Out);
