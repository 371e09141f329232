// quillon-cli's messages in the user's language: CliText::tr("... %1 ...").arg(...), in
// the context "CliText" of translations/quillon_<lang>.ts (English without a
// translation). The values go in as %1, %2 ... so that a translation may order them.
// What scripts read (the JSON lines, the status words of a file's line) stays English.
#pragma once

#include <QCoreApplication>
#include <QString>

#include "QtText.h"

#include <string>
#include <string_view>

struct CliText {
    Q_DECLARE_TR_FUNCTIONS(CliText)
};

// A value in double quotes, as the messages show names the user typed.
inline QString CliQuoted(std::string_view Text)
{
    return "\"" + QStringOf(Text) + "\"";
}
