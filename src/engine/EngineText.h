// The engine's message texts are formatted with the C formatting rules.
#pragma once

#include <string>

namespace engine_text {

std::string Printf(const char *Pattern, ...) __attribute__((format(printf, 1, 2)));

} // namespace engine_text
