// The engine's messages about a source begin with its path ("clip.mp4: Error while
// parsing header"), which suits a log that mixes many files. The command line shows
// every message beside the file it is about (a line per file, a "file" field in JSON),
// so that beginning would name the path twice.
#pragma once

#include <string>

// Message without a leading "File: "; any other message as it is.
inline std::string WithoutFileName(const std::string &Message, const std::string &File)
{
    const std::string prefix = File + ": ";
    if (!File.empty() && Message.size() > prefix.size() && Message.compare(0, prefix.size(), prefix) == 0)
        return Message.substr(prefix.size());
    return Message;
}
