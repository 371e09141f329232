// Strict text-to-number conversions of the option handlers and the errors they raise.
//
// These errors are deliberately not TranscodeException: a malformed number is a caller's
// typing error, reported with the conversion's own message, while TranscodeException
// carries the engine's fixed texts.
#pragma once

#include <cstdint>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

// A text that is not a well-formed number ("'abc' is not a valid integer value").
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A broken precondition; the message ends with the source position in parentheses.
class EAssertionFailed : public std::runtime_error {
public:
    EAssertionFailed(const std::string &Message, std::source_location Where = std::source_location::current());
};

namespace options {

// The whole text must be the number: an optional sign, digits, nothing before or after.
int32_t StrToInt(const std::string &Text);
int64_t StrToInt64(const std::string &Text);
// A decimal number with "." as separator and an optional exponent; the whole text.
double StrToFloat(const std::string &Text);

// The text without the blanks and control characters (codes 0 to 32) at both ends.
constexpr std::string_view TrimBlanks(std::string_view Text)
{
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!Text.empty() && blank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && blank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

} // namespace options
