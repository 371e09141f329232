// The one conversion between the program's own texts (std::string, UTF-8 throughout: file
// names, messages, settings) and Qt's QString, for the application logic, the window and
// quillon-cli. Text from outside the program in the system's own encoding (arguments,
// system error messages) is read where it comes in, with QString::fromLocal8Bit.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

inline QString QStringOf(std::string_view Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

inline std::string StdStringOf(const QString &Text)
{
    const QByteArray utf8 = Text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// Bytes as they are (a window's saved geometry, a file's contents): no text decoding.
inline std::string StdStringOf(const QByteArray &Bytes)
{
    return std::string(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
}
