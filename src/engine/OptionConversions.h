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

// Removes blanks (spaces, tabs, line breaks) from both ends.
std::string Trim(const std::string &Text);

} // namespace options
