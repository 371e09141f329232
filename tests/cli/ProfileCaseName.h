// Test case names for tests that run once per profile.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace cli_testing {

// A profile's display name as a test case name: its letters and digits, every other
// run of characters one '_': "MP4 - MPEG4 Video (*.mp4)" -> "MP4_MPEG4_Video_mp4".
inline std::string ProfileCaseName(std::string_view DisplayName)
{
    std::string name;
    for (char c : DisplayName) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

} // namespace cli_testing
