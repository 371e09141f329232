// The program's short sounds ("BEEP", "POP", "SNAP", "TYPE"), stored as WAV resources.
#pragma once

#include <QString>

// Plays the WAV resource of that name (any letter case) and returns when it has
// finished. Returns false, quietly, when there is no such sound or no audio device.
bool PlayWaveResource(const QString &Name);

// The resource path of a named sound or speaker glyph (":/WAV/SNAP", ":/BITMAP/SPKFULL").
QString WaveResourcePath(const QString &Name);
QString GlyphResourcePath(const QString &Name);

// Makes the compiled-in resources known; safe to call more than once.
void InitQuillonResources();
