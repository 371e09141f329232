/*
 * Builds single-line JSON objects. JsonString turns raw bytes into an escaped string literal and
 * checks each non-ASCII sequence with Utf8Length. Each typed adder of TJsonLine goes through Key,
 * which writes the separating comma and the quoted name before the value is appended to Body.
 * Decimal writes null instead of a number JSON cannot hold or one too long for its buffer.
 */
#include "JsonLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";   // U+FFFD in UTF-8

// Length of the valid UTF-8 sequence at Text[At], or 0 when the bytes there are not one.
size_t Utf8Length(std::string_view Text, size_t At)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(Text[i]); };
    const unsigned char lead = byte(At);
    size_t length = 0;
    // low and high narrow the second byte's range for the leads that would otherwise allow
    // overlong forms, surrogates or code points past U+10FFFF; other continuation bytes lie in
    // 0x80..0xBF.
    unsigned char low = 0x80, high = 0xBF;   // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms of ASCII
    // characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;          // no overlong forms
        if (lead == 0xED)
            high = 0x9F;         // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;         // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off by the end of Text is rejected before any
    // byte past the end is read.
    if (At + length > Text.size() || byte(At + 1) < low || byte(At + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(At + i) < 0x80 || byte(At + i) > 0xBF)
            return 0;
    return length;
}

} // namespace

std::string JsonString(std::string_view Value)
{
    std::string text = "\"";
    text.reserve(Value.size() + 2);
    for (size_t i = 0; i < Value.size();) {
        const unsigned char c = static_cast<unsigned char>(Value[i]);
        if (c >= 0x80) {
            const size_t length = Utf8Length(Value, i);
            // Example: the bytes C3 A9 pass through unchanged; a lone 0xFF gives length 0, so
            // U+FFFD is written and only that one byte is skipped, letting the next byte start a
            // sequence afresh.
            text += length ? Value.substr(i, length) : Replacement;
            i += length ? length : 1;
            continue;
        }
        switch (c) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\t': text += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                text += escaped;
            } else {
                text += static_cast<char>(c);
            }
        }
        ++i;
    }
    return text + "\"";
}

void TJsonLine::Key(std::string_view Name)
{
    // Body holds only "{" until the first field, so a comma goes before every field but the first.
    // Duplicate names are not checked.
    if (Body.size() > 1)
        Body += ",";
    Body += JsonString(Name) + ":";
}

TJsonLine &TJsonLine::Text(std::string_view Name, std::string_view Value)
{
    Key(Name);
    Body += JsonString(Value);
    return *this;
}

TJsonLine &TJsonLine::Number(std::string_view Name, int64_t Value)
{
    Key(Name);
    Body += std::to_string(Value);
    return *this;
}

TJsonLine &TJsonLine::Boolean(std::string_view Name, bool Value)
{
    Key(Name);
    Body += Value ? "true" : "false";
    return *this;
}

TJsonLine &TJsonLine::Decimal(std::string_view Name, double Value, int Decimals)
{
    // JSON has no infinities or NaN, and huge values have no place in these lines.
    char text[64];
    if (!std::isfinite(Value))
        return Null(Name);
    // Fixed notation with Decimals digits after the point: 2.5 with 2 gives "2.50". A value too
    // long for the 64-byte buffer makes to_chars fail, and the field becomes null.
    const auto [end, error] = std::to_chars(text, text + sizeof text, Value, std::chars_format::fixed, Decimals);
    if (error != std::errc())
        return Null(Name);
    // Key comes only after both checks, so a failed conversion never leaves a name without a
    // value.
    Key(Name);
    Body.append(text, end);
    return *this;
}

TJsonLine &TJsonLine::Null(std::string_view Name)
{
    Key(Name);
    Body += "null";
    return *this;
}
