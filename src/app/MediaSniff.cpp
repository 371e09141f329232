#include "MediaSniff.h"

#include <filesystem>
#include <fstream>

#include "MediaFiles.h"
#include "MediaProbe.h"

namespace fs = std::filesystem;

namespace {

// The length of the UTF-8 sequence a lead byte starts, 0 for a byte that starts none.
int SequenceLength(unsigned char Lead)
{
    if (Lead < 0x80)
        return 1;
    if (Lead >= 0xC2 && Lead <= 0xDF)
        return 2;
    if (Lead >= 0xE0 && Lead <= 0xEF)
        return 3;
    if (Lead >= 0xF0 && Lead <= 0xF4)
        return 4;
    return 0;
}

// Tab, line feed, form feed, carriage return and escape are found in text files; every
// other control code marks binary data.
bool IsTextControl(unsigned char Byte)
{
    return Byte == '\t' || Byte == '\n' || Byte == '\f' || Byte == '\r' || Byte == 0x1B;
}

bool ReadStart(const std::string &Path, std::string &Bytes)
{
    std::ifstream file(Path, std::ios::binary);
    if (!file)
        return false;
    Bytes.resize(SniffedBytes);
    file.read(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    Bytes.resize(static_cast<std::size_t>(file.gcount()));
    return !file.bad();
}

} // namespace

bool LooksLikeText(std::string_view Bytes)
{
    if (Bytes.empty())
        return false;
    std::size_t at = 0;
    while (at < Bytes.size()) {
        const auto lead = static_cast<unsigned char>(Bytes[at]);
        if ((lead < 0x20 && !IsTextControl(lead)) || lead == 0x7F)
            return false;
        const int length = SequenceLength(lead);
        if (length == 0)
            return false;
        for (int next = 1; next < length; ++next) {
            if (at + next >= Bytes.size())
                return true;   // cut off by the end of what was read
            if ((static_cast<unsigned char>(Bytes[at + next]) & 0xC0) != 0x80)
                return false;
        }
        at += static_cast<std::size_t>(length);
    }
    return true;
}

bool IsMediaByContent(const std::string &Path)
{
    std::error_code error;
    std::string start;
    if (!fs::is_regular_file(Path, error) || !ReadStart(Path, start))
        return IsMediaFile(Path);
    if (LooksLikeText(start))
        return false;
    return IsMediaFile(Path) || TMediaProbe::FormatRecognised(start);
}
