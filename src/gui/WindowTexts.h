// The application layer's texts as the window shows them: in the user's language when a
// translation has them (the tables mark them for Qt's tools with QT_TRANSLATE_NOOP and
// the context given here), else as they are.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <string>
#include <string_view>

inline QString Translated(const char *Context, std::string_view Text)
{
    return QCoreApplication::translate(Context, std::string(Text).c_str());
}
