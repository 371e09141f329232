// quillon-cli's messages in the user's language: CliText::tr("... %1 ...").arg(...), in
// the context "CliText" of translations/quillon_<lang>.ts (English without a
// translation). The values go in as %1, %2 ... so that a translation may order them.
// What scripts read (the JSON lines, the status words of a file's line) stays English.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <string>
#include <string_view>

struct CliText {
    Q_DECLARE_TR_FUNCTIONS(CliText)
};

// A value for .arg(): a path, an option, a name.
inline QString CliArg(std::string_view Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// A value in double quotes, as the messages show names the user typed.
inline QString CliQuoted(std::string_view Text)
{
    return "\"" + CliArg(Text) + "\"";
}
