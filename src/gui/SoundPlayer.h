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

// Qt Multimedia picks its backend once, when it is first used: this makes it the
// GStreamer one. The preview pane and the sounds call it before they touch Qt
// Multimedia; main() may call it first thing as well.
void UseGStreamerMediaBackend();
