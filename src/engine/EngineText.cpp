#include "EngineText.h"

#include <cstdarg>
#include <cstdio>

namespace engine_text {

std::string Printf(const char *Pattern, ...)
{
    va_list args;
    va_start(args, Pattern);
    va_list counting;
    va_copy(counting, args);
    const int size = std::vsnprintf(nullptr, 0, Pattern, counting);
    va_end(counting);
    std::string text(size > 0 ? size : 0, '\0');
    if (size > 0)
        std::vsnprintf(text.data(), text.size() + 1, Pattern, args);
    va_end(args);
    return text;
}

} // namespace engine_text
