// One JSON object on one line, built field by field. Texts are escaped so that the line
// is valid JSON whatever a file name holds: quotes, backslashes and control characters
// are escaped, and bytes that are not UTF-8 become U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TJsonLine {
public:
    TJsonLine &Text(std::string_view Name, std::string_view Value);
    TJsonLine &Number(std::string_view Name, int64_t Value);
    TJsonLine &Boolean(std::string_view Name, bool Value);
    // A number with a point and the given decimals, whatever the locale ("2.50").
    TJsonLine &Decimal(std::string_view Name, double Value, int Decimals);
    TJsonLine &Null(std::string_view Name);
    // The object with its closing brace and a line feed.
    std::string Line() const { return Body + "}\n"; }

private:
    void Key(std::string_view Name);
    std::string Body = "{";
};

// Value as a JSON string literal, quotes included.
std::string JsonString(std::string_view Value);
