// The engine's message texts: formatted with the C formatting rules, and the one mapping
// from the libraries' error codes to the texts a user reads.
#pragma once

#include <cerrno>
#include <string>

namespace engine_text {

// The code of an image-sequence file name without a number pattern ("img%d.jpg" wanted),
// AVERROR(EDOM): the libraries have no code of their own for it.
constexpr int ImageNumberSyntaxCode = -EDOM;

std::string Printf(const char *Pattern, ...) __attribute__((format(printf, 1, 2)));

// The libraries' own text for an error code ("No space left on device").
std::string LibraryErrorText(int ErrorCode);

// "Subject: <the libraries' text>": a failure outside the opening of a file, named by the
// file or the call it concerns.
std::string ErrorText(const std::string &Subject, int ErrorCode);

} // namespace engine_text
