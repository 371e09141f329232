// TLibraryOptions: the options that the engine's own option table does not know, handed
// to the libraries' own option system.
//
// The libraries give every codec, muxer, demuxer and scaler context a list of named
// options. A user's option that names one of them is set on a template context first:
// one codec context per stream kind, one format context and one scaler context. The
// template checks the value against the option's type and range once, when it is given,
// so a bad value fails then rather than when a file is opened. Each new real context
// then takes the values of the options that were set (ApplyTo), copied in the option's
// own type. Names that no template knows are a particular muxer's, demuxer's or
// encoder's own ("muxrate", "preset"); they are kept with their value and given to every
// real context that has such an option.
//
// Values keep their type: a number reaches a numeric option as that number; only text
// that the caller gave is parsed, by the libraries, in the option's own syntax
// ("bilinear", "+qscale", "4:3").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "MediaApi.h"

class TLibraryOptions {
public:
    // A value as the caller holds it. A number given for a duration option counts
    // seconds, as the option's text does ("5" is five seconds to the libraries).
    using TValue = std::variant<int64_t, double, AVRational, std::string>;

    // The templates an option name reached, one bit each: the codec template of a stream
    // kind (CodecTemplateBit), the format template, the scaler template.
    static constexpr unsigned CodecTemplateBit(AVMediaType Kind) { return 1u << Kind; }
    static constexpr unsigned FormatTemplateBit = 1u << AVMEDIA_TYPE_NB;
    static constexpr unsigned ScalerTemplateBit = FormatTemplateBit << 1;

    // An option that a template took: the libraries' own name for it (a pointer into the
    // libraries' option tables, which live as long as the libraries are bound) and the
    // templates that took the value.
    struct TRecord {
        const char *Name;
        unsigned Templates;
    };
    // A name that no template knows, kept for the real contexts that have it.
    struct TPrivateOption {
        std::string Name;
        TValue Value;
    };

    TLibraryOptions() = default;
    ~TLibraryOptions();
    TLibraryOptions(const TLibraryOptions &) = delete;
    TLibraryOptions &operator=(const TLibraryOptions &) = delete;

    // Makes the templates, the scaler's with ScalerFlags (SWS_BICUBIC, ...). Until then,
    // and after Release, Set takes nothing and keeps nothing.
    void Create(int64_t ScalerFlags);
    // Frees the templates and forgets every option set and kept.
    void Release();
    bool Created() const { return CodecTemplates[AVMEDIA_TYPE_VIDEO] != nullptr; }

    // Sets the option Name on every template that has it, under this program's names
    // too ("gop" for the libraries' "g"; a leading a, v or s for the audio, video or
    // subtitle form: "ab", "vb"). True when a template took the value. False for an empty
    // name or value, a value the option refuses (nothing is kept then), and a name that no
    // template has: that name is kept with its value for ApplyTo, and so a name that no
    // context has at all is ignored.
    bool Set(const std::string &Name, const TValue &Value);

    // Gives a new context what was set: every recorded option that the template of its
    // kind has with all of Flags (AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM,
    // ...) is copied from that template in its own type; then every kept name that Target,
    // its muxer's, demuxer's or codec's private part has with those flags. A null Target
    // takes nothing.
    void ApplyTo(AVCodecContext *Target, AVMediaType Kind, int Flags) const;
    void ApplyTo(AVFormatContext *Target, int Flags) const;

    // The global-header request of an output reaches the codec template of its kind too,
    // so that a "flags" option given by name keeps it for the streams made after it.
    void AddCodecFlags(AVMediaType Kind, int Flags, int Flags2);

    // The libraries' debug output was asked for (the codec "debug" or format "fdebug"
    // option): the engine's log must then be as verbose.
    bool DebugAsked() const;
    // The scaler flags the sws_flags option left (none without templates).
    std::optional<int64_t> ScalerFlags() const;

    // Read access for the engine's checks and for tests.
    const AVCodecContext *CodecTemplate(AVMediaType Kind) const
    {
        return Kind >= 0 && Kind < AVMEDIA_TYPE_NB ? CodecTemplates[Kind] : nullptr;
    }
    const AVFormatContext *FormatTemplate() const { return Format; }
    // An integer option's value in the codec template of Kind (none when it has no such
    // option).
    std::optional<int64_t> CodecInt(AVMediaType Kind, const char *Name) const;
    const std::vector<TRecord> &Recorded() const { return Records; }
    const std::vector<TPrivateOption> &KeptPrivateOptions() const { return PrivateOptions; }

private:
    AVCodecContext *CodecTemplates[AVMEDIA_TYPE_NB] = {};
    AVFormatContext *Format = nullptr;
    SwsContext *Scaler = nullptr;
    std::vector<TRecord> Records;
    std::vector<TPrivateOption> PrivateOptions;

    // Sets the option on Object when it has it; the option when it took the value. Known
    // becomes true when Object has the option, whether or not the value fitted.
    static const AVOption *SetOn(void *Object, const std::string &Name, const TValue &Value, bool &Known);
    void Remember(const char *Name, unsigned Templates);
    void Keep(const std::string &Name, const TValue &Value);
    void ApplyFrom(void *Target, void *Template, int Flags) const;
};
