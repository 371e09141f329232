// An initialised engine for option tests, with its log lines and its library options in
// reach. It holds the engine rather than deriving from it: the tests see what any caller
// sees (engine->ParseOptions, engine->LibraryOptions()).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MediaFixtures.h"
#include "OptionConversions.h"
#include "Transcoder.h"

class OptionsEngine {
public:
    std::vector<std::pair<int, std::string>> Logged;

    OptionsEngine()
    {
        Engine.InitEngine();
        Engine.LogHook = [this](TCustomTranscoder *, int level, const std::string &text) {
            Logged.emplace_back(level, text);
        };
    }

    TCustomTranscoder *operator->() { return &Engine; }
    const TCustomTranscoder *operator->() const { return &Engine; }
    const TLibraryOptions &Library() const { return Engine.LibraryOptions(); }

    bool LoggedText(const std::string &text) const
    {
        for (const auto &line : Logged)
            if (line.second == text)
                return true;
        return false;
    }

    // An integer option of the codec template of a stream kind.
    int64_t IntOption(int kind, const char *name) const
    {
        const std::optional<int64_t> value = Library().CodecInt(static_cast<AVMediaType>(kind), name);
        EXPECT_TRUE(value.has_value()) << name;
        return value.value_or(-1);
    }

    // A kept private option's value written out ("" when the name is not kept).
    std::string KeptValue(const std::string &name) const
    {
        for (const TLibraryOptions::TPrivateOption &kept : Library().KeptPrivateOptions())
            if (kept.Name == name) {
                if (const std::string *text = std::get_if<std::string>(&kept.Value))
                    return *text;
                if (const int64_t *number = std::get_if<int64_t>(&kept.Value))
                    return std::to_string(*number);
                return "(other type)";
            }
        return {};
    }

    // Opens a small real video file of the given frame rate (MPEG-4 in AVI, made once and
    // shared), as a user's input; the lines its opening logged are dropped.
    void OpenVideoInput(AVRational rate)
    {
        testing_support::ClipSpec recipe;
        recipe.Container = "avi";
        recipe.VideoCodec = "mpeg4";
        recipe.Width = 64;
        recipe.Height = 48;
        recipe.RateNum = rate.num;
        recipe.RateDen = rate.den;
        recipe.Seconds = 0.4;
        const std::string name = "video_" + std::to_string(rate.num) + "_" + std::to_string(rate.den) + "_64x48.avi";
        const std::string path = testing_support::SharedClip("engine_options", name, recipe);
        ASSERT_TRUE(Engine.OpenInputFile(path)) << Engine.LastError;
        Logged.clear();
    }

private:
    TCustomTranscoder Engine;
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
