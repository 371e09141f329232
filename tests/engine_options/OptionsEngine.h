// An initialised engine for option tests, with its templates and log lines in reach.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "OptionConversions.h"
#include "Transcoder.h"

class OptionsEngine : public TCustomTranscoder {
public:
    using TCustomTranscoder::CodecTemplates;
    using TCustomTranscoder::FormatTemplate;
    using TCustomTranscoder::RecordedOptionNames;
    using TCustomTranscoder::ScalerTemplate;

    std::vector<std::pair<int, std::string>> Logged;

    OptionsEngine()
    {
        InitEngine();
        LogHook = [this](TCustomTranscoder *, int level, const std::string &text) { Logged.emplace_back(level, text); };
    }

    bool LoggedText(const std::string &text) const
    {
        for (const auto &line : Logged)
            if (line.second == text)
                return true;
        return false;
    }

    int64_t IntOption(int kind, const char *name)
    {
        int64_t value = -1;
        EXPECT_GE(ff.av_opt_get_int(CodecTemplates[kind], name, 0, &value), 0) << name;
        return value;
    }

    std::string KeptValue(const std::string &name) const
    {
        for (const auto &[kept, value] : KeptPrivateOptions())
            if (kept == name)
                return value;
        return {};
    }

    // A demuxer context with one video stream of the given frame rate, as an opened input.
    void AddVideoInput(AVRational rate)
    {
        AVFormatContext *input = ff.avformat_alloc_context();
        AVStream *stream = ff.avformat_new_stream(input, nullptr);
        stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        stream->avg_frame_rate = rate;
        InputFiles[InputFileCount++] = input;
    }
};

// The message of the exception that Action raises, checking its type; empty when none.
template <typename Error, typename Action>
std::string MessageOf(Action action)
{
    try {
        action();
    } catch (const Error &error) {
        return error.what();
    } catch (const std::exception &other) {
        return std::string("wrong exception type: ") + other.what();
    }
    return {};
}
