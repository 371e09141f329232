// The one conversion between the program's own texts (std::string, UTF-8 throughout: file
// names, messages, settings) and Qt's QString, for the application logic and the window.
#pragma once

#include <QString>

#include <string>
#include <string_view>

inline QString QStringOf(std::string_view Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}
