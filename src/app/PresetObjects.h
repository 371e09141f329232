// The JSON objects behind presets, shared by the preset files and the store that keeps
// many of them (Presets.h, PresetStore.h).
#pragma once

#include <QJsonObject>
#include <string>

#include "Presets.h"

// The preset as a JSON object, fields in the documented order.
QJsonObject PresetObject(const TPreset &Preset);

// The preset of a JSON object, its form checked (fields present, of their type, known,
// in range); the choices against the profile are PresetChoices' to check. Field names in
// errors start with Prefix ("presets[2].").
TPreset PresetOfObject(const QJsonObject &Object, const std::string &Prefix = std::string());

// Parses a JSON text into its top object; raises TPresetError with an empty field for
// text that is not a JSON object, saying where it fails.
QJsonObject ParseJsonObject(std::string_view Text);

// Writes Bytes to Path whole or not at all; raises TPresetError with an empty field.
void WriteWholeFile(const std::string &Path, const QByteArray &Bytes);
// The content of Path; raises TPresetError with an empty field when it cannot be read.
QByteArray ReadWholeFile(const std::string &Path);
