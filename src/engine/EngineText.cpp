// Message texts, and the one place where library error codes become texts: the engine's
// file opening, its writing and reading, and the media probe all come here.
#include "EngineText.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <vector>

#include "Transcoder.h"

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

std::string LibraryErrorText(int ErrorCode)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // An unknown code still gets the libraries' "Error number N occurred".
    ff.av_strerror(ErrorCode, text, sizeof text);
    return text;
}

std::string ErrorText(const std::string &Subject, int ErrorCode)
{
    return Subject + ": " + LibraryErrorText(ErrorCode);
}

} // namespace engine_text

namespace {

// The failures of opening a file that have a text of their own, by library error code.
struct OpenErrorRow {
    int Code;
    const char *Format;
};

constexpr int UnknownFormatCode = AVERROR(ENOMSG);
constexpr int HeaderErrorCode = AVERROR(EINVAL);
constexpr int IoErrorCode = AVERROR(EIO);

const OpenErrorRow OpenErrorTexts[] = {
    {UnknownFormatCode, "%s: Unknown format"},
    {engine_text::ImageNumberSyntaxCode, "%s: Incorrect image filename syntax.\r\nUse '%%d' to specify the image number:\r\n"
          "  for img1.jpg, img2.jpg, ..., use 'img%%d.jpg';\r\n"
          "  for img001.jpg, img002.jpg, ..., use 'img%%03d.jpg'."},
    {HeaderErrorCode, "%s: Error while parsing header"},
    {AVERROR(ENOMEM), "%s: memory allocation error occurred"},
    {IoErrorCode, "%s: I/O error occurred\r\nUsually that means that input file is truncated and/or corrupted."},
    {AVERROR(ENOENT), "%s: no such file or directory"},
};

// Whether any demuxer recognises the first bytes of the file with some confidence.
bool SomeDemuxerRecognises(const std::string &FileName)
{
    std::ifstream file(FileName, std::ios::binary);
    if (!file)
        return true;   // not readable: not a question of format
    std::vector<unsigned char> buffer(4096 + AVPROBE_PADDING_SIZE, 0);
    file.read(reinterpret_cast<char *>(buffer.data()), 4096);
    AVProbeData probe = {};
    probe.filename = FileName.c_str();
    probe.buf = buffer.data();
    probe.buf_size = static_cast<int>(file.gcount());
    int score = AVPROBE_SCORE_RETRY;
    return ff.av_probe_input_format2(&probe, 1, &score) != nullptr;
}

// The libraries of today report an unrecognised file and a broken header with the same
// code, and a short read with their own end-of-file code; map them onto the table's codes.
int OpenErrorCode(const std::string &FileName, int ErrorCode, bool FormatForced)
{
    if (ErrorCode == AVERROR_INVALIDDATA)
        return FormatForced || SomeDemuxerRecognises(FileName) ? HeaderErrorCode : UnknownFormatCode;
    if (ErrorCode == AVERROR(EILSEQ))
        return UnknownFormatCode;
    if (ErrorCode == AVERROR_EOF)
        return IoErrorCode;
    return ErrorCode;
}

} // namespace

std::string TCustomTranscoder::MediaErrorText(const std::string &FileName, int ErrorCode)
{
    for (const OpenErrorRow &row : OpenErrorTexts)
        if (row.Code == ErrorCode)
            return engine_text::Printf(row.Format, FileName.c_str());
    return engine_text::ErrorText(FileName, ErrorCode);
}

std::string TCustomTranscoder::OpenErrorText(const std::string &FileName, int ErrorCode, bool FormatForced)
{
    return MediaErrorText(FileName, OpenErrorCode(FileName, ErrorCode, FormatForced));
}
